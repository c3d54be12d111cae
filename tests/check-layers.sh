#!/usr/bin/env bash
# The source folders in layers, lowest first; a source includes headers of its
# own folder and of lower layers only. Folders of one layer do not include
# each other. A header whose opening comment says "Internal to src/<folder>."
# is included from that folder only.
#   check-layers.sh SRC_DIR
set -euo pipefail
src="${1:?source folder}"
layers=("platform" "settings data" "access report" "book registration utilities" "shell")
declare -A level
for i in "${!layers[@]}"; do
  for d in ${layers[$i]}; do level[$d]=$i; done
done
status=0
for dir in "$src"/*/; do
  d=$(basename "$dir")
  if [[ -z "${level[$d]:-}" ]]; then
    echo "src/$d: folder not placed in a layer (tests/check-layers.sh)"
    status=1
    continue
  fi
  while IFS=: read -r file line inc; do
    target=${inc#*\"}
    target=${target%%/*}
    [[ -z "${level[$target]:-}" || "$target" == "$d" ]] && continue
    if (( level[$target] >= level[$d] )); then
      echo "${file#"$src"/}:$line includes $target/ (layer ${level[$target]}) from $d/ (layer ${level[$d]})"
      status=1
    fi
  done < <(grep -rnoE '^#include "[a-z]+/[^"]+"' "$dir" || true)
done
# Headers internal to their folder: the marker within the header's first ten lines.
while IFS= read -r header; do
  rel=${header#"$src"/}
  owner=${rel%%/*}
  while IFS=: read -r file line _; do
    from=${file#"$src"/}
    [[ "${from%%/*}" == "$owner" ]] && continue
    echo "$from:$line includes $rel, which is internal to src/$owner/"
    status=1
  done < <(grep -rnF "#include \"$rel\"" "$src" || true)
done < <(for h in "$src"/*/*.h; do head -n 10 "$h" | grep -qE 'Internal to src/[a-z]+' && echo "$h"; done)
exit $status
