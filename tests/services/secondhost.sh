#!/usr/bin/env bash
# "up --second-host" adds the XMPP domain of a second unit (127.0.0.2) to a
# server that runs without it: ejabberd is restarted with both domains, the
# fixed accounts log in on both, and a plain "up" afterwards keeps it as it is.
. "$(dirname "${BASH_SOURCE[0]}")/nslib.sh"

ejctl() {
  local E=$VAR/services/ejabberd
  inns ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" "$@" >/dev/null 2>&1
}
listens() { ip netns exec "$NS" bash -c "exec 3<>/dev/tcp/$1/5222" 2>/dev/null; }
adminpw() { awk -F= '/^admin_password=/{print $2}' "$VAR/unit/config/unit.ini"; }

echo "== plain up serves one domain"
run up || fail "first up failed"
listens 127.0.0.2 && fail "plain up listens on 127.0.0.2"
ejctl check_account tessaloadmin 127.0.0.2 && fail "plain up made accounts of 127.0.0.2"

echo "== up --second-host adds the second domain"
run up --second-host || fail "up --second-host failed"
grep -q 'restarting it' "$WORK/out" || fail "up --second-host does not say it restarts ejabberd"
listens 127.0.0.2 || fail "nothing listens on 127.0.0.2:5222"
for a in tessaloadmin tessalomaster; do
  xmpp_login "$a" 127.0.0.2 "$(adminpw)" || fail "$a@127.0.0.2 does not log in with the admin password"
  xmpp_login "$a" 127.0.0.1 "$(adminpw)" || fail "$a@127.0.0.1 lost"
done
openssl x509 -in "$VAR/services/ejabberd/etc/c2.pem" -noout -text | grep -q 'IP Address:127.0.0.2' \
  || fail "the second certificate does not name 127.0.0.2"

echo "== plain up keeps it"
run up || fail "plain up after --second-host failed"
grep -q 'ejabberd already running' "$WORK/out" || fail "plain up restarted ejabberd"
listens 127.0.0.2 || fail "plain up dropped 127.0.0.2"
run down || fail "down failed"
check_nothing_left "after down"
echo "PASS"
