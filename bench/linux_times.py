#!/usr/bin/env python3
"""The Linux build's side of the page's benchmark (bench/page_bench.mjs):
koredit in an 80 x 25 pseudo-terminal (TERM=xterm-256color) on a copy of
the demo folder, timed as the page is timed: from its start to the main menu
on the screen, and from a key sent in the editor to the first of what it
draws. Prints one JSON object: {"startMs": [...], "keyMs": [...]}.

Usage: linux_times.py KOREDIT DEMO_FOLDER RUNS KEYS
"""
import fcntl
import json
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

MENU = b"Enter Choice"
EDITOR = b"Helicopter:"
WAIT_S = 5.0
QUIET_S = 0.15
DOWN = b"\x1b[B"
UP = b"\x1b[A"


def start(koredit, folder):
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execve(koredit, [koredit, folder], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def read_until(fd, seen, want):
    """Reads until the output so far holds want; the time it came."""
    deadline = time.monotonic() + WAIT_S
    while want not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            sys.exit(f"linux_times.py: koredit never showed {want!r}")
        seen += os.read(fd, 65536)
    return time.monotonic(), seen


def drain(fd):
    while select.select([fd], [], [], QUIET_S)[0]:
        if not os.read(fd, 65536):
            return


def stop(pid, fd):
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    koredit, demo, runs, keys = argv[1], argv[2], int(argv[3]), int(argv[4])
    work = tempfile.mkdtemp(prefix="koredit-bench-")
    starts, key_times = [], []
    try:
        for run in range(runs):
            folder = os.path.join(work, str(run))
            shutil.copytree(demo, folder)
            began = time.monotonic()
            pid, fd = start(koredit, folder)
            shown, _ = read_until(fd, b"", MENU)
            starts.append((shown - began) * 1000)
            if run == 0:
                drain(fd)
                os.write(fd, b"\r")
                read_until(fd, b"", EDITOR)
                drain(fd)
                for i in range(keys):
                    sent = time.monotonic()
                    os.write(fd, DOWN if i % 2 == 0 else UP)
                    select.select([fd], [], [], WAIT_S)
                    key_times.append((time.monotonic() - sent) * 1000)
                    drain(fd)
            stop(pid, fd)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(json.dumps({"startMs": starts, "keyMs": key_times}))


if __name__ == "__main__":
    main(sys.argv)
