#!/usr/bin/env bash
# Runs the README's section "Servidor central na farmácia (para o técnico)" as
# a technician copies it, against a Firebird server of this test's own on
# 127.0.0.1 (a free port, its own configuration and security database, run as
# the current user), with the program installed into a temporary folder by the
# build's install rules:
#   readme-tecnico.sh SOURCE_DIR BINARY_DIR
# The section's command lines (```sh blocks) are taken from the README: the
# VELIX6 commands and the copying of the pharmacy database run as written,
# with "sudo " dropped, 192.168.0.10 replaced by the private server's
# 127.0.0.1/PORT, /srv/korvante and ~ by temporary folders; the lines that
# change the system (apt-get, firebird.conf, systemctl, chown, ufw, ss) are
# listed and skipped. Two station users (01 and 02) then each pass
# "velix6 --verificar". Then: running velix6-servidor again changes nothing; a
# station out of range, a wrong SYSDBA password and a stopped server end with
# a status other than 0 and create nothing.
# Exits 77 (skipped) without /usr/sbin/firebird or isql-fb.
set -uo pipefail
src=$(cd "$1" && pwd) bin=$(cd "$2" && pwd)
[ -x /usr/sbin/firebird ] && command -v isql-fb >/dev/null || { echo "SKIP: firebird3.0-server not installed"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tmp=$(mktemp -d)
srvpid=
cleanup() {
  [ -n "$srvpid" ] && para
  rm -rf "$tmp"
}
trap cleanup EXIT

# ---- the program, installed by the build's rules ------------------------------
DESTDIR="$tmp/inst" cmake --install "$bin" --prefix / >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
prog="$tmp/inst/opt/korvante/velix6"
for c in velix6 velix6-servidor velix6-estacao; do [ -x "$prog/$c" ] || { echo "FAIL: $c not installed"; exit 1; }; done
export PATH="$prog:$PATH"

# ---- a private server on a free port ------------------------------------------
porta_aberta() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
porta=
for p in $(shuf -i 20000-40000 -n 50); do porta_aberta "$p" || { porta=$p; break; }; done
[ -n "$porta" ] || { echo "FAIL: no free port"; exit 1; }
fb="$tmp/firebird"
sysroot=
for d in /usr/lib/*/firebird/3.0; do [ -d "$d/plugins" ] && sysroot=$d; done
mkdir -p "$fb/lock"
for e in "$sysroot"/*; do
  n=$(basename "$e")
  case "$n" in
    firebird.conf|databases.conf) ;;
    intl) mkdir -p "$fb/intl"; for f in "$e"/*; do cp "$(readlink -f "$f")" "$fb/intl/$(basename "$f")"; done ;;
    *) ln -s "$e" "$fb/$n" ;;
  esac
done
: > "$fb/databases.conf"
sysdba=Adm-$RANDOM$RANDOM
cat > "$fb/firebird.conf" <<CONF
RemoteServicePort = $porta
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $fb/security3.fdb
AuthServer = Srp
UserManager = Srp
CONF
printf "CREATE DATABASE '%s';\nCREATE USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$fb/security3.fdb" "$sysdba" > "$fb/seg.sql"
FIREBIRD="$fb" FIREBIRD_LOCK="$fb/lock" isql-fb -q -b -user SYSDBA -i "$fb/seg.sql" >/dev/null || { echo "FAIL: security database"; exit 1; }
inicia() {
  FIREBIRD="$fb" FIREBIRD_LOCK="$fb/lock" /usr/sbin/firebird >"$fb/log" 2>&1 </dev/null &
  srvpid=$!
  for _ in $(seq 1 300); do porta_aberta "$porta" && return 0; sleep 0.1; done
  return 1
}
# Stopped as the system's service stops it: TERM, then KILL after 15 s.
para() {
  kill "$srvpid" 2>/dev/null
  for _ in $(seq 1 150); do kill -0 "$srvpid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$srvpid" 2>/dev/null
  wait "$srvpid" 2>/dev/null
  srvpid=
}
inicia || { echo "FAIL: the private server did not start"; exit 1; }
# The clients (isql, the program) use the system's configuration; only the
# server runs with the folder above.
unset FIREBIRD ISC_USER ISC_PASSWORD VELIX6_ROLE KORVANTE_SERVER_DIR

# ---- the README's section ------------------------------------------------------
secao=$(awk '/^## Servidor central na farmácia \(para o técnico\)/ {on = 1; next} /^## / {on = 0} on' "$src/README.md")
[ -n "$secao" ] || { echo "FAIL: the README has no section \"Servidor central na farmácia (para o técnico)\""; exit 1; }
comandos=$(printf '%s\n' "$secao" | awk '/^```sh$/ {on = 1; next} /^```/ {on = 0} on')
srv="$tmp/srv/korvante"
traduz() {   # a README line as this test runs it
  sed -e 's/^sudo //' -e "s|192\.168\.0\.10|127.0.0.1/$porta|g" -e "s|/srv/korvante|$srv|g" <<<"$1"
}
linha() {    # the first README command line that starts with $1
  printf '%s\n' "$comandos" | grep -m1 -E "^$1" | sed 's/[[:space:]]*#.*$//'
}
echo "Skipped (they change the system): "
printf '%s\n' "$comandos" | grep -Ev '^(sudo mkdir|sudo cp|sudo velix6-servidor|velix6-estacao|velix6 --verificar)' | sed 's/^/    /'

# Step 3: the pharmacy database copied into place, from the folder that holds it.
mkdir -p "$tmp/copia"
FIREBIRD_LOCK="$tmp/copia/.lock" bash "$src/tools/create-db.sh" "$tmp/copia/korvante.bd" pharmacy WIN1252 >/dev/null
FIREBIRD_LOCK="$tmp/copia/.lock" bash "$src/tools/load-sql.sh" "$tmp/copia/korvante.bd" "$src/tools/demo/pharmacy.sql" >/dev/null
# A second station and its user in the pharmacy's own tables, as the
# pharmacy's system keeps them (the demo has station 01 only).
cat > "$tmp/copia/estacao02.sql" <<'SQL'
INSERT INTO ESTACOES (ESTACAO, DATBASNAM, TIPO, ATCAIXA, ESVAZIAR, EMUSO, USUARIO, CNPJ)
VALUES ('02', 'interfac02', 'Balcão', '', 'Não', 'N', 'demo2', '12345678000195');
SQL
FIREBIRD_LOCK="$tmp/copia/.lock" bash "$src/tools/load-sql.sh" "$tmp/copia/korvante.bd" "$tmp/copia/estacao02.sql" >/dev/null
for l in "sudo mkdir" "sudo cp"; do
  cmd=$(linha "$l")
  [ -n "$cmd" ] || { fail "the README's step 3 has no \"$l\" line"; continue; }
  (cd "$tmp/copia" && eval "$(traduz "$cmd")") || fail "step 3: $cmd"
done
[ -e "$srv/dados/korvante.bd" ] || fail "step 3 did not put the pharmacy database in /srv/korvante/dados"

# Step 4, as root would run it: the SYSDBA password from a file like Debian's.
cat > "$tmp/SYSDBA.password" <<PW
# Password for firebird SYSDBA user

ISC_USER=sysdba
ISC_PASSWORD="$sysdba"
PW
export VELIX6_SYSDBA_PASSWORD_FILE="$tmp/SYSDBA.password"
servidor=$(linha "sudo velix6-servidor")
[ -n "$servidor" ] || fail "the README has no velix6-servidor line"
senha_conta=Conta-$RANDOM-Forte
saida=$(printf '%s\n' "$senha_conta" | eval "$(traduz "$servidor")" 2>&1); st=$?
echo "$saida" | sed 's/^/    | /'
[ $st = 0 ] || fail "velix6-servidor ended with $st"
for e in 01 02 03; do [ -e "$srv/interfac$e/korvante.bd" ] || fail "no interface database for station $e"; done
grep -q "velix6-estacao --servidor 127.0.0.1/$porta" <<<"$saida" || fail "the summary does not give the station's command"

# Again: nothing changes.
saida=$(eval "$(traduz "$servidor")" </dev/null 2>&1) || fail "velix6-servidor run again failed: $saida"
grep -q "nada mudou" <<<"$saida" || fail "velix6-servidor run again says it changed something: $saida"

# Step 5 and 6 for two users of two stations.
estacao=$(linha "velix6-estacao")
verifica=$(linha "velix6 --verificar")
[ -n "$estacao" ] && [ -n "$verifica" ] || fail "the README lacks the velix6-estacao or the velix6 --verificar line"
# A station user: own home, no configuration folder or root folder of the caller's.
comousuario() {   # HOME COMMAND-LINE
  (cd "$1" && export HOME="$1" && unset XDG_CONFIG_HOME XDG_DATA_HOME KORVANTE_DIR && eval "$2")
}
for u in 01 02; do
  home="$tmp/home$u"
  mkdir -p "$home"
  cmd=$(traduz "$estacao" | sed "s/--estacao 01/--estacao $u/")
  saida=$(printf '%s\n' "$senha_conta" | comousuario "$home" "$cmd" 2>&1); st=$?
  echo "$saida" | sed "s/^/    $u| /"
  [ $st = 0 ] || fail "velix6-estacao of station $u ended with $st"
  [ "$(stat -c %a "$home/.config/korvante/velix6.conf" 2>/dev/null)" = 600 ] || fail "station $u: velix6.conf is not mode 600"
  grep -q "^IP DO SERVIDOR CENTRAL\.*: 127\.0\.0\.1/$porta"$'\r'"\$" "$home/.config/korvante/KORVANTE.INI" \
    || fail "station $u: KORVANTE.INI lacks the server line"
  [ -e "$home/korvante/RPT/VELIX6.rav" ] || fail "station $u: no report definition in the root folder"
  grep -q "$senha_conta" <<<"$saida" && fail "station $u: the password was shown"
  saida=$(comousuario "$home" "$(traduz "$verifica")" 2>&1); st=$?
  [ $st = 0 ] || fail "station $u: velix6 --verificar ended with $st: $saida"
  grep -q '✘' <<<"$saida" && fail "station $u: velix6 --verificar found a fault: $saida"
  for e in 01 02; do
    grep -q "^✔ Banco da estação $e " <<<"$saida" || fail "station $u: velix6 --verificar did not check station $e: $saida"
  done
  # Kept unless asked: a second run leaves the files as they are.
  antes=$(md5sum "$home/.config/korvante/KORVANTE.INI" "$home/.config/korvante/velix6.conf")
  comousuario "$home" "$cmd" </dev/null >/dev/null 2>&1
  [ "$antes" = "$(md5sum "$home/.config/korvante/KORVANTE.INI" "$home/.config/korvante/velix6.conf")" ] \
    || fail "station $u: velix6-estacao run again rewrote the files"
done

# Faults of velix6-servidor: a status other than 0, a Portuguese message, nothing made.
falha_servidor() {   # WHAT EXPECTED-TEXT COMMAND...
  local o que=$1 texto=$2; shift 2
  o=$("$@" </dev/null 2>&1) && fail "velix6-servidor with $que ended with 0"
  grep -q "$texto" <<<"$o" || fail "velix6-servidor with $que: \"$texto\" not in: $o"
}
falha_servidor "station 100" "fora do intervalo" \
  velix6-servidor --servidor "127.0.0.1/$porta" --pasta "$srv" --estacoes "01 100"
falha_servidor "station 00" "fora do intervalo" \
  velix6-servidor --servidor "127.0.0.1/$porta" --pasta "$srv" --estacoes "00"
falha_servidor "a missing pharmacy database" "não foi possível abrir o banco da farmácia" \
  velix6-servidor --servidor "127.0.0.1/$porta" --pasta "$tmp/outra" --estacoes "01"
[ -e "$tmp/outra" ] && fail "velix6-servidor made $tmp/outra for a database it could not open"
falha_servidor "a wrong SYSDBA password" "recusou a senha do SYSDBA" \
  env ISC_PASSWORD=errada velix6-servidor --servidor "127.0.0.1/$porta" --pasta "$srv" --estacoes "01 04"
[ -e "$srv/interfac04" ] && fail "velix6-servidor with a wrong password made station 04's folder"
para
falha_servidor "the server stopped" "não responde" \
  velix6-servidor --servidor "127.0.0.1/$porta" --pasta "$srv" --estacoes "01 04"
[ -e "$srv/interfac04" ] && fail "velix6-servidor with the server stopped made station 04's folder"
home="$tmp/home01"
saida=$(comousuario "$home" "velix6 --verificar 01" 2>&1) \
  && fail "velix6 --verificar with the server stopped ended with 0"
grep -q "✘ O servidor 127.0.0.1, porta $porta, não responde" <<<"$saida" || fail "velix6 --verificar with the server stopped: $saida"

[ $failures -eq 0 ] && echo "README section run: all checks passed"
exit $((failures > 0))
