"""The corpus of real tables that the real-table and damage tests share.

Tables that Debian packages ship (fetched with `apt-get download` into
CACHE/debs and unpacked with `dpkg -x` into CACHE/tables, once), tables written
here with Python's dbf module and byte by byte, the layout facts both tests
read from a header, and the independent readers that tell whether a table is
read in full.
"""
import codecs
import fcntl
import glob
import hashlib
import os
import re
import shutil
import signal
import subprocess

# Small packages that ship shapefile attribute tables (about 20 MB together).
# A package missing from this release's archive is reported and left out.
PACKAGES = [
    "r-cran-sf", "r-cran-spdata", "r-cran-foreign", "r-cran-spdep", "r-cran-maptools", "r-cran-rgdal",
    "python3-geopandas", "python3-cartopy", "python3-libpysal", "python3-mapnik",
    "golang-github-jonas-p-go-shp-dev", "php-phpmyadmin-shapefile",
]
MEMO_EXTENSIONS = (".dbt", ".fpt")
# The other files kept beside a table: a shapefile's index, code page and projection, index files.
COMPANION_EXTENSIONS = (".shx", ".cpg", ".prj", ".cdx", ".mdx", ".ndx", ".ntx", ".idx")
# The mark of an unpacked package; a new name unpacks the cache again when what is kept changes.
UNPACKED = ".unpacked-with-companions"
READ_SECONDS = 20      # one reader on one table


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
    """Keeps the .DBF files of a package, with the memo files and the other companions beside them."""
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
            keep = [name] + [lower[stem.lower() + m] for m in MEMO_EXTENSIONS + COMPANION_EXTENSIONS
                             if stem.lower() + m in lower]
            destination = os.path.join(target, os.path.relpath(root, scratch))
            os.makedirs(destination, exist_ok=True)
            for f in keep:
                shutil.copyfile(os.path.join(root, f), os.path.join(destination, f))
            kept += 1
    shutil.rmtree(scratch)
    open(os.path.join(target, UNPACKED), "w").close()
    return kept


def package_tables(cache, packages=PACKAGES):
    """(label, path) of every packaged table, and the packages that could not be had. The
    tests that share CACHE may run at once: one fetches and unpacks while the others wait."""
    os.makedirs(cache, exist_ok=True)
    with open(os.path.join(cache, ".corpus.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return locked_package_tables(cache, packages)


def locked_package_tables(cache, packages):
    debs = os.path.join(cache, "debs")
    os.makedirs(debs, exist_ok=True)
    missing = apt_download(packages, debs)
    tables = []
    for package in packages:
        found = glob.glob(os.path.join(debs, package + "_*.deb"))
        if not found:
            continue
        target = os.path.join(cache, "tables", package)
        if not os.path.exists(os.path.join(target, UNPACKED)):
            shutil.rmtree(target, ignore_errors=True)
            unpack_tables(found[0], target)
        for root, _, files in os.walk(target):
            for name in sorted(files):
                if name.lower().endswith(".dbf"):
                    path = os.path.join(root, name)
                    label = package + ":" + os.path.relpath(path, target).split("/")[-1]
                    tables.append((label, path))
    return tables, missing



def held_out(path):
    """Whether a table belongs to the held-out part, which no rule is tuned on.

    A table's place is fixed by a hash of its path below the cache's tables
    folder, or below the folder the tables written here go to, so the two
    parts stay the same from run to run and from machine to machine (not the
    build folder's own path); about three in ten tables are held out.
    """
    key = path.replace(os.sep, "/")
    for marker in ("/tables/", "/written/"):
        if marker in key:
            key = key.split(marker, 1)[1]
            break
    return hashlib.sha256(key.encode("utf-8", "surrogateescape")).digest()[0] % 10 < 3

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


# Perl XBase (libdbd-xbase-perl) writes dBASE III tables with each field's end
# offset in descriptor bytes 12 to 15; ARGV: name, memo (0 or 1), records, wide (0 or 1).
PERL_XBASE = r"""
use XBase;
my ($name, $memo, $count, $wide) = @ARGV;
my @names = ("NAME", "QTY", "BORN", "OK");
my @types = ("C", "N", "D", "L");
my @lengths = (20, 10, 8, 1);
my @decimals = (0, 2, 0, 0);
if ($wide) { push @names, "TEXT", "AMOUNT"; push @types, "C", "N"; push @lengths, 254, 20; push @decimals, 0, 5; }
if ($memo) { push @names, "NOTE"; push @types, "M"; push @lengths, 10; push @decimals, 0; }
my $table = XBase->create(name => $name, field_names => \@names, field_types => \@types,
                          field_lengths => \@lengths, field_decimals => \@decimals) or die XBase->errstr;
for my $i (0 .. $count - 1) {
    my @row = ("item $i", $i * 1.25, sprintf("%04d%02d%02d", 1990 + $i % 30, 1 + $i % 12, 1 + $i % 28),
               $i % 3 ? "T" : "F");
    push @row, ("text " x ($i % 40), $i * 1000.125 - 7) if $wide;
    push @row, ($i % 4 == 3 ? "" : "memo $i " x (1 + $i % 5)) if $memo;
    $table->set_record($i, @row) or die $table->errstr;
}
$table->delete_record(1) if $count > 2;
$table->close;
"""


def perl_xbase_usable():
    return subprocess.run(["perl", "-MXBase", "-e", "1"], capture_output=True).returncode == 0 \
        if shutil.which("perl") else False


def write_perl_xbase(path, memo, count, wide):
    subprocess.run(["perl", "-e", PERL_XBASE, path, str(int(memo)), str(count), str(int(wide))], check=True,
                   capture_output=True)


def perl_xbase_tables(folder):
    """Tables of Perl XBase, where it is installed (scripts/install-deps.sh installs it); gives (label, path)."""
    tables = []
    if not perl_xbase_usable():
        return tables
    for label, memo, count, wide in (("plain", False, 12, False), ("memo", True, 12, False),
                                     ("empty", False, 0, False), ("memo-empty", True, 0, False),
                                     ("wide-300", False, 300, True)):
        path = os.path.join(folder, "perl-" + label, "X%s.dbf" % label.replace("-", "_").upper()[:5])
        os.makedirs(os.path.dirname(path))
        write_perl_xbase(path, memo, count, wide)
        tables.append(("perl-xbase:" + label, path))
    return tables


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
        # descriptors enough to outlast a lost first sector, the list ending in the null flags
        ("vfp-wide", "vfp", plain + "; CITY C(15); COUNT I; AREA N(12,3); CODE C(6); SEEN D; HELD L; TITLE C(30); "
         "RANK N(6,0); SIZE N(8,1); PLACE C(12); SHORT C(8); WHEN D; NICK C(10) null; LEFT L null", 120, (4,)),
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



# Bytes that must never reach the terminal raw.
CONTROL = re.compile(rb"[\x00-\x08\x0b-\x1f\x7f]")
