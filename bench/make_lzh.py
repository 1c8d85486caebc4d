#!/usr/bin/env python3
"""Writes an LZH archive of stored members for the benchmark, with headers of
level 0, 1 and 2 in turn (no LZH archiver is packaged for Debian).

    python3 make_lzh.py OUT.LZH COUNT
"""
import struct
import sys
import time


def crc16(data, crc=0):
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def dos_time(seconds):
    t = time.localtime(seconds)
    date = ((t.tm_year - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday
    clock = (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2)
    return clock, date


def with_checksum(header):
    """Level 0 and 1: byte 1 is the sum of the header's bytes after its first two."""
    return header[:1] + bytes([sum(header[2:]) & 0xFF]) + header[2:]


def member(level, name, data, when):
    clock, date = dos_time(when)
    crc = crc16(data)
    if level == 0:
        rest = b"-lh0-" + struct.pack("<IIHHBB", len(data), len(data), clock, date, 0x20, 0)
        rest += bytes([len(name)]) + name + struct.pack("<H", crc)
        return with_checksum(bytes([len(rest)]) + b"\0" + rest) + data
    if level == 1:
        rest = b"-lh0-" + struct.pack("<IIHHBB", len(data), len(data), clock, date, 0x20, 1)
        rest += bytes([len(name)]) + name + struct.pack("<H", crc) + b"U" + struct.pack("<H", 0)
        return with_checksum(bytes([len(rest)]) + b"\0" + rest) + data
    # Level 2: the name and the header's own CRC in extended headers.
    name_ext = b"\x01" + name
    crc_ext = b"\x00" + b"\0\0"
    exts = [crc_ext, name_ext]
    size = 26 + sum(len(e) + 2 for e in exts)
    header = bytearray(struct.pack("<H", size) + b"-lh0-" + struct.pack("<IIIBB", len(data), len(data), int(when), 0x20, 2))
    header += struct.pack("<H", crc) + b"U" + struct.pack("<H", len(exts[0]) + 2)
    for i, ext in enumerate(exts):
        following = len(exts[i + 1]) + 2 if i + 1 < len(exts) else 0
        header += ext + struct.pack("<H", following)
    header_crc = crc16(bytes(header))
    header[27:29] = struct.pack("<H", header_crc)  # the CRC extension's value, first after the base
    return bytes(header) + data


def main():
    out, count = sys.argv[1], int(sys.argv[2])
    when = time.mktime((2024, 5, 17, 12, 0, 0, 0, 0, -1))
    with open(out, "wb") as f:
        for i in range(1, count + 1):
            name = b"F%05d.TXT" % i
            f.write(member(i % 3, name, b"member %d\n" % i, when))
        f.write(b"\0")


if __name__ == "__main__":
    main()
