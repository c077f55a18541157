"""A server that takes connections and never answers (never even accepts).

    python3 silent_listener.py tcp            # prints the X display number N (port 6000 + N)
    python3 silent_listener.py unix PATH      # listens on the Unix socket PATH (mode 0777)

Prints "ready N" (tcp) or "ready" (unix) once listening, then sleeps until
it is ended. A client's connect succeeds (the kernel queues it) and every
read it makes waits for ever.
"""
import os
import socket
import sys
import time

if sys.argv[1] == "tcp":
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    for number in range(150, 200):
        try:
            listener.bind(("127.0.0.1", 6000 + number))
            break
        except OSError:
            continue
    else:
        sys.exit("no free port from 6150 to 6199")
    listener.listen(64)
    print("ready", number, flush=True)
else:
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(sys.argv[2])
    os.chmod(sys.argv[2], 0o777)
    listener.listen(64)
    print("ready", flush=True)
while True:
    time.sleep(3600)
