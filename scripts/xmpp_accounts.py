#!/usr/bin/python3
# Sets XMPP accounts' passwords on the unit's XMPP server the way the display
# program does for the accounts it admits: over one session of the service
# account (nuvadmin) with the server's administration commands (XEP-0133 over
# XEP-0050, ejabberd's mod_configure). Every password travels inside the
# TLS stream; none is taken from or put on a command line.
#
#   xmpp_accounts.py [--host H] [--port P] [--domain D] [--ca FILE]... [--timeout S]
#
# Standard input: the service account's password on the first line, then one
# account a line, "<name><TAB><password>". For each account the server is
# first asked about the name alone (a name it takes as no account name is
# refused before its password travels), then told to make the account
# ("add-user"), or to change the password of the account that exists
# ("change-user-password"). Prints "set <name>" for each account set.
# Exit status: 0 every account set, 3 the service account's login was
# refused, 1 anything else (said on standard error).
#
# Also a module: Session is the session itself (bench/register.sh times its
# requests as the bare figure of an admission; the tests' outsiders log in
# with it).
import argparse
import base64
import itertools
import os
import socket
import ssl
import sys
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr

NS_STREAM = 'http://etherx.jabber.org/streams'
NS_TLS = 'urn:ietf:params:xml:ns:xmpp-tls'
NS_SASL = 'urn:ietf:params:xml:ns:xmpp-sasl'
NS_BIND = 'urn:ietf:params:xml:ns:xmpp-bind'
NS_STANZAS = 'urn:ietf:params:xml:ns:xmpp-stanzas'
NS_COMMANDS = 'http://jabber.org/protocol/commands'
NS_ADMIN = 'http://jabber.org/protocol/admin'
NS_DISCO_INFO = 'http://jabber.org/protocol/disco#info'
SERVICE_ACCOUNT = 'nuvadmin'


class LoginRefused(Exception):
    pass


class XmppError(Exception):
    pass


class Session:
    """One client session: TLS (the server's certificate checked against the
    CA files given), SASL PLAIN inside it, a bound resource and no presence,
    so the room never sees the session. As the service account, its
    administration commands set accounts' passwords. source: the local
    address to connect from (any when None)."""

    def __init__(self, host, port, domain, user, password, cafiles, timeout=30.0, source=None):
        self.host, self.port, self.domain = host, int(port), domain
        self.user, self.password = user, password
        self.cafiles = list(cafiles)
        self.timeout = float(timeout)
        self.source = source
        self.verify = True   # the tests' outsiders trust any certificate
        self.sock = None
        self.parser = None
        self.depth = 0
        self.pending = []
        self.ids = itertools.count(1)

    # ---- the stream
    def _deadline(self):
        return time.monotonic() + self.timeout

    def _send(self, text):
        self.sock.sendall(text.encode('utf-8'))

    def _open_stream(self):
        self.parser = ET.XMLPullParser(events=('start', 'end'))
        self.depth = 0
        self.pending = []
        self._send("<?xml version='1.0'?><stream:stream to=%s xmlns='jabber:client' "
                   "xmlns:stream='%s' version='1.0'>" % (quoteattr(self.domain), NS_STREAM))

    def _next(self, deadline):
        """The next top-level element of the stream (a stanza or a stream
        element), waiting at most until deadline."""
        while not self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise XmppError('the XMPP server did not answer in time')
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                raise XmppError('the XMPP server did not answer in time')
            if not data:
                raise XmppError('the XMPP server closed the connection')
            self.parser.feed(data)
            for event, elem in self.parser.read_events():
                if event == 'start':
                    self.depth += 1
                else:
                    self.depth -= 1
                    if self.depth == 1:
                        self.pending.append(elem)
        elem = self.pending.pop(0)
        if elem.tag == '{%s}error' % NS_STREAM:
            raise XmppError('stream error: %s' % ' '.join(c.tag.split('}')[-1] for c in elem))
        return elem

    def _features(self, deadline):
        elem = self._next(deadline)
        if elem.tag != '{%s}features' % NS_STREAM:
            raise XmppError('no stream features from the XMPP server')
        return elem

    def secure(self):
        """Connects and brings the stream under TLS; returns the features
        the server offers then."""
        deadline = self._deadline()
        self.sock = socket.create_connection((self.host, self.port), timeout=self.timeout,
                                             source_address=(self.source, 0) if self.source else None)
        self._open_stream()
        features = self._features(deadline)
        # The password never goes over a stream without TLS.
        if features.find('{%s}starttls' % NS_TLS) is None:
            raise XmppError('the XMPP server offers no TLS')
        self._send("<starttls xmlns='%s'/>" % NS_TLS)
        if self._next(deadline).tag != '{%s}proceed' % NS_TLS:
            raise XmppError('the XMPP server refused TLS')
        context = ssl.create_default_context()
        for cafile in self.cafiles:
            context.load_verify_locations(cafile=cafile)
        if not self.verify:
            context.check_hostname = False
            context.verify_mode = ssl.CERT_NONE
        self.sock.settimeout(max(0.1, deadline - time.monotonic()))
        try:
            self.sock = context.wrap_socket(self.sock, server_hostname=self.domain)
        except (ssl.SSLError, ssl.CertificateError) as e:
            raise XmppError('TLS with the XMPP server failed: %s' % e)
        self._open_stream()
        return self._features(deadline)

    def login(self):
        features = self.secure()
        deadline = self._deadline()
        mechanisms = [m.text for m in features.iter('{%s}mechanism' % NS_SASL)]
        if 'PLAIN' not in mechanisms:
            raise XmppError('the XMPP server offers no PLAIN login (%s)' % ', '.join(mechanisms))
        token = base64.b64encode(('\0%s\0%s' % (self.user, self.password)).encode('utf-8')).decode('ascii')
        self._send("<auth xmlns='%s' mechanism='PLAIN'>%s</auth>" % (NS_SASL, token))
        answer = self._next(deadline)
        if answer.tag == '{%s}failure' % NS_SASL:
            raise LoginRefused('the XMPP server refused the login of %s@%s' % (self.user, self.domain))
        if answer.tag != '{%s}success' % NS_SASL:
            raise XmppError('unexpected answer to the login: %s' % answer.tag)
        self._open_stream()
        self._features(deadline)
        resource = 'accounts-%s' % os.urandom(8).hex()
        reply = self.request(lambda iq_id: "<iq type='set' id='%s'><bind xmlns='%s'><resource>%s</resource>"
                             "</bind></iq>" % (iq_id, NS_BIND, resource))
        if reply.get('type') != 'result':
            raise XmppError('the XMPP server bound no resource')

    def request(self, build):
        """Sends the iq build(id) gives and returns the server's answer to it."""
        return self.requests([build])[0]

    def requests(self, builds):
        """Sends the iqs the builds give together, in one write, and returns
        the server's answers to them in the same order."""
        iq_ids = ['a%d' % next(self.ids) for _ in builds]
        self._send(''.join(build(iq_id) for build, iq_id in zip(builds, iq_ids)))
        deadline = self._deadline()
        answers = {}
        while len(answers) < len(iq_ids):
            elem = self._next(deadline)
            if elem.tag == '{jabber:client}iq' and elem.get('id') in iq_ids:
                answers[elem.get('id')] = elem
        return [answers[iq_id] for iq_id in iq_ids]

    def close(self):
        if self.sock is None:
            return
        try:
            # The end of the stream, and the server's end of its own: a
            # session that ends as a client logs out.
            self._send('</stream:stream>')
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                self.sock.settimeout(max(0.1, deadline - time.monotonic()))
                if not self.sock.recv(65536):
                    break
        except (OSError, ValueError):
            pass
        finally:
            self.sock.close()
            self.sock = None

    # ---- the administration commands
    @staticmethod
    def _condition(reply):
        error = reply.find('{jabber:client}error')
        if error is not None:
            for child in error:
                if child.tag.startswith('{%s}' % NS_STANZAS) and not child.tag.endswith('}text'):
                    return child.tag.split('}')[-1]
        return reply.get('type', '')

    def command_iq(self, node, fields):
        """The build of an administration command's iq (node, e.g.
        "add-user", and its form's (var, value) fields), for request()."""
        body = ''.join("<field var=%s><value>%s</value></field>" % (quoteattr(k), escape(v)) for k, v in fields)
        return lambda iq_id: (
            "<iq type='set' id='%s' to=%s><command xmlns='%s' node='%s#%s' action='execute'>"
            "<x xmlns='jabber:x:data' type='submit'><field var='FORM_TYPE' type='hidden'><value>%s</value></field>"
            "%s</x></command></iq>" % (iq_id, quoteattr(self.domain), NS_COMMANDS, NS_ADMIN, node, NS_ADMIN, body))

    def command_done(self, reply):
        """(True when the command completed, the error condition)."""
        command = reply.find('{%s}command' % NS_COMMANDS)
        done = reply.get('type') == 'result' and command is not None and command.get('status') == 'completed'
        return done, self._condition(reply)

    def _command(self, node, fields):
        return self.command_done(self.request(self.command_iq(node, fields)))

    def check_iq(self, name):
        """The build of the name check's iq: disco#info to the account."""
        jid = '%s@%s' % (name, self.domain)
        return lambda iq_id: ("<iq type='get' id='%s' to=%s><query xmlns='%s'/></iq>"
                              % (iq_id, quoteattr(jid), NS_DISCO_INFO))

    def check_name(self, name):
        """The name alone: an error when the server takes no account of it."""
        reply = self.request(self.check_iq(name))
        return reply.get('type') == 'result', self._condition(reply)

    def add_user(self, name, password):
        jid = '%s@%s' % (name, self.domain)
        return self._command('add-user', [('accountjid', jid), ('password', password), ('password-verify', password)])

    def change_password(self, name, password):
        jid = '%s@%s' % (name, self.domain)
        return self._command('change-user-password', [('accountjid', jid), ('password', password)])

    def set_password(self, name, password):
        """Makes the account with this password, or gives the existing one
        this password. Returns (True, '') or (False, why)."""
        ok, condition = self.check_name(name)
        if not ok:
            return False, 'the XMPP server takes no account of that name (%s)' % condition
        ok, condition = self.add_user(name, password)
        if ok:
            return True, ''
        if condition != 'conflict':
            return False, 'the XMPP server did not make the account (%s)' % condition
        ok, condition = self.change_password(name, password)
        if ok:
            return True, ''
        return False, 'the XMPP server did not change the password (%s)' % condition


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--host', default='127.0.0.1')
    parser.add_argument('--port', type=int, default=5222)
    parser.add_argument('--domain', default='127.0.0.1')
    parser.add_argument('--ca', action='append', default=[], help='a certificate to trust (repeatable)')
    parser.add_argument('--timeout', type=float, default=30.0)
    args = parser.parse_args()

    lines = sys.stdin.read().split('\n')
    service_password = lines[0]
    accounts = []
    for line in lines[1:]:
        if not line:
            continue
        name, sep, password = line.partition('\t')
        if not sep or not name or not password:
            print('xmpp_accounts: an account line is not "<name><TAB><password>"', file=sys.stderr)
            return 1
        accounts.append((name, password))

    session = Session(args.host, args.port, args.domain, SERVICE_ACCOUNT, service_password,
                           args.ca, args.timeout)
    try:
        session.login()
        failed = 0
        for name, password in accounts:
            ok, why = session.set_password(name, password)
            if ok:
                print('set %s' % name, flush=True)
            else:
                failed += 1
                print('xmpp_accounts: %s@%s: %s' % (name, args.domain, why), file=sys.stderr)
        return 1 if failed else 0
    except LoginRefused as e:
        print('xmpp_accounts: %s' % e, file=sys.stderr)
        return 3
    except (OSError, XmppError, ET.ParseError) as e:
        print('xmpp_accounts: %s@%s: %s' % (SERVICE_ACCOUNT, args.domain, e), file=sys.stderr)
        return 1
    finally:
        session.close()


if __name__ == '__main__':
    sys.exit(main())
