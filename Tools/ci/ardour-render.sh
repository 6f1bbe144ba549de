#!/usr/bin/env bash
# Renders one file through the Linux module inside a real host, Ardour 7
# without any display (its Lua session tool and its exporter), and checks the
# result against the render tool's output of the same file and settings.
# Ardour compensates the latency the plug-in reports, as the render tool
# does, so the two line up sample for sample. Both hand the same module the
# same 24-bit input as 32-bit floats with the same settings (Ardour restores
# them from the chunk it saved in the session), and the linear-phase graph
# gives the same samples whatever the host's block size: the renders are
# identical here. The tolerance, 1e-6 (-120 dBFS), leaves room only for the
# last bits of a host's own float handling.
#
#   bash Tools/ci/ardour-render.sh <linux build>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tolerance=1e-6
frames=96000
# Three bands and the output gain of the first channel, as labels and
# normalised values.
settings=(1EQ3=0.8 1EQ8=0.25 1EQ12=0.7 1OGain=0.6)

# The work folder lies in the build tree, and goes at the end however the
# script ends.
work=$(mktemp -d "$build/ardour-render.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Ardour's scanner cache and settings stay inside the work folder.
export HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$work/vst"
unset DISPLAY
cp "$build/Sources/Audio/VST/zyn_plugin.so" "$work/vst/"
# Ardour takes a scanner cache only when it is newer than the module, to the
# second: the copy is dated back so a scan in the same second counts.
touch -d '2000-01-01' "$work/vst/zyn_plugin.so"
export LXVST_PATH=$work/vst

# The session tool finds plug-ins only in the scanner's cache.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner "$work/vst/zyn_plugin.so" \
  >"$work/scan.log" 2>&1 || { cat "$work/scan.log"; exit 1; }

python3 "$here/ardour/session.py" signal "$work/in.wav" "$frames"
params=$(IFS=';'; echo "${settings[*]}")
SESS_DIR=$work/s SESS_NAME=s PLUGIN="Brisal BSQ" PARAMS="$params" \
  ardour7-lua "$here/ardour/session.lua" >"$work/session.log" 2>&1 || { cat "$work/session.log"; exit 1; }
python3 "$here/ardour/session.py" inject "$work/s/s.ardour" "$work/in.wav" "$frames"
# The exporter now and then stops at its start and waits for ever on this
# machine: it gets a bounded time (the render takes seconds) and one retry.
exported=0
for attempt in 1 2; do
  if timeout 120 ardour7-export -b float -o "$work/ardour.wav" "$work/s" s >"$work/export.log" 2>&1; then
    exported=1
    break
  fi
  echo "ardour7-export attempt $attempt did not finish" >&2
done
((exported)) || { cat "$work/export.log"; exit 1; }

args=()
for setting in "${settings[@]}"; do
  args+=(--param "$setting")
done
"$build/target-tools/render/zyn-render" --plugin "$work/vst/zyn_plugin.so" "${args[@]}" "$work/in.wav" "$work/tool.wav"
"$build/target-tools/render/zyn-render" --compare "$work/tool.wav" "$work/ardour.wav" "$tolerance"
