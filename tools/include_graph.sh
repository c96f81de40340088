#!/usr/bin/env bash
# The include graph between the game's folders: prints every folder-to-folder
# edge with how many includes make it, then fails when
#   - a folder includes a folder its library may not see (what each one may
#     see is read from the flak_layer lines of CMakeLists.txt, the same list
#     the build's include roots are made from),
#   - the folders' graph has a cycle (tsort finds it; the two folders of the
#     screens library may include each other only one way),
#   - an include climbs out of its folder with "..", which would get past
#     the include roots.
# The programs' mains (shell/*_main.cpp) stand outside the layers, as in
# CMakeLists.txt (FLAK_NOT_IN_LAYERS): each puts the whole game together, the
# built-in player above the shell included, so they are not read here.
# Usage: tools/include_graph.sh [source root]   (default: this checkout)
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 2

# folder -> the folders it may include (its library's own and the ones it sees).
declare -A sees
sees[engine]="engine"
while read -r line; do
  folders=$(sed -E 's/.* FOLDERS (.*) SEES .*/\1/' <<<"$line")
  seen=$(sed -E 's/.* SEES (.*) LINKS .*/\1/' <<<"$line")
  for f in $folders; do sees[$f]="$folders $seen"; done
done < <(grep -E '^flak_layer\(.* FOLDERS .* SEES .* LINKS ' CMakeLists.txt)
if [ ${#sees[@]} -le 1 ]; then
  echo "flak: no flak_layer lines found in CMakeLists.txt"
  exit 2
fi

status=0
edges=$(mktemp)
trap 'rm -f "$edges" "$edges.loop"' EXIT

for folder in "${!sees[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    case $target in
      *..*)
        echo "$file:$line: include climbs out of its folder: $target"
        status=1
        continue
        ;;
    esac
    to=${target%%/*}
    [ "$to" = "$target" ] && continue     # same folder, no folder named
    [ -n "${sees[$to]+x}" ] || continue   # third-party or tests
    [ "$to" = "$folder" ] && continue
    echo "$folder $to" >>"$edges"
    if ! grep -qw -- "$to" <<<"${sees[$folder]}"; then
      echo "$file:$line: $folder may not include $to (it sees: ${sees[$folder]}): $target"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' "$folder" |
    grep -v "^$folder/backend/.*/tests/" | grep -vE '^[^:]*_main\.cpp:')
done

echo "folder -> folder (includes):"
sort "$edges" | uniq -c | awk '{printf "  %-9s -> %-9s %4d\n", $2, $3, $1}'

# tsort reports "input contains a loop" with the folders of each cycle.
if ! sort -u "$edges" | tsort >/dev/null 2>"$edges.loop"; then
  echo "cycle between folders:"
  sed 's/^tsort: /  /' "$edges.loop"
  status=1
fi

if [ $status -eq 0 ]; then
  echo "flak: folder include graph is acyclic and every include is one its library may see"
else
  echo "flak: FOLDER INCLUDE GRAPH BROKEN"
fi
exit $status
