#!/usr/bin/env bash
# Renders a WAV file through the plug-in, the way a host does: sets up a fresh
# Debian machine (installing what the build needs when run as root), builds
# the Linux module and the render tool, and runs the tool.
#
#   bash run-render.sh [in.wav] [out.wav] [render options]
#
# With no input file it renders a short generated test signal (a sweep) to
# out.wav, or to brisal-bsq-test.wav. With one existing file the output is
# written beside it as <name>.bsq.wav (one name that is no file is taken as
# the test signal's output). Render options (see
# `zyn-render --help`): --preset <file.cpf>, --program <index>,
# --param <name>=<value>, --block <frames>, --double, --raw. JOBS limits the
# build's parallel jobs (default: one per processor).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/build/render"

packages=(cmake ninja-build g++ zlib1g-dev pkg-config libfreetype-dev librsvg2-dev fonts-dejavu-core
          fonts-dejavu-extra)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "run-render.sh: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "== installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

files=()
options=()
while (($#)); do
  case "$1" in
    --preset|--program|--param|--block) options+=("$1" "${2:?"$1 wants a value"}"); shift 2 ;;
    --*) options+=("$1"); shift ;;
    *) files+=("$1"); shift ;;
  esac
done

echo "== building the plug-in and the render tool"
# The configuration CI builds and tests.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_BUILD_TESTS=OFF -DZYN_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$build" --target zyn_plugin zyn_render -j "${JOBS:-$(nproc)}" >/dev/null

tool="$build/target-tools/render/zyn-render"
plugin="$build/Sources/Audio/VST/zyn_plugin.so"
case ${#files[@]} in
  0) "$tool" --plugin "$plugin" "${options[@]}" --test-signal "$PWD/brisal-bsq-test.wav" ;;
  1) if [[ -f "${files[0]}" ]]; then
       "$tool" --plugin "$plugin" "${options[@]}" "${files[0]}" "${files[0]%.*}.bsq.wav"
     else
       "$tool" --plugin "$plugin" "${options[@]}" --test-signal "${files[0]}"
     fi ;;
  2) "$tool" --plugin "$plugin" "${options[@]}" "${files[0]}" "${files[1]}" ;;
  *) echo "run-render.sh: at most an input and an output file, not: ${files[*]}" >&2; exit 2 ;;
esac
