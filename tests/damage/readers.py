"""What each independent reader makes of a table, record by record.

A view holds the field definitions a reader takes, and every record it gives
with the file offset the record was read from, whether it is marked deleted,
and its values. Text is decoded as Latin-1 by every reader, so that a value
compares by its bytes; the language driver byte is judged by the byte
comparison of the rescue, not by how a reader would decode text.

The offsets: python3-dbf, dbfdump and ogrinfo read record j at header size +
j x record size as they take them from the header; dbfread walks from the
header size, reading 1 + the field lengths for a record that begins with a
blank or *, skipping the stated record size for any other, and stopping at
0x1A or the end of the file. The walk here is dbfread's own, kept with the
offsets; the values are its field parser's.
"""
import bisect
import codecs
import os
import re
import shutil
import signal
import subprocess

READ_SECONDS = 15      # one reader on one table


class View:
    def __init__(self, reader, error=None, fields=(), records=(), record_size=0):
        self.reader = reader
        self.error = error            # None, or why the reader rejects the table
        self.fields = tuple(fields)   # what the reader takes each field for
        self.records = list(records)  # (offset, deleted, values), in the order read
        self.record_size = record_size

    def by_offset(self):
        return {offset: (deleted, values) for offset, deleted, values in self.records}


class ReadTimeout(Exception):
    pass


def on_alarm(signum, frame):
    raise ReadTimeout()


def in_process(reader, call, path):
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(READ_SECONDS)
    try:
        return call(path)
    except ReadTimeout:
        return View(reader, "does not end within %d s" % READ_SECONDS)
    except Exception as error:  # a reader that rejects the table
        said = str(error).replace(path, os.path.basename(path))  # the same words for every copy
        return View(reader, "%s: %s" % (type(error).__name__, said[:200]))
    finally:
        signal.alarm(0)


def stated_sizes(path):
    with open(path, "rb") as f:
        head = f.read(12)
    return int.from_bytes(head[8:10], "little"), int.from_bytes(head[10:12], "little")


# ---- dbfread ---------------------------------------------------------------------

def read_dbfread(path):
    import dbfread

    class Walk(dbfread.DBF):
        def walk(self):
            with open(self.filename, "rb") as infile, self._open_memofile() as memofile:
                parse = self.parserclass(self, memofile).parse
                infile.seek(self.header.headerlen, 0)
                while True:
                    offset = infile.tell()
                    flag = infile.read(1)
                    if flag in (b" ", b"*"):
                        yield offset, flag == b"*", tuple(repr(parse(field, infile.read(field.length)))
                                                          for field in self.fields)
                    elif flag in (b"\x1a", b""):
                        return
                    else:
                        infile.seek(self.header.recordlen - 1, 1)

    table = Walk(path, load=False, encoding="latin-1")
    fields = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
    return View("dbfread", None, fields, table.walk(), 1 + sum(f.length for f in table.fields))


# ---- python3-dbf -----------------------------------------------------------------

def read_pydbf(path):
    import dbf
    table = dbf.Table(path)
    table.open(mode=dbf.READ_ONLY)
    try:
        table._meta.decoder = codecs.getdecoder("latin-1")
        start, size = table._meta.header.start, table._meta.header.record_length
        records = []
        for record in table:
            values = tuple(repr(record[name]) for name in table.field_names)
            records.append((start + dbf.recno(record) * size, bool(dbf.is_deleted(record)), values))
        if len(records) != len(table):
            return View("python3-dbf", "reads %d records, its header states %d" % (len(records), len(table)))
        return View("python3-dbf", None, table.structure(), records, size)
    finally:
        table.close()


# ---- shapelib's dbfdump ----------------------------------------------------------

def run_reader(reader, command, folder):
    try:
        done = subprocess.run(command, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                              timeout=READ_SECONDS, env=dict(os.environ, LC_ALL="C"))
    except subprocess.TimeoutExpired:
        return None, "does not end within %d s" % READ_SECONDS
    if done.returncode < 0:
        return None, "killed by signal %d" % -done.returncode
    return done, None


def read_dbfdump(path):
    folder, name = os.path.split(path)
    done, error = run_reader("dbfdump", ["dbfdump", "-h", "-r", "-m", "./" + name], folder)
    if error:
        return View("dbfdump", error)
    out = done.stdout
    if done.returncode != 0 or done.stderr.strip():
        why = (done.stderr or out).decode("latin-1").strip().splitlines() or ["exit %d" % done.returncode]
        return View("dbfdump", "exit %d: %s" % (done.returncode, why[-1][:200]))
    header, _, body = out.partition(b"\n\n")
    hs, rs = stated_sizes(path)
    # "Record: J" opens each record's block of "NAME: value" lines; a deleted one ends in "(DELETED)".
    records = []
    for match in re.finditer(rb"^Record: (\d+)\n(.*?)(?=^Record: \d+\n|\Z)", body, re.M | re.S):
        block = match.group(2)
        deleted = block.endswith(b"(DELETED)\n")
        records.append((hs + int(match.group(1)) * rs, deleted, block.decode("latin-1")))
    return View("dbfdump", None, header.decode("latin-1").splitlines(), records, rs)


# ---- GDAL's ogrinfo ----------------------------------------------------------------

def read_ogrinfo(path):
    folder, name = os.path.split(path)
    # No recoding by the language driver byte: values compare by their bytes.
    done, error = run_reader("ogrinfo", ["ogrinfo", "-ro", "-al", "--config", "SHAPE_ENCODING", "", "./" + name],
                             folder)
    if error:
        return View("ogrinfo", error)
    said = (done.stderr + done.stdout).decode("latin-1").splitlines()
    err = [line for line in said if line.startswith(("ERROR", "FAILURE", "Unable"))]
    if done.returncode != 0 or any(line.startswith("ERROR") for line in err):
        return View("ogrinfo", "exit %d: %s" % (done.returncode, " ".join(err[:2])[:200] or "no reason given"))
    out = done.stdout
    first = out.find(b"\nOGRFeature(")
    layer = out[:first + 1] if first >= 0 else out
    # The field definitions stand behind the layer's SRS; the metadata (the date) is no field.
    fields = layer.split(b"Layer SRS WKT:\n", 1)[-1].decode("latin-1").splitlines()[1:]
    hs, rs = stated_sizes(path)
    records = []
    if first >= 0:
        for match in re.finditer(rb"^OGRFeature\([^\n]*\):(\d+)\n(.*?)(?=^OGRFeature\(|\Z)", out[first + 1:],
                                 re.M | re.S):
            records.append((hs + int(match.group(1)) * rs, False, match.group(2).decode("latin-1")))
    return View("ogrinfo", None, fields, records, rs)


# ---- dBASE II, which none of the readers above reads ------------------------------

def read_dbase2(path):
    """The II layout read by hand, where no independent reader is to be had: what a reader
    of the layout needs, checked, and the records split into their fields."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:1] != b"\x02":
        return View("II bytes", "version byte %s is not 0x02" % data[:1].hex())
    if len(data) < 521 or data[520] not in (0x0D, 0x00):
        return View("II bytes", "no header terminator at 520")
    count, size = int.from_bytes(data[1:3], "little"), int.from_bytes(data[6:8], "little")
    fields = []
    for k in range(32):
        slot = data[8 + 16 * k:24 + 16 * k]
        if slot[0] in (0x00, 0x0D):
            break
        fields.append((slot[:11].split(b"\0")[0].decode("latin-1"), chr(slot[11]), slot[12], slot[15]))
    if size != 1 + sum(f[2] for f in fields):
        return View("II bytes", "record size %d is not 1 + the field lengths" % size)
    records = []
    for j in range(count):
        offset = 521 + j * size
        record = data[offset:offset + size]
        if len(record) < size:
            return View("II bytes", "the file ends inside record %d" % (j + 1))
        if record[:1] not in (b" ", b"*"):
            return View("II bytes", "record %d begins with neither a blank nor *" % (j + 1))
        values, at = [], 1
        for field in fields:
            values.append(record[at:at + field[2]].hex())
            at += field[2]
        records.append((offset, record[:1] == b"*", tuple(values)))
    return View("II bytes", None, fields, records, size)


READERS = {
    "dbfread": lambda path: in_process("dbfread", read_dbfread, path),
    "python3-dbf": lambda path: in_process("python3-dbf", read_pydbf, path),
    "dbfdump": read_dbfdump,
    "ogrinfo": read_ogrinfo,
    "II bytes": read_dbase2,
}


def available():
    """The readers to be had here, and what is missing."""
    have, missing = [], []
    for module, reader in (("dbfread", "dbfread"), ("dbf", "python3-dbf")):
        try:
            __import__(module)
            have.append(reader)
        except ImportError:
            missing.append("python3 module %s" % module)
    for program in ("dbfdump", "ogrinfo"):
        (have if shutil.which(program) else missing).append(program)
    return have, missing


def read_all(path, readers):
    return {reader: READERS[reader](path) for reader in readers}


# ---- judging a view against the original's -----------------------------------------

def show(value, width=60):
    text = repr(value)
    return text if len(text) <= width else text[:width - 3] + "..."


def differs(original, got):
    """None when the reader reads the table as it read the original; else the first difference."""
    if got.error:
        return "fails: " + got.error
    if got.fields != original.fields:
        k = next((k for k, (a, b) in enumerate(zip(original.fields, got.fields)) if a != b),
                 min(len(original.fields), len(got.fields)))
        return "field definitions differ at %d: %s, not %s" % (
            k + 1, show(got.fields[k] if k < len(got.fields) else "none"),
            show(original.fields[k] if k < len(original.fields) else "none"))
    for j, (a, b) in enumerate(zip(original.records, got.records)):
        if a[1:] != b[1:]:
            return "record %d reads %s, not %s" % (j + 1, show(b[1:]), show(a[1:]))
    if len(got.records) != len(original.records):
        return "reads %d records, not %d" % (len(got.records), len(original.records))
    return None


def misreads_survivors(original, got, survivors, file_size):
    """None when the reader reads every record that survived whole as the original's, and
    reads no record over their bytes, none cut short and no more records than the original
    holds. survivors: (damaged offset, original offset, size), the damaged offset being where
    the record lies in the rescued file too."""
    if got.error:
        return "fails: " + got.error
    if got.fields != original.fields:
        return differs(original, got)
    want = original.by_offset()
    at = {p: a for p, a, _ in survivors}
    starts = [p for p, _, _ in survivors]
    size = survivors[0][2] if survivors else 0
    seen = set()
    for j, (offset, deleted, values) in enumerate(got.records):
        if offset in at:
            seen.add(offset)
            if want.get(at[offset]) != (deleted, values):
                return "record %d (at %d, the original's at %d) reads %s, not %s" % (
                    j + 1, offset, at[offset], show((deleted, values)), show(want.get(at[offset], "none")))
            continue
        if offset + got.record_size > file_size:
            return "record %d (at %d) is cut off by the end of the file at %d" % (j + 1, offset, file_size)
        # The survivor that begins at or before the record, or else the next one.
        k = bisect.bisect_right(starts, offset) - 1
        if k < 0 or starts[k] + size <= offset:
            k += 1
        if k < len(starts) and starts[k] < offset + max(got.record_size, 1) and starts[k] + size > offset:
            return "record %d (at %d, %d bytes) lies over the surviving record at %d" % (
                j + 1, offset, got.record_size, starts[k])
    for p, a, _ in survivors:
        if p not in seen and a in want:
            return "does not read the surviving record at %d (the original's at %d)" % (p, a)
    if len(got.records) > len(original.records):
        return "reads %d records, the original %d" % (len(got.records), len(original.records))
    return None
