#!/usr/bin/env bash
# Sets up a fresh Debian machine (as root) and builds and tests everything:
# the Linux build, bounded libFuzzer runs (a clang build), the sanitizer
# build and the Windows x64 cross build, whose tests run under wine64. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
jobs=$(nproc)

packages=(cmake ninja-build g++ zlib1g-dev libgtest-dev googletest libgmock-dev libbenchmark-dev
          libfftw3-dev mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64
          pkg-config libfreetype-dev fonts-dejavu-core fonts-dejavu-extra librsvg2-dev
          qemu-user-static clang libclang-rt-dev xvfb ardour locales valgrind)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "== installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Hosts may run with a numeric locale whose decimal mark is a comma; the
# tests of number texts set one (de_DE.UTF-8) around what they check. Here
# it is generated, and those tests fail rather than skip when it cannot be set.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
export ZYN_REQUIRE_COMMA_LOCALE=1

bash Tools/ci/check-sources.sh

# Each phase's wall and CPU time go to the summary: CI has a time limit, and
# these say where the time goes.
mkdir -p build
timing=$root/build/phase-times.txt
: > "$timing"
timed() { # <label> <command...>
  local label=$1; shift
  local TIMEFORMAT="$label: %R s wall, %U s user, %S s system"
  { time "$@" 2>&4; } 4>&2 2>>"$timing"
}

build() { # <dir> <cmake args...>
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  timed "build $dir" cmake --build "$dir" -j "$jobs"
}

status=0
summary=()
# What a build's tests cover, for the summary: every test carries its
# program's (or check's) name as a label, and "optimised" when it belongs to
# the set that needs optimised code (cmake/ZynGTest.cmake).
test_programs() { # <dir> [label]
  if [ -n "${2:-}" ]; then
    ctest --test-dir "$1" -N -L "^$2\$" --show-only=json-v1 | tr -d ' \n' |
      grep -o '"name":"LABELS","value":\[[^]]*\]' | grep -o '"zyn_[a-z0-9_]*"' | tr -d '"' | sort -u | tr '\n' ' '
  else
    ctest --test-dir "$1" --print-labels | sed -n '/^  optimised$/d; s/^  //p' | tr '\n' ' '
  fi
}
run_ctest() { # <label> <dir> [-L <test label>] [ctest args...]
  local label=$1 dir=$2; shift 2
  local testset what only=""
  if [ "${1:-}" = "-L" ]; then
    only=$2
    shift 2
    set -- -L "^$only\$" "$@"
  fi
  testset=$(sed -n 's/^ZYN_TEST_SET:[A-Z]*=//p' "$dir/CMakeCache.txt")
  [ -n "$only" ] && testset=$only
  what="$label, ${testset:-all} set: $(test_programs "$dir" "$only")"
  echo "== $what"
  if timed "$label tests" ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" > "$dir/ctest.log" 2>&1; then
    summary+=("$what" "  $(grep -E 'tests passed' "$dir/ctest.log" | tail -1)")
  else
    status=1
    cat "$dir/ctest.log"
    summary+=("$what" "  FAILED: $(grep -E 'tests passed|tests failed' "$dir/ctest.log" | tail -1)")
  fi
  tail -n 3 "$dir/ctest.log"
}

echo "== Linux build"
# The build a user makes first: CMake's default generator (Make) and the
# plain Release configuration, every library, tool, test program and
# benchmark, from a clean folder. It proves what no other build here does:
# Make finds generated files only through the targets that make them (Ninja
# would find them either way), and GCC warns at -O3 where -O2 is silent. Its
# tests are those whose proof needs optimised code (real-time and allocation
# behaviour, the built modules as a host sees them, renders, the kernels'
# emulated processors); the sanitizer and Windows builds run the whole suite.
rm -rf build/linux
if cmake -S "$root" -B build/linux -DCMAKE_BUILD_TYPE=Release > build/linux-configure.log 2>&1 &&
    timed "build build/linux (Make, Release)" cmake --build build/linux -j "$jobs" > build/linux-build.log 2>&1; then
  summary+=("linux: the plain Release build with Make builds the whole tree")
else
  tail -n 60 build/linux-configure.log build/linux-build.log
  echo "== the plain Release build with Make failed (build/linux-build.log)"
  exit 1
fi
run_ctest linux build/linux -L optimised

# One file through the Linux module inside a real host (Ardour, no display),
# compared with the render tool's output of the same file and settings.
echo "== render through Ardour"
if timed "ardour render" bash Tools/ci/ardour-render.sh build/linux; then
  summary+=("ardour: the real host's render matches the render tool's")
else
  status=1
  summary+=("ardour: FAILED: the real host's render differs")
fi

# The preset, bank, list and chunk readers and the WAV reader under libFuzzer:
# a clang build of just the fuzz targets (with the Linux build's build-time
# tools), then 20 s per target, as many side by side as there are jobs.
echo "== fuzz build and bounded fuzz runs"
if timed "fuzz build and runs" bash Tools/ci/run-fuzz.sh build/fuzz 20 "$jobs" build/linux; then
  summary+=("fuzz: no crash")
else
  status=1
  summary+=("fuzz: FAILED (inputs kept in build/fuzz/fuzz-corpus)")
fi

echo "== sanitizer build"
# Each test program runs as one CTest entry (the longest as a few shares of
# their tests side by side): every start under the sanitizers maps their
# shadow memory and ends in a leak search, which test by test cost many times
# what the tests themselves do.
# Line tables only (-g1): a sanitizer report's stack names the file and line,
# and full debug information, which nothing reads here, makes the compiles
# and links of this build slower still.
build build/asan -DCMAKE_BUILD_TYPE=Debug -DZYN_SANITIZE=ON -DZYN_BUILD_BENCH=OFF -DZYN_CTEST_PER_PROGRAM=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest sanitizer build/asan

echo "== Windows x64 build"
# Optimised as the Linux build, without debug information: nothing reads it
# under wine here, and it makes the cross build's compiles and links slow.
# The build-time tools are the Linux build's, which made them already.
build build/win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DZYN_BUILD_BENCH=OFF \
  -DZYN_HOST_TOOLS_FROM="$root/build/linux"
# One wineserver for the whole run, ready before the first test: otherwise
# every test pays the start-up and ctest can hang on wine's service pipes.
export WINEPREFIX="$root/build/win64/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
"$wineserver" -k 2>/dev/null || true
# A virtual X display, so that the window tests create real windows. Wine
# opens windows only when its wineserver starts with DISPLAY set; and X must
# outlive the wineserver (xvfb-run would stop X first and wine would report a
# broken connection), so the script runs the server itself.
display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >build/xvfb.log 2>&1 &
xvfb_pid=$!
stop_display() {
  "$wineserver" -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap stop_display EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
export DISPLAY=$display
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine64" cmd /c exit >/dev/null 2>&1 || true
# Wine hands its windows to the window manager by default, and on hiding one
# waits up to two seconds for the manager to confirm; this display has no
# manager, so every window a test closes would cost those two seconds.
# Windows it manages itself behave the same to the program.
"$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
run_ctest windows build/win64 -j 2
echo "== render through the Linux module and the DLL"
if timed "render compare" bash Tools/ci/render-compare.sh build/linux build/win64; then
  summary+=("render: Linux module and DLL agree")
else
  status=1
  summary+=("render: FAILED: Linux module and DLL differ")
fi
"$wineserver" -k 2>/dev/null || true
stop_display
trap - EXIT
unset DISPLAY

echo "== summary"
printf '%s\n' "${summary[@]}"
echo "== time per phase"
cat "$timing"
exit $status
