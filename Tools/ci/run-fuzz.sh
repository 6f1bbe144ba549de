#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ZYN_FUZZ=ON) and runs each for a
# bounded time on its seed corpus, which the build writes (the factory bank,
# the list item, the live instance's chunks, host texts and arrangements,
# settings items, small WAV files, point-list files). Fails on any crash,
# sanitizer report, leak, time-out or memory beyond the limit; the input that
# caused it is kept beside the corpus as crash-*, leak-*, timeout-* or oom-*
# and can be replayed by passing it to the target.
#
#   bash Tools/ci/run-fuzz.sh <build folder> [seconds per target] [jobs] [native build folder]
#
# A native build folder of this tree, when given, lends its build-time tools
# (the resource packer, the compilers), which this build then need not make.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
seconds=${2:-25}
jobs=${3:-$(nproc)}
tools_from=()
if [ -n "${4:-}" ]; then
  tools_from=(-DZYN_HOST_TOOLS_FROM="$(cd "$4" && pwd)")
fi

# Line tables only: a report names the file and line, and full debug
# information would double the build, which is most of this step's time.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZYN_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" "${tools_from[@]}" >/dev/null
cmake --build "$build" --target zyn_fuzz -j "$jobs"

# ASan's quarantine of freed memory is 256 MB by default: the targets on a
# live instance fill it and then touch fresh pages for every allocation.
# 32 MB still holds the frees of many inputs, for use after free within one
# input and across its neighbours, and costs half as much per input.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=32

# Per target, its own options. The targets on the live instance put it back
# after every input and check that they did (Tests/Fuzz/CFuzzInstanceState.h),
# but its pools and caches grow on first use, so many inputs end with more
# allocations than frees; libFuzzer would run each such input again and scan
# the whole heap for leaks. Those targets check for leaks once, at exit,
# which fails the run as any report does: a leak's allocation stack names it,
# not the input. The resident memory limit stops a run whose memory grows
# from input to input. A dispatcher input is a list of host calls: a few
# dozen of them cover every combination a later one could depend on, and
# longer lists only slow each run. An input on the live instance reaches
# some ten thousand coverage features, and the entropic schedule's
# bookkeeping of each one's frequency took about a quarter of every run: in
# a bounded run the plain schedule, which has none, reached more inputs and
# more coverage (dispatcher, 60 s on one core: 1.5 times the inputs).
targets=(
  "zyn_fuzz_presets -detect_leaks=0 -entropic=0"
  "zyn_fuzz_chunk -detect_leaks=0 -entropic=0"
  "zyn_fuzz_dispatcher -detect_leaks=0 -entropic=0 -max_len=256"
  "zyn_fuzz_appdata -detect_leaks=0 -entropic=0"
  "zyn_fuzz_wav"
  "zyn_fuzz_pointlist"
)

# The targets run side by side, up to [jobs] at a time: each is one process
# on one core for its own bounded time, so the step takes that time per round
# rather than per target.
fuzz_one() { # <target> [options...]
  local target=$1; shift
  local corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus/work"
  # New inputs go to work/ (kept between runs of the same build folder);
  # the seeds are read only.
  if "$build/Tests/Fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=1024 "$@" \
      -artifact_prefix="$corpus/" -print_final_stats=1 "$corpus/work" "$corpus/seeds" > "$corpus/run.log" 2>&1; then
    echo "-- $target: ${seconds} s"
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|Done )' "$corpus/run.log" |
      tail -4 || true
  else
    echo "-- $target: ${seconds} s"
    tail -n 60 "$corpus/run.log"
    echo "-- $target FAILED; input kept in $corpus/"
    return 1
  fi
}

status=0
running=()
for entry in "${targets[@]}"; do
  if ((${#running[@]} >= jobs)); then
    wait "${running[0]}" || status=1
    running=("${running[@]:1}")
  fi
  # shellcheck disable=SC2086
  fuzz_one $entry > "$build/fuzz-${entry%% *}.out" 2>&1 &
  running+=($!)
done
for pid in "${running[@]}"; do
  wait "$pid" || status=1
done
# Each target's summary in the order of the list, whichever ended first.
for entry in "${targets[@]}"; do
  cat "$build/fuzz-${entry%% *}.out"
done
exit $status
