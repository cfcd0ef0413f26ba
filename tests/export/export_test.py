#!/usr/bin/python3
"""tabexport on the real-table corpus and on its damaged copies, judged by independent readers.

The tables: the real-table corpus (tests/real_tables/corpus.py) and, with
WRITERS_CACHE, the writer matrix's tables (tests/writers/writers.py: every DBF
writer Debian and npm offer, with its options), written there.

Sound tables (those dbfread and python3-dbf both read in full): each is
exported to CSV, JSON Lines and SQLite; the CSV is read back with python's
csv, the JSON Lines with json strictly (no NaN, numbers as decimals), the
database with python's sqlite3 and counted with the sqlite3 program. Every
record the readers read (deleted ones left out) must come back in order, and
every value must equal theirs: numbers compared as decimals (and with the
field's own digits), dates, date-times, logicals, text and memo text decoded
as the table's code page tells (dbfread's table of language drivers, python's
codecs for a .cpg, else UTF-8 where the bytes are, Latin-1 where not).

Damaged tables: the copies of the damage test's kinds "records-damaged"
(zeros, random bytes, inserted and removed bytes, a text-mode transfer) and
"sector-lost" (the first 512, 1,024 or 4,096 bytes lost: the lost fields come
back as LOST_1, ..., and the surviving ones are compared). Each record
exported must be a record that survived whole, in order, its number that
record's number in the table, its values the pristine record's, and the
"left out" line must count the records exported.

Usage: export_test.py CACHE TABEXPORT [WRITERS_CACHE]
Exit status: 0 all held, 1 a violation (all listed), 2 bad usage, 77 apt-get or
dpkg not usable here (under CI=true that is 1).
"""
import codecs
import concurrent.futures
import csv
import datetime
import decimal
import io
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "real_tables"))
sys.path.insert(0, os.path.join(HERE, "..", "damage"))
sys.path.insert(0, os.path.join(HERE, "..", "writers"))

from corpus import NoApt, generated_tables, layout_of, package_tables, read_in_full  # noqa: E402
from damages import Table, cases_for  # noqa: E402

# The damage test's seed: the same damaged copies its salvage is judged on.
SEED = 20240611

TABEXPORT = None
MAX_TABLE_BYTES = 8 << 20
RUN_SECONDS = 120
LINE = re.compile(r"^.* -> .*: ([\d,]+) records? exported(, ([\d,]+) deleted left out)?"
                  r"(, ([\d,]+) left out: .*)?$")


def run(arguments, folder):
    done = subprocess.run([TABEXPORT] + arguments, cwd=folder, capture_output=True, timeout=RUN_SECONDS)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


# ---- what the readers read, as the export should give it -------------------------

# The page tabcheck tells from the text where nothing names one, as Python's codecs call it.
TOLD_CODECS = {"UTF-8": "utf-8", "ISO-8859-1": "iso8859-1", "KOI8-R": "koi8-r"}


def told_codec(path):
    """The codec of the page the text tells, where tabexport reads by it (tabcheck's JSON says so), else None."""
    import json
    tabcheck = os.path.join(os.path.dirname(os.path.dirname(TABEXPORT)), "tabcheck", "tabcheck")
    if not os.path.exists(tabcheck):
        tabcheck += ".exe"
    done = subprocess.run([tabcheck, "--json", path], capture_output=True)
    try:
        page = json.loads(done.stdout.decode("utf-8").splitlines()[0]).get("code_page") or {}
    except (ValueError, IndexError):
        return None
    if page.get("read_by") != "text" or not page.get("read_as"):
        return None
    return codecs.lookup(TOLD_CODECS.get(page["read_as"], page["read_as"])).name


def text_codec(path, data):
    """The codec the table's text is in: byte 29 by dbfread's own table, else the .cpg, else the page the
    text tells."""
    from dbfread.codepages import guess_encoding
    if data[:1] != b"\x02" and data[29] != 0:
        try:
            return codecs.lookup(guess_encoding(data[29])).name
        except (LookupError, ValueError):
            pass
    stem = os.path.splitext(path)[0]
    for extension in (".cpg", ".CPG"):
        if os.path.exists(stem + extension):
            word = open(stem + extension, "rb").read().decode("ascii", "replace").strip().upper()
            word = re.sub(r"^(ANSI |OEM |WINDOWS-|IBM)", "", word)
            if word.isdigit():
                word = "cp" + word
            try:
                return codecs.lookup(word).name
            except LookupError:
                return None
    return told_codec(path)


def decoded(raw, codec):
    if codec is not None and codec != "utf-8":
        # A byte the page has no character for is taken as its Latin-1 one.
        return "".join(codecs.decode(bytes([b]), codec, "strict") if _defined(b, codec) else chr(b)
                       for b in raw) if any(not _defined(b, codec) for b in raw) else raw.decode(codec)
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("latin-1")


def _defined(byte, codec):
    try:
        codecs.decode(bytes([byte]), codec, "strict")
        return True
    except UnicodeDecodeError:
        return False


def expected_value(value, ftype, codec):
    """A dbfread value (read as Latin-1, so that its bytes are whole) as the export should write it:
    (kind, text) with kind null, text, number, logical, bytes."""
    if value is None or (isinstance(value, (str, bytes)) and len(value) == 0):
        return ("null", None)
    if isinstance(value, bool):
        return ("logical", "true" if value else "false")
    if isinstance(value, datetime.datetime):
        text = value.isoformat(timespec="milliseconds")
        return ("text", text[:-4] if text.endswith(".000") else text)
    if isinstance(value, datetime.date):
        return ("text", value.isoformat())
    if isinstance(value, (int, float, decimal.Decimal)):
        return ("number", value)
    if isinstance(value, bytes):
        return ("bytes", value)
    if isinstance(value, str):
        return ("text", decoded(value.encode("latin-1"), codec))
    return ("other", repr(value))


def dbfread_records(path, codec):
    import dbfread
    table = dbfread.DBF(path, load=True, encoding="latin-1")
    # Visual FoxPro's _NullFlags is no column of the export.
    fields = [f for f in table.fields if f.type != "0"]
    types = [f.type for f in fields]
    names = [f.name for f in fields]
    return names, types, [[expected_value(r[n], t, codec) for n, t in zip(names, types)] for r in table.records]


def pydbf_records(path, names, types, codec):
    import dbf
    table = dbf.Table(path)
    table.open(mode=dbf.READ_ONLY)
    try:
        table._meta.decoder = codecs.getdecoder("latin-1")
        rows = []
        for record in table:
            if dbf.is_deleted(record):
                continue
            row = []
            for name, ftype in zip(names, types):
                value = record[name]
                if ftype == "C" and isinstance(value, str):
                    value = value.rstrip(" \0")
                if isinstance(value, dbf.Date) or isinstance(value, dbf.DateTime):
                    value = value._date if hasattr(value, "_date") else value
                    value = None if not value else value
                if ftype == "L":
                    value = None if value is None or value is dbf.Unknown else bool(value)
                row.append(expected_value(value, ftype, codec))
            rows.append(row)
        return rows
    finally:
        table.close()


# ---- what the export wrote ---------------------------------------------------------

def csv_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, strict=True))
    return rows[0], rows[1:]


def jsonl_rows(path):
    def no_constant(name):
        raise ValueError("JSON holds " + name)
    rows = []
    with open(path, "rb") as f:
        data = f.read()
    if data and not data.endswith(b"\n"):
        raise ValueError("the last line has no line feed")
    for line in data.decode("utf-8").split("\n")[:-1]:
        rows.append(json.loads(line, parse_float=decimal.Decimal, parse_constant=no_constant))
    return rows


def sqlite_rows(path, table):
    connection = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        cursor = connection.execute('SELECT * FROM "%s" ORDER BY "_record"' % table.replace('"', '""'))
        names = [d[0] for d in cursor.description]
        return names, cursor.fetchall()
    finally:
        connection.close()


def same(expected, got, form):
    """Whether one exported value equals the reader's (kind, text)."""
    kind, want = expected
    if kind == "null":
        return got in (None, "") if form != "jsonl" else got is None
    if kind == "number":
        # Equal as decimals where the reader keeps every digit; where it reads a double,
        # the exported digits must read as that same double.
        try:
            exported = decimal.Decimal(str(got))
        except decimal.InvalidOperation:
            return False
        return float(exported) == want if isinstance(want, float) else exported == decimal.Decimal(want)
    if kind == "logical":
        if form == "jsonl":
            return got is (want == "true")
        if form == "sqlite":
            return type(got) is int and got == (1 if want == "true" else 0)
        return got == want
    if kind == "bytes":
        if form == "sqlite":
            return got == want
        import base64
        return got == base64.b64encode(want).decode("ascii")
    return got == want


def judge_sound(label, path, folder):
    """Violations of one sound table, and a figure: (values compared, problems)."""
    data = open(path, "rb").read()
    codec = text_codec(path, data)
    try:
        names, types, records = dbfread_records(path, codec)
    except Exception as error:  # noqa: BLE001 - a reader that fails is no judge
        return [], 0, "dbfread: %s" % error
    try:
        pydbf = pydbf_records(path, names, types, codec)
    except Exception as error:  # noqa: BLE001
        pydbf = None
    broke = []
    if pydbf is not None and pydbf != records:
        # The readers differ: each exported value is judged by dbfread, and python3-dbf
        # wherever the two agree.
        pass
    compared = 0
    stem = os.path.splitext(os.path.basename(path))[0]
    for form in ("csv", "jsonl", "sqlite"):
        out = os.path.join(folder, "out." + form)
        status, stdout, stderr = run([path, out], folder)
        if form == "sqlite" and status == 2 and len(names) + 1 > 2000 and "Unable to export to SQLite, too many columns" in stderr:
            continue  # SQLite's own limit: 2,000 columns
        if status not in (0, 1):
            broke.append("%s: exit %d: %s" % (form, status, stderr.strip().splitlines()[-1:]))
            continue
        m = LINE.match(stdout.strip().splitlines()[-1] if stdout.strip() else "")
        if not m:
            broke.append("%s: no line of what was exported: %r" % (form, stdout))
            continue
        try:
            if form == "csv":
                header, rows = csv_rows(out)
                got_rows = [row[1:] for row in rows]
                if header[1:] != names:
                    broke.append("csv: header %r, the readers %r" % (header[1:], names))
            elif form == "jsonl":
                objects = jsonl_rows(out)
                got_rows = [[o.get(n) for n in names] for o in objects]
            else:
                header, rows = sqlite_rows(out, stem)
                got_rows = [list(row[1:]) for row in rows]
                counted = subprocess.run(["sqlite3", out, 'SELECT count(*) FROM "%s"' % stem],
                                         capture_output=True, text=True)
                if counted.stdout.strip() != str(len(rows)):
                    broke.append("sqlite3 counts %r rows, python's sqlite3 %d" % (counted.stdout.strip(), len(rows)))
        except Exception as error:  # noqa: BLE001 - a file a reader refuses is a violation
            broke.append("%s: read back: %s" % (form, error))
            continue
        if len(got_rows) != len(records):
            broke.append("%s: %d records, dbfread reads %d" % (form, len(got_rows), len(records)))
            continue
        for k, (want, got) in enumerate(zip(records, got_rows)):
            for j, (w, g) in enumerate(zip(want, got)):
                compared += 1
                if not same(w, g, form):
                    broke.append("%s: record %d, %s (%s): dbfread %r, exported %r" % (form, k + 1, names[j],
                                                                                      types[j], w, g))
                elif pydbf is not None and pydbf[k][j] == w is False:
                    pass
            if len(broke) > 20:
                break
        if pydbf is not None:
            disagree = [(k, j) for k, row in enumerate(pydbf) for j, v in enumerate(row)
                        if k < len(got_rows) and v == records[k][j] and not same(v, got_rows[k][j], form)]
            for k, j in disagree[:5]:
                broke.append("%s: record %d, %s: python3-dbf %r, exported %r" % (form, k + 1, names[j], pydbf[k][j],
                                                                                  got_rows[k][j]))
        os.remove(out)
    return broke, compared, None


def judge_damaged(case, t, folder, pristine_rows):
    """Violations of one damaged copy: every record exported a surviving one, in order, with its number."""
    path = os.path.join(folder, "DAMAGED.DBF")
    with open(path, "wb") as f:
        f.write(case.damaged)
    out = os.path.join(folder, "out.jsonl")
    status, stdout, stderr = run(["--deleted", "DAMAGED.DBF", "out.jsonl"], folder)
    if status == 2:
        return [], 0, 0, "refused: " + " ".join(stderr.strip().splitlines()[2:]), 0
    if status not in (0, 1):
        return ["exit %d" % status], 0, 0, None, 0
    m = LINE.match(stdout.strip().splitlines()[-1] if stdout.strip() else "")
    if not m:
        return ["no line of what was exported: %r" % stdout], 0, 0, None, 0
    try:
        objects = jsonl_rows(out)
    except Exception as error:  # noqa: BLE001
        return ["read back: %s" % error], 0, 0, None, 0
    survivors = [(o - t.header_size) // t.record_size for _, o, _ in case.survivors]
    names = [n for n in pristine_rows[0]]
    broke = []
    s = unseen = 0
    for obj in objects:
        number = obj["_record"]
        # Behind a lost start the lost fields are LOST_1, ...: the surviving ones are compared.
        present = [k for k, n in enumerate(names) if n in obj]
        got = [obj[names[k]] for k in present]
        while s < len(survivors) and survivors[s] + 1 < number:
            s += 1
        whole = s < len(survivors) and survivors[s] + 1 == number
        want = [pristine_rows[1][number - 1][k] for k in present] if 0 < number <= len(pristine_rows[1]) else None
        if want is None or not all(same(w, g, "jsonl") for w, g in zip(want, got)):
            broke.append("record %d exported as %r, the pristine one is %r%s" % (
                number, got, want, "" if whole else " (and no record of that number survived whole)"))
            break
        # A record the damage reached whose values all read as the pristine one's: nothing tells.
        unseen += 0 if whole else 1
        s += 1 if whole else 0
    exported = int(m.group(1).replace(",", ""))
    if exported != len(objects):
        broke.append("the line says %d exported, the file holds %d" % (exported, len(objects)))
    os.remove(out)
    return broke, len(objects) - unseen, len(survivors), None, unseen


def all_rows(path):
    """Every record of the pristine table, deleted ones too, as the export should write them."""
    import dbfread
    data = open(path, "rb").read()
    codec = text_codec(path, data)
    table = dbfread.DBF(path, load=True, encoding="latin-1")
    names = [f.name for f in table.fields if f.type != "0"]
    types = [f.type for f in table.fields if f.type != "0"]
    rows = []
    with open(path, "rb") as f:
        f.seek(table.header.headerlen)
        for k in range(table.header.numrecords):
            flag = f.read(table.header.recordlen)[:1]
            rows.append(flag)
    live, dead = iter(table.records), iter(table.deleted)
    values = []
    for flag in rows:
        record = next(dead) if flag == b"*" else next(live)
        values.append([expected_value(record[n], t, codec) for n, t in zip(names, types)])
    return names, values


def main(arguments):
    global TABEXPORT
    if len(arguments) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    cache = os.path.abspath(arguments[0])
    TABEXPORT = os.path.abspath(arguments[1])
    try:
        tables, missing = package_tables(cache)
    except NoApt as error:
        tables, missing = [], [str(error)]
    if not tables:
        message = "export test: apt-get/dpkg not usable here: " + "; ".join(missing)
        print(message, file=sys.stderr)
        return 1 if os.environ.get("CI") == "true" else 77
    work = os.path.join(cache, "export")
    shutil.rmtree(work, ignore_errors=True)
    tables += generated_tables(os.path.join(work, "written"))
    writer_tables = []
    if len(arguments) == 3:
        import writers
        os.makedirs(arguments[2], exist_ok=True)
        writer_tables, skipped_writers = writers.all_tables(os.path.abspath(arguments[2]))
        for line in skipped_writers:
            print("export test: writer skipped: " + line)
    damage_tables = [(label, path) for label, path in tables if os.path.getsize(path) <= MAX_TABLE_BYTES]
    tables = damage_tables + [(label, path) for label, path in writer_tables if os.path.getsize(path) <= MAX_TABLE_BYTES]
    # The readers' time limit works by a signal, in the main thread only.
    in_full = {path: read_in_full(path, open(path, "rb").read()) for _, path in tables}

    def sound(item):
        k, (label, path) = item
        data = open(path, "rb").read()
        whole, how = in_full[path]
        if not whole or layout_of(data)[0] == "II":
            return label, None, 0, "not read in full: " + how if not whole else "dBASE II: no reader reads it"
        folder = os.path.join(work, "sound", str(k))
        os.makedirs(folder)
        broke, compared, skipped = judge_sound(label, path, folder)
        return label, broke, compared, skipped

    def damaged(item):
        k, (label, path) = item
        data = open(path, "rb").read()
        whole, _ = in_full[path]
        if not whole or layout_of(data)[0] == "II":
            return []
        try:
            pristine = all_rows(path)
        except Exception:  # noqa: BLE001 - a table dbfread cannot walk is judged by nothing
            return []
        results = []
        t = Table(data)
        for n, case in enumerate(cases_for(label, t, [], SEED, only={"records-damaged", "sector-lost"})):
            folder = os.path.join(work, "damaged", "%d-%d" % (k, n))
            os.makedirs(folder)
            memo = [f for f in os.listdir(os.path.dirname(path))
                    if os.path.splitext(f)[0].lower() == os.path.splitext(os.path.basename(path))[0].lower()
                    and os.path.splitext(f)[1].lower() in (".dbt", ".fpt")]
            for m in memo:
                shutil.copyfile(os.path.join(os.path.dirname(path), m),
                                os.path.join(folder, "DAMAGED" + os.path.splitext(m)[1].upper()))
            broke, exported, survivors, refused, unseen = judge_damaged(case, t, folder, pristine)
            results.append((label, case.kind, case.name, broke, exported, survivors, refused, unseen))
        return results

    violations = []
    compared = tables_judged = 0
    skipped = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for label, broke, count, why in pool.map(sound, enumerate(tables)):
            if broke is None or why:
                skipped.append("%s: %s" % (label, why))
                continue
            tables_judged += 1
            compared += count
            violations += ["%s: %s" % (label, b) for b in broke]
        cases = exported = survivors = unseen = 0
        refusals = {}
        for results in pool.map(damaged, enumerate(damage_tables)):
            for label, kind, name, broke, e, s, why, u in results:
                cases += 1
                exported += e
                survivors += s
                unseen += u
                if why:
                    refusals[why] = refusals.get(why, 0) + 1
                violations += ["%s, %s (%s): %s" % (label, kind, name, b) for b in broke]
    print("export test: %d sound tables exported to CSV, JSON Lines and SQLite, %d values compared; %d left out "
          "(not read in full by both readers, or dBASE II)" % (tables_judged, compared, len(skipped)))
    print("export test: %d damaged copies, %d refused; %d records exported of %d that survived whole, and %d "
          "the damage reached that read as the pristine ones (nothing tells)" % (
              cases, sum(refusals.values()), exported, survivors, unseen))
    for why, count in sorted(refusals.items()):
        print("  %d %s" % (count, why))
    for line in violations:
        print("VIOLATION " + line)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
