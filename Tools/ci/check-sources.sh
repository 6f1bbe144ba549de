#!/usr/bin/env bash
# Windows headers belong to the Win32 platform backend alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
bad=$(grep -rlE '^\s*#\s*include\s*[<"](windows|winuser|wingdi|winbase|shlobj|commdlg|shellapi|objbase|intrin)\.h[>"]' \
        --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' \
        Sources Kernels Tests Tools Bench 2>/dev/null | grep -v '^Sources/Platform/Win32/' || true)
if [ -n "$bad" ]; then
  echo "Windows headers included outside Sources/Platform/Win32:"
  echo "$bad"
  exit 1
fi
echo "source check: no Windows headers outside Sources/Platform/Win32"
