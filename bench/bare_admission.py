#!/usr/bin/python3
"""The XMPP side of a returning visitor's admission alone, for bench_login:
one session of the service account, opened once; for each line
"<name>\t<password>" on standard input the password set on the existing
account in the fewest round trips the exchange allows (the name check and
user-stats together, then add-user, then change-user-password after its
conflict: what NUVPlayer sends), printing the milliseconds it took, one
line each. The service account's password is read from unit.ini (the
argument), never from a command line.

    bare_admission.py UNIT_INI
"""
import configparser
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'scripts'))
import xmpp_accounts  # noqa: E402


def main():
    ini = configparser.ConfigParser(interpolation=None, strict=False)
    ini.read(sys.argv[1])
    ca = ini.get('xmpp', 'ca_certificate', fallback='')
    host = ini.get('xmpp', 'host', fallback='') or '127.0.0.1'
    session = xmpp_accounts.Session(host, int(ini.get('xmpp', 'port', fallback='') or 5222), host,
                                    xmpp_accounts.SERVICE_ACCOUNT, ini.get('accounts', 'service_password'),
                                    [ca] if ca else [])
    session.login()
    print('ready', flush=True)
    for line in sys.stdin:
        name, _, password = line.rstrip('\n').partition('\t')
        jid = '%s@%s' % (name, host)
        start = time.perf_counter()
        check, online = session.requests([session.check_iq(name),
                                          session.command_iq('user-stats', [('accountjid', jid)])])
        made, why = session.add_user(name, password)
        if not made and why == 'conflict':
            made, why = session.change_password(name, password)
        took = (time.perf_counter() - start) * 1000
        if check.get('type') != 'result' or not session.command_done(online)[0] or not made:
            print('failed %s' % why, flush=True)
            return 1
        print('%.3f' % took, flush=True)
    session.close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
