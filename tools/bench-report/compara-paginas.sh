#!/usr/bin/env bash
# Compares the pages two versions of the report engine print, as images:
# every page of each book below, rendered to PDF by tools/bench-report/paginas.cpp
# built against each version, turned into images by pdftoppm and compared pixel
# by pixel (ImageMagick's compare -metric AE: the pixels that differ).
#
#   compara-paginas.sh OLD_TREE [OLD_BUILD]
#
# OLD_TREE is a checkout of the other version (git worktree add ... COMMIT) with
# velix6core built in OLD_BUILD (default OLD_TREE/build: cmake -S OLD_TREE -B
# OLD_TREE/build && cmake --build OLD_TREE/build --target velix6core). This tree
# is the new version, its velix6core in build/ (NEW_BUILD to change). The PDFs
# and images go to OUT (default a temporary folder, kept). DPI: 100 (DPI=...).
# Prints a line per book (pages of each, pages compared, pages and pixels that
# differ) and ends with status 1 when a page differs or the page counts do.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
new_tree=$(cd "$here/../.." && pwd)
old_tree=$(cd "${1:?usage: compara-paginas.sh OLD_TREE [OLD_BUILD]}" && pwd)
old_build=${2:-$old_tree/build}
new_build=${NEW_BUILD:-$new_tree/build}
out=${OUT:-$(mktemp -d /tmp/compara-paginas.XXXXXX)}
dpi=${DPI:-100}
mkdir -p "$out"
qt=/usr/include/x86_64-linux-gnu/qt6

constroi() { # TREE BUILD EXE
  g++ -std=c++20 -O1 -fPIC -DQT_NO_CAST_TO_ASCII -I"$1/src" -I"$2/src" -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" \
    -I"$qt/QtPdf" "$here/paginas.cpp" "$2/libvelix6core.a" -lQt6Pdf -lQt6Gui -lQt6Core -ldl -o "$3"
}
constroi "$old_tree" "$old_build" "$out/paginas-antes"
constroi "$new_tree" "$new_build" "$out/paginas-depois"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$out/run}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
rav="$new_tree/src/report/VELIX6.rav"
longo="$here/long-text.rav"
testes="$here/compara"
# name | definition | report | rows
livros=(
  "oficial-demo|$rav|rptOficial|demo"
  "oficial-2000|$rav|rptOficial|2000"
  "detalha-demo|$rav|rptDetalha|demo"
  "detalha-2000|$rav|rptDetalha|2000"
  "vazio|$rav|vazio|vazio"
  "textos-longos-2000|$longo|rptOficial|2000"
  "fuzz-small-demo|$new_tree/fuzz/corpus/reportdefinition/small.rav|r|demo"
  "titulo-separadores|$testes/titulo-separadores.rav|r|demo"
  "tabela-rodape-demo|$testes/tabela-rodape.rav|r|demo"
  "tabela-rodape-2000|$testes/tabela-rodape.rav|r|2000"
  "tabela-rodape-0|$testes/tabela-rodape.rav|r|0"
  "tabela-rodape-1|$testes/tabela-rodape.rav|r|1"
)
falhou=0
total_paginas=0
printf '%-22s %7s %7s %9s %9s %12s\n' book before after compared differing pixels
for l in "${livros[@]}"; do
  IFS='|' read -r nome def rel linhas <<<"$l"
  for v in antes depois; do
    mkdir -p "$out/$nome/$v"
    "$out/paginas-$v" "$def" "$rel" "$linhas" "$out/$nome/$v.pdf" >"$out/$nome/$v.pages"
    pdftoppm -r "$dpi" -png "$out/$nome/$v.pdf" "$out/$nome/$v/p"
  done
  pa=$(cat "$out/$nome/antes.pages"); pd=$(cat "$out/$nome/depois.pages")
  comparadas=0; diferentes=0; pixels=0
  for a in "$out/$nome/antes"/p-*.png; do
    d="$out/$nome/depois/$(basename "$a")"
    [ -e "$d" ] || continue
    n=$(compare -metric AE "$a" "$d" null: 2>&1 || true)
    n=${n%% *}
    comparadas=$((comparadas + 1))
    if [ "$n" != 0 ]; then diferentes=$((diferentes + 1)); pixels=$((pixels + ${n%.*})); fi
  done
  total_paginas=$((total_paginas + comparadas))
  printf '%-22s %7s %7s %9s %9s %12s\n' "$nome" "$pa" "$pd" "$comparadas" "$diferentes" "$pixels"
  if [ "$pa" != "$pd" ] || [ "$diferentes" != 0 ]; then falhou=1; fi
done
echo "pages compared: $total_paginas; files in $out"
exit $falhou
