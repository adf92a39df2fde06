"""One program on a pseudo-terminal, driven one key at a time.

The program gets an 80x25 window (TIOCSWINSZ on the terminal before it
starts), TERM=xterm-256color and LANG=C.UTF-8.  After each key the session
reads until the output has been quiet for a short period and the screen model
says the update is complete (the expected text shows and the cursor is
visible again if it was before); the key's latency is the time from writing
the key to the last byte of that output.
"""

import fcntl
import os
import select
import signal
import struct
import termios
import time

from pyte_screen import Screen

ROWS, COLS = 25, 80


def _now():
    return time.perf_counter_ns()


class KeyResult:
    __slots__ = ("latency_ns", "first_byte_ns", "nbytes", "before", "after", "attr", "complete")

    def __init__(self, latency_ns, first_byte_ns, nbytes, before, after, attr, complete):
        self.latency_ns = latency_ns
        self.first_byte_ns = first_byte_ns
        self.nbytes = nbytes
        self.before = before
        self.after = after
        self.attr = attr
        self.complete = complete


class ProgramExited(Exception):
    pass


class PtySession:
    def __init__(self, argv, cwd, quiet_ms=5.0, env_extra=None):
        self.argv = argv
        self.quiet_ns = int(quiet_ms * 1e6)
        self.screen = Screen(ROWS, COLS)
        self.total_bytes = 0
        self.exit_status = None
        self.rusage = None
        # Peak resident set after exec.  getrusage's ru_maxrss would count
        # the harness itself, which the child was a copy of until exec.
        self.hwm_kb = 0
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": cwd,
            "TERM": "xterm-256color",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "LINES": str(ROWS),
            "COLUMNS": str(COLS),
        }
        if env_extra:
            env.update(env_extra)
        master, slave = os.openpty()
        winsize = struct.pack("HHHH", ROWS, COLS, 0, 0)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, winsize)
        self.start_ns = _now()
        pid = os.fork()
        if pid == 0:  # child: the pty becomes its controlling terminal
            try:
                os.close(master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                if slave > 2:
                    os.close(slave)
                os.chdir(cwd)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid = pid
        self.fd = master
        os.set_blocking(master, False)
        try:
            self.pidfd = os.pidfd_open(pid)
        except (AttributeError, OSError):
            self.pidfd = None

    # ----- reading -----------------------------------------------------

    def _read_available(self, timeout_s):
        """Wait up to timeout_s for output; returns (bytes, arrival time) or None."""
        fds = [self.fd]
        r, _, _ = select.select(fds, [], [], max(0.0, timeout_s))
        if not r:
            return None
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # EIO: the program has gone and closed the terminal
            data = b""
        t = _now()
        if not data:
            raise ProgramExited()
        return data, t

    def wait_output(self, sent_ns, done=None, timeout_s=5.0, need_bytes=True):
        """Read until the output is complete; returns (last_ns, first_ns, nbytes, ok).

        Complete means: bytes arrived (unless need_bytes is false), then
        none for the quiet period, and done(screen) holds.  Bytes are fed to
        the screen model only while the line is quiet, so parsing never
        delays the time stamps.
        """
        pending = []
        nbytes = 0
        first = last = None
        refused = False  # done() said no since the last byte: wait for more
        deadline = sent_ns + int(timeout_s * 1e9)
        while True:
            now = _now()
            if now >= deadline:
                for chunk in pending:
                    self.screen.feed(chunk)
                return (last or now), first, nbytes, False
            if refused or (last is None and need_bytes):
                wait = (deadline - now) / 1e9
            elif last is None:
                wait = self.quiet_ns / 1e9
            else:
                wait = (last + self.quiet_ns - now) / 1e9
            got = self._read_available(min(wait, (deadline - now) / 1e9))
            if got is not None:
                data, t = got
                pending.append(data)
                nbytes += len(data)
                self.total_bytes += len(data)
                if first is None:
                    first = t
                last = t
                refused = False
                continue
            if last is None and need_bytes:
                continue
            # Quiet: bring the model up to date and see whether it is done.
            for chunk in pending:
                self.screen.feed(chunk)
            pending = []
            if done is None or done(self.screen):
                return (last or _now()), first, nbytes, True
            refused = True

    def drain(self, quiet_ms=20.0, timeout_s=2.0):
        """Swallow output until quiet for quiet_ms (between measurements)."""
        saved = self.quiet_ns
        self.quiet_ns = int(quiet_ms * 1e6)
        try:
            return self.wait_output(_now(), None, timeout_s, need_bytes=False)[2]
        finally:
            self.quiet_ns = saved

    # ----- keys --------------------------------------------------------

    def send(self, data):
        os.write(self.fd, data)

    def key(self, data, done=None, timeout_s=5.0, keep_screens=True, need_bytes=True):
        """Send one key and wait for its complete update; returns a KeyResult."""
        screen = self.screen
        before = screen.snapshot() if keep_screens else None
        attr = screen.attr
        visible_before = screen.cursor_visible

        def complete(s):
            # Without a more precise test, a program that hid the cursor
            # for its update is done when the cursor is back.
            if done is not None:
                return done(s)
            return s.cursor_visible or not visible_before

        sent = _now()
        os.write(self.fd, data)
        last, first, nbytes, ok = self.wait_output(sent, complete, timeout_s, need_bytes)
        after = screen.snapshot() if keep_screens else None
        return KeyResult(last - sent, (first - sent) if first else None, nbytes,
                         before, after, attr, ok)

    def arrow(self, name):
        """Bytes of a cursor key in the mode the program has asked for."""
        final = {"up": "A", "down": "B", "right": "C", "left": "D"}[name]
        return ("\x1bO" if self.screen.app_cursor_keys else "\x1b[").encode() + final.encode()

    # ----- process -----------------------------------------------------

    def cpu_ticks(self):
        """utime + stime of the program in clock ticks (/proc/<pid>/stat)."""
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def cpu_ns(self):
        """Time on the CPU in nanoseconds (/proc/<pid>/schedstat), or None."""
        try:
            with open("/proc/%d/schedstat" % self.pid) as f:
                return int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            return None

    def write_calls(self):
        """write(2)-like system calls the program has made (syscw of
        /proc/<pid>/io), or None where that cannot be read."""
        try:
            with open("/proc/%d/io" % self.pid) as f:
                for line in f:
                    if line.startswith("syscw:"):
                        return int(line.split()[1])
        except (OSError, ValueError):
            pass
        return None

    def late_output(self, quiet_ms):
        """Waits quiet_ms for output that a finished key should not have;
        returns (bytes, arrival time of the last of them)."""
        nbytes, last = 0, None
        deadline = _now() + int(quiet_ms * 1e6)
        while True:
            now = _now()
            if now >= deadline:
                return nbytes, last
            got = self._read_available((deadline - now) / 1e9)
            if got is None:
                return nbytes, last
            data, last = got
            nbytes += len(data)
            self.total_bytes += len(data)
            self.screen.feed(data)
            deadline = last + int(quiet_ms * 1e6)

    def status_field(self, name):
        """A field of /proc/<pid>/status in kB (VmHWM, VmRSS) or as a number."""
        try:
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    if line.startswith(name + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def sample_hwm(self):
        """Keeps the largest VmHWM seen; the program may be gone already."""
        value = self.status_field("VmHWM")
        if value is not None and value > self.hwm_kb:
            self.hwm_kb = value
        return self.hwm_kb

    def wait_exit(self, sent_ns, timeout_s=30.0):
        """Drain output until the program exits; returns ns from sent_ns to exit.
        VmHWM is sampled whenever output arrives on the way out."""
        self.sample_hwm()
        deadline = sent_ns + int(timeout_s * 1e9)
        fds = [self.fd] + ([self.pidfd] if self.pidfd is not None else [])
        fd_open = True
        while True:
            now = _now()
            if now >= deadline:
                raise TimeoutError("program did not exit")
            wait = (deadline - now) / 1e9 if self.pidfd is not None else 0.001
            r, _, _ = select.select(fds if fd_open else fds[1:], [], [], wait)
            t = _now()
            if self.fd in r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    data = b""
                if data:
                    self.total_bytes += len(data)
                    self.screen.feed(data)
                    self.sample_hwm()
                else:
                    fd_open = False
            if self.pidfd is not None and self.pidfd not in r:
                continue
            pid, status, rusage = os.wait4(self.pid, 0 if self.pidfd is not None else os.WNOHANG)
            if pid == self.pid:
                self._reaped(status, rusage)
                return t - sent_ns

    def _reaped(self, status, rusage):
        self.exit_status = os.waitstatus_to_exitcode(status)
        self.rusage = rusage
        self.pid_alive = False

    def kill(self):
        """End the program (by its own pid) and collect its resource usage."""
        if self.exit_status is None:
            self.sample_hwm()
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            _, status, rusage = os.wait4(self.pid, 0)
            self._reaped(status, rusage)
        self.close()

    def close(self):
        for fd in (self.fd, self.pidfd):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.fd = self.pidfd = None
