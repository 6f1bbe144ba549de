#!/usr/bin/env bash
# Times the plug-in through its entry point beside the FIR peer: installs the
# peer's Debian package (lsp-plugins-vst) where it is missing, builds the
# benchmark optimised as CI's Linux build is, and runs it pinned to one core.
# CI builds the benchmarks but runs none, so it never needs the peer.
#
#   bash Bench/Plugin/run.sh [build folder] [benchmark options...]
#
# The build folder defaults to build/bench; the options go to the benchmark,
# for example --benchmark_filter=ThroughHost --benchmark_repetitions=5.
# ZYN_BENCH_CPU names the core (default: the last one), ZYN_BENCH_JOBS the
# build's jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/bench
if (($#)) && [[ $1 != -* ]]; then
  build=$1
  shift
fi

peer=lsp-plugins-vst
if ! dpkg-query -W -f='${Status}' "$peer" 2>/dev/null | grep -q 'install ok installed'; then
  if ((EUID == 0)); then
    echo "== installing the peer: $peer"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "$peer" >/dev/null
  else
    echo "== $peer is not installed and this is not root: the benchmark runs without the peer" >&2
  fi
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_TEST_SET=optimised \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DZYN_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j "${ZYN_BENCH_JOBS:-$(nproc)}" --target zyn_plugin_bench

cpu=${ZYN_BENCH_CPU:-$(($(nproc) - 1))}
exec taskset -c "$cpu" "$build/Bench/Plugin/zyn_plugin_bench" "$@"
