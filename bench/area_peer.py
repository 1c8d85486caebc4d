#!/usr/bin/env python3
"""The Python peer of `blurby --check` and `blurby --export files.bbs` in
bench/file_area.sh: one process, one thread, the standard library's zipfile.

    python3 area_peer.py check DIR     one line for each ZIP that falls short
    python3 area_peer.py export DIR    files.bbs lines (CR LF) on standard output

It opens each .zip of DIR in name order, finds a top-level FILE_ID.DIZ in any
letter case, reads it, and checks its line count (at most 10) and widths (at
most 45), as a script written for the job would.
"""
import os
import sys
import zipfile

MAX_LINES = 10
MAX_WIDTH = 45


def description(path):
    """The FILE_ID.DIZ bytes of the archive, None when it has none."""
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if "/" not in info.filename and info.filename.upper() == "FILE_ID.DIZ":
                return archive.read(info)
    return None


def lines_of(text):
    text = text.split(b"\x1a", 1)[0]
    lines = text.replace(b"\r\n", b"\n").split(b"\n")
    while lines and lines[-1].strip() == b"":
        lines.pop()
    return lines


def main():
    mode, directory = sys.argv[1], sys.argv[2]
    out = sys.stdout.buffer
    short = 0
    for name in sorted(os.listdir(directory)):
        if not name.lower().endswith(".zip"):
            continue
        path = os.path.join(directory, name)
        try:
            diz = description(path)
        except (OSError, zipfile.BadZipFile) as error:
            sys.stderr.write(f"{name}: cannot be read: {error}\n")
            short += 1
            continue
        if mode == "check":
            reasons = []
            if diz is None:
                reasons.append("no FILE_ID.DIZ")
            else:
                lines = lines_of(diz)
                if len(lines) > MAX_LINES:
                    reasons.append(f"{len(lines)} lines")
                if any(len(line) > MAX_WIDTH for line in lines):
                    reasons.append("a line longer than 45 characters")
            if reasons:
                short += 1
                out.write(f"{name}: {'; '.join(reasons)}\n".encode())
        else:
            lines = lines_of(diz) if diz is not None else [b""]
            shown = name if " " not in name else f'"{name}"'
            out.write(shown.ljust(12).encode() + b" " + lines[0] + b"\r\n")
            for line in lines[1:]:
                out.write(b" " * 13 + line + b"\r\n")
    return 1 if short else 0


if __name__ == "__main__":
    sys.exit(main())
