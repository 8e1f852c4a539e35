#!/usr/bin/env python3
"""Start-up of the real program on a pty of 100 x 30: the time from exec to the About
window's first frame, and from the About window's Ok (Enter) to the main menu on the
screen, with the virtual modem and with a modem on a tty (a pty whose far end answers
"OK" to a command line, as a real modem does). picocom's first screen on a silent pty is
the anchor.

    bench/program_startup.py [build folder] [runs]      (defaults: build, 5)
"""
import fcntl, os, pty, select, shutil, signal, struct, subprocess, sys, tempfile, termios
import threading, time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5


def spawn(argv, cwd, env):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    return pid, fd


def read_until(fd, seen, text, limit=30.0):
    end = time.monotonic() + limit
    while text not in seen[0]:
        left = end - time.monotonic()
        if left <= 0:
            raise RuntimeError("never saw %r" % text)
        if select.select([fd], [], [], left)[0]:
            try:
                seen[0] += os.read(fd, 65536)
            except OSError:
                raise RuntimeError("output ended before %r" % text)
    return time.monotonic()


def stop(pid, fd):
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)


held = []


def answering_modem():
    """A pty whose far end answers OK to every command line; returns the tty's path (both
    ends stay open for the rest of the run)."""
    master, slave = pty.openpty()
    tty.setraw(master)

    def serve():
        line = b""
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            line += data
            if b"\r" in line:
                line = b""
                os.write(master, b"\r\nOK\r\n")

    threading.Thread(target=serve, daemon=True).start()
    held.append(slave)
    return os.ttyname(slave)


import tty  # noqa: E402  (after the helpers that use it at call time)


def program_run(folder, env):
    t0 = time.monotonic()
    pid, fd = spawn([build + "/vantrel"], folder, env)
    seen = [b""]
    try:
        t1 = read_until(fd, seen, b"Vantrel Version 1.0 BETA")
        seen[0] = b""
        t2 = time.monotonic()
        os.write(fd, b"\r")
        t3 = read_until(fd, seen, b"Main Menu")
    finally:
        stop(pid, fd)
    return t1 - t0, t3 - t2


def picocom_run(tty_path):
    t0 = time.monotonic()
    pid, fd = spawn(["picocom", tty_path], "/", dict(os.environ, TERM="xterm"))
    seen = [b""]
    try:
        t1 = read_until(fd, seen, b"Terminal ready")
    finally:
        stop(pid, fd)
    return t1 - t0


def report(name, values):
    values = sorted(values)
    print("%-44s median %7.1f ms  (best %7.1f, worst %7.1f)"
          % (name, 1000 * values[len(values) // 2], 1000 * values[0], 1000 * values[-1]))


work = tempfile.mkdtemp()
try:
    demo = work + "/demo"
    subprocess.run([build + "/vantrel-make-demo", demo], check=True, stdout=subprocess.DEVNULL)
    base = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
    base.pop("VANTREL_DEVICE", None)
    # A fresh modem for each run: a tty the last run hung up stays hung up.
    cases = [("virtual modem", lambda: base),
             ("modem on a tty", lambda: dict(base, VANTREL_DEVICE=answering_modem()))]
    print("start-up, %d runs each, load %s" % (runs, open("/proc/loadavg").read().split()[0]))
    for name, env in cases:
        first, ok = zip(*(program_run(demo, env()) for _ in range(runs)))
        report("vantrel, exec to the About window (%s)" % name, first)
        report("vantrel, Ok to the main menu (%s)" % name, ok)
    if shutil.which("picocom"):
        silent_master, silent_slave = pty.openpty()
        report("picocom, exec to its first screen",
               [picocom_run(os.ttyname(silent_slave)) for _ in range(runs)])
    else:
        print("picocom: not installed")
finally:
    shutil.rmtree(work, ignore_errors=True)
