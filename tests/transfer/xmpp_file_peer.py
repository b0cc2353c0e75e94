#!/usr/bin/python3
"""A room member for the file transfer tests, written apart from the client.

It logs in to the test XMPP server with slixmpp, offers and takes files by
stream initiation (XEP-0095/0096) over SOCKS5 bytestreams through the
server's proxy (XEP-0065, proxy only), and speaks JSON lines:

  stdin   {"cmd": "send", "to": <full jid>, "path": ..., "desc": ..., ["name": ...], ["sid": ...], ["cut": true],
           ["announce": <size offered in place of the file's own>], ["hold": true]}
          {"cmd": "release", "sid": ...} (a held sending goes on)
          {"cmd": "message", "to": ..., "subject": ..., "body": ...}
          {"cmd": "policy", "value": "accept" | "decline" | "hold"}
          {"cmd": "accept" | "decline", "sid": ...}
          {"cmd": "presence"}   {"cmd": "unavailable"} (the session stays)   {"cmd": "quit"}
          {"cmd": "ping", "to": <full jid>, "id": ...} (an XMPP ping; its answer comes after
           everything sent to that session before it)
  stdout  {"ev": "ready", "jid": ...}, "presence", "unavailable", "message", "pong" (id, answered),
          "offer", "received", "incomplete", "declined", "accepted", "holding"
          ("hold": half of the bytes are out, the rest waits for "release"),
          "sent", "send-failed", "error"
"""
import argparse
import asyncio
import hashlib
import json
import os
import ssl
import sys
import uuid

import slixmpp
from slixmpp.exceptions import IqError, IqTimeout
from slixmpp.xmlstream import ET
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import MatchXPath

SI = 'http://jabber.org/protocol/si'
FT = 'http://jabber.org/protocol/si/profile/file-transfer'
FN = 'http://jabber.org/protocol/feature-neg'
XD = 'jabber:x:data'
BS = 'http://jabber.org/protocol/bytestreams'


def emit(**fields):
    sys.stdout.write(json.dumps(fields) + '\n')
    sys.stdout.flush()


async def socks5_connect(host, port, dest):
    reader, writer = await asyncio.open_connection(host, int(port))
    writer.write(b'\x05\x01\x00')
    await writer.drain()
    if await reader.readexactly(2) != b'\x05\x00':
        raise ConnectionError('socks5 method refused')
    name = dest.encode()
    writer.write(b'\x05\x01\x00\x03' + bytes([len(name)]) + name + b'\x00\x00')
    await writer.drain()
    head = await reader.readexactly(4)
    if head[1] != 0:
        raise ConnectionError('socks5 connect refused %d' % head[1])
    if head[3] == 3:
        await reader.readexactly((await reader.readexactly(1))[0] + 2)
    elif head[3] == 1:
        await reader.readexactly(6)
    else:
        await reader.readexactly(18)
    return reader, writer


def dest_hash(sid, requester, target):
    return hashlib.sha1((sid + requester + target).encode()).hexdigest()


class Peer(slixmpp.ClientXMPP):
    def __init__(self, args):
        super().__init__(args.jid, args.password)
        self.args = args
        self.policy = args.policy
        self.offers = {}      # sid -> (iq, name, size, from)
        self.incoming = {}    # sid -> (name, size)
        self.held = {}        # sid -> the event that lets a held sending go on
        self.stdin_pending = b''
        self.register_plugin('xep_0030')
        self.add_event_handler('session_start', self.on_start)
        self.add_event_handler('message', self.on_message)
        self.add_event_handler('presence_available', self.on_presence)
        self.add_event_handler('presence_unavailable', self.on_unavailable)
        self.add_event_handler('failed_auth', lambda _: (emit(ev='error', text='auth'), self.quit()))
        self.register_handler(Callback('si offer', MatchXPath('{jabber:client}iq/{%s}si' % SI), self.on_si))
        self.register_handler(Callback('bytestream', MatchXPath('{jabber:client}iq/{%s}query' % BS),
                                       self.on_bytestream))

    # ------------------------------------------------------------ session
    async def on_start(self, _):
        if not self.args.no_presence:
            self.send_presence(pstatus=self.args.status)
        asyncio.get_event_loop().add_reader(sys.stdin.fileno(), self.on_stdin)
        emit(ev='ready', jid=str(self.boundjid.full))

    def on_presence(self, presence):
        emit(ev='presence', jid=str(presence['from']), status=presence['status'])

    def on_unavailable(self, presence):
        emit(ev='unavailable', jid=str(presence['from']))

    def on_message(self, msg):
        emit(ev='message', jid=str(msg['from']), subject=msg['subject'], body=msg['body'])

    def quit(self):
        self.disconnect()
        asyncio.get_event_loop().call_later(0.5, lambda: os._exit(0))

    def on_stdin(self):
        # The fd is read directly: sys.stdin.readline() would keep further
        # lines that came in one read in Python's own buffer, where the
        # event loop never sees them, until the next write wakes it (then a
        # command runs one write late and the last one never).
        data = os.read(sys.stdin.fileno(), 65536)
        if not data:
            self.quit()
            return
        self.stdin_pending += data
        while b'\n' in self.stdin_pending:
            line, self.stdin_pending = self.stdin_pending.split(b'\n', 1)
            if line.strip():
                self.on_command(line)

    def on_command(self, line):
        try:
            cmd = json.loads(line)
        except ValueError:
            emit(ev='error', text='bad command')
            return
        what = cmd.get('cmd')
        if what == 'send':
            asyncio.ensure_future(self.send_file(cmd))
        elif what == 'message':
            self.send_message(mto=cmd['to'], msubject=cmd.get('subject'), mbody=cmd.get('body', ''), mtype='chat')
            emit(ev='message-sent', subject=cmd.get('subject'))
        elif what == 'policy':
            self.policy = cmd['value']
        elif what == 'release':
            held = self.held.pop(cmd.get('sid'), None)
            if held:
                held.set()
        elif what in ('accept', 'decline'):
            offer = self.offers.pop(cmd['sid'], None)
            if offer:
                self.answer(offer[0], what == 'accept')
        elif what == 'presence':
            self.send_presence(pstatus=self.args.status)
        elif what == 'unavailable':
            self.send_presence(ptype='unavailable')
        elif what == 'ping':
            asyncio.ensure_future(self.ping(cmd['to'], cmd.get('id')))
        elif what == 'quit':
            self.quit()

    async def ping(self, to, ident):
        iq = self.make_iq_get(ito=to)
        iq.xml.append(ET.Element('{urn:xmpp:ping}ping'))
        try:
            await iq.send(timeout=60)
            emit(ev='pong', id=ident, answered=True)
        except IqError:
            # An error answer also comes only after what was sent before.
            emit(ev='pong', id=ident, answered=True)
        except IqTimeout:
            emit(ev='pong', id=ident, answered=False)

    # ------------------------------------------------------------ taking files
    def on_si(self, iq):
        if iq['type'] != 'set':
            return
        si = iq.xml.find('{%s}si' % SI)
        sid = si.get('id')
        info = si.find('{%s}file' % FT)
        desc = info.find('{%s}desc' % FT) if info is not None else None
        name = info.get('name', '') if info is not None else ''
        size = int(info.get('size', '0')) if info is not None else 0
        emit(ev='offer', sid=sid, name=name, size=size, jid=str(iq['from']),
             desc=desc.text if desc is not None and desc.text else '')
        self.incoming[sid] = (name, size)
        if self.policy == 'hold':
            self.offers[sid] = (iq, name, size, str(iq['from']))
        else:
            self.answer(iq, self.policy == 'accept')

    def answer(self, iq, accept):
        reply = iq.reply(clear=True)
        if not accept:
            reply['type'] = 'error'
            reply['error']['type'] = 'cancel'
            reply['error']['condition'] = 'forbidden'
            reply.send()
            return
        si = ET.Element('{%s}si' % SI)
        feature = ET.SubElement(si, '{%s}feature' % FN)
        form = ET.SubElement(feature, '{%s}x' % XD, type='submit')
        field = ET.SubElement(form, '{%s}field' % XD, var='stream-method')
        ET.SubElement(field, '{%s}value' % XD).text = BS
        reply.xml.append(si)
        reply.send()

    def on_bytestream(self, iq):
        if iq['type'] != 'set':
            return
        query = iq.xml.find('{%s}query' % BS)
        hosts = query.findall('{%s}streamhost' % BS)
        if query.find('{%s}activate' % BS) is not None or not hosts:
            return
        asyncio.ensure_future(self.receive(iq, query.get('sid'), hosts))

    async def receive(self, iq, sid, hosts):
        name, size = self.incoming.get(sid, ('unnamed', 0))
        dest = dest_hash(sid, str(iq['from']), str(iq['to']))
        for host in hosts:
            try:
                reader, writer = await socks5_connect(host.get('host'), host.get('port'), dest)
            except (OSError, ConnectionError, asyncio.IncompleteReadError):
                continue
            break
        else:
            reply = iq.reply(clear=True)
            reply['type'] = 'error'
            reply['error']['condition'] = 'item-not-found'
            reply.send()
            emit(ev='error', text='no streamhost', sid=sid)
            return
        reply = iq.reply(clear=True)
        query = ET.Element('{%s}query' % BS, sid=sid)
        ET.SubElement(query, '{%s}streamhost-used' % BS, jid=host.get('jid'))
        reply.xml.append(query)
        reply.send()
        os.makedirs(self.args.out, exist_ok=True)
        path = os.path.join(self.args.out, sid + '-' + os.path.basename(name.replace('\\', '/')))
        digest = hashlib.sha256()
        done = 0
        with open(path, 'wb') as out:
            while done < size:
                chunk = await reader.read(min(65536, size - done))
                if not chunk:
                    break
                out.write(chunk)
                digest.update(chunk)
                done += len(chunk)
        writer.close()
        emit(ev='received' if done == size else 'incomplete', sid=sid, name=name, path=path, size=done,
             sha256=digest.hexdigest())

    # ------------------------------------------------------------ offering files
    async def send_file(self, cmd):
        to = cmd['to']
        path = cmd['path']
        sid = cmd.get('sid') or uuid.uuid4().hex
        size = os.path.getsize(path)
        announced = int(cmd.get('announce', size))
        iq = self.Iq(sto=to, stype='set')
        si = ET.Element('{%s}si' % SI, id=sid, profile=FT)
        si.set('mime-type', 'application/octet-stream')
        info = ET.SubElement(si, '{%s}file' % FT, name=cmd.get('name') or os.path.basename(path), size=str(announced))
        ET.SubElement(info, '{%s}desc' % FT).text = cmd.get('desc', '')
        feature = ET.SubElement(si, '{%s}feature' % FN)
        form = ET.SubElement(feature, '{%s}x' % XD, type='form')
        field = ET.SubElement(form, '{%s}field' % XD, var='stream-method', type='list-single')
        ET.SubElement(ET.SubElement(field, '{%s}option' % XD), '{%s}value' % XD).text = BS
        iq.xml.append(si)
        emit(ev='offered', sid=sid)
        try:
            await iq.send(timeout=600)
        except IqError as err:
            emit(ev='declined', sid=sid, condition=err.iq['error']['condition'])
            return
        except IqTimeout:
            emit(ev='send-failed', sid=sid, text='no answer')
            return
        emit(ev='accepted', sid=sid)
        try:
            proxy = 'proxy.' + self.boundjid.domain
            host = await self.ask_proxy(proxy)
            offer = self.Iq(sto=to, stype='set')
            query = ET.SubElement(offer.xml, '{%s}query' % BS, sid=sid, mode='tcp')
            ET.SubElement(query, '{%s}streamhost' % BS, jid=host[0], host=host[1], port=str(host[2]))
            await offer.send(timeout=60)
            reader, writer = await socks5_connect(host[1], host[2], dest_hash(sid, str(self.boundjid.full), to))
            activate = self.Iq(sto=host[0], stype='set')
            query = ET.SubElement(activate.xml, '{%s}query' % BS, sid=sid)
            ET.SubElement(query, '{%s}activate' % BS).text = to
            await activate.send(timeout=30)
            # "cut": the connection drops after half of the bytes.
            left = size // 2 if cmd.get('cut') else size
            hold_at = size - size // 2 if cmd.get('hold') else -1
            with open(path, 'rb') as source:
                while left > 0:
                    if left <= hold_at:
                        hold_at = -1
                        await writer.drain()
                        self.held[sid] = asyncio.Event()
                        emit(ev='holding', sid=sid)
                        await self.held[sid].wait()
                    chunk = source.read(min(65536, left))
                    left -= len(chunk)
                    if not chunk:
                        break
                    writer.write(chunk)
                    await writer.drain()
            await writer.drain()
            writer.close()
            emit(ev='cut' if cmd.get('cut') else 'sent', sid=sid, size=size)
        except (IqError, IqTimeout, OSError, ConnectionError, asyncio.IncompleteReadError) as err:
            emit(ev='send-failed', sid=sid, text=str(err))

    async def ask_proxy(self, proxy):
        iq = self.Iq(sto=proxy, stype='get')
        ET.SubElement(iq.xml, '{%s}query' % BS)
        answer = await iq.send(timeout=30)
        host = answer.xml.find('{%s}query/{%s}streamhost' % (BS, BS))
        return host.get('jid'), host.get('host'), int(host.get('port'))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--jid', required=True)
    parser.add_argument('--password', required=True)
    parser.add_argument('--host', default='127.0.0.1')
    parser.add_argument('--port', type=int, default=5222)
    parser.add_argument('--status', default='NotPresenting|9')
    parser.add_argument('--out', default='.')
    parser.add_argument('--policy', default='accept')
    parser.add_argument('--no-presence', action='store_true')
    args = parser.parse_args()
    peer = Peer(args)
    peer.ssl_context.check_hostname = False
    peer.ssl_context.verify_mode = ssl.CERT_NONE
    peer.connect(address=(args.host, args.port))
    peer.loop.run_forever()


if __name__ == '__main__':
    main()
