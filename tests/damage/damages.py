"""Damage done to copies of a table the way real accidents do it.

Each case knows by construction which records of the original survived it
whole and where they lie in the damaged file, and whether what is left in the
file tells the original's bytes exactly (then it holds the expected bytes, and
the offsets that nothing can tell: the date, the language driver byte).

Where the evidence suffices:
- a stated size (flipped, one too large, garbage, or record size and count
  garbled together): the descriptors tell the sizes, the records the count;
- a count byte; the terminator; the version byte where the rest tells it (a
  263-byte backlink: 0x30, or 0x31 with an autoincrement field, 0x32 with V or
  Q fields; memo fields: 0x83 or 0x8B as the .DBT's header tells a III from a
  IV one, 0xF5 with an .FPT; else 0x03; II: 0x02);
- a lost intro (zeroed, or garbage with the file cut in a record) of a II
  table, or of a III table whose other intro bytes were 0: all but the date
  and the language driver byte;
- a cut: the whole records, counted, with or without an end-of-file marker;
- one field's length, in a table of one field (the record size tells it);
- the date or the language driver byte alone: nothing tells them, so any value
  is as good, and no reader needs them (a language driver byte that names no
  code page is evidence of damage, not of the byte: not counted).
- an end-of-file marker at the flag of a record in use, the count and the
  size going on with whole records: the blank it was;
Not elsewhere: no in-place restoration undoes an inserted byte or bytes laid
over records, and nothing tells a lost name, type, table flag, reserved byte or
descriptor that another header took the place of.
"""
import random

# The language driver marks of the field, and one that names no code page.
CODE_PAGES = (0x01, 0x02, 0x03, 0x57, 0x64, 0x65, 0xC8, 0xC9)
NO_CODE_PAGE = 0xEE
# Field types that no version writes.
NO_TYPE = b"AEHJKSUZ"
SECTOR = 512


class Table:
    """The pristine table, as its header states it."""

    def __init__(self, data, memo_extension=None, memo_header=b""):
        self.data = data
        self.memo = memo_extension
        self.memo_header = memo_header
        self.version = data[0]
        if data[0] == 0x02:
            self.layout, self.intro, self.slot = "II", 8, 16
            self.header_size = 521
            self.record_size = int.from_bytes(data[6:8], "little")
            self.count = int.from_bytes(data[1:3], "little")
            self.count_bytes, self.date_bytes, self.size_bytes = (1, 2), (3, 4, 5), (6, 7)
            self.type_at, self.length_at, self.terminator = 11, 12, 520
            slots = 0
            while slots < 32 and data[8 + 16 * slots] not in (0x00, 0x0D):
                slots += 1
        else:
            self.layout, self.intro, self.slot = "III", 32, 32
            self.header_size = int.from_bytes(data[8:10], "little")
            self.record_size = int.from_bytes(data[10:12], "little")
            self.count = int.from_bytes(data[4:8], "little")
            self.count_bytes, self.date_bytes, self.size_bytes = (4, 5, 6, 7), (1, 2, 3), (8, 9, 10, 11)
            self.type_at, self.length_at = 11, 16
            slots = 0
            while 32 + 32 * slots < len(data) and data[32 + 32 * slots] != 0x0D:
                slots += 1
            self.terminator = 32 + 32 * slots
        self.fields = [self.intro + self.slot * k for k in range(slots)]
        self.backlink = self.header_size - self.terminator - 1 if self.layout == "III" else 0
        if self.record_size:
            self.count = min(self.count, max(0, (len(data) - self.header_size) // self.record_size))
        self.records_end = self.header_size + self.count * self.record_size
        self.eof_marker = data[self.records_end:self.records_end + 1] == b"\x1a"

    def field_type(self, slot):
        return self.data[slot + self.type_at:slot + self.type_at + 1]

    def record(self, i):
        return self.header_size + i * self.record_size

    def signature(self):
        """The fields as readers take them: name, type, length, decimal count."""
        decimals = 15 if self.layout == "II" else 17
        return tuple((self.data[s:s + 11].split(b"\0")[0], self.field_type(s), self.data[s + self.length_at],
                      self.data[s + decimals]) for s in self.fields)

    def version_rule(self):
        """The version byte that the rest of the table tells, or None."""
        if self.layout == "II":
            return 0x02
        types = {self.field_type(s) for s in self.fields}
        if self.backlink == 263:
            if types & {b"V", b"Q"}:
                return 0x32
            if any(self.data[s + 18] & 0x0C == 0x0C for s in self.fields):
                return 0x31
            return 0x30
        if b"M" in types:
            if self.memo == ".fpt":
                return 0xF5
            if self.memo == ".dbt" and len(self.memo_header) >= 22:
                # A IV .DBT states its block size (bytes 20-21); a III one leaves them 0.
                return 0x8B if any(self.memo_header[20:22]) else 0x83
            return None
        return 0x03

    def lost_intro_told(self):
        """Whether the rest of the table tells a lost intro but for its untold bytes: the II
        intro holds nothing else; a III one, where its other bytes were 0 (what a rescue sets)."""
        if self.layout == "II":
            return True
        return self.version_rule() == self.version and not any(self.data[12:29] + self.data[30:32])

    def intro_untold(self):
        """The intro bytes that nothing tells once the intro is lost: the date, the language driver."""
        return set(self.date_bytes) | ({29} if self.layout == "III" else set())

    def with_count(self, count, header=None):
        header = bytearray(self.data[:self.header_size] if header is None else header)
        at = self.count_bytes[0]
        header[at:at + len(self.count_bytes)] = count.to_bytes(len(self.count_bytes), "little")
        return bytes(header)


class Edit:
    """Damaged bytes with where each run of them came from in the original: runs of
    [damaged start, length, original start or None for bytes the damage wrote]."""

    def __init__(self, data):
        self.data = bytearray(data)
        self.runs = [[0, len(data), 0]]

    def splice(self, start, removed, added):
        end = start + removed
        shift = len(added) - removed
        before, after = [], []
        for s, n, o in self.runs:
            e = s + n
            if s < start:
                before.append([s, min(e, start) - s, o])
            if e > end:
                k = max(s, end)
                after.append([k + shift, e - k, None if o is None else o + (k - s)])
        self.runs = before + ([[start, len(added), None]] if added else []) + after
        self.data[start:end] = added
        return self

    def put(self, offset, new):
        """Overwrites; a byte written with its own value stays the original's."""
        assert offset + len(new) <= len(self.data)
        k = 0
        while k < len(new):
            if new[k] == self.data[offset + k]:
                k += 1
                continue
            j = k
            while j < len(new) and new[j] != self.data[offset + j]:
                j += 1
            self.splice(offset + k, j - k, bytes(new[k:j]))
            k = j
        return self

    def insert(self, offset, new):
        return self.splice(offset, 0, bytes(new))

    def cut(self, size):
        return self.splice(size, len(self.data) - size, b"")

    def text_mode(self):
        """Every LF becomes CR LF, as a text-mode transfer writes it."""
        feeds = [k for k, b in enumerate(self.data) if b == 0x0A]
        runs, at, previous = [], 0, 0
        for k in feeds + [len(self.data)]:
            if k > previous:
                runs.append([at, k - previous, previous])
                at += k - previous
            if k < len(self.data):
                runs.append([at, 1, None])
                at += 1
            previous = k
        self.data = bytearray(bytes(self.data).replace(b"\n", b"\r\n"))
        self.runs = runs
        return self, feeds

    def survivors(self, table):
        """(damaged offset, original offset, size) of each record that lies whole in the damaged
        file, untouched and in one piece."""
        found = []
        runs = [r for r in self.runs if r[2] is not None]
        k = 0
        for i in range(table.count):
            a = table.record(i)
            while k < len(runs) and runs[k][2] + runs[k][1] <= a:
                k += 1
            if k < len(runs) and runs[k][2] <= a and a + table.record_size <= runs[k][2] + runs[k][1]:
                found.append((runs[k][0] + a - runs[k][2], a, table.record_size))
        return found


class Case:
    def __init__(self, tag, kind, name, edit, table, expected=None, free=()):
        self.tag = tag            # the class
        self.kind = kind          # the kind of damage within the class
        self.name = name          # this case, with its offsets and values
        self.damaged = bytes(edit.data)
        self.survivors = edit.survivors(table)
        # Where the evidence suffices, the bytes a rescue must give (any one of them, where
        # nothing tells whether an end-of-file marker was there); else None.
        self.expected = [expected] if isinstance(expected, bytes) else expected
        self.free = set(free)     # offsets of expected that nothing in the file tells


def cut_expected(table, size):
    """What the evidence gives back of a table cut at size: its whole records, counted, with or
    without an end-of-file marker (nothing tells whether the original had one); or None where
    the cut fell inside the header."""
    if size >= table.records_end + 1:
        return [table.data[:size]]  # no record lost: what lay behind the marker is no part of the table
    if size < table.header_size or not table.record_size:
        return None
    keep = min(table.count, (size - table.header_size) // table.record_size)
    records = table.with_count(keep) + table.data[table.header_size:table.record(keep)]
    return [records, records + b"\x1a"]


def byte_evidence(table, offset):
    """What tells a lost byte at offset: 'exact' (the rest of the table), 'free' (nothing, and
    no reader needs it), None (nothing)."""
    if offset == 0:
        return "exact" if table.version_rule() == table.version else None
    if offset in table.date_bytes or (table.layout == "III" and offset == 29):
        return "free"
    if offset in table.count_bytes or offset in table.size_bytes or offset == table.terminator:
        return "exact"
    slot, at = divmod(offset - table.intro, table.slot)
    if offset >= table.intro and slot < len(table.fields) and at == table.length_at and len(table.fields) == 1:
        return "exact"  # the one field's length: the record size tells it
    return None


def evidence_case(tag, kind, name, edit, table, offsets):
    """A case whose expectation follows from what tells each damaged byte."""
    told = {byte_evidence(table, o) for o in offsets}
    if None in told:
        return Case(tag, kind, name, edit, table)
    free = set(table.date_bytes) if any(o in table.date_bytes for o in offsets) else set()
    free |= {29} if 29 in offsets and table.layout == "III" else set()
    return Case(tag, kind, name, edit, table, table.data, free)


def other_byte(rng, old):
    """A byte other than old, drawn so that the draw does not depend on old."""
    return (old + rng.randrange(1, 256)) & 0xFF


def flip(data, offset, bit):
    return bytes([data[offset] ^ (1 << bit)])


# ---- the classes ------------------------------------------------------------------

def sizes_flipped(t, rng, corpus):
    tag = "size-flip"
    if t.layout == "III":
        for bit in [5] + rng.sample([b for b in range(16) if b != 5], 2):
            at = 8 + bit // 8
            yield Case(tag, "header size bit", "header size bit %d (%d -> %d)" % (
                bit, t.header_size, t.header_size ^ (1 << bit)),
                Edit(t.data).put(at, flip(t.data, at, bit % 8)), t, t.data)
    first = t.size_bytes[-2]
    for bit in [2] + rng.sample([b for b in range(16) if b != 2], 2):
        at = first + bit // 8
        yield Case(tag, "record size bit", "record size bit %d (%d -> %d)" % (
            bit, t.record_size, t.record_size ^ (1 << bit)),
            Edit(t.data).put(at, flip(t.data, at, bit % 8)), t, t.data)


def header_plus_one(t, rng, corpus):
    if t.layout != "III":
        return
    kind = ("a 263-byte backlink" if t.backlink == 263 else
            "%d byte%s behind the terminator" % (t.backlink, "s" if t.backlink > 1 else "") if t.backlink else
            "nothing behind the terminator")
    yield Case("header+1", kind, "header size %d -> %d" % (t.header_size, t.header_size + 1),
               Edit(t.data).put(8, (t.header_size + 1).to_bytes(2, "little")), t, t.data)


def siblings_of(t, corpus):
    """Headers of other tables of the same layout with other fields."""
    mine = t.signature()
    return [s for s in corpus if s["layout"] == t.layout and s["signature"] != mine and
            len(s["header"]) <= len(t.data)]


def wrong_structure(t, rng, corpus):
    tag = "wrong-structure"
    if t.count and t.record_size:
        # Somewhere in the middle, beginning within the record before a record start.
        start = t.record(t.count // 2) - rng.randrange(0, min(t.record_size, 100))
        start = max(start, t.header_size)
        length = min(SECTOR, t.records_end - start)
        junk = bytearray(rng.randrange(256) for _ in range(length))
        for i in range(t.count):
            at = t.record(i) - start
            if 0 <= at < length and junk[at] in b" *":
                junk[at] = rng.choice([b for b in range(256) if b not in b" *"])  # the flags are hit
        yield Case(tag, "random bytes over records", "%d random bytes at %d over the records" % (length, start),
                   Edit(t.data).put(start, junk), t)
    others = siblings_of(t, corpus)
    fewer = [s for s in others if len(s["signature"]) < len(t.fields)]
    other = [s for s in others if len(s["signature"]) >= len(t.fields)]
    for kind, pool in (("fewer", fewer), ("other", other)):
        if pool:
            s = rng.choice(pool)
            yield Case(tag, "sibling header, %s fields" % kind, "the header of %s (%d fields) over the start" % (
                s["label"], len(s["signature"])), Edit(t.data).put(0, s["header"]), t)


def inserted_byte(t, rng, corpus):
    tag = "inserted-byte"
    if t.count and t.record_size > 1:
        i = t.count // 2
        at = t.record(i) + rng.randrange(1, t.record_size)
        byte = rng.randrange(256)
        yield Case(tag, "one byte in a record", "0x%02X inserted at %d, in record %d" % (byte, at, i + 1),
                   Edit(t.data).insert(at, [byte]), t)
    edit, feeds = Edit(t.data).text_mode()
    if feeds:
        yield Case(tag, "text-mode transfer", "%d LF -> CR LF (first at %d)" % (len(feeds), feeds[0]), edit, t)


def field_length(t, rng, corpus):
    if not t.fields:
        return
    slot = rng.choice(t.fields)
    at = slot + t.length_at
    for step, kind in ((1, "length + 1"), (-1, "length - 1")):
        new = (t.data[at] + step) & 0xFF
        yield evidence_case("field-length", kind, "field %d length %d -> %d" % (
            t.fields.index(slot) + 1, t.data[at], new), Edit(t.data).put(at, [new]), t, [at])
    bit = rng.randrange(8)
    new = t.data[at] ^ (1 << bit)
    yield evidence_case("field-length", "length, one bit", "field %d length %d -> %d (bit %d)" % (
        t.fields.index(slot) + 1, t.data[at], new, bit), Edit(t.data).put(at, [new]), t, [at])


def field_type(t, rng, corpus):
    tag = "field-type"
    picked = []
    for old in (b"C", b"L", b"N"):
        slot = next((s for s in t.fields if t.field_type(s) == old), None)
        if slot is not None:
            picked.append((slot, 0, "%s -> %s" % (old.decode(), chr(old[0] ^ 1))))
    others = [(slot, bit) for slot in t.fields for bit in range(8) if (slot, bit) not in {p[:2] for p in picked}]
    for slot, bit in rng.sample(others, min(2, len(others))):
        picked.append((slot, bit, "random bit"))
    for slot, bit, kind in picked:
        at = slot + t.type_at
        new = flip(t.data, at, bit)
        yield Case(tag, kind, "field %d type %r -> %r (bit %d)" % (
            t.fields.index(slot) + 1, chr(t.data[at]), chr(new[0]), bit), Edit(t.data).put(at, new), t)


def intro_byte(t, rng, corpus):
    tag = "intro-byte"
    new = t.version ^ 0x80
    yield evidence_case(tag, "version high bit", "version 0x%02X -> 0x%02X" % (t.version, new),
                        Edit(t.data).put(0, [new]), t, [0])
    month = t.date_bytes[1] if t.layout == "III" else t.date_bytes[0]
    bad = rng.choice([0] + list(range(13, 256)))
    yield evidence_case(tag, "date: no month", "month %d -> %d" % (t.data[month], bad),
                        Edit(t.data).put(month, [bad]), t, [month])
    if t.layout == "III":
        pages = [c for c in CODE_PAGES if c != t.data[29]]
        new = pages[rng.randrange(len(pages) - 1)]
        yield evidence_case(tag, "language driver, another", "language driver 0x%02X -> 0x%02X" % (
            t.data[29], new), Edit(t.data).put(29, [new]), t, [29])
        if t.data[29] != NO_CODE_PAGE:
            # Evidence that the byte is wrong, none of what it was.
            yield Case(tag, "language driver, none known", "language driver 0x%02X -> 0x%02X" % (
                t.data[29], NO_CODE_PAGE), Edit(t.data).put(29, [NO_CODE_PAGE]), t)
        new = t.data[28] ^ 0x01
        yield evidence_case(tag, "table flags (28)", "table flags 0x%02X -> 0x%02X" % (t.data[28], new),
                            Edit(t.data).put(28, [new]), t, [28])
    at = rng.choice(t.count_bytes)
    new = other_byte(rng, t.data[at])
    yield evidence_case(tag, "a count byte", "count byte %d 0x%02X -> 0x%02X" % (at, t.data[at], new),
                        Edit(t.data).put(at, [new]), t, [at])


def foreign_fit(t, rng, corpus):
    size = len(t.data)
    fits = []
    for s in siblings_of(t, corpus):
        if s["record_size"] < 2 or s["layout"] != "III":
            continue
        for tail in (1, 0):
            k, rest = divmod(size - tail - s["header_size"], s["record_size"])
            if k >= 1 and rest == 0:
                fits.append((s, k, tail))
                break
    for s, k, tail in rng.sample(fits, min(2, len(fits))):
        header = bytearray(s["header"])
        header[4:8] = k.to_bytes(4, "little")
        kind = "longer header" if s["header_size"] > t.header_size else "header no longer"
        yield Case("foreign-fit", kind, "the header of %s, count %d: %d + %d x %d%s = %d" % (
            s["label"], k, s["header_size"], k, s["record_size"], " + 1" if tail else "", size),
            Edit(t.data).put(0, header), t)


def garble(t, rng, corpus):
    tag = "garble"
    size_at = t.size_bytes[-2]
    if t.layout == "III" and t.count >= 2:
        for k in (2, 3):
            if k * t.record_size <= 0xFFFF and t.count >= k:
                edit = Edit(t.data).put(4, (t.count // k).to_bytes(4, "little"))
                edit.put(10, (k * t.record_size).to_bytes(2, "little"))
                yield Case(tag, "count / k, record size x k", "count %d -> %d and record size %d -> %d" % (
                    t.count, t.count // k, t.record_size, k * t.record_size), edit, t, t.data)
    garbage = (t.record_size + rng.randrange(1, 0xFFFF)) & 0xFFFF
    yield Case(tag, "garbage record size" + ("" if t.count else ", no records"),
               "record size %d -> %d" % (t.record_size, garbage),
               Edit(t.data).put(size_at, garbage.to_bytes(2, "little")), t, t.data)
    if t.count >= 2 and t.record_size > 1:
        i = t.count // 2
        at = t.record(i) + rng.randrange(1, t.record_size)
        if t.layout == "III" and t.version in (0x03, 0x83):
            edit = Edit(t.data).put(0, bytes(rng.randrange(256) for _ in range(32))).cut(at)
            yield Case(tag, "III intro garbage, cut in a record", "cut at %d inside record %d" % (at, i + 1),
                       edit, t, cut_expected(t, at) if t.lost_intro_told() else None, t.intro_untold())
        yield Case(tag, "cut inside a record", "cut at %d inside record %d" % (at, i + 1), Edit(t.data).cut(at), t,
                   cut_expected(t, at))
        end = t.record(i)
        yield Case(tag, "cut at a record end", "cut at %d, the end of record %d" % (end, i),
                   Edit(t.data).cut(end), t, cut_expected(t, end))
    if t.layout == "II" or t.version in (0x03, 0x83):
        intros = [("zeroed", bytes(t.intro))]
        if t.layout == "II":  # a III intro of garbage comes with a cut, above
            intros.append(("garbage", bytes(rng.randrange(256) for _ in range(t.intro))))
        for what, intro in intros:
            yield Case(tag, "%s intro %s" % (t.layout, what), "%d bytes" % t.intro, Edit(t.data).put(0, intro), t,
                       t.data if t.lost_intro_told() else None, t.intro_untold())
    for _ in range(3):
        at = rng.randrange(0, t.terminator + 1)
        new = other_byte(rng, t.data[at])
        yield evidence_case(tag, "one byte of the header" if at >= t.intro else "one byte of the intro",
                            "byte %d 0x%02X -> 0x%02X" % (at, t.data[at], new), Edit(t.data).put(at, [new]), t, [at])


def misnamed(t, rng, corpus):
    tag = "misnamed"
    at = t.terminator
    new = other_byte(rng, 0x0D)
    yield evidence_case(tag, "terminator overwritten", "terminator at %d 0x0D -> 0x%02X" % (at, new),
                        Edit(t.data).put(at, [new]), t, [at])
    if t.fields:
        slot = rng.choice(t.fields)
        name = t.data[slot:slot + 11]
        at = slot + rng.randrange(max(1, name.find(b"\0") if b"\0" in name else 11))
        for new, kind in ((rng.randrange(1, 0x20), "name byte, a control byte"), (0xFF, "name byte 0xFF")):
            yield Case(tag, kind, "field %d name byte %d 0x%02X -> 0x%02X" % (
                t.fields.index(slot) + 1, at - slot, t.data[at], new), Edit(t.data).put(at, [new]), t)
        slot = rng.choice(t.fields)
        at = slot + t.type_at
        new = rng.choice(NO_TYPE)
        yield Case(tag, "type no version uses", "field %d type %r -> %r" % (
            t.fields.index(slot) + 1, chr(t.data[at]), chr(new)), Edit(t.data).put(at, [new]), t)
    if t.version == 0x03:
        yield evidence_case(tag, "version 0x03 -> 0x02", "version 0x03 -> 0x02", Edit(t.data).put(0, [2]), t, [0])


def sector_zeroed(t, rng, corpus):
    tag = "sector-zeroed"
    yield Case(tag, "at 0", "%d zero bytes at 0" % min(SECTOR, len(t.data)),
               Edit(t.data).put(0, bytes(min(SECTOR, len(t.data)))), t)
    if t.count:
        length = min(SECTOR, len(t.data) - t.header_size)
        yield Case(tag, "at the first record", "%d zero bytes at %d" % (length, t.header_size),
                   Edit(t.data).put(t.header_size, bytes(length)), t)


def block_cut(t, rng, corpus):
    done = set()
    for block in (SECTOR, 4096):
        at = (len(t.data) - 1) // block * block
        if at > t.header_size and at not in done:
            done.add(at)
            yield Case("block-cut", "at a %d-byte boundary" % block, "cut at %d of %d" % (at, len(t.data)),
                       Edit(t.data).cut(at), t, cut_expected(t, at))


def sector_lost(t, rng, corpus):
    """The first 512, 1,024 or 4,096 bytes zeroed or overwritten: where the header is longer, the tail
    of the field list, the terminator and every record survive, and --rebuild has the values to go by."""
    if t.layout != "III":
        return
    for size in (SECTOR, 1024, 4096):
        if len(t.data) <= size:
            continue
        kind = "%d bytes, %s" % (size, "records survive" if t.terminator > size else "header gone")
        garbage = bytes(rng.randrange(256) for _ in range(size))
        for how, new in (("zeroed", bytes(size)), ("overwritten", garbage)):
            case = Case("sector-lost", "%s, %s" % (kind, how), "%d %s bytes at 0" % (
                size, "zero" if how == "zeroed" else "random"), Edit(t.data).put(0, new), t)
            case.lost = size
            yield case


def records_damaged(t, rng, corpus):
    """Damage inside the records that --salvage goes around: blocks of zeros and of random bytes,
    inserted and removed bytes, a text-mode transfer."""
    tag = "records-damaged"
    if not t.count or t.record_size < 2 or t.layout != "III":
        return
    i = t.count // 3
    length = min(SECTOR, t.records_end - t.record(i))
    yield Case(tag, "zeros at a record start", "%d zero bytes at %d" % (length, t.record(i)),
               Edit(t.data).put(t.record(i), bytes(length)), t)
    # Over the next record's start, so that its flag is hit too.
    start = t.record(i + 1) - rng.randrange(1, min(t.record_size, SECTOR)) if i + 1 < t.count else None
    length = min(SECTOR, t.records_end - start) if start is not None else 0
    if length > 0:
        yield Case(tag, "zeros inside a record", "%d zero bytes at %d" % (length, start),
                   Edit(t.data).put(start, bytes(length)), t)
        junk = bytearray(rng.randrange(256) for _ in range(length))
        for k in range(t.count):
            at = t.record(k) - start
            if 0 <= at < length and junk[at] in b" *":
                junk[at] = rng.choice([b for b in range(256) if b not in b" *"])  # the flags are hit
        yield Case(tag, "random bytes over records", "%d random bytes at %d" % (length, start),
                   Edit(t.data).put(start, junk), t)
    j = (2 * t.count) // 3
    at = t.record(j) + rng.randrange(1, t.record_size)
    byte = rng.randrange(256)
    yield Case(tag, "a byte inserted", "0x%02X inserted at %d, in record %d" % (byte, at, j + 1),
               Edit(t.data).insert(at, [byte]), t)
    if t.record_size > 4:
        at = t.record(j) + rng.randrange(1, t.record_size - 3)
        yield Case(tag, "bytes removed", "3 bytes removed at %d, in record %d" % (at, j + 1),
                   Edit(t.data).splice(at, 3, b""), t)
    edit, feeds = Edit(t.data).text_mode()
    if feeds:
        yield Case(tag, "text-mode transfer", "%d LF -> CR LF (first at %d)" % (len(feeds), feeds[0]), edit, t)


def marker_flag(t, rng, corpus):
    """An end-of-file marker where a record's deletion flag belongs, in a table whose count and size
    end the records: the first, a middle and the last record in use. The count and the file's size
    tell that the records go on, and a blank is what the table's application takes the record for.
    A deleted record's flag is left out: nothing tells it from one in use where no other record is
    deleted (tabrescue refuses where one is)."""
    if not t.count or t.record_size < 2 or len(t.data) - t.records_end not in (0, 1):
        return
    last = t.count - 1 if t.eof_marker else None  # with no marker behind it, the marker is the file's end
    for kind, i in (("the first record", 0), ("a middle record", t.count // 2), ("the last record", last)):
        if i is None or (kind != "the first record" and i == 0) or t.data[t.record(i)] != 0x20:
            continue
        at = t.record(i)
        yield Case("marker-flag", kind, "0x1A at %d, the flag of record %d" % (at, i + 1),
                   Edit(t.data).put(at, b"\x1a"), t, t.data)


# (tag, number in the summary, what)
CLASSES = [
    ("size-flip", "1", "stated sizes flipped"),
    ("header+1", "2", "header size one too large"),
    ("wrong-structure", "3", "a wrong structure over the table"),
    ("inserted-byte", "4", "an inserted byte"),
    ("field-length", "5", "a field length byte off by one"),
    ("field-type", "6", "a field type byte with one bit flipped"),
    ("intro-byte", "7", "one bad intro byte"),
    ("foreign-fit", "8", "a foreign header that fits the file"),
    ("garble", "9", "random garble"),
    ("misnamed", "10", "the real fault misnamed"),
    ("sector-zeroed", "+", "a 512-byte sector zeroed"),
    ("block-cut", "+", "cut at a block boundary"),
    ("sector-lost", "+", "the first 512, 1,024 or 4,096 bytes lost: --rebuild"),
    ("records-damaged", "+", "damage inside the records: --salvage"),
    ("marker-flag", "+", "an end-of-file marker where a deletion flag belongs"),
]
MAKERS = {"size-flip": sizes_flipped, "header+1": header_plus_one, "wrong-structure": wrong_structure,
          "inserted-byte": inserted_byte, "field-length": field_length, "field-type": field_type,
          "intro-byte": intro_byte, "foreign-fit": foreign_fit, "garble": garble, "misnamed": misnamed,
          "sector-zeroed": sector_zeroed, "block-cut": block_cut, "sector-lost": sector_lost,
          "records-damaged": records_damaged, "marker-flag": marker_flag}


def cases_for(label, table, corpus, seed, only=None):
    for tag, _, _ in CLASSES:
        if only and tag not in only:
            continue
        rng = random.Random("%s:%s:%s" % (seed, label, tag))
        for case in MAKERS[tag](table, rng, corpus):
            yield case
