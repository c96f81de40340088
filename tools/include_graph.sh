#!/usr/bin/env bash
# The include graph between the game's folders: prints every folder-to-folder
# edge with how many includes make it, then fails when
#   - a folder includes a folder of a higher layer (the order below, which
#     the build's include roots enforce too: see CMakeLists.txt),
#   - the folders' graph has a cycle (tsort finds it; folders of one layer
#     may include each other only one way),
#   - an include climbs out of its folder with "..", which would get past
#     the include roots.
# Usage: tools/include_graph.sh [source root]   (default: this checkout)
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 2

# Lowest first; folders on one line share a layer (one build target).
layers=(
  "engine"
  "host"
  "rules"
  "physics"
  "battle"
  "overlays menus"
  "shell"
)
declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

for folder in "${!rank[@]}"; do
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
    [ "$to" = "$target" ] && continue          # same folder, no folder named
    [ -n "${rank[$to]+x}" ] || continue        # third-party or tests
    [ "$to" = "$folder" ] && continue
    echo "$folder $to" >>"$edges"
    if [ "${rank[$to]}" -gt "${rank[$folder]}" ]; then
      echo "$file:$line: $folder may not include $to (a higher layer): $target"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' "$folder" \
             | grep -v "^$folder/backend/.*/tests/")
done

echo "folder -> folder (includes):"
sort "$edges" | uniq -c | awk '{printf "  %-9s -> %-9s %4d\n", $2, $3, $1}'

# tsort reports "input contains a loop" with the folders of each cycle.
if ! sort -u "$edges" | tsort >/dev/null 2>"$edges.loop"; then
  echo "cycle between folders:"
  sed 's/^tsort: /  /' "$edges.loop"
  status=1
fi
rm -f "$edges.loop"

if [ $status -eq 0 ]; then
  echo "flak: folder include graph is acyclic and points down only (order: ${layers[*]})"
else
  echo "flak: FOLDER INCLUDE GRAPH BROKEN"
fi
exit $status
