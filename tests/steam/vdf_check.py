#!/usr/bin/env python3
"""Reads two shortcuts files with a reader of its own, written from the binary key-value format
Steam uses and sharing nothing with the launcher's, and checks that the second holds every entry
of the first, plus the given program exactly once.

usage: vdf_check.py BEFORE AFTER QUOTED_EXE     (BEFORE "-" stands for no file)
Prints "ok", or what is wrong.

The format: a node is a type byte, a NUL-terminated name, then its value. Type 0 is a map whose
nodes follow up to an end byte 8; type 1 a NUL-terminated string; type 2 a 32-bit little-endian
integer. The file is one map node ("shortcuts") followed by the end byte of the file's root."""
import struct
import sys

MAP, STRING, INT32, END = 0, 1, 2, 8


class Unreadable(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def byte(self):
        if self.at >= len(self.data):
            raise Unreadable(f'ends inside a node at byte {self.at}')
        value = self.data[self.at]
        self.at += 1
        return value

    def text(self):
        end = self.data.find(b'\0', self.at)
        if end < 0:
            raise Unreadable(f'a text from byte {self.at} has no end')
        value = self.data[self.at:end]
        self.at = end + 1
        return value

    def int32(self):
        if self.at + 4 > len(self.data):
            raise Unreadable(f'an integer at byte {self.at} is cut short')
        (value,) = struct.unpack_from('<i', self.data, self.at)
        self.at += 4
        return value

    def map_body(self):
        """The nodes of a map up to its end byte, as (name, value) pairs in file order: names may
        repeat, as Steam's lists allow."""
        nodes = []
        while True:
            kind = self.byte()
            if kind == END:
                return nodes
            name = self.text()
            if kind == MAP:
                nodes.append((name, self.map_body()))
            elif kind == STRING:
                nodes.append((name, self.text()))
            elif kind == INT32:
                nodes.append((name, self.int32()))
            else:
                raise Unreadable(f'unknown node type {kind} at byte {self.at - 1}')


def field(entry, name):
    return next((value for key, value in entry if key == name), None)


def entries_of(path):
    if path == '-':
        return []
    with open(path, 'rb') as file:
        data = file.read()
    if not data:
        return []
    reader = Reader(data)
    root = reader.map_body()
    if reader.at != len(data):
        raise Unreadable(f'{len(data) - reader.at} bytes follow the end of the file')
    if len(root) != 1 or root[0][0] != b'shortcuts' or not isinstance(root[0][1], list):
        raise Unreadable('the file is not one shortcuts map')
    # The list's entries are its maps; a stray value among them is no program.
    return [value for _, value in root[0][1] if isinstance(value, list)]


def check(before, after, quoted_exe):
    exe = quoted_exe.encode()
    old, now = entries_of(before), entries_of(after)
    ours = [entry for entry in now if field(entry, b'Exe') == exe]
    if len(ours) != 1:
        return f'the program is listed {len(ours)} times'
    was_listed = any(field(entry, b'Exe') == exe for entry in old)
    expected = len(old) + (0 if was_listed else 1)
    if len(now) != expected:
        return f'{len(now)} entries where {expected} were expected'
    for entry in old:
        if entry not in now:
            return f'lost the entry {entry!r}'
    return 'ok'


def main():
    if len(sys.argv) != 4:
        print(__doc__.splitlines()[4], file=sys.stderr)
        return 2
    try:
        print(check(*sys.argv[1:]))
    except (OSError, Unreadable) as error:
        print(f'unreadable: {error}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
