#!/usr/bin/env bash
# Source checks of the tree: Windows headers belong to the Win32 platform
# backend alone, and every include keeps to the layering table
# (Tools/ci/layers.txt).
#
#   check-sources.sh [--root <tree>] [--table <layers file>]
#
# --root checks another tree with this tree's table (the script's own test
# does so with fixture trees). Exits 1 and names every offending line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
table=$here/layers.txt
while (($#)); do
  case $1 in
    --root) root=$(cd "$2" && pwd); shift 2 ;;
    --table) table=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    *) echo "usage: $0 [--root <tree>] [--table <layers file>]" >&2; exit 2 ;;
  esac
done
cd "$root"

status=0

# Fixture trees under Tests/Data are inputs of tests, not sources of the tree.
tops=()
for top in Sources Kernels Tests Tools Bench; do [ -d "$top" ] && tops+=("$top"); done
list=$(find "${tops[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.cpp' -o -name '*.c' \) \
     -not -path 'Tests/Data/*' | LC_ALL=C sort)

# Windows headers belong to the Win32 platform backend alone.
bad=$(grep -nE '^\s*#\s*include\s*[<"](windows|winuser|wingdi|winbase|shlobj|commdlg|shellapi|objbase|intrin)\.h[>"]' \
        $list /dev/null | grep -v '^Sources/Platform/Win32/' || true)
if [ -n "$bad" ]; then
  echo "$bad" | sed -E 's/^([^:]*:[0-9]+:).*/\1 a Windows header outside Sources\/Platform\/Win32/'
  status=1
fi

awk -v table="$table" '
function fail(msg) { print msg; failures++ }

function globRegex(glob,   re, i, c) {
  re = "^"
  for (i = 1; i <= length(glob); i++) {
    c = substr(glob, i, 1)
    if (c == "*") re = re ".*"
    else if (index(".+?()|[]{}^$\\", c)) re = re "\\" c
    else re = re c
  }
  return re "$"
}

# "a/b/../c" -> "a/c"; "" when the path leaves the tree.
function normalise(path,   n, parts, out, depth, i) {
  n = split(path, parts, "/")
  depth = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") { if (depth == 0) return ""; depth--; continue }
    out[++depth] = parts[i]
  }
  path = ""
  for (i = 1; i <= depth; i++) path = path (i > 1 ? "/" : "") out[i]
  return path
}

function dirOf(path) { return sub(/\/[^\/]*$/, "", path) ? path : "" }

function libraryOf(unit) { sub(/\..*/, "", unit); return unit }

function layerOf(unit) { return index(unit, ".") ? substr(unit, index(unit, ".") + 1) : "" }

# The unit of a file ("audio.param", "core", "Tests/Audio"), or "".
function place(path,   i, best, folder) {
  if (path in placed) return placed[path]
  for (i = 1; i <= fileRows; i++)
    if (path ~ fileRegex[i]) return placed[path] = fileUnit[i]
  best = ""
  for (folder in folderUnit)
    if (index(path, folder "/") == 1 && length(folder) > length(best)) best = folder
  return placed[path] = best
}

# May the unit "from" include a file of the unit "to" ("audio.param", "core")?
# A used "<library>.<layer>" admits the layers of that library up to that one.
function reaches(from, to,   stack, top, unit, dep, n, deps, i, seen, lib) {
  if ((from, to) in reachCache) return reachCache[from, to]
  lib = libraryOf(to)
  top = 0
  stack[++top] = from
  seen[from] = 1
  while (top) {
    unit = stack[top--]
    n = split(uses[libraryOf(unit)], deps, " ")
    for (i = 1; i <= n; i++) {
      dep = deps[i]
      if (dep == lib) return reachCache[from, to] = 1
      if (libraryOf(dep) == lib && layerOf(dep) != "" && rank[to] != "" && rank[to] <= rank[dep])
        return reachCache[from, to] = 1
      if (!(dep in seen)) { seen[dep] = 1; stack[++top] = dep }
    }
  }
  return reachCache[from, to] = 0
}

BEGIN {
  while ((getline line < table) > 0) {
    ++tableLine
    sub(/#.*/, "", line)
    n = split(line, f, " ")
    if (n == 0) continue
    if (f[1] == "uses") {
      if (f[2] in uses) fail(table ":" tableLine ": " f[2] " has a second uses row")
      uses[f[2]] = ""
      for (i = 3; i <= n; i++) { uses[f[2]] = uses[f[2]] " " f[i]; named[f[i]] = tableLine }
      if (index(f[2], "/")) folderUnit[f[2]] = 1
    } else if (f[1] == "layers" && n >= 3) {
      for (i = 3; i <= n; i++) rank[f[2] "." f[i]] = i - 2
      layered[f[2]] = 1
    } else if (f[1] == "file" && n == 3) {
      ++fileRows; fileUnit[fileRows] = f[2]; fileRegex[fileRows] = globRegex(f[3]); fileRow[fileRows] = tableLine
    } else if (f[1] == "relative" && n == 2) {
      relative[f[2]] = 1
    } else if (f[1] == "private-headers" && n == 2) {
      privateHeaders[f[2]] = 1
    } else if (f[1] == "inversion" && n == 3) {
      inversionHeader[f[2]] = f[3]
    } else {
      fail(table ":" tableLine ": unknown row: " line)
    }
  }
  close(table)
  for (unit in named) {
    if (!(libraryOf(unit) in uses)) fail(table ":" named[unit] ": " unit " is used but has no uses row")
    else if (layerOf(unit) != "" && !(unit in rank)) fail(table ":" named[unit] ": " unit " is no layer of its library")
  }
  for (i = 1; i <= fileRows; i++) {
    unit = fileUnit[i]
    if (!(libraryOf(unit) in uses)) fail(table ":" fileRow[i] ": " libraryOf(unit) " has no uses row")
    if (((libraryOf(unit)) in layered) != (layerOf(unit) != "")) fail(table ":" fileRow[i] ": " unit " names no layer of its library")
    else if (layerOf(unit) != "" && !(unit in rank)) fail(table ":" fileRow[i] ": " unit " is no layer of its library")
  }
}

# The file list: which files exist, where each belongs, and the classes the
# platform layer declares.
FNR == NR {
  exists[$0] = 1
  files[++fileCount] = $0
  next
}

END {
  for (k = 1; k <= fileCount; k++) {
    path = files[k]
    unit = place(path)
    if (unit == "") { fail(path ": no row of " table " places this file"); continue }
    isPlatform = path ~ /^Sources\/Platform\//
    lineNo = 0
    while ((getline line < path) > 0) {
      ++lineNo
      if (isPlatform && path ~ /\.h$/ && line ~ /^(class|struct) [A-Za-z_][A-Za-z0-9_]*/) {
        name = line; sub(/^(class|struct) /, "", name); sub(/[^A-Za-z0-9_].*/, "", name)
        platformClass[name] = path
      }
      if (!isPlatform && path ~ /^Sources\// && line ~ /^[A-Za-z_][^=(;]*::[~A-Za-z_][A-Za-z0-9_]*[ \t]*\(/)
        definitions[++definitionCount] = path SUBSEP lineNo SUBSEP line
      if (path ~ /\.(h|hpp|inl)$/ && line ~ /^[ \t]*namespace[ \t]*\{/ && !((libraryOf(unit)) in privateHeaders))
        fail(path ":" lineNo ": an anonymous namespace in a header; every file that includes it gets a copy of its own")
      if (line !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
      quoted = line ~ /^[ \t]*#[ \t]*include[ \t]*"/
      spelled = line
      sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", spelled)
      sub(/[">].*/, "", spelled)
      where = path ":" lineNo ": "

      local = normalise(dirOf(path) "/" spelled)
      target = ""
      if (quoted && local != "" && (local in exists)) target = local
      else if (("Sources/" spelled) in exists) target = "Sources/" spelled
      else if ((spelled in exists)) target = spelled
      if (target == "") {
        if (quoted) fail(where "\"" spelled "\" names no file of the tree")
        continue
      }
      if (target == local && !((libraryOf(unit)) in relative) && target != "Sources/" spelled && target != spelled) {
        fail(where "\"" spelled "\" is spelled relative to the including file; spell it from Sources/ or the tree root")
        continue
      }
      to = place(target)
      if (to == "") continue # reported as unplaced when its own turn comes
      if (libraryOf(to) == libraryOf(unit)) {
        if (layerOf(unit) != "" && rank[to] > rank[unit])
          fail(where "\"" spelled "\" is layer " layerOf(to) " of " libraryOf(to) ", above this file (" layerOf(unit) ")")
      } else if (!reaches(libraryOf(unit), to)) {
        fail(where "\"" spelled "\" belongs to " libraryOf(to) ", which " libraryOf(unit) " may not include")
      }
    }
    close(path)
  }

  # A class the platform layer declares is defined there, but for the one
  # deliberate inversion.
  for (k = 1; k <= definitionCount; k++) {
    split(definitions[k], d, SUBSEP)
    for (name in platformClass) {
      if (d[3] !~ ("^([^=(;]*[^A-Za-z0-9_])?" name "::[~A-Za-z_][A-Za-z0-9_]*[ \t]*\\(")) continue
      if (inversionHeader[platformClass[name]] == d[1]) continue
      fail(d[1] ":" d[2] ": defines a member of " name ", which " platformClass[name] " declares; only " \
           "the platform layer defines its classes")
    }
  }

  if (failures) { print failures " layering problem(s); the table is " table; exit 1 }
}
' - <<<"$list" || status=1

if [ $status -eq 0 ]; then
  echo "source check: no Windows headers outside Sources/Platform/Win32; every include keeps to the layering table"
fi
exit $status
