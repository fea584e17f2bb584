"""A pseudo-terminal of the test's own, closed under koredit.

The driver opens an 80 x 25 terminal, starts on it a shell that leads its
session and runs koredit in the foreground (bash -c 'koredit GAME
2>STDERR; true'), types keys into it, then closes the terminal's master
side, as a terminal window does when it closes: the shell gets the
hang-up, koredit its input gone. The driver takes in the processes the
shell leaves (a subreaper), so that it sees how koredit itself ended.

usage: closed_pty.py KOREDIT GAME STDERR TEXT [KEYS TEXT]...
  The first TEXT is what koredit draws at start, before any key. Each KEYS
  (in Python's escapes: \\r, \\x1b[C) is typed once koredit waits for
  input, and its TEXT must then be drawn before koredit waits again.
Prints how koredit ended ("exit N" or "signal N", or "ended in the shell"
when the shell took in its status first); fails (status 1) when something
does not come in time.
"""
import ctypes
import fcntl
import os
import re
import select
import signal
import struct
import sys
import termios
import time

PATIENCE = 10.0
PR_SET_CHILD_SUBREAPER = 36
# What the terminal draws with, taken out before the text drawn is looked at.
CONTROLS = re.compile(rb'\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[()*+].|\x1b.|[\x00-\x1f\x7f]')


def fail(message):
    print('closed_pty.py: ' + message, file=sys.stderr)
    sys.exit(1)


class Terminal:
    def __init__(self, koredit, game, stderr):
        self.koredit = os.path.realpath(koredit)
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
        self.output = b''
        self.shell = os.fork()
        if self.shell == 0:
            os.close(self.master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            env = dict(os.environ, TERM='xterm-256color', LANG='C.UTF-8', LC_ALL='C.UTF-8')
            command = "'%s' '%s' 2> '%s'; true" % (koredit, game, stderr)
            os.execvpe('bash', ['bash', '-c', command], env)
        os.close(slave)
        self.pid = self.wait_for(self.find_koredit, 'koredit to start')

    def find_koredit(self):
        for entry in os.listdir('/proc'):
            if not entry.isdigit():
                continue
            try:
                with open('/proc/%s/stat' % entry) as f:
                    parent = int(f.read().rsplit(')', 1)[1].split()[1])
                if parent == self.shell and os.readlink('/proc/%s/exe' % entry) == self.koredit:
                    return int(entry)
            except (OSError, IndexError, ValueError):
                continue
        return None

    def wait_for(self, test, what):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            self.pump()
            got = test()
            if got:
                return got
        fail('timed out waiting for ' + what)

    def pump(self):
        if self.master < 0:
            time.sleep(0.02)
            return
        ready, _, _ = select.select([self.master], [], [], 0.02)
        if ready:
            try:
                self.output += os.read(self.master, 65536)
            except OSError:
                pass

    def reads(self):
        """The bytes koredit has read, and whether it sleeps."""
        with open('/proc/%d/io' % self.pid) as f:
            read = int(next(line for line in f if line.startswith('rchar:')).split()[1])
        with open('/proc/%d/stat' % self.pid) as f:
            sleeping = f.read().rsplit(')', 1)[1].split()[0] == 'S'
        return read, sleeping

    def drawn_since(self, mark):
        return CONTROLS.sub(b'', self.output[mark:]).decode('utf-8', 'replace').replace(' ', '')

    # Types keys, then waits until koredit has read them, has drawn text
    # and waits for more: it does so once it sleeps with nothing more
    # drawn for a while.
    def type(self, keys, text):
        before, _ = self.reads()
        mark = len(self.output)
        os.write(self.master, keys)
        self.expect(mark, text, lambda: self.reads()[0] > before, 'koredit to read %r' % keys)

    def expect(self, mark, text, read, what):
        wanted = text.replace(' ', '')
        quiet = {'since': time.monotonic(), 'size': len(self.output)}

        def settled():
            if len(self.output) != quiet['size']:
                quiet.update(since=time.monotonic(), size=len(self.output))
            return (read() and self.reads()[1] and wanted in self.drawn_since(mark) and
                    time.monotonic() - quiet['since'] > 0.1)
        self.wait_for(settled, '%s and draw %r' % (what, text))

    def close(self):
        os.close(self.master)
        self.master = -1

    # How koredit ended: its status is the driver's to take once the shell
    # that started it has gone. A shell that handles the hang-up may still
    # take in a koredit that ended first, busy as the machine may be: then
    # only that it ended can be told ("ended in the shell").
    def ending(self):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            try:
                pid, status = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                if os.path.exists('/proc/%d' % self.pid):
                    fail('koredit was not taken in, and has not ended')
                return 'ended in the shell'
            if pid == self.pid:
                return 'signal %d' % os.WTERMSIG(status) if os.WIFSIGNALED(status) else 'exit %d' % os.WEXITSTATUS(status)
            if pid == 0:
                time.sleep(0.02)
        fail('koredit did not end')


def main():
    if len(sys.argv) < 5 or len(sys.argv) % 2 != 1:
        fail('usage: closed_pty.py KOREDIT GAME STDERR TEXT [KEYS TEXT]...')
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        fail('cannot take in the processes the shell leaves')
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    terminal = Terminal(*sys.argv[1:4])
    terminal.expect(0, sys.argv[4], lambda: True, 'koredit to start')
    steps = sys.argv[5:]
    for keys, text in zip(steps[::2], steps[1::2]):
        terminal.type(keys.encode('latin-1').decode('unicode_escape').encode('latin-1'), text)
    terminal.close()
    print(terminal.ending())


if __name__ == '__main__':
    main()
