#!/usr/bin/env bash
# Starts and stops the servers the room unit and the tests need, all with their
# state inside one folder ($TESSALO_VAR, default ./var of the checkout):
#   MariaDB  127.0.0.1:3306  database ksb (db/ksb.sql), user ksb with a password
#   ejabberd 127.0.0.1:5222  XMPP domain "127.0.0.1" (the unit's address),
#                            in-band registration from loopback, shared roster
#                            group "everyone" = @all@, SOCKS5 proxy proxy.127.0.0.1:7777
#   slapd    127.0.0.1:3890  suffix dc=ksb,dc=test with the sAMAccountName schema
#   Xvfb     a free display  for the room unit's GUI programs
# and writes $TESSALO_VAR/unit/config/unit.ini pointing at them.
#
# "up" is idempotent: a server that is already running from this folder is kept.
# "down" stops what runs from this folder and nothing else.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VAR=${TESSALO_VAR:-$ROOT/var}
mkdir -p "$VAR"
VAR=$(cd "$VAR" && pwd)
SVC=$VAR/services
UNIT=$VAR/unit
INI=$UNIT/config/unit.ini
M=$SVC/mysql
E=$SVC/ejabberd
L=$SVC/slapd
X=$SVC/xvfb
XMPP_HOST=127.0.0.1
DB_PORT=${TESSALO_DB_PORT:-3306}
LDAP_PORT=${TESSALO_LDAP_PORT:-3890}

log() { printf 'services: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

# wait_until <seconds> <what> <command...>: bounded poll.
wait_until() {
  local limit=$1 what=$2; shift 2
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    if (( SECONDS >= deadline )); then die "$what did not come up within ${limit}s"; fi
    sleep 0.1
  done
}

pid_alive() { [[ -f $1 ]] && kill -0 "$(cat "$1")" 2>/dev/null; }

secret() { # a stable random secret kept in the services folder
  local f=$SVC/$1.secret
  if [[ ! -s $f ]]; then (umask 077; openssl rand -hex 12 >"$f"); fi
  cat "$f"
}

# ---------------------------------------------------------------- MariaDB
mysql_root() { mariadb --no-defaults --socket="$M/mysqld.sock" -uroot "$@"; }

mysql_up() {
  if pid_alive "$M/mysqld.pid" && mysql_root -e 'SELECT 1' >/dev/null 2>&1; then
    log "MariaDB already running"; return
  fi
  rm -rf "$M"; mkdir -p "$M/data"
  mariadb-install-db --no-defaults --user=root --datadir="$M/data" \
    --auth-root-authentication-method=socket --skip-test-db >"$M/install.log" 2>&1 \
    || die "mariadb-install-db failed (see $M/install.log)"
  mariadbd --no-defaults --user=root --datadir="$M/data" --socket="$M/mysqld.sock" \
    --port="$DB_PORT" --bind-address=127.0.0.1 --pid-file="$M/mysqld.pid" \
    --log-error="$M/error.log" --skip-name-resolve >/dev/null 2>&1 &
  wait_until 30 MariaDB mariadb-admin --no-defaults --socket="$M/mysqld.sock" -uroot ping
  local pw; pw=$(secret db)
  # The unit's programs use the ksb account; tests may also make scratch
  # databases named ksb_<something>, hence the wildcard grant.
  mysql_root <<SQL
CREATE DATABASE IF NOT EXISTS ksb CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS 'ksb'@'localhost' IDENTIFIED BY '$pw';
CREATE USER IF NOT EXISTS 'ksb'@'127.0.0.1' IDENTIFIED BY '$pw';
GRANT ALL ON \`ksb\`.* TO 'ksb'@'localhost';
GRANT ALL ON \`ksb\`.* TO 'ksb'@'127.0.0.1';
GRANT ALL ON \`ksb\\_%\`.* TO 'ksb'@'localhost';
GRANT ALL ON \`ksb\\_%\`.* TO 'ksb'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
  mysql_root ksb <"$ROOT/db/ksb.sql" || die "loading db/ksb.sql failed"
  log "MariaDB up on 127.0.0.1:$DB_PORT"
}

mysql_down() {
  if pid_alive "$M/mysqld.pid"; then
    mariadb-admin --no-defaults --socket="$M/mysqld.sock" -uroot shutdown >/dev/null 2>&1 \
      || kill "$(cat "$M/mysqld.pid")" 2>/dev/null || true
    local deadline=$((SECONDS + 20))
    while pid_alive "$M/mysqld.pid" && (( SECONDS < deadline )); do sleep 0.1; done
  fi
}

# ---------------------------------------------------------------- ejabberd
ejctl() {
  ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" "$@"
}

ejabberd_up() {
  if [[ -d $E/etc ]] && ejctl status >/dev/null 2>&1; then
    log "ejabberd already running"; return
  fi
  rm -rf "$E"; mkdir -p "$E/etc" "$E/db" "$E/log"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=$XMPP_HOST" \
    -addext "subjectAltName=IP:$XMPP_HOST,DNS:$XMPP_HOST,DNS:proxy.$XMPP_HOST,DNS:conference.$XMPP_HOST" \
    -keyout "$E/etc/k.pem" -out "$E/etc/c.pem" >/dev/null 2>&1 || die "openssl failed"
  cat "$E/etc/k.pem" "$E/etc/c.pem" >"$E/etc/ejabberd.pem"
  cp /etc/ejabberd/inetrc "$E/etc/" 2>/dev/null || true
  printf 'ERLANG_NODE=tessalo@localhost\nEJABBERD_PID_PATH=%s/ejabberd.pid\n' "$E" >"$E/etc/ejabberdctl.cfg"
  sed -e "s#@E@#$E#g" -e "s#@HOST@#$XMPP_HOST#g" "$ROOT/scripts/ejabberd.yml.in" >"$E/etc/ejabberd.yml"
  chown -R ejabberd:ejabberd "$E"; chmod 600 "$E/etc/ejabberd.pem"
  chmod 644 "$E/etc/c.pem"
  ejctl start >/dev/null 2>&1 || die "ejabberdctl start failed (see $E/log)"
  wait_until 60 ejabberd ejctl status
  # The listener comes a moment after the node reports running.
  wait_until 30 "ejabberd c2s" bash -c "exec 3<>/dev/tcp/127.0.0.1/5222"
  ejctl srg_create everyone "$XMPP_HOST" everyone all everyone >/dev/null
  ejctl srg_user_add @all@ "$XMPP_HOST" everyone "$XMPP_HOST" >/dev/null
  # The fixed accounts of the unit, with the passwords of unit.ini.
  local svcpw adminpw
  svcpw=$(ini_get accounts service_password t4skbr2e659)
  adminpw=$(ini_get accounts admin_password v4rnish2qt7e)
  ejctl register nuvadmin "$XMPP_HOST" "$svcpw" >/dev/null
  local a
  for a in tessaloadmin oroadmin tessalomaster oromaster; do
    ejctl register "$a" "$XMPP_HOST" "$adminpw" >/dev/null
  done
  log "ejabberd up on 127.0.0.1:5222 (domain $XMPP_HOST)"
}

ejabberd_down() {
  if [[ -d $E/etc ]] && ejctl status >/dev/null 2>&1; then
    ejctl stop >/dev/null 2>&1 || true
    timeout 30 ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" stopped >/dev/null 2>&1 || true
  fi
  # Only our own node: epmd is left alone when other nodes still use it.
  epmd -names 2>/dev/null | grep -q 'name ' || epmd -kill >/dev/null 2>&1 || true
}

# ---------------------------------------------------------------- slapd
slapd_up() {
  if pid_alive "$L/slapd.pid"; then log "slapd already running"; return; fi
  rm -rf "$L"; mkdir -p "$L/db"
  cp "$ROOT/scripts/ad-compat.schema" "$L/"
  local rootpw; rootpw=$(secret ldap)
  sed -e "s#@L@#$L#g" -e "s#@ROOTPW@#$rootpw#g" "$ROOT/scripts/slapd.conf.in" >"$L/slapd.conf"
  chmod 600 "$L/slapd.conf"
  slaptest -f "$L/slapd.conf" -u >"$L/slaptest.log" 2>&1 || die "slaptest failed (see $L/slaptest.log)"
  slapadd -f "$L/slapd.conf" -l "$ROOT/scripts/ldap-base.ldif" >"$L/slapadd.log" 2>&1 \
    || die "slapadd failed (see $L/slapadd.log)"
  slapd -f "$L/slapd.conf" -h "ldap://127.0.0.1:$LDAP_PORT/" || die "slapd did not start"
  wait_until 20 slapd ldapsearch -x -H "ldap://127.0.0.1:$LDAP_PORT" -b "" -s base namingContexts
  log "slapd up on 127.0.0.1:$LDAP_PORT"
}

slapd_down() {
  if pid_alive "$L/slapd.pid"; then
    kill "$(cat "$L/slapd.pid")" 2>/dev/null || true
    local deadline=$((SECONDS + 20))
    while pid_alive "$L/slapd.pid" && (( SECONDS < deadline )); do sleep 0.1; done
  fi
}

# ---------------------------------------------------------------- Xvfb
xvfb_up() {
  mkdir -p "$X"
  if pid_alive "$X/xvfb.pid"; then log "Xvfb already running on $(cat "$X/display")"; return; fi
  # -displayfd lets the server pick a free display; -noreset keeps the pointer
  # and the screen set when the last client leaves.
  rm -f "$X/display"
  Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset 5>"$X/display.raw" >"$X/xvfb.log" 2>&1 &
  echo $! >"$X/xvfb.pid"
  wait_until 20 "Xvfb" test -s "$X/display.raw"
  echo ":$(tr -d '\n' <"$X/display.raw")" >"$X/display"
  wait_until 20 "Xvfb" xdpyinfo -display "$(cat "$X/display")"
  log "Xvfb up on $(cat "$X/display")"
}

xvfb_down() {
  if pid_alive "$X/xvfb.pid"; then kill "$(cat "$X/xvfb.pid")" 2>/dev/null || true; fi
  rm -f "$X/xvfb.pid"
}

# ---------------------------------------------------------------- unit.ini
ini_get() { # group key default: from an existing unit.ini, else the default
  local v=""
  if [[ -f $INI ]]; then
    v=$(awk -F= -v g="[$1]" -v k="$2" '$0==g{s=1;next} /^\[/{s=0} s && $1==k {sub(/^[^=]*=/,""); print; exit}' "$INI")
  fi
  printf '%s' "${v:-$3}"
}

write_ini() {
  mkdir -p "$UNIT/config" "$UNIT/Tessalolog"
  local svcpw adminpw partpw
  svcpw=$(ini_get accounts service_password t4skbr2e659)
  adminpw=$(ini_get accounts admin_password v4rnish2qt7e)
  (umask 077; cat >"$INI.new" <<INI
[database]
host=127.0.0.1
port=$DB_PORT
name=ksb
user=ksb
password=$(secret db)

[xmpp]
host=127.0.0.1
port=5222
ca_certificate=$E/etc/c.pem

[ldap]
host=127.0.0.1
port=$LDAP_PORT

[accounts]
service_password=$svcpw
admin_password=$adminpw

[display]
x_display=$(cat "$X/display" 2>/dev/null || true)
INI
  )
  mv "$INI.new" "$INI"
  chmod 600 "$INI"
}

case "${1:-}" in
  up)
    mkdir -p "$SVC"
    write_ini          # the accounts step of ejabberd reads the passwords from it
    mysql_up
    slapd_up
    ejabberd_up
    xvfb_up
    write_ini
    log "unit.ini: $INI"
    ;;
  down)
    ejabberd_down
    slapd_down
    mysql_down
    xvfb_down
    log "stopped"
    ;;
  status)
    pid_alive "$M/mysqld.pid" && echo "MariaDB: running" || echo "MariaDB: stopped"
    { [[ -d $E/etc ]] && ejctl status >/dev/null 2>&1; } && echo "ejabberd: running" || echo "ejabberd: stopped"
    pid_alive "$L/slapd.pid" && echo "slapd: running" || echo "slapd: stopped"
    pid_alive "$X/xvfb.pid" && echo "Xvfb: running on $(cat "$X/display")" || echo "Xvfb: stopped"
    ;;
  *)
    echo "usage: $0 up|down|status" >&2; exit 2 ;;
esac
