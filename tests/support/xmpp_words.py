#!/usr/bin/python3
# A room member of its own process for the trust tests: logs in with the
# status text it is given as its first presence (what a client announces of
# itself), sends command messages to one account and then pings that
# account's client: once the answer is here, the client has read and handled
# every message sent before it (the server keeps one sender's stanzas to one
# resource in order).
#   xmpp_words.py <host> <jid> <password> <status> <to bare jid> <seconds>
#                 <subject> <body> [<subject> <body> ...]
# A password "-" is read from the first line of standard input (the way a
# secret reaches it: never on a command line).
# Exit 0 when every message went out and the ping was answered, 1 otherwise.
import asyncio
import ssl
import sys

import slixmpp
from slixmpp.exceptions import IqError, IqTimeout


class Member(slixmpp.ClientXMPP):
    def __init__(self, jid, password, status, target, words):
        super().__init__(jid, password)
        self.status = status
        self.target = target
        self.words = words
        self.full = None
        self.done = False
        self.register_plugin('xep_0199')
        self.add_event_handler("session_start", self.on_start)
        self.add_event_handler("presence_available", self.on_presence)

    async def on_start(self, _event):
        self.send_presence(pstatus=self.status)
        await self.get_roster()

    def on_presence(self, presence):
        if presence["from"].bare == self.target and self.full is None:
            self.full = presence["from"].full
            asyncio.ensure_future(self.run_words())

    async def run_words(self):
        for subject, body in self.words:
            self.send_message(mto=self.target, mbody=body, msubject=subject, mtype="chat")
        try:
            await self.plugin['xep_0199'].send_ping(self.full, timeout=20)
            self.done = True
        except IqError:
            # A client that answers pings with an error has still read
            # everything before it.
            self.done = True
        except IqTimeout:
            print(f"no answer from {self.full}", file=sys.stderr)
        print("done" if self.done else "failed", flush=True)
        self.disconnect()


def main():
    host, jid, password, status, target, seconds = sys.argv[1:7]
    if password == "-":
        password = sys.stdin.readline().rstrip("\n")
    rest = sys.argv[7:]
    words = list(zip(rest[0::2], rest[1::2]))
    member = Member(jid, password, status, target, words)
    # The test servers' certificate is self-signed.
    member.ssl_context.check_hostname = False
    member.ssl_context.verify_mode = ssl.CERT_NONE
    member.connect((host, 5222))
    try:
        member.loop.run_until_complete(asyncio.wait_for(member.disconnected, float(seconds)))
    except asyncio.TimeoutError:
        print(f"{target} not reached within {seconds}s", file=sys.stderr)
    sys.exit(0 if member.done else 1)


if __name__ == "__main__":
    main()
