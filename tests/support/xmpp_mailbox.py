#!/usr/bin/python3
# A visitor's mailbox on the unit's XMPP server, from a process of its own
# (slixmpp, the sessions of xmpp_unit_account.py):
#   xmpp_mailbox.py send <host> <jid> <password> <to bare jid> <body> <seconds>
#       sends one chat message and then pings the server: once the answer
#       is here the server has handled the message (stored it, when nobody
#       of <to> is online). Exit 0 then, 1 otherwise.
#   xmpp_mailbox.py read <host> <jid> <password> <seconds>
#       logs in with a presence (the server then hands over what it stored
#       for the account), sends itself a last message and prints "message
#       <body>" for every chat message that came before it, then "end".
#       Exit 0 then, 1 when the login failed or the last one never came.
# A <password> "-" is read from the first line of standard input (a secret
# never goes on a command line).
import asyncio
import os
import sys
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xmpp_unit_account import Peer, run  # noqa: E402


class Sender(Peer):
    def __init__(self, jid, password, to, body):
        super().__init__(jid, password)
        self.to = to
        self.body = body
        self.register_plugin("xep_0199")
        self.add_event_handler("session_start", self.on_start)

    async def on_start(self, _event):
        self.send_message(mto=self.to, mbody=self.body, mtype="chat")
        try:
            await self.plugin["xep_0199"].ping(self.boundjid.domain, timeout=30)
            self.finish(("sent",))
        except Exception as error:
            self.finish(("no answer", error))


class Reader(Peer):
    def __init__(self, jid, password):
        super().__init__(jid, password)
        self.last = "last-" + uuid.uuid4().hex
        self.add_event_handler("session_start", self.on_start)
        self.add_event_handler("message", self.on_message)

    async def on_start(self, _event):
        self.send_presence()
        self.send_message(mto=self.boundjid.full, mbody=self.last, mtype="chat")

    def on_message(self, message):
        if message["type"] not in ("chat", "normal"):
            return
        if message["body"] == self.last:
            print("end", flush=True)
            self.finish(("read",))
        else:
            print("message %s" % message["body"], flush=True)


def main():
    mode, host, jid, password = sys.argv[1:5]
    if password == "-":
        password = sys.stdin.readline().rstrip("\n")
    if mode == "send":
        to, body, seconds = sys.argv[5:8]
        peer, done = Sender(jid, password, to, body), "sent"
    elif mode == "read":
        seconds = sys.argv[5]
        peer, done = Reader(jid, password), "read"
    else:
        sys.exit("unknown mode %s" % mode)
    result = asyncio.get_event_loop().run_until_complete(run(peer, host, float(seconds)))
    print(" ".join(str(r) for r in result), flush=True)
    os._exit(0 if result[0] == done else 1)


if __name__ == "__main__":
    main()
