#!/usr/bin/python3
# An XMPP peer for shell tests: logs in and waits until the presence of an
# account shows up (the shared roster gives every account everyone's).
#   xmpp_presence.py <host> <jid> <password> <watched bare jid> <seconds>
# A password "-" is read from the first line of standard input (the way a
# secret reaches it: never on a command line).
# Exit 0 when the watched account was seen online, 1 when not.
import asyncio
import ssl
import sys

import slixmpp


class Peer(slixmpp.ClientXMPP):
    def __init__(self, jid, password, watched):
        super().__init__(jid, password)
        self.watched = watched
        self.seen = False
        self.add_event_handler("session_start", self.on_start)
        self.add_event_handler("presence_available", self.on_presence)

    async def on_start(self, _event):
        self.send_presence()
        await self.get_roster()

    def on_presence(self, presence):
        if presence["from"].bare == self.watched and not self.seen:
            self.seen = True
            print(f"seen online: {presence['from']}")
            self.disconnect()


def main():
    host, jid, password, watched, seconds = sys.argv[1:6]
    if password == "-":
        password = sys.stdin.readline().rstrip("\n")
    peer = Peer(jid, password, watched)
    # The test servers' certificate is self-signed.
    peer.ssl_context.check_hostname = False
    peer.ssl_context.verify_mode = ssl.CERT_NONE
    peer.connect((host, 5222))
    try:
        peer.loop.run_until_complete(asyncio.wait_for(peer.disconnected, float(seconds)))
    except asyncio.TimeoutError:
        pass
    if not peer.seen:
        print(f"{watched} not seen online within {seconds}s", file=sys.stderr)
    sys.exit(0 if peer.seen else 1)


if __name__ == "__main__":
    main()
