#!/usr/bin/env bash
# The unit's secrets on a fresh folder, as a local user of the unit could
# look for them: while scripts/services.sh runs (up --second-host on a fresh
# folder, up again after the installation gave the fixed accounts passwords
# of its own, down), a watcher in the same network namespace writes down
# every command line it sees; none may hold a secret. The folders and files
# that hold accounts, messages, keys or secrets are the unit's alone (and
# the XMPP server's user's own), also those of a folder left readable by
# an earlier version, and the servers still work with them.
. "$(dirname "${BASH_SOURCE[0]}")/nslib.sh"
S=$VAR/services
M=$S/mysql L=$S/slapd E=$S/ejabberd

# mode owner:group path, for each row; then nothing in the servers' own
# folders that others may read, write or enter.
check_modes() { # <what>
  local mode owner path got
  while read -r mode owner path; do
    got=$(stat -c '%a %U:%G' "$path") || fail "$1: no $path"
    [[ $got == "$mode $owner" ]] || fail "$1: $path is $got, not $mode $owner"
  done <<ROWS
710 root:ejabberd $S
600 root:root $S/db.secret
600 root:root $S/ldap.secret
600 root:root $S/settings.secret
600 root:root $S/admin.secret
600 root:root $S/service.secret
600 root:root $S/master.secret
600 root:root $S/unit_key.secret
600 root:root $VAR/unit/config/unit.ini
700 root:root $M
700 root:root $L
600 root:root $L/slapd.conf
700 ejabberd:ejabberd $E
700 ejabberd:ejabberd $E/db
600 ejabberd:ejabberd $E/db/passwd.DAT
600 ejabberd:ejabberd $E/etc/k.pem
600 ejabberd:ejabberd $E/etc/k2.pem
600 ejabberd:ejabberd $E/log/ejabberd.log
ROWS
  local open; open=$(find "$M" "$L" "$E" -perm /077 ! -type s ! -type l -printf '%m %p\n' | head -n 5)
  [[ -z $open ]] || fail "$1: open to others: $open"
  open=$(find "$E" ! -user ejabberd -printf '%u %p\n' | head -n 5)
  [[ -z $open ]] || fail "$1: not the XMPP server's user's: $open"
  echo "ok: $1: the folders and files with secrets are the unit's alone"
}
# The servers work with these files: the directory's root logs in with the
# password of its file (no line end), and slapd.conf holds only its hash.
check_servers() { # <what>
  local rootpw; rootpw=$(cat "$S/ldap.secret")
  grep -qF "$rootpw" "$L/slapd.conf" && fail "$1: slapd.conf holds the root password itself"
  grep -q '^rootpw {SSHA}' "$L/slapd.conf" || fail "$1: slapd.conf has no hashed root password"
  inns ldapwhoami -x -H ldap://127.0.0.1:3890 -D cn=admin,dc=ksb,dc=test -y <(printf '%s' "$rootpw") >/dev/null \
    || fail "$1: the directory's root does not log in with ldap.secret"
  inns ldapwhoami -x -H ldap://127.0.0.1:3890 -D cn=admin,dc=ksb,dc=test -y <(printf 'secret') >/dev/null 2>&1 \
    && fail "$1: the directory's root logs in with another password"
  for host in 127.0.0.1 127.0.0.2; do
    for a in tessaloadmin oroadmin tessalomaster oromaster; do
      xmpp_login "$a" $host "$(ini_value admin_password)" || fail "$1: $a@$host does not log in with admin_password"
    done
    xmpp_login nuvadmin $host "$(ini_value service_password)" || fail "$1: nuvadmin@$host does not log in"
  done
  echo "ok: $1: the directory and the fixed XMPP accounts log in with the folder's secrets"
}

echo "== up --second-host on a fresh folder, watched"
start_watch
run up --second-host || fail "up failed"
stop_watch
check_no_secret "up on a fresh folder"
saw "scripts/xmpp_accounts.py" "import_piefxis" "slapd -f" "mariadbd"
check_modes "up on a fresh folder"
check_servers "up on a fresh folder"

echo "== the installation's own passwords, on a folder left readable by others"
chmod -R a+rX "$E" "$M" "$L"
chmod 644 "$S/admin.secret"
ini=$VAR/unit/config/unit.ini
sed -i -e "s/^admin_password=.*/admin_password=own-admin-$RANDOM$RANDOM/" \
       -e "s/^service_password=.*/service_password=own-service-$RANDOM$RANDOM/" "$ini"
oldadmin=$(cat "$S/admin.secret")
start_watch
run up --second-host || fail "up with the installation's passwords failed"
stop_watch
grep -q 'ejabberd already running' "$WORK/out" || fail "the running XMPP server was not kept"
check_no_secret "up with the installation's passwords"
saw "scripts/xmpp_accounts.py" "import_piefxis"
check_modes "up on a folder left readable"
check_servers "up with the installation's passwords"
for host in 127.0.0.1 127.0.0.2; do
  xmpp_login tessaloadmin $host "$oldadmin" && fail "tessaloadmin@$host still logs in with the folder's old secret"
done
echo "ok: the installation's passwords set, the old ones refused"

echo "== down, watched"
start_watch
run down || fail "down failed"
stop_watch
check_no_secret "down"
check_nothing_left "after down"
echo "PASS"
