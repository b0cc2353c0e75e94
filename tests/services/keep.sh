#!/usr/bin/env bash
# What a room stored survives a restart of the servers: an account and a
# projector log row in the unit database, an XMPP account, a directory entry.
# "reset" removes them (and says so), and the next up starts from a new
# database that has the settings login again.
. "$(dirname "${BASH_SOURCE[0]}")/nslib.sh"

ejctl() {
  local E=$VAR/services/ejabberd
  inns ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" "$@" >/dev/null 2>&1
}
ldap_entry() {
  inns ldapsearch -x -LLL -H ldap://127.0.0.1:3890 -b dc=ksb,dc=test "(uid=keeper)" dn 2>/dev/null | grep -c '^dn:' || true
}

echo "== first up makes the database with the settings login"
run up || fail "first up failed"
grep -q 'new database' "$WORK/out" || fail "first up does not say it made a new database"
[[ $(sql "SELECT COUNT(*) FROM AppUserList WHERE AppUserID = 1 AND AppLoginName = 'su' AND Password = MD5('$(cat "$VAR/services/settings.secret")')") == 1 ]] \
  || fail "no settings login su with the password of settings.secret"

echo "== what the room stores"
sql "INSERT INTO AppUserList (AppLoginName, Password) VALUES ('keeper', MD5('pw'));
     INSERT INTO ProjectorLog (UserName, ActivityDate, Comments) VALUES ('keeper', CURDATE(), 'LoggedIn');
     UPDATE AppUserList SET Password = MD5('changed') WHERE AppLoginName = 'su';"
xmpp_account keeper 127.0.0.1 keeperpw || fail "XMPP account could not be made"
# (-y: the root password from a file, whole, so without the line end.)
printf 'dn: uid=keeper,ou=Staff,dc=ksb,dc=test\nobjectClass: inetOrgPerson\nuid: keeper\ncn: Keeper\nsn: Keeper\n' \
  | inns ldapadd -x -H ldap://127.0.0.1:3890 -D cn=admin,dc=ksb,dc=test -y <(printf '%s' "$(cat "$VAR/services/ldap.secret")") \
    >/dev/null || fail "directory entry could not be added"
printf '[audio]\noutput_driver=wav\n[database]\nkept_key=1\n' >>"$VAR/unit/config/unit.ini"
unitkey=$(ini_value unit_key)
[[ ${#unitkey} -ge 16 && $unitkey == "$(cat "$VAR/services/unit_key.secret")" ]] \
  || fail "unit.ini has no unit_key of unit_key.secret"
run down || fail "down failed"

echo "== a restart keeps it"
run up || fail "second up failed"
grep -q 'database kept' "$WORK/out" || fail "second up does not say it kept the database"
[[ $(sql "SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = 'keeper'") == 1 ]] || fail "AppUserList row lost"
[[ $(sql "SELECT COUNT(*) FROM ProjectorLog WHERE UserName = 'keeper'") == 1 ]] || fail "ProjectorLog row lost"
[[ $(sql "SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = 'su' AND Password = MD5('changed')") == 1 ]] \
  || fail "the settings password a user set was overwritten"
xmpp_login keeper 127.0.0.1 keeperpw || fail "XMPP account lost"
xmpp_login tessaloadmin 127.0.0.1 "$(ini_value admin_password)" \
  || fail "the unit's admin account does not log in with the password of unit.ini"
[[ $(ldap_entry) == 1 ]] || fail "directory entry lost"
for kv in '[audio]' output_driver=wav kept_key=1; do
  grep -qxF "$kv" "$VAR/unit/config/unit.ini" || fail "up dropped \"$kv\" that the installation added to unit.ini"
done
[[ $(grep -c '^host=' "$VAR/unit/config/unit.ini") == 3 ]] || fail "up wrote a server address twice into unit.ini"
[[ $(ini_value unit_key) == "$unitkey" ]] || fail "a restart changed the unit key"
echo "ok: rows, XMPP account, directory entry and added settings kept (${SECONDS}s)"

echo "== a folder of an earlier version: unit.ini and the XMPP accounts with the built-in passwords"
adminpw=$(awk -F= '/^admin_password=/{print $2}' "$VAR/unit/config/unit.ini")
[[ $adminpw == "$(cat "$VAR/services/admin.secret")" ]] || fail "admin_password is not admin.secret"
sed -i -e 's/^admin_password=.*/admin_password=v4rnish2qt7e/' -e 's/^service_password=.*/service_password=t4skbr2e659/' \
  "$VAR/unit/config/unit.ini"
rm "$VAR/services/admin.secret" "$VAR/services/service.secret"
for a in tessaloadmin tessalomaster; do ejctl change_password $a 127.0.0.1 v4rnish2qt7e || fail "change_password $a"; done
ejctl change_password nuvadmin 127.0.0.1 t4skbr2e659 || fail "change_password nuvadmin"
printf 't4skbr2e659\nv4rnish2qt7e\n' | sha256sum | cut -d' ' -f1 >"$VAR/services/ejabberd/accounts.sum"
run up || fail "up on the running servers failed"
grep -q 'ejabberd already running' "$WORK/out" || fail "the running XMPP server was not kept"
for row in "admin_password admin tessaloadmin" "service_password service nuvadmin"; do
  read -r key name account <<<"$row"
  pw=$(awk -F= -v k="$key" '$1==k {print $2}' "$VAR/unit/config/unit.ini")
  [[ -s $VAR/services/$name.secret && $pw == "$(cat "$VAR/services/$name.secret")" ]] \
    || fail "unit.ini $key is not the new $name.secret"
  xmpp_login "$account" 127.0.0.1 "$pw" || fail "$account does not log in with the new secret"
  if xmpp_login "$account" 127.0.0.1 v4rnish2qt7e || xmpp_login "$account" 127.0.0.1 t4skbr2e659; then
    fail "$account still logs in with a built-in password"
  fi
done
echo "ok: the built-in passwords replaced by the folder's secrets (${SECONDS}s)"

echo "== reset"
run reset || fail "reset failed"
for w in "the unit database" "the XMPP accounts" "the directory entries"; do
  grep -q "removed $w" "$WORK/out" || fail "reset does not say it removed $w"
done
check_nothing_left "after reset"
run up || fail "up after reset failed"
grep -q 'new database' "$WORK/out" || fail "up after reset does not make a new database"
[[ $(sql "SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = 'keeper'") == 0 ]] || fail "reset kept the AppUserList row"
[[ $(sql "SELECT COUNT(*) FROM ProjectorLog") == 0 ]] || fail "reset kept the ProjectorLog row"
[[ $(sql "SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = 'su'") == 1 ]] || fail "no settings login after reset"
if ejctl check_account keeper 127.0.0.1; then fail "reset kept the XMPP account"; fi
[[ $(ldap_entry) == 0 ]] || fail "reset kept the directory entry"
run down || fail "last down failed"
check_nothing_left "after the last down"
echo "PASS"
