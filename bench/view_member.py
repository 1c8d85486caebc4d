#!/usr/bin/env python3
"""Viewing a large member: from the Enter that chooses it in the contents list
to the viewer's complete first frame, on an 80 x 25 pseudo-terminal, against
`unzip -p ARCHIVE MEMBER | head -c 65536` (what the first page needs) timed as
a whole pipeline. Runs are paired, the two sides taking turns at going first;
the ratio (BLURBY / peer, below 1 when BLURBY is faster) is taken pair by pair;
the figures are medians. Also BLURBY's peak
resident memory (VmHWM) for the whole run of each viewing.

    python3 bench/view_member.py path/to/blurby [--runs N] [--mib SIZE]

The member is SIZE MiB (default 1024) of CR LF text lines in a stored ZIP,
made in a temporary directory (about SIZE MiB of disk while it runs).
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import tempfile
import termios
import time

FIRST_LINES = 40  # numbered, so that the window's last row can be recognised
LAST_ROW_TEXT = b"Line 000014"  # the 14th text row of the 70 x 14 window
FRAME_CORNER = "\u255d".encode()  # the window's bottom-right corner, drawn last


def make_archive(work, mib):
    member = os.path.join(work, "BIG.TXT")
    with open(member, "wb") as out:
        for n in range(1, FIRST_LINES + 1):
            out.write(b"Line %06d of a large member\r\n" % n)
        line = b"The quick brown fox jumps over the lazy dog, again and again.\r\n"
        block = line * ((1 << 20) // len(line) + 1)
        left = mib * (1 << 20) - out.tell()
        while left > 0:
            piece = block[:left]
            out.write(piece)
            left -= len(piece)
    subprocess.run(["zip", "-q", "-0", "BIG.ZIP", "BIG.TXT"], cwd=work, check=True)
    os.remove(member)


class Pty:
    """The program on a pseudo-terminal of 80 x 25; its output is collected."""

    def __init__(self, argv, cwd):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "HOME": cwd, "TMPDIR": cwd}
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""

    def wait_for(self, *texts, since=0):
        """Reads until each text has come, in order, after offset `since`."""
        at = since
        for text in texts:
            while True:
                found = self.seen.find(text, at)
                if found >= 0:
                    at = found + len(text)
                    break
                ready, _, _ = select.select([self.fd], [], [], 30)
                if not ready:
                    raise RuntimeError("timed out waiting for %r" % text)
                self.seen += os.read(self.fd, 65536)
        return at

    def send(self, data):
        os.write(self.fd, data)

    def peak_kib(self):
        with open("/proc/%d/status" % self.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        try:
            while select.select([self.fd], [], [], 0.05)[0]:
                os.read(self.fd, 65536)
        except OSError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def time_blurby(blurby, work):
    term = Pty([blurby], work)
    term.wait_for(b"Esc=Exit Program")
    term.send(b"\r")  # View File In Zip
    term.wait_for(b"BIG.ZIP")
    term.send(b"\r")  # the archive
    mark = term.wait_for(b"Select file to view")
    # Drain what is left of the list's frame before the clock starts.
    while select.select([term.fd], [], [], 0.2)[0]:
        term.seen += os.read(term.fd, 65536)
    mark = len(term.seen)
    start = time.perf_counter()
    term.send(b"\r")  # the member
    term.wait_for(LAST_ROW_TEXT, FRAME_CORNER, since=mark)
    elapsed = time.perf_counter() - start
    term.send(b"\x1b")  # leave the viewer
    term.wait_for(b"Esc=Exit Program", since=mark)
    peak = term.peak_kib()
    term.send(b"\x1b")  # leave the program
    term.close()
    leftovers = [n for n in os.listdir(work) if n.startswith("blurby-")]
    if leftovers:
        raise RuntimeError("private directories left: %s" % leftovers)
    return elapsed, peak


def time_peer(work):
    start = time.perf_counter()
    subprocess.run("unzip -p BIG.ZIP BIG.TXT | head -c 65536 >/dev/null", shell=True, cwd=work, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("blurby")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--mib", type=int, default=1024)
    args = parser.parse_args()
    blurby = os.path.realpath(args.blurby)
    for tool in ("zip", "unzip"):
        if shutil.which(tool) is None:
            raise SystemExit("%s is not installed" % tool)
    work = tempfile.mkdtemp(prefix="view-bench-")
    try:
        print("making a %d MiB member..." % args.mib, flush=True)
        make_archive(work, args.mib)
        time_blurby(blurby, work)  # once to warm the page cache
        time_peer(work)
        ours, peers, ratios, peaks = [], [], [], []
        for run in range(args.runs):
            if run % 2 == 0:
                elapsed, peak = time_blurby(blurby, work)
                peer = time_peer(work)
            else:
                peer = time_peer(work)
                elapsed, peak = time_blurby(blurby, work)
            ours.append(elapsed)
            peers.append(peer)
            ratios.append(elapsed / peer)
            peaks.append(peak)
        print("member: %d MiB stored ZIP, %d paired runs" % (args.mib, args.runs))
        print("BLURBY, Enter to the viewer's complete first frame: %.2f ms (median)" %
              (statistics.median(ours) * 1000))
        print("unzip -p | head -c 65536, whole pipeline:          %.2f ms (median)" %
              (statistics.median(peers) * 1000))
        quartiles = statistics.quantiles(ratios, n=4)
        print("ratio BLURBY / peer, pair by pair: median %.2f [quartiles %.2f, %.2f] "
              "(min %.2f, max %.2f; goal < 2)" %
              (statistics.median(ratios), quartiles[0], quartiles[2], min(ratios), max(ratios)))
        print("BLURBY peak resident memory (VmHWM): median %d KiB, max %d KiB" %
              (statistics.median(peaks), max(peaks)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
