#!/usr/bin/env bash
# Starts and stops the servers the room unit and the tests need, all with their
# state inside one folder ($TESSALO_VAR, default ./var of the checkout):
#   MariaDB  127.0.0.1:3306  database ksb (db/ksb.sql), user ksb with a password
#   ejabberd 127.0.0.1:5222  XMPP domain the unit's address (below), also served
#                            on that address; no in-band registration (accounts
#                            are made by the service account's administration
#                            commands), shared roster group "everyone" = @all@,
#                            SOCKS5 proxy proxy.<address> on <address>:7777
#   slapd    127.0.0.1:3890  suffix dc=ksb,dc=test with the sAMAccountName schema
#   Xvfb     a free display  for the room unit's GUI programs
# and writes $TESSALO_VAR/unit/config/unit.ini pointing at them.
#
# The unit's address is the first line of config/ipadd.txt in the unit's data
# folder ($TESSALO_HOME, else $TESSALO_VAR/unit), 127.0.0.1 without one: an
# address of this machine (or of its network namespace) that the room's
# laptops and the other units reach. A running XMPP server that serves
# another domain is restarted, and the certificate is made again when it
# does not name the address.
#
# The servers' passwords are random secrets made on the first "up" of a
# folder and kept in $TESSALO_VAR/services/ (mode 0600): db.secret, ldap.secret,
# settings.secret (the settings login su), and the fixed XMPP accounts'
# admin.secret (tessaloadmin, oroadmin, and tessalomaster and oromaster unless
# unit.ini [pairing] master_xmpp_password gives the pairing master's own),
# service.secret (nuvadmin) and master.secret (the central server's login to
# units), which unit.ini [accounts] carries as admin_password,
# service_password and master_password, and unit_key.secret, the unit key
# the unit's own programs prove themselves to one another with ([accounts]
# unit_key). A password the installation wrote
# into unit.ini itself is kept. No secret goes on a command line (any local
# user sees those): the fixed XMPP accounts get theirs over the service
# account's session (scripts/xmpp_accounts.py), slapd its root password as a
# hash. What holds accounts, messages, keys or secrets is the unit's alone
# (see private_modes).
#
# "up" is idempotent: a server that is already running from this folder is kept.
# The database, the XMPP accounts and the directory are made on the first "up"
# of a folder and kept by every later one; "reset" stops the servers and
# removes them, so the next "up" makes them anew.
# An "up" that fails stops the servers it started itself, says which step
# failed and where that step's log is, and exits non-zero.
# "down" stops what runs from this folder and nothing else.
# "up --second-host" also serves XMPP domain 127.0.0.2 on 127.0.0.2:5222 (own
# certificate etc/c2.pem, the same fixed accounts and shared roster, proxy
# proxy.127.0.0.2 on 127.0.0.2:7777), the XMPP server of a second room unit on
# this machine; a running server without it is restarted. Plain "up" keeps
# whichever set of domains is running.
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
XMPP_HOST2=127.0.0.2
SECOND_HOST=0
DB_PORT=${TESSALO_DB_PORT:-3306}
LDAP_PORT=${TESSALO_LDAP_PORT:-3890}

log() { printf 'services: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

# unit_address: sets XMPP_HOST to the unit's address (see the top).
XMPP_HOST=127.0.0.1
unit_address() {
  local file=${TESSALO_HOME:-$UNIT}/config/ipadd.txt a
  XMPP_HOST=127.0.0.1
  [[ -s $file ]] || return 0
  a=$(head -n1 "$file" | sed -e 's/\r$//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//')
  # It goes into the XMPP server's configuration and certificate, and the
  # programs take it as it is written: a dotted IPv4 address, without
  # leading zeros.
  local octet='(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])'
  [[ $a =~ ^$octet\.$octet\.$octet\.$octet$ ]] || die "$file holds \"$a\", not an IPv4 address"
  XMPP_HOST=$a
}

# What "up" has started in this call (in order) and the step it is at: a
# failing "up" stops exactly these again and says where it stopped.
STARTED=()
STEP=""
STEP_LOG=""
step() { STEP=$1; STEP_LOG=${2:-}; }

up_finished() {
  local rc=$?
  trap - EXIT INT TERM
  if (( rc != 0 )); then
    log "error: up failed at: $STEP${STEP_LOG:+ (log: $STEP_LOG)}"
    # The end of that server's log too: a test's or bench's folder, and
    # the log with it, goes when it ends. Only a log: the unit.ini steps
    # name unit.ini, whose secrets are never shown.
    if [[ $STEP_LOG == *.log && -r $STEP_LOG ]]; then
      log "the end of $STEP_LOG:"
      tail -n 20 "$STEP_LOG" | sed 's/^/    /' >&2
    fi
    local i
    for (( i = ${#STARTED[@]} - 1; i >= 0; i-- )); do
      log "stopping ${STARTED[i]}, started by this call"
      "${STARTED[i]}_down" || true
    done
  fi
  exit "$rc"
}

# wait_until <seconds> <what> <command...>: bounded poll. While WATCH_PID is
# set, a server that has already exited ends the wait at once.
WATCH_PID=""
wait_until() {
  local limit=$1 what=$2; shift 2
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    if [[ -n $WATCH_PID ]] && ! kill -0 "$WATCH_PID" 2>/dev/null; then die "$what exited while starting"; fi
    if (( SECONDS >= deadline )); then die "$what did not come up within ${limit}s"; fi
    sleep 0.1
  done
}

# pid_alive <pid file> [<program name>]: the process of the pid file runs (and,
# when a name is given, is that program: a stale file may name a reused pid).
pid_alive() {
  [[ -s $1 ]] || return 1
  local pid; pid=$(tr -dc 0-9 <"$1")
  [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 1
  [[ -z ${2:-} ]] || [[ $(cat "/proc/$pid/comm" 2>/dev/null) == "$2"* ]]
}

# stop_pid <pid> <seconds>: SIGTERM, then SIGKILL when it has not ended in time.
stop_pid() {
  local pid=$1 deadline=$((SECONDS + $2))
  kill "$pid" 2>/dev/null || return 0
  while kill -0 "$pid" 2>/dev/null; do
    if (( SECONDS >= deadline )); then
      log "pid $pid did not end within $2s, killing it"
      kill -9 "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.1
  done
}

secret() { # a stable random secret kept in the services folder
  local f=$SVC/$1.secret
  if [[ ! -s $f ]]; then
    (umask 077; openssl rand -hex 12 >"$f")
    log "made a new secret: $f"
  fi
  cat "$f"
}

# ---------------------------------------------------------------- MariaDB
mysql_root() { mariadb --no-defaults --socket="$M/mysqld.sock" -uroot "$@"; }

# The unit database is made once: on the first start of this folder, or after
# "reset". Later starts keep it and only add what is missing.
mysql_up() {
  if pid_alive "$M/mysqld.pid" mariadbd && mysql_root -e 'SELECT 1' >/dev/null 2>&1; then
    log "MariaDB already running"; return
  fi
  mysql_down
  local fresh=0
  if [[ ! -f $M/made ]]; then
    fresh=1
    step "MariaDB: mariadb-install-db" "$M/install.log"
    log "making a new unit database in $M"
    rm -rf "$M"; mkdir -p -m 700 "$M"; mkdir -p "$M/data" "$M/tmp"
    mysql_private mariadb-install-db --no-defaults --user=root --datadir="$M/data" --tmpdir="$M/tmp" \
      --auth-root-authentication-method=socket --skip-test-db >"$M/install.log" 2>&1 \
      || die "mariadb-install-db failed"
  fi
  step "MariaDB: start" "$M/error.log"
  rm -f "$M/mysqld.pid"
  # A temporary folder of its own: at its start a server removes every
  # "#sql*" file of its temporary folder, which in a shared /tmp are the
  # work files of the other servers on the machine (a second unit, the
  # tests' own), and two installs there fail on each other's tables.
  mkdir -p "$M/tmp"
  mysql_private mariadbd --no-defaults --user=root --datadir="$M/data" --socket="$M/mysqld.sock" --tmpdir="$M/tmp" \
    --port="$DB_PORT" --bind-address=127.0.0.1 --pid-file="$M/mysqld.pid" \
    --log-error="$M/error.log" --skip-name-resolve >/dev/null 2>&1 &
  # The server writes the same pid itself once it runs; written here, a start
  # that fails before that can still be stopped.
  echo $! >"$M/mysqld.pid"
  STARTED+=(mysql)
  WATCH_PID=$!
  wait_until 120 MariaDB mariadb-admin --no-defaults --socket="$M/mysqld.sock" -uroot ping
  WATCH_PID=""
  step "MariaDB: accounts and schema" "$M/error.log"
  local pw supw
  pw=$(secret db)
  supw=$(secret settings)
  # The unit's programs use the ksb account; tests may also make scratch
  # databases named ksb_<something>, hence the wildcard grant. The password
  # follows the secret file, also for a database made before it changed.
  mysql_root <<SQL
CREATE DATABASE IF NOT EXISTS ksb CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS 'ksb'@'localhost' IDENTIFIED BY '$pw';
CREATE USER IF NOT EXISTS 'ksb'@'127.0.0.1' IDENTIFIED BY '$pw';
ALTER USER 'ksb'@'localhost' IDENTIFIED BY '$pw';
ALTER USER 'ksb'@'127.0.0.1' IDENTIFIED BY '$pw';
GRANT ALL ON \`ksb\`.* TO 'ksb'@'localhost';
GRANT ALL ON \`ksb\`.* TO 'ksb'@'127.0.0.1';
GRANT ALL ON \`ksb\\_%\`.* TO 'ksb'@'localhost';
GRANT ALL ON \`ksb\\_%\`.* TO 'ksb'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
  mysql_root ksb <"$ROOT/db/ksb.sql" || die "loading db/ksb.sql failed"
  # The settings login "su" is the unit's first fixed account; one the
  # administrator has already (under any id) is left as it is.
  mysql_root ksb <<SQL
INSERT INTO AppUserList (AppUserID, AppLoginName, Password, Active)
  SELECT 1, 'su', MD5('$supw'), 'Y' FROM DUAL
  WHERE NOT EXISTS (SELECT 1 FROM AppUserList WHERE AppUserID = 1 OR AppLoginName = 'su');
SQL
  touch "$M/made"
  if ((fresh)); then log "MariaDB up on 127.0.0.1:$DB_PORT (new database)"
  else log "MariaDB up on 127.0.0.1:$DB_PORT (database kept)"; fi
}

# mysql_private <command...>: the server's files and folders for its own
# user alone (MariaDB takes their modes from UMASK and UMASK_DIR).
mysql_private() { UMASK=0600 UMASK_DIR=0700 "$@"; }

mysql_down() {
  pid_alive "$M/mysqld.pid" mariadbd || { rm -f "$M/mysqld.pid"; return 0; }
  local pid; pid=$(cat "$M/mysqld.pid")
  mariadb-admin --no-defaults --socket="$M/mysqld.sock" -uroot shutdown >/dev/null 2>&1 || true
  local deadline=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && (( SECONDS < deadline )); do sleep 0.1; done
  stop_pid "$pid" 10
  rm -f "$M/mysqld.pid"
}

# ---------------------------------------------------------------- ejabberd
ejctl() {
  ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" "$@"
}

# The Erlang VM makes its cookie on its first start when there is none; the
# status calls that wait for the node are VMs too, and one that reads the
# file while another is still writing it stops with "must be accessible by
# owner only". Made here, once, before any of them runs.
erlang_cookie() {
  local home cookie
  home=$(getent passwd ejabberd | cut -d: -f6)
  [[ -n $home ]] || home=/var/lib/ejabberd
  cookie=$home/.erlang.cookie
  [[ -s $cookie ]] && return 0
  mkdir -p "$home"
  # (A bounded read: tr on /dev/urandom into head ends by SIGPIPE, which
  # pipefail counts as a failure.)
  local letters
  letters=$(head -c 4096 /dev/urandom | LC_ALL=C tr -dc 'A-Z')
  ((${#letters} >= 20)) || die "cannot make an Erlang cookie from /dev/urandom"
  ( umask 077; printf '%s' "${letters:0:20}" >"$cookie.new.$$" ) || die "cannot write $cookie"
  chown ejabberd:ejabberd "$cookie.new.$$"; chmod 400 "$cookie.new.$$"
  # (Two first starts at once, in two namespaces: the first link wins and
  # both nodes take its cookie.)
  ln "$cookie.new.$$" "$cookie" 2>/dev/null || [[ -s $cookie ]] || die "cannot write $cookie"
  rm -f "$cookie.new.$$"
}

# The Erlang VM of our node, found by its spool folder (our own, never another
# folder's node).
ejabberd_pids() {
  local p comm cmd
  for p in /proc/[0-9]*; do
    # Builtins only: a fork per process of a busy machine takes minutes.
    { read -r comm <"$p/comm"; } 2>/dev/null || continue
    [[ $comm == beam* ]] || continue
    cmd=$(tr '\0' ' ' 2>/dev/null <"$p/cmdline") || continue
    [[ $cmd == *"-mnesia dir \"$E/db\""* ]] && echo "${p#/proc/}"
  done
  return 0
}

# ejabberd_domain <domain> [running]: the shared roster group of the domain
# (made when missing; a server already running has it) and the unit's fixed
# accounts on it, with the passwords of unit.ini. Each ejabberdctl call
# takes seconds, so a kept spool whose accounts were made with these same
# passwords is not asked again (a sum file per domain).
ejabberd_domain() {
  local host=$1 running=${2:-} sumfile srgfile
  case $host in
    127.0.0.1) sumfile=$E/accounts.sum ;;
    "$XMPP_HOST2") sumfile=$E/accounts2.sum ;;
    *) sumfile=$E/accounts-$host.sum ;;
  esac
  # (The spool keeps the group: once it has been seen there, a later start
  # does not ask again.)
  srgfile=${sumfile%.sum}.srg
  if [[ -z $running && ! -f $srgfile ]]; then
    if ! ejctl srg_list "$host" 2>/dev/null | grep -qx everyone; then
      ejctl srg_create everyone "$host" everyone all everyone >/dev/null
      ejctl srg_user_add @all@ "$host" everyone "$host" >/dev/null
      rm -f "$sumfile"
    fi
    touch "$srgfile"
  fi
  local svcpw adminpw masterpw sum
  svcpw=$(account_password service_password service t4skbr2e659)
  adminpw=$(account_password admin_password admin v4rnish2qt7e)
  # The pairing master's accounts: the password the master of a group of
  # units logs in with everywhere ([pairing] master_xmpp_password, the same
  # in every paired unit's unit.ini), else the admin password.
  masterpw=$(ini_get pairing master_xmpp_password "$adminpw")
  sum=$(printf '%s\n%s\n%s\n' "$svcpw" "$adminpw" "$masterpw" | sha256sum | cut -d' ' -f1)
  if [[ $(cat "$sumfile" 2>/dev/null) != "$sum" ]]; then
    fixed_accounts "$host" "$svcpw" "$adminpw" "$masterpw"
    (umask 077; echo "$sum" >"$sumfile")
  fi
}

# fixed_accounts <domain> <service pw> <admin pw> <master pw>: the unit's
# fixed accounts get their passwords the way the display program gives an
# admitted account its own: over a session of the service account nuvadmin
# (scripts/xmpp_accounts.py, the passwords on its standard input). No
# password goes on a command line, where any local user would see it.
fixed_accounts() {
  local host=$1 svcpw=$2 adminpw=$3 masterpw=$4 rc=0 said
  said=$(xmpp_set_passwords "$host" "$svcpw" "$adminpw" "$masterpw" 2>&1) || rc=$?
  ((rc == 0 || rc == 3)) || printf '%s\n' "$said" >&2
  if ((rc == 3)); then
    # The service account is missing (a new spool or domain) or no longer
    # logs in with its password: made again from a file the server imports.
    service_account_import "$host" "$svcpw"
    rc=0; xmpp_set_passwords "$host" "$svcpw" "$adminpw" "$masterpw" || rc=$?
  fi
  ((rc == 0)) || die "the fixed accounts of $host could not be given their passwords (see above)"
}

# xmpp_set_passwords <domain> <service pw> <admin pw> <master pw>: exit
# status of xmpp_accounts.py (3: the service account's login was refused).
xmpp_set_passwords() {
  local host=$1 ca=(--ca "$E/etc/c.pem")
  [[ -s $E/etc/c2.pem ]] && ca+=(--ca "$E/etc/c2.pem")
  # printf is the shell's own: the passwords reach the tool through a pipe.
  printf '%s\ntessaloadmin\t%s\noroadmin\t%s\ntessalomaster\t%s\noromaster\t%s\n' "$2" "$3" "$3" "$4" "$4" \
    | /usr/bin/python3 "$ROOT/scripts/xmpp_accounts.py" --host 127.0.0.1 --port 5222 --domain "$host" "${ca[@]}" \
        >/dev/null
}

# service_account_import <domain> <password>: nuvadmin@<domain> made anew
# from a XEP-0227 file (the server's import, which takes only new accounts),
# written for the server's user alone and removed again at once.
service_account_import() {
  local host=$1 pw=$2 f=$E/service-account.xml
  # (Quoted replacements: bash 5.2 would put the match in place of an "&".)
  pw=${pw//&/"&amp;"}; pw=${pw//</"&lt;"}; pw=${pw//>/"&gt;"}; pw=${pw//\'/"&apos;"}; pw=${pw//\"/"&quot;"}
  rm -f "$f"
  (umask 077; printf "<?xml version='1.0' encoding='UTF-8'?>\n<server-data xmlns='urn:xmpp:pie:0'><host jid='%s'><user name='nuvadmin' password='%s'/></host></server-data>\n" \
     "$host" "$pw" >"$f")
  chown ejabberd:ejabberd "$f"
  ejctl unregister nuvadmin "$host" >/dev/null 2>&1 || true
  local rc=0
  ejctl import_piefxis "$f" >/dev/null 2>&1 || rc=$?
  rm -f "$f"
  ((rc == 0)) || die "the service account nuvadmin@$host could not be made"
}

# cert_for <domain> <name>: etc/<name>.pem (key and certificate, as ejabberd
# reads it), k<name>.pem and c<name>.pem (what clients trust), made when
# missing or when the certificate does not name the domain's address. The
# unit's own certificate also names 127.0.0.1, where its programs reach the
# server.
cert_for() {
  local host=$1 n=$2 san
  if [[ -s $E/etc/ejabberd$n.pem && -s $E/etc/c$n.pem ]] \
     && openssl x509 -in "$E/etc/c$n.pem" -noout -checkip "$host" 2>/dev/null | grep -q 'does match'; then
    return 0
  fi
  step "ejabberd: certificate of $host" ""
  san="IP:$host,DNS:$host,DNS:proxy.$host,DNS:conference.$host"
  [[ -z $n && $host != 127.0.0.1 ]] && san="$san,IP:127.0.0.1"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=$host" -addext "subjectAltName=$san" \
    -keyout "$E/etc/k$n.pem" -out "$E/etc/c$n.pem" >/dev/null 2>&1 || die "openssl failed"
  cat "$E/etc/k$n.pem" "$E/etc/c$n.pem" >"$E/etc/ejabberd$n.pem"
}

# The XMPP server's spool (accounts, rosters) and certificate are made once,
# like the database; later starts keep them.
# render_yml <with the second domain: 0|1>: the configuration of our template.
render_yml() {
  # Listeners: 127.0.0.1 for the unit's own programs, and the unit's address
  # for the room's laptops and the other units.
  local listen=(-e '/^@A@/d')
  [[ $XMPP_HOST != 127.0.0.1 ]] && listen=(-e 's#^@A@##')
  local second=(-e '/^@2@/d' -e 's#@HOSTS2@##' -e 's#@CERT2@##')
  if (($1)); then
    second=(-e 's#^@2@##' -e "s#@HOSTS2@#, \"$XMPP_HOST2\"#" -e "s#@CERT2@#, \"$E/etc/ejabberd2.pem\"#")
  fi
  # @HOST@ in the module options is ejabberd's own: each domain's name.
  sed -e "s#@E@#$E#g" -e "s#@UNITHOST@#$XMPP_HOST#g" -e "s#@HOST2@#$XMPP_HOST2#g" "${listen[@]}" "${second[@]}" \
    "$ROOT/scripts/ejabberd.yml.in"
}

# Whether our node answers. Each ejabberdctl call is an Erlang VM of its own
# (more than a second, several on a busy machine): without a VM of our spool
# there is no node to ask.
ejabberd_running() {
  [[ -d $E/etc && -n $(ejabberd_pids) ]] && ejctl status >/dev/null 2>&1
}

ejabberd_up() {
  if ejabberd_running; then
    local running2=0
    grep -q "\"$XMPP_HOST2\"" "$E/etc/ejabberd.yml" 2>/dev/null && running2=1
    if ! grep -qF "hosts: [\"$XMPP_HOST\"" "$E/etc/ejabberd.yml" 2>/dev/null; then
      log "ejabberd runs without domain $XMPP_HOST (the unit's address): restarting it"
    elif ((SECOND_HOST)) && ((!running2)); then
      log "ejabberd runs without domain $XMPP_HOST2: restarting it"
    elif ! cmp -s <(render_yml "$running2") "$E/etc/ejabberd.yml"; then
      # (A server of an older checkout lacks what the programs now ask of
      # it, such as the administration commands the display program uses.)
      log "ejabberd runs with another configuration than scripts/ejabberd.yml.in: restarting it"
      ((running2)) && SECOND_HOST=1
    else
      # The accounts follow unit.ini also on a running server (a folder whose
      # unit.ini held the built-in passwords gets its secrets now).
      step "ejabberd: accounts" "$E/log/ejabberd.log"
      ejabberd_domain "$XMPP_HOST" running
      if [[ -f $E/made2 ]] && grep -q "\"$XMPP_HOST2\"" "$E/etc/ejabberd.yml" 2>/dev/null; then
        ejabberd_domain "$XMPP_HOST2" running
      fi
      log "ejabberd already running"; return
    fi
  fi
  ejabberd_down
  local fresh=0
  if [[ ! -f $E/made ]]; then
    fresh=1
    rm -rf "$E"; mkdir -p -m 700 "$E"; mkdir -p "$E/etc" "$E/db" "$E/log"
  fi
  cert_for "$XMPP_HOST" ""
  if ((SECOND_HOST)); then
    cert_for "$XMPP_HOST2" 2
  fi
  step "ejabberd: configuration" ""
  cp /etc/ejabberd/inetrc "$E/etc/" 2>/dev/null || true
  printf 'ERLANG_NODE=tessalo@localhost\nEJABBERD_PID_PATH=%s/ejabberd.pid\n' "$E" >"$E/etc/ejabberdctl.cfg"
  render_yml "$SECOND_HOST" >"$E/etc/ejabberd.yml"
  rm -f "$E/ejabberd.pid"
  private_modes
  erlang_cookie
  step "ejabberd: start" "$E/log/ejabberd.log"
  STARTED+=(ejabberd)
  # What the node writes (its spool of accounts and messages, its logs) is
  # its user's alone; su keeps the mask.
  (umask 077; ejctl start >/dev/null 2>&1) || die "ejabberdctl start failed"
  # The listener comes a moment after the node reports running: it is
  # waited for first (a connect costs nothing, a status call a VM), then the
  # node is asked once that it is ours and running.
  wait_until 180 "ejabberd c2s" bash -c "exec 3<>/dev/tcp/127.0.0.1/5222"
  wait_until 60 ejabberd ejctl status
  [[ $XMPP_HOST != 127.0.0.1 ]] && wait_until 60 "ejabberd c2s on $XMPP_HOST" bash -c "exec 3<>/dev/tcp/$XMPP_HOST/5222"
  ((SECOND_HOST)) && wait_until 60 "ejabberd c2s on $XMPP_HOST2" bash -c "exec 3<>/dev/tcp/$XMPP_HOST2/5222"
  step "ejabberd: shared roster and accounts" "$E/log/ejabberd.log"
  ejabberd_domain "$XMPP_HOST"
  if ((SECOND_HOST)); then
    step "ejabberd: shared roster and accounts of $XMPP_HOST2" "$E/log/ejabberd.log"
    ejabberd_domain "$XMPP_HOST2"
    touch "$E/made2"
  fi
  touch "$E/made"
  local on=127.0.0.1:5222
  [[ $XMPP_HOST != 127.0.0.1 ]] && on="$on and $XMPP_HOST:5222"
  if ((fresh)); then log "ejabberd up on $on (domain $XMPP_HOST, new accounts)"
  else log "ejabberd up on $on (domain $XMPP_HOST, accounts kept)"; fi
}

ejabberd_down() {
  if ejabberd_running; then
    ejctl stop >/dev/null 2>&1 || true
    timeout 30 ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" stopped >/dev/null 2>&1 || true
  fi
  # A node that never answered (a start that failed half-way) is ended by pid.
  local pid
  for pid in $(ejabberd_pids); do stop_pid "$pid" 20; done
  # Only our own node: epmd is left alone when other nodes still use it.
  epmd -names 2>/dev/null | grep -q 'name ' || epmd -kill >/dev/null 2>&1 || true
}

# ---------------------------------------------------------------- slapd
# The directory is loaded once, like the database; later starts keep it.
slapd_up() {
  if pid_alive "$L/slapd.pid" slapd; then log "slapd already running"; return; fi
  slapd_down
  local fresh=0
  [[ -f $L/made ]] || fresh=1
  ((fresh)) && { rm -rf "$L"; mkdir -p -m 700 "$L"; mkdir -p "$L/db"; }
  step "slapd: configuration" "$L/slaptest.log"
  cp "$ROOT/scripts/ad-compat.schema" "$L/"
  slapd_conf
  slaptest -f "$L/slapd.conf" -u >"$L/slaptest.log" 2>&1 || die "slaptest failed"
  if ((fresh)); then
    step "slapd: directory" "$L/slapadd.log"
    slapadd -f "$L/slapd.conf" -l "$ROOT/scripts/ldap-base.ldif" >"$L/slapadd.log" 2>&1 \
      || die "slapadd failed"
    touch "$L/made"
  fi
  step "slapd: start" "$L/slapd.log"
  STARTED+=(slapd)
  # What slapd says about a start that fails (a port taken, a bad database)
  # goes to its stderr before it detaches.
  slapd -f "$L/slapd.conf" -h "ldap://127.0.0.1:$LDAP_PORT/" >"$L/slapd.log" 2>&1 \
    || die "slapd did not start"
  WATCH_PID=$(cat "$L/slapd.pid" 2>/dev/null || true)
  wait_until 60 slapd ldapsearch -x -H "ldap://127.0.0.1:$LDAP_PORT" -b "" -s base namingContexts
  WATCH_PID=""
  if ((fresh)); then log "slapd up on 127.0.0.1:$LDAP_PORT (new directory)"
  else log "slapd up on 127.0.0.1:$LDAP_PORT (directory kept)"; fi
}

# slapd_conf: slapd.conf of our template, with the root password of
# ldap.secret as a salted hash. The secret reaches slappasswd through a pipe
# and the hash is put in by the shell itself: neither goes on a command line.
slapd_conf() {
  local rootpw hash conf
  rootpw=$(secret ldap)
  hash=$(printf '%s' "$rootpw" | slappasswd -T /dev/stdin -h '{SSHA}' 2>/dev/null) || die "slappasswd failed"
  [[ $hash == '{SSHA}'* ]] || die "slappasswd made no hash"
  conf=$(<"$ROOT/scripts/slapd.conf.in")
  conf=${conf//@L@/"$L"}
  conf=${conf//@ROOTPW@/"$hash"}
  (umask 077; printf '%s\n' "$conf" >"$L/slapd.conf.new")
  mv -f "$L/slapd.conf.new" "$L/slapd.conf"
}

slapd_down() {
  if pid_alive "$L/slapd.pid" slapd; then stop_pid "$(cat "$L/slapd.pid")" 20; fi
  rm -f "$L/slapd.pid"
}

# ---------------------------------------------------------------- private files
# What holds accounts, messages, keys or secrets is the unit's alone: the
# secrets (0600), the database's and the directory's folders (0700, root),
# and the XMPP server's (0700, its own user ejabberd, which reads it; files
# 0600, the certificates clients trust among them: the unit's programs run
# as root). The services folder lets only that user pass to its folder.
# Also tightens a folder made before these rules.
private_modes() {
  chgrp ejabberd "$SVC" && chmod 0710 "$SVC"
  local f
  for f in "$SVC"/*.secret; do [[ -e $f ]] && chmod 0600 "$f"; done
  for f in "$M" "$L"; do [[ -d $f ]] && chmod -R go-rwx "$f"; done
  if [[ -d $E ]]; then chown -R ejabberd:ejabberd "$E" && chmod -R go-rwx "$E"; fi
  return 0
}

# ---------------------------------------------------------------- Xvfb
xvfb_up() {
  mkdir -p "$X"
  if pid_alive "$X/xvfb.pid" Xvfb && [[ -s $X/display ]]; then
    log "Xvfb already running on $(cat "$X/display")"; return
  fi
  xvfb_down
  step "Xvfb: start" "$X/xvfb.log"
  # -displayfd lets the server pick a free display; -noreset keeps the pointer
  # and the screen set when the last client leaves. The display file of an
  # earlier server is gone first, so only this server's answer is read.
  rm -f "$X/display" "$X/display.raw"
  Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset 5>"$X/display.raw" >"$X/xvfb.log" 2>&1 &
  echo $! >"$X/xvfb.pid"
  STARTED+=(xvfb)
  WATCH_PID=$!
  # A whole line: the number and its line end.
  wait_until 60 "Xvfb" grep -q '^[0-9][0-9]*$' "$X/display.raw"
  echo ":$(tr -dc 0-9 <"$X/display.raw")" >"$X/display"
  wait_until 60 "Xvfb" xdpyinfo -display "$(cat "$X/display")"
  WATCH_PID=""
  log "Xvfb up on $(cat "$X/display")"
}

xvfb_down() {
  if pid_alive "$X/xvfb.pid" Xvfb; then stop_pid "$(cat "$X/xvfb.pid")" 10; fi
  rm -f "$X/xvfb.pid" "$X/display" "$X/display.raw"
}

# ---------------------------------------------------------------- unit.ini
ini_get() { # group key default: from an existing unit.ini, else the default
  local v=""
  if [[ -f $INI ]]; then
    v=$(awk -F= -v g="[$1]" -v k="$2" '$0==g{s=1;next} /^\[/{s=0} s && $1==k {sub(/^[^=]*=/,""); print; exit}' "$INI")
  fi
  printf '%s' "${v:-$3}"
}

# account_password <key> <secret name> <shipped value>: the fixed accounts'
# password of unit.ini [accounts]; one that is missing or still the value
# the programs fall back to is replaced by a random secret of this folder
# (services/<secret name>.secret), made once and kept like db.secret.
account_password() {
  local v; v=$(ini_get accounts "$1" "")
  if [[ -z $v || $v == "$3" ]]; then v=$(secret "$2"); fi
  printf '%s' "$v"
}

write_ini() {
  mkdir -p "$UNIT/config" "$UNIT/Tessalolog"
  # The control program for our ejabberd node, as NUVPlayer runs it (unit.ini
  # [programs] ejabberdctl): removing expired visitors' XMPP accounts.
  mkdir -p "$E"
  printf '#!/bin/sh\nexec ejabberdctl --config-dir "%s/etc" --logs "%s/log" --spool "%s/db" "$@"\n' \
    "$E" "$E" "$E" >"$E/ejabberdctl.sh"
  chmod 700 "$E/ejabberdctl.sh"
  local svcpw adminpw masterpw
  svcpw=$(account_password service_password service t4skbr2e659)
  adminpw=$(account_password admin_password admin v4rnish2qt7e)
  masterpw=$(account_password master_password master "")
  # The unit key the unit's own programs open their connections to one
  # another with: made once, like the other secrets, and kept.
  local unitkey; unitkey=$(ini_get accounts unit_key "")
  [[ -n $unitkey ]] || unitkey=$(secret unit_key)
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
master_password=$masterpw
unit_key=$unitkey

[display]
x_display=$(cat "$X/display" 2>/dev/null || true)

[programs]
ejabberdctl=$E/ejabberdctl.sh
INI
  )
  # What the installation added to unit.ini (its programs, audio, media and
  # other groups, keys of its own in these groups) stays: only the keys
  # written above are replaced.
  if [[ -f $INI ]]; then
    (umask 077; awk '
      function group(line) { if (!(line in seen)) { seen[line] = 1; order[++n] = line } return line }
      FNR == NR {
        if ($0 ~ /^\[/) { g = group($0); next }
        if ($0 ~ /=/) { k = $0; sub(/=.*/, "", k); managed[g SUBSEP k] = 1; body[g] = body[g] $0 "\n" }
        next
      }
      /^\[/ { g = group($0); next }
      /^[ \t]*$/ { next }
      { k = $0; sub(/=.*/, "", k); if (!((g SUBSEP k) in managed)) body[g] = body[g] $0 "\n" }
      END {
        if ("" in body) printf "%s\n", body[""]
        for (i = 1; i <= n; i++) if (order[i] != "" && body[order[i]] != "") printf "%s\n%s\n", order[i], body[order[i]]
      }' "$INI.new" "$INI" >"$INI.merged")
    mv "$INI.merged" "$INI.new"
  fi
  mv "$INI.new" "$INI"
  chmod 600 "$INI"
}

case "${1:-}" in
  up)
    [[ ${2:-} == --second-host ]] && SECOND_HOST=1
    unit_address
    [[ $XMPP_HOST != "$XMPP_HOST2" ]] || ((!SECOND_HOST)) \
      || die "the unit's address is $XMPP_HOST2, the second unit's domain of up --second-host"
    mkdir -p "$SVC"
    trap up_finished EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    step "unit.ini" "$INI"
    write_ini          # the accounts step of ejabberd reads the passwords from it
    mysql_up
    slapd_up
    ejabberd_up
    xvfb_up
    step "unit.ini" "$INI"
    write_ini
    step "file modes" ""
    private_modes
    log "unit.ini: $INI"
    ;;
  down)
    ejabberd_down
    slapd_down
    mysql_down
    xvfb_down
    log "stopped"
    ;;
  reset)
    # A fresh unit: the servers of this folder stop, and their stored data
    # goes; the next "up" makes it anew. The secrets stay, so unit.ini and
    # the unit's config files stay valid.
    ejabberd_down
    slapd_down
    mysql_down
    xvfb_down
    for what in "mysql:the unit database" "ejabberd:the XMPP accounts and certificate" \
                "slapd:the directory entries"; do
      dir=$SVC/${what%%:*}
      if [[ -e $dir ]]; then rm -rf "$dir"; log "removed ${what#*:} ($dir)"; fi
    done
    log "reset done: the next up makes a new database, XMPP accounts and directory"
    ;;
  online)
    # online <user>: exit 0 when that XMPP account of the unit has a session.
    [[ -n ${2:-} ]] || { echo "usage: $0 online <user>" >&2; exit 2; }
    unit_address
    [[ -n $(ejctl user_resources "$2" "$XMPP_HOST" 2>/dev/null) ]]
    ;;
  status)
    pid_alive "$M/mysqld.pid" mariadbd && echo "MariaDB: running" || echo "MariaDB: stopped"
    ejabberd_running && echo "ejabberd: running" || echo "ejabberd: stopped"
    pid_alive "$L/slapd.pid" slapd && echo "slapd: running" || echo "slapd: stopped"
    pid_alive "$X/xvfb.pid" Xvfb && echo "Xvfb: running on $(cat "$X/display")" || echo "Xvfb: stopped"
    ;;
  *)
    echo "usage: $0 up [--second-host]|down|reset|status|online <user>" >&2; exit 2 ;;
esac
