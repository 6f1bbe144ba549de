#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ZYN_FUZZ=ON) and runs each for a
# bounded time on its seed corpus, which the build writes (the factory bank,
# the list item, the live instance's chunks, small WAV files). Fails on any
# crash, sanitizer report, leak or time-out; the input that caused it is kept
# beside the corpus as crash-*, leak-* or timeout-* and can be replayed by
# passing it to the target.
#
#   bash Tools/ci/run-fuzz.sh <build folder> [seconds per target] [jobs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
seconds=${2:-25}
jobs=${3:-$(nproc)}

# Line tables only: a report names the file and line, and full debug
# information would double the build, which is most of this step's time.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZYN_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
cmake --build "$build" --target zyn_fuzz -j "$jobs"

status=0
for target in zyn_fuzz_presets zyn_fuzz_chunk zyn_fuzz_wav; do
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus/work"
  echo "-- $target: ${seconds} s"
  # New inputs go to work/ (kept between runs of the same build folder);
  # the seeds are read only.
  if "$build/Tests/Fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$corpus/" -print_final_stats=1 "$corpus/work" "$corpus/seeds" > "$corpus/run.log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|Done )' "$corpus/run.log" | tail -2 || true
  else
    status=1
    tail -n 60 "$corpus/run.log"
    echo "-- $target FAILED; input kept in $corpus/"
  fi
done
exit $status
