#!/usr/bin/python3
# A host on the room's network, in a process of its own, as the unit's XMPP
# server meets it (plain sockets, TLS, from the local address it is given):
#   xmpp_outsider.py register --bind A --host H --domain D --user U
#       asks the server for an account of its own (in-band registration,
#       XEP-0077), inside TLS as a client does; prints "registered" (exit 0)
#       or "refused <condition>" (exit 1).
#   xmpp_outsider.py login --bind A --host H --domain D --user U [--ca F]...
#       logs in (no presence: nobody sees the session) and logs out again;
#       exit 0 a session, 1 the server refused the password.
# The password comes from the first line of standard input, never from the
# command line. Exit 2: neither outcome (said on standard error).
import argparse
import os
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import xmpp_accounts  # noqa: E402

NS_REGISTER = 'jabber:iq:register'


def register(session, user, password):
    session.secure()
    reply = session.request(lambda iq_id: (
        "<iq type='set' id='%s'><query xmlns='%s'><username>%s</username><password>%s</password></query></iq>"
        % (iq_id, NS_REGISTER, escape(user), escape(password))))
    if reply.get('type') == 'result':
        print('registered', flush=True)
        return 0
    print('refused %s' % xmpp_accounts.Session._condition(reply), flush=True)
    return 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('mode', choices=('register', 'login'))
    parser.add_argument('--bind', default=None)
    parser.add_argument('--host', default='127.0.0.1')
    parser.add_argument('--port', type=int, default=5222)
    parser.add_argument('--domain', default='127.0.0.1')
    parser.add_argument('--user', required=True)
    parser.add_argument('--ca', action='append', default=[])
    parser.add_argument('--timeout', type=float, default=60.0)
    args = parser.parse_args()
    password = sys.stdin.readline().rstrip('\n')
    # An outsider trusts whatever certificate it meets; the checks of the
    # unit's own programs are not what is tested here.
    session = xmpp_accounts.Session(args.host, args.port, args.domain, args.user, password, args.ca,
                                    args.timeout, source=args.bind)
    if not args.ca:
        session.verify = False
    try:
        if args.mode == 'register':
            return register(session, args.user, password)
        session.login()
        print('session', flush=True)
        return 0
    except xmpp_accounts.LoginRefused:
        print('refused', flush=True)
        return 1
    except xmpp_accounts.XmppError as e:
        # The server may end the stream of a request it does not serve.
        if args.mode == 'register':
            print('refused %s' % e, flush=True)
            return 1
        print('xmpp_outsider: %s' % e, file=sys.stderr)
        return 2
    except OSError as e:
        print('xmpp_outsider: %s' % e, file=sys.stderr)
        return 2
    finally:
        session.close()


if __name__ == '__main__':
    sys.exit(main())
