#!/usr/bin/python3
# XMPP peers for shell tests of the room unit's own account, each a process
# of its own (slixmpp):
#   xmpp_unit_account.py login <host> <jid> <password> <seconds>
#       exit 0 when the server opens a session, 1 when it refuses the login,
#       2 when neither happened in time.
#   xmpp_unit_account.py takeover <host> <full jid> <password> <seconds> [word...]
#       logs in without a presence (as one who has the account's password),
#       sends each word as a command to the account's bare JID (a word
#       "<to>|<subject>|<body>" as that message to <to>, and then pings <to>:
#       its answer, printed as "read <to>", says the client there has read
#       the message) and waits until the server ends this session because
#       another login replaced it: exit 0 then, 1 when the login failed or
#       nothing replaced it.
#   xmpp_unit_account.py ask <host> <jid> <password> <unit bare jid> <seconds>
#       a room member: waits for the unit's presence, asks its client for
#       the client features ("GetClntFeature") and waits for the answer
#       ("SetFeature"); prints "unit <full jid>" and exits 0, else 1.
#   xmpp_unit_account.py admit <host> <name> <handshake password> <room code> <seconds> [old]
#       a client's room login: the register handshake on <host>:9984, then
#       the XMPP login as <name>@<host> with the password the reply's P4
#       carries, or ("old", a client that does not know P4) with the
#       handshake password; prints "reply <UN>", "password <P4>" and the
#       login's outcome, and exits as "login" (3: no reply).
# Every <password> "-" is read from the first line of standard input (the way
# a secret reaches it: never on a command line).
import asyncio
import html
import os
import re
import socket
import ssl
import sys

import slixmpp


class Peer(slixmpp.ClientXMPP):
    def __init__(self, jid, password):
        super().__init__(jid, password)
        self.ssl_context.check_hostname = False      # the test servers' certificate is self-signed
        self.ssl_context.verify_mode = ssl.CERT_NONE
        self.result = None
        self.done = asyncio.Event()
        self.add_event_handler("failed_auth", lambda _e: self.finish(("refused",)))
        self.add_event_handler("stream_error", self.on_stream_error)
        self.add_event_handler("disconnected", lambda _e: self.finish(("disconnected",)))

    def finish(self, result):
        if self.result is None:
            self.result = result
        self.done.set()

    def on_stream_error(self, error):
        self.finish(("stream_error", error["condition"], error["text"]))


class Login(Peer):
    def __init__(self, jid, password):
        super().__init__(jid, password)
        self.add_event_handler("session_start", lambda _e: self.finish(("session",)))


class Takeover(Peer):
    def __init__(self, jid, password, words):
        super().__init__(jid, password)
        self.words = words
        self.register_plugin("xep_0199")
        self.add_event_handler("session_start", self.on_start)

    async def on_start(self, _event):
        print(f"session {self.boundjid.full}", flush=True)
        targets = []
        for word in self.words:
            if "|" in word:
                to, subject, body = word.split("|", 2)
                self.send_message(mto=to, msubject=subject, mbody=body, mtype="chat")
                targets.append(to)
            else:
                self.send_message(mto=self.boundjid.bare, msubject="Command", mbody=word, mtype="chat")
        for to in targets:
            try:
                await self.plugin["xep_0199"].ping(to, timeout=30)
                print(f"read {to}", flush=True)
            except Exception as error:  # no answer: the test sees no "read"
                print(f"no answer from {to}: {error}", flush=True)


class Ask(Peer):
    def __init__(self, jid, password, unit):
        super().__init__(jid, password)
        self.unit = unit
        self.unit_full = None
        self.add_event_handler("session_start", self.on_start)
        self.add_event_handler("presence_available", self.on_presence)
        self.add_event_handler("message", self.on_message)

    async def on_start(self, _event):
        self.send_presence(pstatus="NotPresenting|9")
        await self.get_roster()

    def on_presence(self, presence):
        if presence["from"].bare == self.unit and self.unit_full is None:
            self.unit_full = presence["from"].full
            self.send_message(mto=self.unit_full, msubject="Command", mbody="GetClntFeature", mtype="chat")

    def on_message(self, message):
        if message["from"].bare == self.unit and message["subject"] == "SetFeature":
            self.finish(("answered", message["from"].full))


async def run(peer, host, seconds):
    peer.connect((host, 5222))
    try:
        await asyncio.wait_for(peer.done.wait(), seconds)
    except asyncio.TimeoutError:
        pass
    result = peer.result or ("timeout",)
    peer.disconnect(wait=1)
    return result


def handshake(host, name, password, code, seconds):
    """The Register record of a current client and the display program's reply."""
    def text(value):
        return value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    record = ("<Register><UN>%s</UN><Pwd>%s</Pwd><Rcode>%s</Rcode><P1>%s</P1><P2>15</P2><P3></P3><P4></P4>"
              "</Register>" % (text(name), text(password), text(code), host))
    reply = b""
    with socket.create_connection((host, 9984), timeout=seconds) as link:
        link.settimeout(seconds)
        link.sendall(record.encode())
        while b"</Register>" not in reply:
            data = link.recv(4096)
            if not data:
                break
            reply += data
    fields = {}
    for tag in ("UN", "P4"):
        found = re.search(("<%s>(.*?)</%s>" % (tag, tag)).encode(), reply)
        fields[tag] = html.unescape(found.group(1).decode()) if found else None
    return fields


def main():
    mode = sys.argv[1]
    if mode in ("admit", "login", "takeover", "ask") and len(sys.argv) > 4 and sys.argv[4] == "-":
        sys.argv[4] = sys.stdin.readline().rstrip("\n")
    if mode == "admit":
        host, name, password, code, seconds = sys.argv[2:7]
        old = sys.argv[7:8] == ["old"]
        try:
            reply = handshake(host, name, password, code, float(seconds))
        except OSError as error:
            print(f"no reply: {error}", flush=True)
            os._exit(3)
        if reply["UN"] is None:
            print("no reply", flush=True)
            os._exit(3)
        print(f"reply {reply['UN']}", flush=True)
        print(f"password {reply['P4'] or ''}", flush=True)
        xmpp_password = password if old else (reply["P4"] or "")
        result = asyncio.get_event_loop().run_until_complete(
            run(Login(f"{name}@{host}", xmpp_password), host, float(seconds)))
        print(" ".join(str(r) for r in result), flush=True)
        os._exit({"session": 0, "refused": 1}.get(result[0], 2))
    host, jid, password, seconds = sys.argv[2], sys.argv[3], sys.argv[4], None
    if mode == "login":
        seconds = float(sys.argv[5])
        peer = Login(jid, password)
    elif mode == "takeover":
        seconds = float(sys.argv[5])
        peer = Takeover(jid, password, sys.argv[6:])
    elif mode == "ask":
        seconds = float(sys.argv[6])
        peer = Ask(jid, password, sys.argv[5])
    else:
        sys.exit(f"unknown mode {mode}")
    result = asyncio.get_event_loop().run_until_complete(run(peer, host, seconds))
    print(" ".join(str(r) for r in result), flush=True)
    if mode == "login":
        code = {"session": 0, "refused": 1}.get(result[0], 2)
    elif mode == "takeover":
        code = 0 if result[0] == "stream_error" and result[1] == "conflict" else 1
    else:
        code = 0 if result[0] == "answered" else 1
        if code == 0:
            print(f"unit {result[1]}", flush=True)
    # Without the interpreter's teardown: the library's pending tasks have
    # been seen to crash it there.
    os._exit(code)


if __name__ == "__main__":
    main()
