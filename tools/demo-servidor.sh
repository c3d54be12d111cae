#!/usr/bin/env bash
# A private Firebird server for the demo pharmacy, run by the user who runs
# this script (no root, no systemd service), so that a technician can try on
# one computer what the pharmacy's central server does: the program reaches
# the databases over TCP with an account that holds only the role VELIX6.
#
#   demo-servidor.sh iniciar ROOT CONFIG_DIR [PORT]   set up (once) and start
#   demo-servidor.sh parar ROOT                       stop it
#
# ROOT is the demo's root folder (tools/demo-setup.sh lays it out first); the
# server's own folder is ROOT/servidor: its firebird.conf (RemoteBindAddress
# 127.0.0.1, RemoteServicePort PORT, default 3051), its own security database
# with a SYSDBA password drawn at random (ROOT/servidor/sysdba.senha, mode 600),
# its lock folder and log. The system's Firebird configuration, security
# database and a server already running (the system's on 3050) are not
# touched. Needs /usr/sbin/firebird (Debian's firebird3.0-server) and isql-fb.
#
# On the first start it creates the account "velixop" with a password drawn at
# random, runs server/grants.sql on ROOT/dados/korvante.bd and
# server/grants-interface.sql on ROOT/interfac01/korvante.bd, grants the role
# VELIX6 to the account in both, and writes CONFIG_DIR/velix6.conf (mode 600)
# with the account, its password, the role and the server's root folder
# (ROOT), unless that file exists.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
say() { printf 'demo-servidor: %s\n' "$*" >&2; }
usage() { sed -n '7,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

acao=${1:-}
root=${2:-}
[ -n "$acao" ] && [ -n "$root" ] || usage
[ -d "$root" ] || { say "a pasta $root não existe."; exit 1; }
root=$(cd "$root" && pwd)
srv="$root/servidor"
pidfile="$srv/firebird.pid"

# The grants scripts: in the checkout, or beside tools/ where the package
# installs them.
grants_dir="$here/../server"
[ -e "$grants_dir/grants.sql" ] || { say "server/grants.sql não encontrado junto de $here."; exit 1; }

porta_aberta() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

rodando() { [ -s "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }

if [ "$acao" = parar ]; then
  if ! rodando; then
    say "o servidor de $srv não está rodando."
    exit 0
  fi
  pid=$(cat "$pidfile")
  kill "$pid"
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  rm -f "$pidfile"
  say "servidor parado."
  exit 0
fi
[ "$acao" = iniciar ] || usage
config=${3:-}
[ -n "$config" ] || usage
porta=${4:-3051}

[ -x /usr/sbin/firebird ] || {
  say "o servidor Firebird não está instalado (/usr/sbin/firebird): sudo apt-get install firebird3.0-server"
  exit 1
}
command -v isql-fb >/dev/null || { say "isql-fb não encontrado: sudo apt-get install firebird3.0-utils"; exit 1; }
[ -e "$root/dados/korvante.bd" ] && [ -e "$root/interfac01/korvante.bd" ] || {
  say "os bancos da demonstração não estão em $root (rode antes tools/demo-setup.sh)."
  exit 1
}

export FIREBIRD="$srv"
export FIREBIRD_LOCK="$srv/lock"
unset ISC_USER ISC_PASSWORD

# ---- the server's own folder (once) --------------------------------------
if [ ! -e "$srv/firebird.conf" ]; then
  sysroot=
  for d in /usr/lib/*/firebird/3.0; do [ -d "$d/plugins" ] && sysroot=$d; done
  [ -n "$sysroot" ] || { say "a pasta do Firebird /usr/lib/*/firebird/3.0 não foi encontrada."; exit 1; }
  mkdir -p "$srv/lock"
  chmod 700 "$srv"
  # Everything of the system's root folder but the configuration, linked; the
  # character sets copied (the server does not find them through a link).
  for e in "$sysroot"/*; do
    n=$(basename "$e")
    case "$n" in
      firebird.conf|databases.conf) ;;
      intl) mkdir -p "$srv/intl"; for f in "$e"/*; do cp "$(readlink -f "$f")" "$srv/intl/$(basename "$f")"; done ;;
      *) ln -s "$e" "$srv/$n" ;;
    esac
  done
  : > "$srv/databases.conf"
  senha=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 12)
  (umask 077; printf '%s\n' "$senha" > "$srv/sysdba.senha")
  cat > "$srv/firebird.conf" <<CONF
# Servidor particular da demonstração do VELIX6 (tools/demo-servidor.sh).
RemoteServicePort = $porta
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $srv/security3.fdb
AuthServer = Srp
UserManager = Srp
WireCompression = true
CONF
  (umask 077; cat > "$srv/seguranca.sql" <<SQL
CREATE DATABASE '$srv/security3.fdb';
CREATE USER SYSDBA PASSWORD '$senha' USING PLUGIN Srp;
COMMIT;
SQL
  )
  isql-fb -q -b -user SYSDBA -i "$srv/seguranca.sql" >/dev/null
  rm -f "$srv/seguranca.sql"
fi
porta=$(sed -n 's/^RemoteServicePort = //p' "$srv/firebird.conf")
sysdba=$(cat "$srv/sysdba.senha")

# ---- start ------------------------------------------------------------------
if ! rodando; then
  if porta_aberta "$porta"; then
    say "a porta $porta já está em uso por outro programa; escolha outra (apague $srv para refazer)."
    exit 1
  fi
  nohup /usr/sbin/firebird >"$srv/servidor.log" 2>&1 </dev/null &
  echo $! > "$pidfile"
  for _ in $(seq 1 300); do porta_aberta "$porta" && break; sleep 0.1; done
  porta_aberta "$porta" || { say "o servidor não respondeu na porta $porta (veja $srv/servidor.log)."; exit 1; }
fi

# ---- the account and the role (once) ------------------------------------
if [ ! -e "$srv/contas-prontas" ]; then
  senha=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 12)
  # What isql says goes to a log of its own (a first run of the grants warns
  # that the role had nothing to revoke); a failure shows it.
  isql_adm() {
    isql-fb -q -b -user SYSDBA -password "$sysdba" "$@" >>"$srv/isql.log" 2>&1 || {
      say "o isql-fb falhou ($*):"; tail -5 "$srv/isql.log" >&2; exit 1; }
  }
  (umask 077; printf "CREATE OR ALTER USER velixop PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$senha" > "$srv/conta.sql")
  isql_adm -i "$srv/conta.sql" "127.0.0.1/$porta:$root/dados/korvante.bd"
  rm -f "$srv/conta.sql"
  # The table of the books handed in first: grants.sql grants its rights.
  isql_adm -i "$grants_dir/entrega.sql" "127.0.0.1/$porta:$root/dados/korvante.bd"
  isql_adm -i "$grants_dir/grants.sql" "127.0.0.1/$porta:$root/dados/korvante.bd"
  isql_adm -i "$grants_dir/grants-interface.sql" "127.0.0.1/$porta:$root/interfac01/korvante.bd"
  for db in dados interfac01; do
    printf 'GRANT VELIX6 TO USER VELIXOP;\nCOMMIT;\n' > "$srv/papel.sql"
    isql_adm -i "$srv/papel.sql" "127.0.0.1/$porta:$root/$db/korvante.bd"
  done
  rm -f "$srv/papel.sql"
  mkdir -p "$config"
  if [ ! -e "$config/velix6.conf" ]; then
    (umask 077; cat > "$config/velix6.conf" <<CONF
# Conta do VELIX6 no servidor central (a demonstração: $srv).
usuario = velixop
senha = $senha
papel = VELIX6
pasta_servidor = $root
CONF
    )
  else
    say "$config/velix6.conf já existe e não foi alterado: a senha da conta velixop não está nele."
  fi
  : > "$srv/contas-prontas"
fi
say "servidor rodando em 127.0.0.1/$porta (pasta $srv)."
