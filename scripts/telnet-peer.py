#!/usr/bin/env python3
"""A tiny telnet host on loopback for end-to-end runs of the terminal window.

  scripts/telnet-peer.py PORTFILE COMMAND...

Listens on a free 127.0.0.1 port (written to PORTFILE), and for each call runs COMMAND
in a pty with TERM from the caller's terminal type (lower case, as telnet daemons do) and
the window size from its NAWS, both re-read whenever the caller sends them again.
"""
import os, pty, select, signal, socket, struct, sys, fcntl, termios

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
NAWS, TTYPE, BINARY, SGA, ECHO = 31, 24, 0, 3, 1


def serve(conn, command):
    # Ask for the terminal type and window size before the command starts.
    conn.sendall(bytes([IAC, DO, TTYPE, IAC, DO, NAWS, IAC, WILL, ECHO, IAC, WILL, SGA,
                        IAC, WILL, BINARY, IAC, DO, BINARY]))
    term, rows, cols = "ansi", 25, 80
    buf = b""
    conn.settimeout(2.0)
    try:
        while True:  # the first answers, for at most two seconds
            data = conn.recv(4096)
            if not data:
                return
            buf += data
            if bytes([IAC, WILL, TTYPE]) in buf and bytes([IAC, SB, TTYPE]) not in buf:
                conn.sendall(bytes([IAC, SB, TTYPE, 1, IAC, SE]))
            t = buf.find(bytes([IAC, SB, TTYPE, 0]))
            n = buf.find(bytes([IAC, SB, NAWS]))
            if t >= 0 and n >= 0 and buf.find(bytes([IAC, SE]), t) >= 0:
                break
    except socket.timeout:
        pass
    conn.settimeout(None)
    t = buf.find(bytes([IAC, SB, TTYPE, 0]))
    if t >= 0:
        term = buf[t + 4:buf.find(bytes([IAC, SE]), t)].decode("ascii", "replace").lower()
    n = buf.find(bytes([IAC, SB, NAWS]))
    if n >= 0:
        cols, rows = struct.unpack(">HH", buf[n + 3:n + 7])
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = term
        os.execvp(command[0], command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    print(f"call: TERM={term} {cols}x{rows}", flush=True)
    pending = b""
    while True:
        r, _, _ = select.select([conn, fd], [], [])
        if fd in r:
            try:
                out = os.read(fd, 4096)
            except OSError:
                break
            if not out:
                break
            conn.sendall(out.replace(bytes([IAC]), bytes([IAC, IAC])))
        if conn in r:
            data = conn.recv(4096)
            if not data:
                break
            pending += data
            plain = b""
            i = 0
            while i < len(pending):
                b = pending[i]
                if b != IAC:
                    plain += bytes([b]); i += 1; continue
                if i + 1 >= len(pending):
                    break
                c = pending[i + 1]
                if c == IAC:
                    plain += bytes([IAC]); i += 2
                elif c == SB:
                    end = pending.find(bytes([IAC, SE]), i)
                    if end < 0:
                        break
                    body = pending[i + 2:end]
                    if body[:1] == bytes([NAWS]) and len(body) >= 5:
                        cols, rows = struct.unpack(">HH", body[1:5])
                        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
                        os.kill(pid, signal.SIGWINCH)
                        print(f"size: {cols}x{rows}", flush=True)
                    i = end + 2
                elif c in (DO, DONT, WILL, WONT):
                    if i + 2 >= len(pending):
                        break
                    i += 3
                else:
                    i += 2
            pending = pending[i:]
            # A telnet CR arrives as CR NUL or CR LF: the pty wants a CR.
            plain = plain.replace(b"\r\0", b"\r").replace(b"\r\n", b"\r")
            if plain:
                os.write(fd, plain)
    try:
        os.kill(pid, signal.SIGHUP)
    except ProcessLookupError:
        pass


def main():
    portfile, command = sys.argv[1], sys.argv[2:]
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(4)
    with open(portfile + ".tmp", "w") as f:
        f.write(str(srv.getsockname()[1]))
    os.rename(portfile + ".tmp", portfile)
    signal.signal(signal.SIGCHLD, signal.SIG_IGN)
    while True:
        conn, _ = srv.accept()
        if os.fork() == 0:
            srv.close()
            serve(conn, command)
            os._exit(0)
        conn.close()


if __name__ == "__main__":
    main()
