#!/usr/bin/env bash
# The source folders in layers, lowest first; a source includes headers of its
# own folder and of lower layers only. Folders of one layer do not include
# each other.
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
exit $status
