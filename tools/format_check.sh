#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it.
# Lists the files; `tools/format_check.sh --fix` formats them in place.
set -uo pipefail
cd "$(dirname "$0")/.."
fix=0
[ "${1:-}" = "--fix" ] && fix=1
differ=()
while IFS= read -r f; do
  [ -f "$f" ] || continue
  if [ $fix -eq 1 ]; then clang-format -i "$f"; continue; fi
  clang-format "$f" | cmp -s - "$f" || differ+=("$f")
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null)
if [ ${#differ[@]} -gt 0 ]; then
  echo "flak: these files are not clang-formatted (run tools/format_check.sh --fix):"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
