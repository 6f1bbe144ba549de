#!/usr/bin/env bash
# The source check with the tree's own layering table: the tree itself and a
# small fixture tree pass; each case appends one line to a file of a copy of
# the fixture (creating the file when missing). A good case must still pass; a
# bad one must fail with the expected report, "@" standing for that line
# ("<file>:<line>:").
#
#   bash Tests/Tools/CheckSourcesTest.sh [folder for the copies]
#
# The copies go below the given folder (the build tree's, from CTest), else
# below the current one, and are removed however the script ends.
set -uo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
check=$tree/Tools/ci/check-sources.sh
fixture=$tree/Tests/Data/LayerCheck
scratch=${1:-$PWD}
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/check-sources.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
# The platform's header is named only in pieces, so that this script is no
# include outside the backend itself; "%WINHDR%" in a row stands for it.
win_header="win""dows.h"

for good in "$tree" "$fixture"; do
  if ! out=$(bash "$check" --root "$good" 2>&1); then
    echo "FAIL: the check refused $good:"; echo "$out"; failed=1
  fi
done

trim_fields() {
  local field
  for field; do
    [[ ${!field} =~ ^\ *(.*[^ ])\ *$ ]] && printf -v "$field" '%s' "${BASH_REMATCH[1]}"
  done
}

# Copies the fixture to $copy with the line appended to the file.
appended_copy() {
  copy=$work/${1// /_}
  cp -r "$fixture" "$copy"
  mkdir -p "$(dirname "$copy/$2")"
  echo "$3" >> "$copy/$2"
}

# New editor files whose names fit a row, including layers at or below theirs.
# case | file | appended line
while IFS='|' read -r label file line; do
  trim_fields label file line
  appended_copy "$label" "$file" "$line"
  if ! out=$(bash "$check" --root "$copy" 2>&1); then
    echo "FAIL $label: the check refused:"; echo "$out"; failed=1
  fi
done <<'EOF'
new window file uses a view  | Sources/UI/CWindowNewPart.h         | #include "UI/CView.h"
a view's own window file     | Sources/UI/CViewWindowNewPart.cpp   | #include "UI/CWindowSharedData.h"
parameters use the window    | Sources/UI/CUIParamNewPart.h        | #include "UI/CWindowSharedData.h"
class table uses every layer | Sources/UI/CUIElementClassTable.cpp | #include "UI/CWindowSharedData.h"
EOF

# case | file | appended line | expected report
while IFS='|' read -r label file line expected; do
  trim_fields label file line expected
  line=${line//%WINHDR%/$win_header}
  appended_copy "$label" "$file" "$line"
  expected=${expected//@/$file:$(wc -l < "$copy/$file"):}
  if out=$(bash "$check" --root "$copy" 2>&1); then
    echo "FAIL $label: the check passed"; failed=1
  elif [[ $out != *"$expected"* ]]; then
    echo "FAIL $label: expected '$expected' in:"; echo "$out"; failed=1
  fi
done <<'EOF'
core includes audio      | Sources/Core/CCounter.h          | #include "Audio/CAudioParam.h"             | @ "Audio/CAudioParam.h" belongs to audio, which core may not include
ui includes audio        | Sources/UI/CView.h               | #include "Audio/CAudioProcess.h"           | @ "Audio/CAudioProcess.h" belongs to audio, which ui may not include
platform includes core   | Sources/Platform/CClock.h        | #include "Core/CCounter.h"                 | @ "Core/CCounter.h" belongs to core, which platform may not include
kernels include core     | Kernels/KernelDispatch.h         | #include "Core/CCounter.h"                 | @ "Core/CCounter.h" belongs to core, which kernels may not include
parameters include dsp   | Sources/Audio/CAudioParam.h      | #include "Audio/COrvikContext.h"           | @ "Audio/COrvikContext.h" is layer dsp of audio, above this file (param)
ui includes the dsp      | Sources/UI/CView.h               | #include "Audio/COrvikContext.h"           | @ "Audio/COrvikContext.h" belongs to audio, which ui may not include
framework has a control  | Sources/UI/CView.h               | #include "UI/Controls/CFrame.h"            | @ "UI/Controls/CFrame.h" belongs to uictl, which ui may not include
view includes window     | Sources/UI/CView.h               | #include "UI/CWindowSharedData.h"          | @ "UI/CWindowSharedData.h" is layer window of ui, above this file (view)
base named like a view   | Sources/UI/CViewRect.h           | #include "UI/CView.h"                      | @ "UI/CView.h" is layer view of ui, above this file (base)
parameters include graph | Sources/Audio/CAudioParam.h      | #include <Audio/CAudioProcess.h>           | @ "Audio/CAudioProcess.h" is layer graph of audio, above this file (param)
audio includes a test    | Sources/Audio/CAudioProcess.h    | #include "Tests/Audio/CAudioTestSupport.h" | @ "Tests/Audio/CAudioTestSupport.h" belongs to Tests/Audio, which audio may not include
helper by a short name   | Tests/Audio/CAudioParamTest.cpp  | #include "CAudioTestSupport.h"             | @ "CAudioTestSupport.h" is spelled relative to the including file
bench reaches a test     | Bench/Graph/GraphBench.cpp       | #include "Tests/Audio/CAudioTestSupport.h" | @ "Tests/Audio/CAudioTestSupport.h" belongs to Tests/Audio, which Bench/Graph may not include
a name of no file        | Sources/Audio/CAudioProcess.h    | #include "Audio/CAudioMissing.h"           | @ "Audio/CAudioMissing.h" names no file of the tree
second inversion         | Sources/Core/CCounter.cpp        | unsigned CClock::now() { return 0; }       | @ defines a member of CClock, which Sources/Platform/CClock.h declares
windows header           | Sources/Core/CCounter.cpp        | #include <%WINHDR%>                        | @ a Windows header outside Sources/Platform/Win32
anonymous namespace      | Sources/Core/CCounter.h          | namespace {                                | @ an anonymous namespace in a header
unplaced audio file      | Sources/Audio/CRandomName.h      | #pragma once                               | Sources/Audio/CRandomName.h: no row of
unplaced editor file     | Sources/UI/CRandomName.h         | #pragma once                               | Sources/UI/CRandomName.h: no row of
unplaced test folder     | Tests/Strange/CStrangeTest.cpp   | #pragma once                               | Tests/Strange/CStrangeTest.cpp: no row of
EOF

exit $failed
