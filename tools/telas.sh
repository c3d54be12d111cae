#!/usr/bin/env bash
# Pictures of the real window, driven by the keyboard alone.
#   tools/telas.sh BUILD OUTPUT [WIDTHxHEIGHT]        (default 1280x1024)
# Lays out the demo pharmacy in a temporary folder (tools/demo-setup.sh), starts
# BUILD/velix6 on a virtual screen of that size (xvfb-run) with a window manager
# (openbox), types what the pharmacist types with xdotool and saves the whole
# screen after each step as OUTPUT/NN-name.png (import -window root). The
# environment reaches the program: QT_SCALE_FACTOR=2 tools/telas.sh ... shows it
# at twice the size.
#
# The same run gives the same pictures: the program's clock stands at
# 2026-12-01 09:00:00 (faketime; timers run on the monotonic clock, which is
# left alone); its folders are always the same ones
# ($TMPDIR/velix6-telas-UID, emptied first; one run at a time holds it), with
# HOME and the XDG folders inside; the mouse pointer rests in the screen's
# corner; every waiting is for a window to appear or go or for the screen to
# settle. The screen has settled when in the last two seconds it showed one
# picture, or two taking turns (a text cursor blinks); of those two, the one
# whose checksum sorts first is kept, so a blinking cursor is shown or not the same way in
# every run. The one picture seen to change between runs is the SHA-256 of the
# registered PDF (the registration's message, "Livros entregues"): the PDF
# written for the same book does not always have the same bytes. A step that
# does not come within 60 s stops the run with its name (the pictures taken so
# far stay, with falha.png, the screen then).
# Needs xvfb, xdotool, imagemagick, openbox, faketime and x11-utils
# (scripts/install-deps.sh installs them).
set -euo pipefail

aqui=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --dentro ]; then
    build=${1:?usage: telas.sh BUILD OUTPUT [WIDTHxHEIGHT]}
    saida=${2:?usage: telas.sh BUILD OUTPUT [WIDTHxHEIGHT]}
    tela=${3:-1280x1024}
    [[ $tela =~ ^[0-9]+x[0-9]+$ ]] || { echo "telas.sh: screen size as WIDTHxHEIGHT, e.g. 1024x768" >&2; exit 2; }
    build=$(cd "$build" && pwd)
    [ -x "$build/velix6" ] || { echo "telas.sh: $build/velix6 not found (build first)" >&2; exit 2; }
    for c in xvfb-run xdotool import convert openbox faketime xprop flock; do
        command -v "$c" >/dev/null || { echo "telas.sh: $c missing (bash scripts/install-deps.sh)" >&2; exit 2; }
    done
    mkdir -p "$saida"
    saida=$(cd "$saida" && pwd)
    rm -f "$saida"/[0-9][0-9]-*.png
    exec xvfb-run -a -s "-screen 0 ${tela}x24 -nolisten tcp -dpi 96" \
        "$0" --dentro "$build" "$saida" "$tela"
fi

# ---------------------------------------------------------------------------
# On the virtual screen.
build=$2
saida=$3
largura=${4%x*}
altura=${4#*x}

# Always the same folder: the paths the program shows (help, dialogs) are the
# same in every run.
tmp=${TMPDIR:-/tmp}/velix6-telas-$(id -u)
exec 9>"$tmp.lock"
flock 9
rm -rf "$tmp"
mkdir -p "$tmp"
pids=()
termina() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap termina EXIT

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export KORVANTE_DIR=$tmp/korvante
export FIREBIRD_LOCK=$tmp/firebird-lock
export LANG=C.UTF-8 LC_ALL=C.UTF-8 USER=farmacia LOGNAME=farmacia

# The program in a folder of its own, beside the demo's KORVANTE.INI.
mkdir -p "$tmp/programa" "$tmp/trabalho"
cp "$build/velix6" "$tmp/programa/velix6"
bash "$aqui/demo-setup.sh" "$KORVANTE_DIR" "$tmp/programa" >"$tmp/demo-setup.log" 2>&1 \
    || { cat "$tmp/demo-setup.log" >&2; exit 1; }

openbox >/dev/null 2>&1 &
pids+=($!)

falha() {
    echo "telas.sh: $* (active window: \"$(xdotool getactivewindow getwindowname 2>/dev/null)\")" >&2
    import -window root "$saida/falha.png" 2>/dev/null || true
    exit 1
}

# Waits up to 60 s for a command to succeed.
espera() {
    local o=$1; shift
    for _ in $(seq 600); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    falha "waited 60 s for $o"
}
ha_janela() { xdotool search --onlyvisible --name "$1"; }
sem_janela() { ! xdotool search --onlyvisible --name "$1"; }
ativa_e() { [[ $(xdotool getactivewindow getwindowname 2>/dev/null) =~ $1 ]]; }
espera_janela() { espera "a window \"$1\"" ha_janela "$1"; }
espera_sumir() { espera "window \"$1\" to close" sem_janela "$1"; }
espera_ativa() { espera "the active window \"$1\"" ativa_e "$1"; }

# Waits for the screen to settle (up to 60 s: the preparation's progress moves
# until it ends) and saves it as OUTPUT/NN-name.png.
n=0
foto() {
    local somas=() i k distintas escolhida f mudancas
    mkdir -p "$tmp/quadros"
    for ((i = 0; i < 300; i++)); do
        import -window root -depth 8 "rgb:$tmp/quadros/$i.rgb" 2>/dev/null
        somas[i]=$(md5sum <"$tmp/quadros/$i.rgb" | cut -c1-32)
        rm -f "$tmp/quadros/$((i - 10)).rgb"
        if ((i >= 9)); then
            distintas=$(printf '%s\n' "${somas[@]:i-9:10}" | sort -u)
            mudancas=0
            for ((k = i - 8; k <= i; k++)); do [ "${somas[k]}" != "${somas[k - 1]}" ] && mudancas=$((mudancas + 1)); done
            # One picture; or two that take turns (a blinking cursor), not
            # one that gave way to the next.
            if [ "$mudancas" = 0 ] || { (($(wc -l <<<"$distintas") == 2)) && ((mudancas >= 2)); }; then
                escolhida=$(head -n1 <<<"$distintas")
                for ((k = i; k > i - 10; k--)); do [ "${somas[k]}" = "$escolhida" ] && break; done
                n=$((n + 1))
                f=$(printf '%s/%02d-%s.png' "$saida" "$n" "$1")
                convert -size "${largura}x${altura}" -depth 8 "rgb:$tmp/quadros/$k.rgb" \
                    -define png:exclude-chunk=date,time "$f"
                rm -rf "$tmp/quadros"
                basename "$f"
                return 0
            fi
        fi
        sleep 0.1
    done
    falha "the screen kept changing for 60 s before $1"
}
tecla() { xdotool key --delay 120 "$@"; }
digita() { xdotool type --delay 80 "$1"; }

espera "the window manager" xprop -root _NET_SUPPORTING_WM_CHECK
espera "the window manager's check window" \
    bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
xdotool mousemove "$((largura - 1))" "$((altura - 1))"

# The main window's title: two spaces before "de" (a message box's has one), then the user's.
principal='^ *VELIX6 +- +(.* Mensal  de |Usu)'
caixa='^VELIX6 - .* Mensal de '
(cd "$tmp/trabalho" && DONT_FAKE_MONOTONIC=1 exec faketime -f '2026-12-01 09:00:00' \
    "$tmp/programa/velix6" >"$tmp/velix6.log" 2>&1) &
programa=$!
pids+=($programa)

# Log in: a wrong password first, then demo / 1234.
espera_janela "$principal"
espera_ativa "$principal"
foto entrada
tecla ctrl+a
digita demo
tecla Return
digita 9999
tecla Return
espera_ativa "$caixa"
foto senha-incorreta
tecla Return
espera_ativa "$principal"
digita 1234
tecla Return
foto entrou

# "Livros" ▸ "Preparar Livro": the book in the preview.
tecla alt+l
foto menu-livros
tecla p
espera_ativa '^Report Preview$'
foto preview-largura-da-pagina
tecla ctrl+1
foto preview-pagina-inteira
tecla ctrl+0
foto preview-tamanho-real
tecla ctrl+2 Next
foto preview-proxima
tecla End
foto preview-ultima
tecla Home
tecla ctrl+p
espera_ativa '^(Print|Imprimir)'
foto imprimir
tecla Escape
espera_ativa '^Report Preview$'
tecla ctrl+s
espera_ativa '^Salvar relat'
foto salvar-pdf
tecla Return
espera "the saved PDF" bash -c "ls '$tmp/trabalho'/*.pdf"
espera_ativa '^Report Preview$'
foto preview-depois-de-salvar
tecla Escape
espera_sumir '^Report Preview$'
espera_ativa "$principal"

# The findings: the fourth line opened, the correction by Shift+F10.
foto inconsistencias
tecla Down Down Down Return
foto achado
tecla shift+F10
foto menu-acertar
tecla a
espera_ativa "$principal"
foto acertado

# Help.
tecla F1
espera_ativa '^Sobre o VELIX6$'
foto ajuda
tecla Escape
espera_ativa "$principal"

# Close the panel; "Livros" ▸ "Mostrar Livro" ▸ "VELIX6".
tecla Tab Return
foto painel-fechado
tecla alt+l m
foto menu-mostrar-livro
tecla v
espera_ativa '^Report Preview$'
foto preview-livro
tecla Escape
espera_ativa "$principal"

# Register the book as handed in (Alt+L, R): the message names its SHA-256.
tecla alt+l r
espera_ativa "$caixa"
foto entrega-registrada
tecla Return
espera_ativa "$principal"

# The books handed in (Alt+L, E), left by its "Fechar" button.
tecla alt+l e
foto livros-entregues
tecla Tab Tab Return

# The registration data (Alt+D), the printer set-up over it.
tecla alt+d
foto dados-cadastrais
tecla alt+u
foto menu-utilitarios
tecla i
espera "the printer set-up" bash -c "! [[ \$(xdotool getactivewindow getwindowname) =~ $principal ]]"
foto configurar-impressora
tecla Escape
espera_ativa "$principal"
tecla Escape

# Leave.
tecla alt+s
for _ in $(seq 300); do kill -0 "$programa" 2>/dev/null || break; sleep 0.1; done
kill -0 "$programa" 2>/dev/null && falha "the program did not end after Alt+S"
echo "$n pictures in $saida"
