#!/usr/bin/python3
# A stand-in for one program of the room unit, named as the program it
# stands in for (its file name): it shows scripts/room-unit.sh what that
# program shows when it is ready (its ports, or for Tessalo the unit's XMPP
# login with the password of unit.ini) and prints on demand, for the tests
# of the supervisor's output files. On each connection to its first port a
# line "print <n> <tag>" makes it print n numbered lines
# "<tag> <number> <padding>" to its standard output, then answer "printed".
# It ends on SIGTERM.
import asyncio
import configparser
import os
import signal
import socket
import ssl
import sys
import threading

PORTS = {'NUVApiServer': [9982], 'NUVPlayer': [9984], 'NUVMouseServer': [9989], 'NUVViewer': [9990, 9991],
         'PairFileServer': [9980], 'CallBridge': [9979]}


def serve(sock):
    while True:
        conn, _ = sock.accept()
        with conn:
            words = conn.makefile().readline().split()
            if len(words) == 3 and words[0] == 'print':
                for n in range(1, int(words[1]) + 1):
                    sys.stdout.write('%s %06d %s\n' % (words[2], n, '.' * 40))
                sys.stdout.flush()
                conn.sendall(b'printed\n')


def unit_login():
    import slixmpp
    ini = configparser.ConfigParser(interpolation=None, strict=False)
    ini.read(os.path.join(os.environ['TESSALO_HOME'], 'config', 'unit.ini'))
    client = slixmpp.ClientXMPP('tessaloadmin@127.0.0.1/stub', ini.get('accounts', 'admin_password'))
    client.ssl_context.check_hostname = False
    client.ssl_context.verify_mode = ssl.CERT_NONE
    client.add_event_handler('session_start', lambda _e: print('logged in', flush=True))
    client.connect(('127.0.0.1', 5222))
    client.loop.run_forever()


def main():
    name = os.path.basename(sys.argv[0])
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    print('%s stand-in started' % name, flush=True)
    if name == 'Tessalo':
        unit_login()
        return
    threads = []
    for port in PORTS.get(name, []):
        sock = socket.socket()
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(('127.0.0.1', port))
        sock.listen(8)
        threads.append(threading.Thread(target=serve, args=(sock,), daemon=True))
    for t in threads:
        t.start()
    print('listening', flush=True)
    threading.Event().wait()


if __name__ == '__main__':
    main()
