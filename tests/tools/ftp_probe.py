#!/usr/bin/python3
"""One FTP session against the file relay: ftp_probe.py <port> <verb> <path>.

verb is RETR, SIZE, CWD, NLST or STOR. Prints "OK <content>" (RETR: the
file's bytes as text; SIZE: the size; CWD: the new folder; NLST: the names,
sorted, joined by ",") or "ERR <reply>". The port may be given as "9954"."""
import ftplib
import io
import sys

port, verb, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
ftp = ftplib.FTP()
ftp.connect("127.0.0.1", port, timeout=10)
ftp.login()
try:
    if verb == "RETR":
        data = io.BytesIO()
        ftp.retrbinary("RETR " + path, data.write)
        print("OK " + data.getvalue().decode("utf-8", "replace"))
    elif verb == "SIZE":
        print("OK %d" % ftp.size(path))
    elif verb == "CWD":
        ftp.cwd(path)
        print("OK " + ftp.pwd())
    elif verb == "NLST":
        names = []
        ftp.retrlines("NLST " + path if path else "NLST", names.append)
        print("OK " + ",".join(sorted(names)))
    elif verb == "STOR":
        ftp.storbinary("STOR " + path, io.BytesIO(b"x"))
        print("OK stored")
except ftplib.all_errors as error:
    print("ERR %s" % error)
ftp.quit()
