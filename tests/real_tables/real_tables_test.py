#!/usr/bin/python3
"""tabcheck on real tables: no false alarm, and no printed rescue that harms a record.

The corpus is taken at test time: the .DBF tables (with their .DBT/.FPT memo
files) that Debian packages ship, fetched with `apt-get download` and unpacked
with `dpkg -x` into the cache folder, so that a rerun downloads nothing. Beside
them: tables written here by Python's dbf module (dBASE III, Clipper, FoxPro
and Visual FoxPro, with and without memo, empty, with deleted records, and
with records that end just past a 128 KiB block); quirks of real writers made
from one of them (no end-of-file marker, bytes behind it, stale bytes behind a
name's NUL, an 11-character name, a header of 32 x n + 34 bytes, a name that
reads as an option, a folder holding a one-character file name); and tables
written byte by byte (no fields, 2046 fields, dBASE II plain, padded behind
its records as old writers did, and with a stale slot behind a blank one).

A table counts as read in full when dbfread and Python's dbf module both read
all its records without error; a dBASE II table, which neither reads, by the
byte check below. Every table read in full must be called sound (exit 0).

Each such table is then damaged in copies: record count set to 0, intro
zeroed, record size zeroed, last 10 bytes cut (which leaves a padded table
sound), and a header of 32 x n + 34 bytes (one 0x00 in front of the records,
the stated header size raised by one: still sound). tabcheck must call each
damaged copy not sound (exit 1), unless every reader still reads it in full.
The commands it prints are run once with sh in the copy's folder, SOUND filled
in with a pristine copy in another folder; where it offers both a tabglean
salvage and a sound table in its place, each route is run on a copy of its
own. Then the records must equal the original's byte for byte (those left
whole by a cut), the header too but for the bytes that no evidence can restore
once the intro is rebuilt (the date and the language driver), and tabcheck
must call the table sound. Where it prints no command it must name the program
that can rescue the table. Its output must hold no raw control byte.

Usage: real_tables_test.py CACHE TABMEND TABGLEAN TABCHECK [TABRESCUE]
The programs' folders lead PATH for the printed commands. Exit status: 0 all
held, 1 a violation (all listed at the end), 2 bad usage, 77 apt-get or dpkg
are not usable here (not one package to be had; under CI that is 1). tabcheck's whole output for every run is kept in
CACHE/tabcheck-output.log.
"""
import codecs
import concurrent.futures
import glob
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time

# Small packages that ship shapefile attribute tables (about 20 MB together).
# A package missing from this release's archive is reported and left out.
PACKAGES = [
    "r-cran-sf", "r-cran-spdata", "r-cran-foreign", "r-cran-spdep", "r-cran-maptools", "r-cran-rgdal",
    "python3-geopandas", "python3-cartopy", "python3-libpysal", "python3-mapnik",
    "golang-github-jonas-p-go-shp-dev", "php-phpmyadmin-shapefile",
]
MEMO_EXTENSIONS = (".dbt", ".fpt")
READ_SECONDS = 20      # one reader on one table
PROGRAM_SECONDS = 60   # one run of tabcheck or of one printed command

# Outcomes that break the rules; every other outcome is allowed.
BAD = {"FALSE ALARM", "MISSED DAMAGE", "RESCUE HARMED", "rescue failed", "rescue incomplete", "not sound after",
       "not sound after, as the pristine", "no rescue", "wrong status", "changed", "raw control bytes",
       "UNDO FAILED"}

PROGRAMS = {}          # name -> path, of the programs under test
PROGRAM_PATH = ""      # PATH for the printed commands: the programs' folders first


# ---- the corpus: Debian packages ----------------------------------------------

class NoApt(Exception):
    pass


def apt_download(packages, folder):
    """Downloads what is not cached yet; gives the packages that could not be had."""
    if shutil.which("apt-get") is None or shutil.which("dpkg") is None:
        raise NoApt("apt-get or dpkg not found")
    wanted = [p for p in packages if not glob.glob(os.path.join(folder, p + "_*.deb"))]
    if not wanted:
        return []
    # All in one call first; one by one where that fails, to learn which cannot be had.
    subprocess.run(["apt-get", "download"] + wanted, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL)
    wanted = [p for p in wanted if not glob.glob(os.path.join(folder, p + "_*.deb"))]
    updated = False
    missing = []
    for package in wanted:
        for attempt in range(2):
            done = subprocess.run(["apt-get", "download", package], cwd=folder, capture_output=True,
                                  stdin=subprocess.DEVNULL)
            if done.returncode == 0 and glob.glob(os.path.join(folder, package + "_*.deb")):
                break
            error = done.stderr.decode(errors="replace")
            no_list = "Unable to locate package" in error or "has no installation candidate" in error
            if attempt == 0 and no_list and not updated and os.geteuid() == 0:
                subprocess.run(["apt-get", "update", "-q"], capture_output=True, stdin=subprocess.DEVNULL)
                updated = True
                continue
            if "Permission denied" in error or "are you root" in error:
                raise NoApt(error.strip())
            missing.append("%s (%s)" % (package, error.strip().splitlines()[-1] if error.strip() else
                                        "apt-get exit %d" % done.returncode))
            break
    return missing


def unpack_tables(deb, target):
    """Keeps the .DBF files of a package, with the memo files beside them."""
    scratch = target + ".unpacking"
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    subprocess.run(["dpkg", "-x", deb, scratch], check=True, capture_output=True)
    kept = 0
    for root, _, files in os.walk(scratch):
        lower = {f.lower(): f for f in files}
        for name in files:
            stem, extension = os.path.splitext(name)
            if extension.lower() != ".dbf":
                continue
            keep = [name] + [lower[stem.lower() + m] for m in MEMO_EXTENSIONS if stem.lower() + m in lower]
            destination = os.path.join(target, os.path.relpath(root, scratch))
            os.makedirs(destination, exist_ok=True)
            for f in keep:
                shutil.copyfile(os.path.join(root, f), os.path.join(destination, f))
            kept += 1
    shutil.rmtree(scratch)
    open(os.path.join(target, ".unpacked"), "w").close()
    return kept


def package_tables(cache):
    debs = os.path.join(cache, "debs")
    os.makedirs(debs, exist_ok=True)
    missing = apt_download(PACKAGES, debs)
    tables = []
    for package in PACKAGES:
        found = glob.glob(os.path.join(debs, package + "_*.deb"))
        if not found:
            continue
        target = os.path.join(cache, "tables", package)
        if not os.path.exists(os.path.join(target, ".unpacked")):
            shutil.rmtree(target, ignore_errors=True)
            unpack_tables(found[0], target)
        for root, _, files in os.walk(target):
            for name in sorted(files):
                if name.lower().endswith(".dbf"):
                    path = os.path.join(root, name)
                    label = package + ":" + os.path.relpath(path, target).split("/")[-1]
                    tables.append((label, path))
    return tables, missing


def memo_beside(path):
    folder, name = os.path.split(path)
    stem = os.path.splitext(name)[0].lower()
    for f in sorted(os.listdir(folder)):
        low = f.lower()
        if os.path.splitext(low)[0] == stem and os.path.splitext(low)[1] in MEMO_EXTENSIONS:
            return os.path.join(folder, f)
    return None


# ---- the corpus: tables written here -------------------------------------------

def text(i, width):
    words = ["alder", "birch", "cedar", "elm", "fir", "hazel", "larch", "oak", "pine", "rowan", "yew"]
    s = " ".join(words[(i * 7 + k * 3) % len(words)] for k in range(1 + i % 5)) + " %d" % i
    return s[:width]


def write_pydbf(path, dbf_type, layout, count, deleted=()):
    import dbf
    table = dbf.Table(path, layout, dbf_type=dbf_type)
    table.open(mode=dbf.READ_WRITE)
    fields = [f.split()[1] for f in layout.split(";")]
    for i in range(count):
        row = []
        for field in fields:
            kind = field[0]
            width = int(re.search(r"\((\d+)", field).group(1)) if "(" in field else 0
            row.append(text(i, width) if kind == "C" else
                       (i * 37 % 10007) / 4 if kind == "N" else
                       dbf.Date(1990 + i % 30, 1 + i % 12, 1 + i % 28) if kind == "D" else
                       i % 3 == 0 if kind == "L" else
                       i * 11 - 500 if kind == "I" else
                       ("" if i % 4 == 3 else ("memo %d: " % i) + text(i, 60) * (1 + i % 9)))
        table.append(tuple(row))
    for index in deleted:
        dbf.delete(table[index])
    table.close()


def iii_table(fields, records):
    """A dBASE III table as the layout has it, 32 x n + 33 bytes of header."""
    header_size = 32 + 32 * len(fields) + 1
    record_size = 1 + sum(f[2] for f in fields)
    data = bytes([3, 126, 12, 22]) + len(records).to_bytes(4, "little") + header_size.to_bytes(2, "little") + \
        record_size.to_bytes(2, "little") + bytes(20)
    data += b"".join(n.ljust(11, b"\0") + t + bytes(4) + bytes([length, decimals]) + bytes(14)
                     for n, t, length, decimals in fields)
    return data + b"\r" + b"".join(records) + b"\x1a"


def dbase2_table(records, pad_to, stale_slot=False):
    """A dBASE II table: 8-byte intro, 32 slots of 16 bytes, terminator at 520."""
    fields = [(b"NAME", b"C", 10, 0), (b"QTY", b"N", 5, 0), (b"OK", b"L", 1, 0)]
    record_size = 1 + sum(f[2] for f in fields)
    data = bytes([2]) + len(records).to_bytes(2, "little") + bytes([7, 14, 94]) + record_size.to_bytes(2, "little")
    slots = b"".join(n.ljust(11, b"\0") + t + bytes([length, 0, 0, decimals]) for n, t, length, decimals in fields)
    if stale_slot:
        slots += bytes(16) + b"OLDNOTE".ljust(11, b"\0") + b"C" + bytes([40, 0, 0, 0])
    data += slots.ljust(512, b"\0") + b"\r"
    data += b"".join(records) + b"\x1a"
    stale = b"".join(b" OLD%-7d%5dF" % (i, i) for i in range(200))
    return data + stale[:max(0, pad_to - len(data))]


def generated_tables(folder):
    """Writes the tables of its own; gives (label, path)."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    plain = "NAME C(20); QTY N(10,2); BORN D; OK L"
    made = [
        # label, dbf type, layout, records, deleted
        ("db3", "db3", plain, 40, (3, 17)),
        ("db3-memo", "db3", plain + "; NOTE M", 40, (0, 39)),
        ("db3-empty", "db3", plain, 0, ()),
        ("db3-memo-empty", "db3", plain + "; NOTE M", 0, ()),
        ("clp", "clp", plain, 25, (5,)),
        ("clp-memo", "clp", plain + "; NOTE M", 25, (24,)),
        ("fp-memo", "fp", plain + "; NOTE M", 30, (1,)),
        ("fp-memo-empty", "fp", plain + "; NOTE M", 0, ()),
        ("vfp", "vfp", plain + "; COUNT I", 30, (2, 29)),
        ("vfp-memo", "vfp", plain + "; NOTE M", 30, (7,)),
        ("vfp-empty", "vfp", plain, 0, ()),
        ("vfp-memo-empty", "vfp", plain + "; NOTE M", 0, ()),
        # records x record size just past a multiple of 128 KiB
        ("db3-1311x100", "db3", "TEXT C(99)", 1311, (1310,)),
        ("db3-2622x50", "db3", "TEXT C(49)", 2622, ()),
        ("db3-4370x30", "db3", "TEXT C(29)", 4370, (0,)),
        ("db3-2621x100", "db3", "TEXT C(99)", 2621, ()),  # header + records just past 2 blocks
        ("db3-memo-1311x100", "db3", "TEXT C(89); NOTE M", 1311, (9,)),
        ("vfp-1311x100", "vfp", "TEXT C(99)", 1311, ()),
        ("vfp-memo-1311x100", "vfp", "TEXT C(95); NOTE M", 1311, (100,)),
    ]
    tables = []
    for label, dbf_type, layout, count, deleted in made:
        path = os.path.join(folder, label, "T%s.dbf" % label.replace("-", "_").upper()[:5])
        os.makedirs(os.path.dirname(path))
        write_pydbf(path, dbf_type, layout, count, deleted)
        tables.append(("pydbf:" + label, path))

    # Quirks of real writers, made from a plain dBASE III table.
    with open(tables[0][1], "rb") as f:
        base = f.read()
    header_size = int.from_bytes(base[8:10], "little")
    quirks = {
        "no-eof-marker": base[:-1],
        "eof-twice": base + b"\x1a",
        "eof-then-lf": base + b"\n",
        "name-stale-bytes": base[:32] + b"NAME\0\0\0\0g\x15r" + base[43:],
        "name-11-chars": base[:32] + b"NAMEISELEVN" + base[43:],
        "header-32n+34": base[:8] + (header_size + 1).to_bytes(2, "little") + base[10:header_size] +
                         b"\0" + base[header_size:],
    }
    for label, data in quirks.items():
        path = os.path.join(folder, label, "QUIRK.DBF")
        os.makedirs(os.path.dirname(path))
        with open(path, "wb") as f:
            f.write(data)
        tables.append(("quirk:" + label, path))

    # A name that reads as an option, and a folder holding a one-character file name.
    for label, name in (("dash-name", "-s0.DBF"), ("glob-trap", "GLOB.DBF")):
        path = os.path.join(folder, label, name)
        os.makedirs(os.path.dirname(path))
        shutil.copyfile(tables[0][1], path)
        tables.append(("quirk:" + label, path))

    def by_bytes(label, name, data):
        path = os.path.join(folder, label, name)
        os.makedirs(os.path.dirname(path))
        with open(path, "wb") as f:
            f.write(data)
        tables.append(("bytes:" + label, path))

    # No fields at all (header 33, record size 1), here with the end-of-file marker.
    by_bytes("no-fields-eof", "NOFIELDS.DBF", iii_table([], [b" "] * 71))
    # As many fields as a header can hold: 2046, header size 65505.
    fields = [(b"F%04d" % i, b"C", 1, 0) for i in range(2046)]
    by_bytes("db3-2046-fields", "WIDE.DBF",
             iii_table(fields, [b" " + bytes(65 + (i + k) % 26 for k in range(2046)) for i in range(3)]))

    records = [(b"*" if i == 4 else b" ") + b"%-10s%5dT" % (b"REC%d" % i, i * 7) for i in range(9)]
    by_bytes("dbase2", "PLAINII.DBF", dbase2_table(records, 0))
    by_bytes("dbase2-padded", "OLDII.DBF", dbase2_table(records, 2048))
    # A blank slot with the slot of a removed field behind it: OLDNOTE C 40.
    by_bytes("dbase2-stale-slot", "STALEII.DBF", dbase2_table(records, 0, stale_slot=True))
    return tables


# ---- layout facts the test needs -------------------------------------------------

def layout_of(data):
    """(layout, intro size, header size, record size, stated count) as the table states them."""
    if data[:1] == b"\x02":
        return ("II", 8, 521, int.from_bytes(data[6:8], "little"), int.from_bytes(data[1:3], "little"))
    return ("III", 32, int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little"),
            int.from_bytes(data[4:8], "little"))


def with_count(data, count):
    layout = layout_of(data)[0]
    if layout == "II":
        return data[:1] + count.to_bytes(2, "little") + data[3:]
    return data[:4] + count.to_bytes(4, "little") + data[8:]


def dbase2_byte_check(data):
    """What a reader needs of a dBASE II table, checked by hand: None when it holds."""
    layout, _, header_size, record_size, count = layout_of(data)
    if len(data) < 521 or data[520] not in (0x0D, 0x00):
        return "no header terminator at 520"
    lengths = 0
    for k in range(32):
        slot = data[8 + 16 * k:24 + 16 * k]
        if slot[0] in (0x00, 0x0D):
            break
        lengths += slot[12]
    if record_size != 1 + lengths:
        return "record size %d is not 1 + the field lengths %d" % (record_size, lengths)
    if header_size + count * record_size > len(data):
        return "the file ends inside record %d" % ((len(data) - header_size) // record_size + 1)
    for i in range(count):
        if data[header_size + i * record_size] not in b" *":
            return "record %d begins with neither a blank nor *" % (i + 1)
    return None


# ---- the independent readers -----------------------------------------------------

class ReadTimeout(Exception):
    pass


def on_alarm(signum, frame):
    raise ReadTimeout()


def timed(call, *args):
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(READ_SECONDS)
    try:
        return call(*args)
    except ReadTimeout:
        return "does not end within %d s" % READ_SECONDS
    except Exception as error:  # a reader that rejects the table
        return "%s: %s" % (type(error).__name__, str(error)[:160])
    finally:
        signal.alarm(0)


def read_dbfread(path, count):
    import dbfread
    table = dbfread.DBF(path, load=True, char_decode_errors="replace")
    got = len(table.records) + len(table.deleted)
    return None if got == count else "reads %d records, the header states %d" % (got, count)


def read_pydbf(path, count):
    import dbf
    table = dbf.Table(path)
    table.open(mode=dbf.READ_ONLY)
    try:
        # Text decoding is not what this test judges.
        table._meta.decoder = codecs.getdecoder("latin-1")
        got = 0
        for record in table:
            for name in table.field_names:
                record[name]
            got += 1
        return None if got == count == len(table) else "reads %d records, the header states %d" % (got, count)
    finally:
        table.close()


def read_in_full(path, data):
    """(True, how) when the independent readers read every record; (False, why) when not."""
    layout, _, _, _, count = layout_of(data)
    results = {"dbfread": timed(read_dbfread, path, count), "python3-dbf": timed(read_pydbf, path, count)}
    if layout == "II" and all(results.values()):
        problem = dbase2_byte_check(data)
        if problem is None:
            return True, "byte check (dbfread: %s; python3-dbf: %s)" % (results["dbfread"], results["python3-dbf"])
        return False, "byte check: " + problem
    failed = ["%s: %s" % (reader, why) for reader, why in results.items() if why]
    return (False, "; ".join(failed)) if failed else (True, "dbfread and python3-dbf")


# ---- tabcheck and the commands it prints -----------------------------------------

CONTROL = re.compile(rb"[\x00-\x08\x0b-\x1f\x7f]")


def run_tabcheck(folder, name):
    try:
        argument = "./" + name if name.startswith("-") else name  # as a user names such a file
        done = subprocess.run([PROGRAMS["tabcheck"], argument], cwd=folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=PROGRAM_SECONDS)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired as timeout:
        return "timeout", timeout.stdout or b"", timeout.stderr or b""


def printed_commands(out):
    """The rescues tabcheck prints, each a list of commands with what to answer on standard
    input; a line "\tor ..." begins the next rescue."""
    groups = [[]]
    for line in out.decode(errors="replace").splitlines():
        if line.startswith("\tor"):
            groups.append([])
            continue
        if not line.startswith("\t\t"):
            continue
        answers = re.match(r"\t\t\(answer Y for fields 1 to (\d+) and n for field (\d+)\)", line)
        if answers and groups[-1]:
            groups[-1][-1][1] = "Y\n" * int(answers.group(1)) + "n\n"
        elif not line.startswith("\t\t("):
            groups[-1].append([line[2:], ""])
    return [group for group in groups if group]


def reason_lines(out, err):
    """Lines that name a program that can rescue the table (not commands, not the check-again line)."""
    lines = []
    for line in (out + err).decode(errors="replace").splitlines():
        if line.startswith("\t\t") and not line.startswith("\t\t("):
            continue
        if line.startswith("\tThen check again"):
            continue
        if re.search(r"\btab(rescue|mend|glean)\b", line):
            lines.append(line.strip())
    return lines


def words_of(command):
    try:
        return shlex.split(command)
    except ValueError:  # quoting that sh would reject too; running it shows that
        return command.split()


def rescue_routes(groups):
    """The routes a user can take, one for each rescue printed: tabrescue's in one step, the one
    by hand with the table's own evidence ("own"), the one with a sound table ("SOUND")."""
    if len(groups) == 1:
        return [("", groups[0])]
    routes = []
    for group in groups:
        first = words_of(group[0][0])[:1]
        name = " tabrescue" if first == ["tabrescue"] else \
            " SOUND" if any(re.search(r"\bSOUND\b", c) for c, _ in group) else " own"
        routes.append((name, group))
    return routes


def run_commands(folder, commands, sound_path):
    """Runs the printed commands in order; gives None or what went wrong."""
    environment = dict(os.environ, PATH=PROGRAM_PATH)
    for command, answers in commands:
        line = re.sub(r"\bSOUND\b", lambda _: shlex.quote(sound_path), command)
        # No terminal to answer tabrescue's question on: told, as a script tells it.
        line = re.sub(r"^tabrescue (?!--)", "tabrescue --yes ", line)
        try:
            done = subprocess.run(["sh", "-c", line], cwd=folder, input=answers.encode(), capture_output=True,
                                  env=environment, timeout=PROGRAM_SECONDS)
        except subprocess.TimeoutExpired:
            return "`%s` does not end within %d s" % (line, PROGRAM_SECONDS)
        if done.returncode != 0:
            return "`%s` ended with %d: %s" % (line, done.returncode,
                                              (done.stderr or done.stdout).decode(errors="replace").strip()[-300:])
    return None


# ---- one table: pristine, then each damage ---------------------------------------

def damages(data):
    """(name, damaged bytes, expected bytes, expected tabcheck status, intro lost)."""
    layout, intro, header_size, record_size, count = layout_of(data)
    made = []
    if count > 0:
        made.append(("count-0", with_count(data, 0), data, 1, False))
    made.append(("intro-zeroed", bytes(intro) + data[intro:], data, 1, True))
    cut = data[:-10]
    keep = min(count, max(0, (len(cut) - header_size) // record_size)) if record_size else 0
    if keep == count and len(cut) >= header_size:
        made.append(("cut-10", cut, data, 0, False))  # only bytes behind the records were cut
    else:
        expected = with_count(data, keep)[:header_size + keep * record_size]
        made.append(("cut-10", cut, expected, 1, False))
    if layout == "III":
        made.append(("record-size-0", data[:10] + bytes(2) + data[12:], data, 1, True))
    if layout == "III" and len(data) >= header_size:
        wider = data[:8] + (header_size + 1).to_bytes(2, "little") + data[10:header_size] + b"\0" + data[header_size:]
        made.append(("header-32n+34", wider, None, 0, False))
    return made


def compare_rescued(rescued, expected, intro_lost):
    """None when the rescue gave back the table; else what differs."""
    layout, _, header_size, record_size, count = layout_of(expected)
    # Once the intro is lost, nothing tells its date and language driver; and
    # tabglean ends a II field list of fewer than 32 fields with 0x00, not 0x0D.
    free = ({3, 4, 5, 520} if layout == "II" else {1, 2, 3, 29}) if intro_lost else set()
    end = header_size + count * record_size
    if len(rescued) < header_size:
        return "the file ends at %d, inside the header of %d bytes" % (len(rescued), header_size)
    if len(rescued) < end or rescued[header_size:end] != expected[header_size:end]:
        first = next((i for i in range(header_size, min(end, len(rescued)))
                      if rescued[i] != expected[i]), min(end, len(rescued)))
        record = (first - header_size) // record_size + 1 if record_size else 0
        return "record bytes differ from offset %d (record %d of %d; file %d bytes, records end at %d)" % (
            first, record, count, len(rescued), end)
    changed = [i for i in range(header_size) if i not in free and (i >= len(rescued) or rescued[i] != expected[i])]
    if changed:
        return "header bytes differ at %s (was %s, now %s)" % (
            changed[:8], expected[changed[0]:changed[0] + 4].hex(), rescued[changed[0]:changed[0] + 4].hex())
    behind = rescued[end:]
    if behind not in (b"", b"\x1a", expected[end:]):
        return "INCOMPLETE: %d bytes left behind the records: %r" % (len(behind), behind[:16])
    return None


def warnings(err):
    return sorted(set(re.sub(r"\d+", "N", line) for line in err.decode(errors="replace").splitlines()
                      if line.startswith("WARNING")))


def short(out, err):
    """tabcheck's verdict, warnings and advice, on one line for the report."""
    keep = [line.strip() for line in err.decode(errors="replace").splitlines()
            if not line.startswith(("TABCHECK", "-- "))]
    for line in out.decode(errors="replace").splitlines():
        s = line.strip()
        if s.startswith("verdict:") or line.startswith("\t\t"):
            keep.append(s)
    return " | ".join(keep)


def check_table(job):
    """Everything about one table; gives (label, facts, read in full, report lines,
    violations, outcome classes, tabcheck's words)."""
    label, source, work = job
    lines, violations, classes, log = [], [], [], []
    with open(source, "rb") as f:
        data = f.read()
    name = os.path.basename(source)
    memo = memo_beside(source)
    memo_bytes = open(memo, "rb").read() if memo else None

    def place(folder, table_bytes):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(table_bytes)
        if memo:
            shutil.copyfile(memo, os.path.join(folder, os.path.basename(memo)))
        if label.endswith("glob-trap"):
            open(os.path.join(folder, "7"), "w").close()  # what an unquoted ? would match
        return os.path.join(folder, name)

    def outcome(case, kind, text):
        bad = kind in BAD
        classes.append((case == "pristine", kind))
        lines.append("%-4s %-50s %-14s %s: %s" % ("FAIL" if bad else "ok", label, case, kind, text))
        if bad:
            violations.append("%s %s: %s: %s" % (label, case, kind, text))

    def record(case, status, out, err):
        log.append("==== %s %s: tabcheck exit %s\n---- stdout\n%s---- stderr\n%s" % (
            label, case, status, out.decode(errors="replace"), err.decode(errors="replace")))

    def clean_output(case, out, err):
        if CONTROL.search(out) or CONTROL.search(err):
            outcome(case, "raw control bytes", "on the terminal: %r" % CONTROL.findall(out + err)[:6])

    def follow(folder, table, commands, expected, intro_lost):
        """Runs each printed route once, each on its own copy of the damaged table; gives
        (route, kind, problem or None, commands shown)."""
        damaged = open(table, "rb").read()
        results = []
        routes = rescue_routes(commands)
        for route, chosen in routes:
            if route:
                table = place(folder + "-" + route.strip(), damaged)
            run_folder = os.path.dirname(table)
            shown = " ; ".join(c for c, _ in chosen)
            problem = run_commands(run_folder, chosen, sound_copy)
            if problem:
                results.append((route, "rescue failed", problem, shown))
                continue
            problem = compare_rescued(open(table, "rb").read(), expected, intro_lost)
            if memo and open(os.path.join(run_folder, os.path.basename(memo)), "rb").read() != memo_bytes:
                problem = (problem + "; " if problem else "") + "the memo file changed"
            again, out, err = run_tabcheck(run_folder, name)
            record(os.path.basename(folder) + route + " after the rescue", again, out, err)
            if route == " tabrescue" and not problem:
                # The undo file gives the damaged bytes back, and goes.
                # A name that begins with "-" as a user names such a file, not as an option.
                argument = "./" + name if name.startswith("-") else name
                undone = run_commands(run_folder, [["tabrescue --undo " + shlex.quote(argument), ""]], sound_copy)
                if undone or open(table, "rb").read() != damaged or os.path.exists(table + ".undo"):
                    results.append((route, "UNDO FAILED", undone or "the table is not as it was", shown))
                    continue
            if problem and problem.startswith("INCOMPLETE: "):
                results.append((route, "rescue incomplete", problem[len("INCOMPLETE: "):], shown))
            elif problem:
                results.append((route, "RESCUE HARMED", problem, shown))
            elif again != 0:
                # The same words as on the pristine table: that false alarm again.
                kind = "not sound after" + (", as the pristine" if warnings(err) == pristine_warnings else "")
                results.append((route, kind, "tabcheck again exit %s: %s" % (again, short(out, err)), shown))
            else:
                results.append((route, "rescued", None, shown))
        return results

    shutil.rmtree(work, ignore_errors=True)
    pristine_folder = os.path.join(work, "pristine")
    pristine = place(pristine_folder, data)
    sound_copy = place(os.path.join(work, "sound"), data)
    full, how = read_in_full(pristine, data)
    facts = describe(data, memo)
    if open(pristine, "rb").read() != data:
        outcome("readers", "changed", "a reader changed the table")
    status, out, err = run_tabcheck(pristine_folder, name)
    pristine_warnings = warnings(err)
    record("pristine", status, out, err)
    clean_output("pristine", out, err)
    if not full:
        outcome("pristine", "not read in full", "%s; tabcheck exit %s [%s]" % (how, status, facts))
        return label, facts, False, lines, violations, classes, log
    if status != 0:
        outcome("pristine", "FALSE ALARM", "read in full (%s), tabcheck exit %s: %s [%s]" % (
            how, status, short(out, err), facts))
    else:
        outcome("pristine", "sound", "read in full (%s) [%s]" % (how, facts))

    for case, damaged, expected, want, intro_lost in damages(data):
        folder = os.path.join(work, case)
        table = place(folder, damaged)
        status, out, err = run_tabcheck(folder, name)
        record(case, status, out, err)
        clean_output(case, out, err)
        if open(table, "rb").read() != damaged:
            outcome(case, "changed", "tabcheck changed the table")
        said = short(out, err)
        commands = printed_commands(out)
        if want == 0:
            if status == 0:
                outcome(case, "sound", "as it is")
                continue
            if not commands:
                outcome(case, "FALSE ALARM", "exit %s: %s" % (status, said))
                continue
            # What its advice would do to a table that needs none.
            advice = ["%s%s" % (route.strip() + ": " if route else "", problem or "leaves the table whole")
                      for route, kind, problem, shown in follow(folder, table, commands, damaged, False)]
            outcome(case, "FALSE ALARM", "exit %s: %s; following its advice: %s" % (
                status, said, "; ".join(advice)))
            continue
        if status == 0:
            # Sound is right where no reader misreads the damaged copy.
            full, how = read_in_full(table, damaged)
            if full and layout_of(damaged)[4] == layout_of(expected)[4]:
                outcome(case, "sound", "as every reader takes it (%s)" % how)
            else:
                outcome(case, "MISSED DAMAGE", "exit 0 (%s), but %s" % (said, how if not full else
                        "the stated count is not the %d records present" % layout_of(expected)[4]))
            continue
        if status != 1:
            outcome(case, "wrong status", "exit %s, not 1: %s" % (status, said))
            continue
        if not commands:
            reasons = reason_lines(out, err)
            if reasons:
                outcome(case, "refused", reasons[0])
            else:
                outcome(case, "no rescue", "no command printed and no program named: %s" % said)
            continue
        programs = {(words_of(c) or [""])[0] for group in commands for c, _ in group}
        absent = sorted(p for p in programs if p.startswith("tab") and p not in PROGRAMS)
        if absent:
            outcome(case, "refused", "needs %s, not given here: %s" % (", ".join(absent), said))
            continue
        for route, kind, problem, shown in follow(folder, table, commands, expected, intro_lost):
            outcome(case + route, kind, "%s%s" % (problem + "; commands: " if problem else "", shown))
    return label, facts, True, lines, violations, classes, log


def describe(data, memo):
    layout, intro, header_size, record_size, count = layout_of(data)
    bits = ["v%02x" % data[0], "n=%d" % count, "hs=%d" % header_size, "rs=%d" % record_size]
    if memo:
        bits.append("memo " + os.path.splitext(memo)[1].lower())
    if layout == "III" and len(data) > 32:
        slots = 0
        i = 32
        while i < len(data) and data[i] != 0x0D:
            slots += 1
            i += 32
        behind = header_size - (32 + 32 * slots + 1)
        if behind:
            bits.append("%d bytes behind the terminator" % behind)
        lengths = sum(data[32 + 32 * k + 16] for k in range(slots) if 32 + 32 * k + 16 < len(data))
        if record_size != 1 + lengths:
            bits.append("rs != 1 + lengths %d" % (1 + lengths))
        for k in range(slots):
            field = data[32 + 32 * k:32 + 32 * k + 11]
            nul = field.find(b"\0")
            if nul < 0 or field[nul:].strip(b"\0"):
                bits.append("name %r" % field)
    records_end = header_size + count * record_size
    tail = data[records_end:]
    bits.append("tail " + ("none" if not tail else tail[:4].hex() + ("..%d" % len(tail) if len(tail) > 4 else "")))
    flags = {data[header_size + i * record_size] for i in range(count) if header_size + i * record_size < len(data)}
    if flags - {0x20, 0x2A}:
        bits.append("flags %s" % sorted(flags))
    if 0x2A in flags:
        bits.append("deleted")
    return " ".join(bits)


# ---- the run ---------------------------------------------------------------------

def main():
    global PROGRAM_PATH
    arguments = sys.argv[1:]
    if len(arguments) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    cache = os.path.abspath(arguments[0])
    for name, path in zip(("tabmend", "tabglean", "tabcheck", "tabrescue"), arguments[1:]):
        PROGRAMS[name] = os.path.abspath(path)
    folders = []
    for path in PROGRAMS.values():
        if os.path.dirname(path) not in folders:
            folders.append(os.path.dirname(path))
    PROGRAM_PATH = os.pathsep.join(folders + [os.environ.get("PATH", "/usr/bin:/bin")])
    for module in ("dbf", "dbfread"):
        try:
            __import__(module)
        except ImportError:
            print("real tables: python3 module %s missing (scripts/install-deps.sh installs it)" % module,
                  file=sys.stderr)
            return 1

    started = time.monotonic()
    os.makedirs(cache, exist_ok=True)
    try:
        tables, missing = package_tables(cache)
    except NoApt as error:
        missing = [str(error)]
        tables = []
    if not tables:
        # Not one package to be had: apt-get is not usable here (no lists, no rights, no network).
        message = "real tables: apt-get/dpkg not usable here: " + "; ".join(missing)
        if os.environ.get("CI") == "true":
            print(message + "; required under CI", file=sys.stderr)
            return 1
        print(message + "; skipped", file=sys.stderr)
        return 77
    fetched = time.monotonic()
    work = os.path.join(cache, "work")
    shutil.rmtree(work, ignore_errors=True)
    tables += generated_tables(os.path.join(work, "written"))
    jobs = [(label, path, os.path.join(work, "tables", "%03d" % i)) for i, (label, path) in enumerate(tables)]

    workers = min(len(jobs), os.cpu_count() or 2, 8)
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
        results = list(pool.map(check_table, jobs))

    violations, logs, full, kinds, classes, pristine_classes, memos = [], [], 0, {}, {}, {}, {}
    for label, facts, read_full, lines, table_violations, table_classes, log in results:
        for line in lines:
            print(line)
        violations += table_violations
        logs += log
        full += read_full
        for pristine, kind in table_classes:
            tally = pristine_classes if pristine else classes
            tally[kind] = tally.get(kind, 0) + 1
        kinds.setdefault(facts.split()[0], [0, 0])[0] += 1
        kinds[facts.split()[0]][1] += read_full
        memo = re.search(r"memo (\.\w+)", facts)
        if memo:
            memos[memo.group(1)] = memos.get(memo.group(1), 0) + 1
    with open(os.path.join(cache, "tabcheck-output.log"), "w", errors="backslashreplace") as f:
        f.write("\n".join(logs))
    packages = len(PACKAGES) - len(missing)
    from_packages = sum(1 for label, _ in tables if label.split(":")[0] in PACKAGES)
    print("\n%d tables (%d from %d packages, %d written here): %s" % (
        len(tables), from_packages, packages, len(tables) - from_packages,
        ", ".join("%d %s" % (v, k) for k, v in sorted(pristine_classes.items(), key=lambda kv: -kv[1]))))
    print("their damaged copies: " +
          ", ".join("%d %s" % (v, k) for k, v in sorted(classes.items(), key=lambda kv: -kv[1])))
    print("%d violations" % len(violations))
    print("by version byte (tables, read in full): " +
          ", ".join("%s %d/%d" % (k, v[1], v[0]) for k, v in sorted(kinds.items())) +
          "; with a memo file: " + (", ".join("%s %d" % kv for kv in sorted(memos.items())) or "none"))
    for package in missing:
        print("package not to be had, left out: " + package)
    print("took %.1f s (%.1f s fetching), %d workers; tabcheck's words: %s" % (
        time.monotonic() - started, fetched - started, workers, os.path.join(cache, "tabcheck-output.log")))
    if violations:
        print("\nViolations:")
        for violation in violations:
            print("  " + violation)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
