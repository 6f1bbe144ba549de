#!/usr/bin/env bash
# Renders the render tool's test signal through the Linux module and, under
# wine, through the Windows DLL, and checks that the two agree. They are not
# bit-identical: the two C runtimes' maths libraries differ in the last bits
# of sin, cos and exp, which the FIR design and the test signal use; 1e-5
# (-100 dBFS) is far below anything audible and far above such differences.
#
#   bash Tools/ci/render-compare.sh <linux build> <windows build>
#
# Expects WINEPREFIX and a running wineserver, as run-tests.sh sets them up.
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
tolerance=1e-5
out=$(mktemp -d "$linux/render-compare.XXXXXX")
trap 'rm -rf "$out"' EXIT
wine64=${WINE64:-/usr/lib/wine/wine64}

"$linux/target-tools/render/zyn-render" --plugin "$linux/Sources/Audio/VST/zyn_plugin.so" \
  --test-signal "$out/linux.wav"
"$wine64" "$windows/target-tools/render/zyn-render.exe" --plugin "Z:$windows/Sources/Audio/VST/zyn_plugin.dll" \
  --test-signal "Z:$out/windows.wav"
"$linux/target-tools/render/zyn-render" --compare "$out/linux.wav" "$out/windows.wav" "$tolerance"
