#!/usr/bin/env python3
"""Reads JSON Lines on standard input, strictly, and prints every value of
every line as "LINE.PATH = VALUE", one a line, in document order: LINE counts
from 0, PATH is the keys and array indices from the top, VALUE the value as
JSON writes it ([] and {} for empty ones). Exits 1, saying why on standard
error, where a line is not UTF-8, not JSON, holds a key twice, or a number
that is no whole number."""
import json
import sys


def unique_keys(pairs):
    keys = [key for key, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError("a key twice: %r" % keys)
    return dict(pairs)


def no_constant(name):
    raise ValueError("not JSON: " + name)


def flatten(prefix, value, out):
    if isinstance(value, dict) and value:
        for key, item in value.items():
            flatten(prefix + "." + key, item, out)
    elif isinstance(value, list) and value:
        for index, item in enumerate(value):
            flatten(prefix + "." + str(index), item, out)
    else:
        out.append("%s = %s" % (prefix, json.dumps(value, ensure_ascii=False)))


def main():
    out = []
    for number, raw in enumerate(sys.stdin.buffer.read().split(b"\n")[:-1]):
        try:
            text = raw.decode("utf-8")
            value = json.loads(text, object_pairs_hook=unique_keys, parse_constant=no_constant,
                               parse_float=lambda f: no_constant("a fraction " + f))
        except ValueError as error:
            sys.stderr.write("line %d: %s\n" % (number, error))
            return 1
        if not isinstance(value, dict):
            sys.stderr.write("line %d: not an object\n" % number)
            return 1
        flatten(str(number), value, out)
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
