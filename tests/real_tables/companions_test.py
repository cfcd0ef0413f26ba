#!/usr/bin/python3
"""The files a table lives with, end to end: memo files, index flags, code pages
and shapefile companions, a table of cases per kind.

Each case builds a pristine folder (a table and the files beside it, written by
independent software where there is one: python3-dbf's dBASE III, Clipper,
FoxPro 2 and Visual FoxPro memo tables, shapelib's shapefiles, the shapefile
tables of the Debian packages the real-table test takes; byte by byte where
none writes the kind: dBASE IV's .DBT), checks that tabcheck calls it sound,
damages it, and then holds the programs to these rules:

- tabcheck calls the damaged table not sound (exit 1), names what the case
  names (the file and the finding), and changes no byte of any file;
- tabrescue --yes either gives every file back byte for byte as the pristine
  one (but for the bytes the case names, which no evidence tells: a rebuilt
  intro's date), or refuses with its reason and changes nothing, or, with
  --new-memo, makes the memo file, so that the independent readers open the
  table and read its other fields as before; the rescued memos read in dbfread
  and python3-dbf as the pristine ones;
- tabrescue --undo gives every file back byte for byte as the damage left it,
  and removes a file the rescue made.

Usage: companions_test.py CACHE TABCHECK TABRESCUE
Exit status: 0 all held, 1 a violation (all listed at the end), 2 bad usage.
Every run's output is kept in CACHE/companions-output.log.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from corpus import NoApt, package_tables, timed, write_pydbf  # noqa: E402

PROGRAM_SECONDS = 60
PLAIN = "NAME C(20); QTY N(10,2); BORN D; OK L"
LOG = []


def run(program, arguments, folder):
    done = subprocess.run([program] + arguments, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                          timeout=PROGRAM_SECONDS, start_new_session=True)
    out, err = done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")
    LOG.append("==== %s %s in %s: exit %d\n---- stdout\n%s---- stderr\n%s" % (
        os.path.basename(program), " ".join(arguments), folder, done.returncode, out, err))
    return done.returncode, out, err


def flowed(text):
    """The words of a text, lines broken to fit the terminal joined again."""
    return " ".join(text.split())


def snapshot(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in sorted(os.listdir(folder))}


def differences(actual, expected, ignore=()):
    """Where two folders differ: names, sizes, the first byte off (offsets in `ignore`,
    as (file, offset), may differ)."""
    found = []
    for name in sorted(set(actual) | set(expected)):
        if name not in actual or name not in expected:
            found.append("%s %s" % (name, "missing" if name not in actual else "there too"))
            continue
        a, e = actual[name], expected[name]
        if len(a) != len(e):
            found.append("%s: %d bytes, not %d" % (name, len(a), len(e)))
            continue
        for at in range(len(a)):
            if a[at] != e[at] and (name, at) not in ignore:
                found.append("%s: byte %d is 0x%02X, not 0x%02X" % (name, at, a[at], e[at]))
                break
    return found


# ---- the readers -------------------------------------------------------------------

def dbfread_rows(path):
    import dbfread
    return [dict(r) for r in dbfread.DBF(path, load=True, char_decode_errors="replace", raw=True)]


def pydbf_rows(path):
    import dbf
    table = dbf.Table(path)
    table.open(mode=dbf.READ_ONLY)
    try:
        return [tuple(record) for record in table]
    finally:
        table.close()


def readers_view(path, readers):
    return {reader: timed(call, path) for reader, call in readers.items()}


def readers_for(version):
    # python3-dbf reads none of dBASE IV's tables.
    readers = {"dbfread": dbfread_rows}
    if version != 0x8B:
        readers["python3-dbf"] = pydbf_rows
    return readers


# ---- the tables ----------------------------------------------------------------------

def pydbf_table(folder, kind, memo=True, count=12):
    name = {"db3": "TDB3", "clp": "TCLP", "fp": "TFP", "vfp": "TVFP"}[kind]
    path = os.path.join(folder, name + ".dbf")
    write_pydbf(path, kind, PLAIN + ("; NOTE M" if memo else ""), count, (2,))
    return os.path.basename(path)


def dbase4_table(folder):
    """dBASE IV: version 0x8B, a .DBT whose header holds the table's name and the
    block size, each memo block FF FF 08 00, the length (these 8 counted), the text."""
    texts = [b"first memo", b"", b"x" * 900 + b" a memo of two blocks", b"fourth"]
    blocks, pointers, next_block = b"", [], 1
    for text in texts:
        if not text:
            pointers.append(b" " * 10)
            continue
        block = b"\xff\xff\x08\x00" + (8 + len(text)).to_bytes(4, "little") + text + b"\x1f\x1f"
        used = (len(block) + 511) // 512
        blocks += block.ljust(used * 512, b"\0")
        pointers.append(b"%10d" % next_block)
        next_block += used
    header = next_block.to_bytes(4, "little") + bytes(4) + b"T4".ljust(8, b"\0") + bytes(4) + \
        (512).to_bytes(2, "little")
    with open(os.path.join(folder, "T4.DBT"), "wb") as f:
        f.write(header.ljust(512, b"\0") + blocks)
    fields = [(b"NAME", b"C", 10), (b"NOTE", b"M", 10)]
    records = [b" " + (b"name %d" % i).ljust(10) + pointers[i] for i in range(len(texts))]
    header_size, record_size = 32 + 32 * len(fields) + 1, 21
    intro = bytes([0x8B, 124, 5, 17]) + len(records).to_bytes(4, "little") + header_size.to_bytes(2, "little") + \
        record_size.to_bytes(2, "little") + bytes(17) + bytes([0x57]) + bytes(2)
    slots = b"".join(n.ljust(11, b"\0") + t + bytes(4) + bytes([length, 0]) + bytes(14) for n, t, length in fields)
    with open(os.path.join(folder, "T4.DBF"), "wb") as f:
        f.write(intro + slots + b"\r" + b"".join(records) + b"\x1a")
    return "T4.DBF"


def vfp_byte_blocks_table(folder):
    """Visual FoxPro's .FPT of block size 1 (SET BLOCKSIZE TO 0): python3-dbf's table with its
    memos laid out anew behind the 512-byte header, each pointer the byte offset of its memo."""
    table = pydbf_table(folder, "vfp")
    path, memo = os.path.join(folder, table), os.path.join(folder, memo_name(folder, table))
    data, blocks = bytearray(open(path, "rb").read()), open(memo, "rb").read()
    size = int.from_bytes(blocks[6:8], "big")
    header_size, record_size = int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")
    offset, at = 1, 32
    while data[at] != 0x0D:
        if data[at + 11:at + 12] == b"M":
            break
        offset += data[at + 16]
        at += 32
    laid = bytearray(512)
    for i in range(int.from_bytes(data[4:8], "little")):
        pointer = header_size + i * record_size + offset
        block = int.from_bytes(data[pointer:pointer + 4], "little")
        if block:
            start = block * size
            memo_block = blocks[start:start + 8 + int.from_bytes(blocks[start + 4:start + 8], "big")]
            data[pointer:pointer + 4] = len(laid).to_bytes(4, "little")
            laid += memo_block
    laid[0:4] = len(laid).to_bytes(4, "big")
    laid[6:8] = (1).to_bytes(2, "big")
    with open(path, "wb") as f:
        f.write(data)
    with open(memo, "wb") as f:
        f.write(laid)
    return table


def shapelib_table(folder):
    """A point shapefile of shapelib's tools: .shp, .shx and the .dbf, with a .cpg."""
    for argv in (["shpcreate", "PLACES", "point"], ["dbfcreate", "PLACES", "-s", "NAME", "16", "-n", "RANK", "5", "0"]):
        subprocess.run(argv, cwd=folder, check=True, capture_output=True)
    for i in range(9):
        subprocess.run(["shpadd", "PLACES", str(i), str(2 * i)], cwd=folder, check=True, capture_output=True)
        subprocess.run(["dbfadd", "PLACES", "place %d" % i, str(i)], cwd=folder, check=True, capture_output=True)
    with open(os.path.join(folder, "PLACES.cpg"), "w") as f:
        f.write("UTF-8\n")
    return "PLACES.dbf"


def memo_name(folder, table):
    stem = os.path.splitext(table)[0].lower()
    for name in os.listdir(folder):
        if os.path.splitext(name)[0].lower() == stem and os.path.splitext(name)[1].lower() in (".dbt", ".fpt"):
            return name
    return None


def patch(folder, name, at, data):
    path = os.path.join(folder, name)
    with open(path, "r+b") as f:
        f.seek(at)
        f.write(data)


def memo_is_fpt(folder, table):
    return memo_name(folder, table).lower().endswith(".fpt")


def set_next_free(folder, table, value):
    memo = memo_name(folder, table)
    patch(folder, memo, 0, value.to_bytes(4, "big" if memo_is_fpt(folder, table) else "little"))


def zero_memo_header(folder, table):
    patch(folder, memo_name(folder, table), 0, bytes(512))


def overwrite_memo_header(folder, table):
    """Noise over the whole header block, its next free block far past the file's end."""
    memo = memo_name(folder, table)
    noise = bytearray((i * 73 + 41) % 256 for i in range(512))
    noise[0 if memo_is_fpt(folder, table) else 3] = 0x7F
    patch(folder, memo, 0, bytes(noise))


def overwritten_ignored(kind):
    """The header bytes that no evidence tells, left as the noise made them: all but the
    next free block and (but for dBASE III) the block size."""
    memo = {"db3": "TDB3.dbt", "clp": "TCLP.dbt", "fp": "TFP.fpt", "vfp": "TVFP.fpt", "vfp1": "TVFP.fpt",
            "db4": "T4.DBT"}[kind]
    told = set(range(4)) | ({6, 7} if kind in ("fp", "vfp", "vfp1") else {20, 21} if kind == "db4" else set())
    return lambda t: {(memo, at) for at in range(512) if at not in told}


def cut_memo(folder, table, drop):
    memo = os.path.join(folder, memo_name(folder, table))
    os.truncate(memo, os.path.getsize(memo) - drop)


def remove_memo(folder, table):
    os.remove(os.path.join(folder, memo_name(folder, table)))


def zero_intro(folder, table):
    patch(folder, table, 0, bytes(32))


def set_byte(folder, table, at, value):
    patch(folder, table, at, bytes([value]))


def touch(folder, name, data=b"\0" * 512):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def table_facts(folder, table):
    data = open(os.path.join(folder, table), "rb").read()
    return (int.from_bytes(data[4:8], "little"), int.from_bytes(data[8:10], "little"),
            int.from_bytes(data[10:12], "little"), data)


def cut_last_record(folder, table):
    count, header_size, record_size, data = table_facts(folder, table)
    with open(os.path.join(folder, table), "wb") as f:
        f.write(data[:header_size + (count - 1) * record_size] + b"\x1a")


def zero_intro_and_cut_inside_last(folder, table):
    """The intro zeroed and the file cut inside its last record: the .shx tells the count."""
    count, header_size, record_size, data = table_facts(folder, table)
    with open(os.path.join(folder, table), "wb") as f:
        f.write(bytes(32) + data[32:header_size + (count - 1) * record_size + record_size // 2])


def shx_fewer(folder, table, fewer):
    shx = next(n for n in os.listdir(folder) if n.lower() == os.path.splitext(table)[0].lower() + ".shx")
    path = os.path.join(folder, shx)
    data = open(path, "rb").read()
    data = data[:len(data) - 8 * fewer]
    with open(path, "wb") as f:
        f.write(data[:24] + (len(data) // 2).to_bytes(4, "big") + data[28:])


def with_cpg(text, mark):
    def build(folder, kind="db3"):
        table = pydbf_table(folder, kind, memo=False)
        set_byte(folder, table, 29, mark)
        touch(folder, os.path.splitext(table)[0] + ".cpg", text.encode())
        return table
    return build




def date_bytes(table):
    return {(table, at) for at in (1, 2, 3)}


# ---- the cases -----------------------------------------------------------------------
# label, build(folder) -> table, damage(folder, table), words tabcheck says,
# outcome: exact | refused | new-memo | lasting, words the plan or the refusal says, bytes
# that may differ (a function of the table's name).

MEMO_KINDS = [("db3", lambda f: pydbf_table(f, "db3")), ("clp", lambda f: pydbf_table(f, "clp")),
              ("fp", lambda f: pydbf_table(f, "fp")), ("vfp", lambda f: pydbf_table(f, "vfp")),
              ("db4", dbase4_table), ("vfp1", vfp_byte_blocks_table)]


def memo_cases():
    cases = []
    for kind, build in MEMO_KINDS:
        cases += [
            (kind + "-next-free-inside", build, lambda f, t: set_next_free(f, t, 1),
             ["says its next free block is 1", "the next memo written overwrites one"], "exact",
             ["next free block 1 ->", "past the last block in use"], lambda t: set()),
            (kind + "-header-block-zeroed", build, lambda f, t: zero_memo_header(f, t),
             ["next free block is 0"] if kind in ("db3", "clp") else ["header block of", "is lost"], "exact",
             ["next free block 0 ->"],
             # dBASE IV keeps the table's name in its header, which nothing tells once it is lost.
             (lambda t: {("T4.DBT", at) for at in range(8, 16)}) if kind == "db4" else (lambda t: set())),
            (kind + "-header-block-overwritten", build, overwrite_memo_header,
             ["says its next free block is", "lands past its end"] if kind in ("db3", "clp")
             else ["header block of", "is lost"], "exact", ["lies past the file's end"], overwritten_ignored(kind)),
            (kind + "-memo-file-missing", build, remove_memo,
             ["is missing, and most readers refuse to open the table", "Memo file is missing or is invalid",
              "tabrescue --new-memo"], "new-memo", ["memo file, next free block", "read empty or fail, by reader"],
             lambda t: set()),
            # Cut inside a memo: 600 bytes off the file of byte blocks ends it where a memo starts.
            (kind + "-memo-file-cut", build, lambda f, t, drop=605 if kind == "vfp1" else 600: cut_memo(f, t, drop),
             ["WARNING - Record"], "refused", ["only a backup brings the memos back"], lambda t: set()),
        ]
    return cases


INDEX_CASES = [
    ("fp-cdx-flag-no-cdx", lambda f: pydbf_table(f, "fp"), lambda f, t: set_byte(f, t, 28, 0x01),
     ["Structural .CDX file is not found", "TFP.cdx"], "exact", ["table flags 0x01 -> 0x00",
                                                                  "rebuild the index in the application"],
     lambda t: set()),
    ("db3-flag-no-cdx-no-mdx", lambda f: pydbf_table(f, "db3", memo=False), lambda f, t: set_byte(f, t, 28, 0x01),
     ["TDB3.cdx or TDB3.mdx"], "exact", ["table flags 0x01 -> 0x00"], lambda t: set()),
    ("db4-mdx-flag-no-mdx", dbase4_table, lambda f, t: set_byte(f, t, 28, 0x01),
     ["T4.MDX"], "exact", ["table flags 0x01 -> 0x00"], lambda t: set()),
    ("db3-count-zero-ntx-stale", lambda f: (touch(f, "TDB3.ntx"), pydbf_table(f, "db3", memo=False))[1],
     lambda f, t: patch(f, t, 4, bytes(4)), ["Then check again", "go stale with this rescue", "TDB3.ntx",
                                              "record out of range"], "exact", ["go stale", "TDB3.ntx"],
     lambda t: set()),
]

SOUND_COMPANION_CASES = [
    # (label, build) of folders that must stay sound: the index the flag names lies beside.
    ("fp-cdx-flag-with-cdx", lambda f: (touch(f, "TFP.CDX"), set_byte(f, pydbf_table(f, "fp"), 28, 1),
                                        "TFP.dbf")[2]),
    ("db3-flag-with-mdx", lambda f: (touch(f, "tdb3.mdx"), set_byte(f, pydbf_table(f, "db3", memo=False), 28, 1),
                                     "TDB3.dbf")[2]),
    ("shapelib-shapefile", shapelib_table),
]

CODE_PAGE_CASES = [
    ("cpg-1252-intro-zeroed", with_cpg("1252", 0x03), zero_intro, ["Version byte 0x00"], "exact",
     ["-> 0x03", "says \"1252\": code page 1252"], date_bytes),
    ("cpg-ansi-1251-intro-zeroed", with_cpg("ANSI 1251\r\n", 0xC9), zero_intro, ["Version byte 0x00"], "exact",
     ["-> 0xC9"], date_bytes),
    ("cpg-cp866-intro-zeroed", with_cpg("CP866", 0x65), zero_intro, ["Version byte 0x00"], "exact",
     ["-> 0x65"], date_bytes),
    ("cpg-utf8-intro-zeroed", with_cpg("UTF-8", 0x00), lambda f, t: patch(f, t, 0, bytes([0]) + b"\xA5" * 31),
     ["Version byte 0x00"], "exact", ["no code page mark stands for what"], date_bytes),
    ("cpg-iso-8859-1-intro-zeroed", with_cpg("ISO-8859-1", 0x00),
     lambda f, t: patch(f, t, 0, bytes([0]) + b"\xA5" * 31), ["Version byte 0x00"], "exact",
     ["no code page mark stands for what", "ISO-8859-1"], date_bytes),
    ("cpg-1251-driver-byte-off", with_cpg("1251", 0xC9), lambda f, t: set_byte(f, t, 29, 0xEE),
     ["Language driver byte 0xEE"], "exact", ["0xEE -> 0xC9"], lambda t: set()),
]


def shapefile_cases(tables):
    cases = []
    for label, build in tables:
        cases += [
            (label + "-last-record-cut", build, cut_last_record, ["counts", "1 record is lost"], "lasting",
             ["1 record is lost"], lambda t: set()),
            (label + "-intro-zeroed-last-record-cut", build, zero_intro_and_cut_inside_last,
             ["counts", "1 record is lost"], "lasting-intro", ["remove a partial record", "1 record is lost"],
             lambda t: {(t, at) for at in (1, 2, 3, 29)}),
            (label + "-stale-count", build, lambda f, t: patch(f, t, 4, (table_facts(f, t)[0] - 3).to_bytes(4, "little")),
             ["differs from the records present"], "exact", ["whole records behind the header"], lambda t: set()),
        ]
    return cases


# ---- one case -------------------------------------------------------------------------

def check_case(case, work, programs, violations, lines):
    label, build, damage, check_words, outcome, plan_words, ignore = case
    tabcheck, tabrescue = programs
    folder = os.path.join(work, label)
    pristine_folder = folder + ".pristine"
    for f in (folder, pristine_folder):
        shutil.rmtree(f, ignore_errors=True)
        os.makedirs(f)
    table = build(pristine_folder)

    def fail(what):
        violations.append("%s: %s" % (label, what))
        lines.append("FAIL %-40s %s" % (label, what))

    status, out, err = run(tabcheck, [table], pristine_folder)
    if status != 0:
        return fail("the pristine table is not sound: " + err.strip().replace("\n", " | "))
    pristine = snapshot(pristine_folder)
    if outcome == "lasting-intro" and table_facts(pristine_folder, table)[2] < 2:
        lines.append("ok   %-40s no partial record: its records are of the flag alone" % label)
        return
    version = pristine[table][0]
    before = readers_view(os.path.join(pristine_folder, table), readers_for(version))
    for name, data in pristine.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    damage(folder, table)
    damaged = snapshot(folder)

    status, out, err = run(tabcheck, [table], folder)
    said = flowed(out + err)
    if status != 1:
        return fail("tabcheck exit %d on the damaged table" % status)
    missing = [w for w in check_words if flowed(w) not in said]
    if missing:
        return fail("tabcheck does not say %s" % missing)
    if snapshot(folder) != damaged:
        return fail("tabcheck changed a file")

    arguments = ["--yes", table]
    if outcome == "new-memo":
        status, out, err = run(tabrescue, arguments, folder)
        if status != 1 or snapshot(folder) != damaged or "tabrescue --new-memo" not in out:
            return fail("without --new-memo: exit %d, or a file changed, or no way out said" % status)
        arguments = ["--yes", "--new-memo", table]
    status, out, err = run(tabrescue, arguments, folder)
    said = flowed(out + err)
    after = snapshot(folder)
    missing = [w for w in plan_words if flowed(w) not in said]
    if missing:
        return fail("tabrescue does not say %s" % missing)
    undo = table + ".undo"
    if outcome == "refused":
        if status != 1 or after != damaged:
            return fail("tabrescue did not refuse: exit %d%s" % (status, "" if after == damaged else ", files changed"))
        lines.append("ok   %-40s refused: %s" % (label, out.strip().splitlines()[-2].strip()))
        return
    if undo not in after:
        return fail("tabrescue exit %d left no undo file" % status)
    rescued = {name: data for name, data in after.items() if name != undo}
    view = readers_view(os.path.join(folder, table), readers_for(version))
    if outcome == "exact":
        off = differences(rescued, pristine, ignore(table))
        if status != 0 or off:
            return fail("tabrescue exit %d, not the pristine bytes: %s" % (status, off))
        # The memos (and every field) read as in the pristine table.
        for reader, rows in view.items():
            if rows != before[reader]:
                return fail("%s reads the rescued table otherwise: %s" % (reader, str(rows)[:200]))
        how = "byte for byte; " + ", ".join(view)
    elif outcome == "lasting":
        count, _, _, _ = table_facts(folder, table)
        expected = dict(damaged)
        data = expected[table]
        expected[table] = data[:4] + (count).to_bytes(4, "little") + data[8:]
        if status != 1 or differences(rescued, expected) or count != table_facts(pristine_folder, table)[0] - 1:
            return fail("tabrescue exit %d, count %d: %s" % (status, count, differences(rescued, expected)))
        how = "count of the records present, the loss said"
    elif outcome == "lasting-intro":
        # The intro back, the partial record cut off: the records present, the loss said.
        count, header_size, record_size, data = table_facts(pristine_folder, table)
        expected = dict(pristine)
        expected[table] = data[:4] + (count - 1).to_bytes(4, "little") + data[8:header_size + (count - 1) * record_size] + \
            b"\x1a"
        off = differences(rescued, expected, ignore(table))
        if status != 1 or off:
            return fail("tabrescue exit %d: %s" % (status, off))
        how = "the intro from the evidence, the partial record cut, the loss said"
    else:  # new-memo: the table opens, its other fields as before
        made = memo_name(folder, table)
        if made is None or made in damaged:
            return fail("no memo file made")
        opened = []
        for reader, rows in view.items():
            if isinstance(rows, list):
                same = all({k: v for k, v in r.items() if k != "NOTE"} == {k: v for k, v in b.items() if k != "NOTE"}
                           for r, b in zip(rows, before[reader])) if reader == "dbfread" else \
                    [r[:-1] for r in rows] == [b[:-1] for b in before[reader]]
                if not same or len(rows) != len(before[reader]):
                    return fail("%s reads other fields otherwise after --new-memo" % reader)
                opened.append(reader + " opens it")
            else:
                opened.append(reader + " fails: " + rows[:60])
        if not any(o.endswith("opens it") for o in opened):
            return fail("no reader opens the table after --new-memo: %s" % opened)
        how = "; ".join(opened)
    status, out, err = run(tabrescue, ["--undo", table], folder)
    off = differences(snapshot(folder), damaged)
    if status != 0 or off:
        return fail("--undo exit %d, not the damaged bytes: %s" % (status, off))
    lines.append("ok   %-40s %s, undone" % (label, how))


def check_sound(label, build, work, programs, violations, lines):
    folder = os.path.join(work, label)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    table = build(folder)
    status, out, err = run(programs[0], [table], folder)
    if status != 0:
        violations.append("%s: FALSE ALARM: %s" % (label, err.strip().replace("\n", " | ")))
        lines.append("FAIL %-40s false alarm" % label)
    else:
        shapes = [line.strip() for line in out.splitlines() if "shapes:" in line]
        lines.append("ok   %-40s sound %s" % (label, shapes[0] if shapes else ""))


def corpus_shapefiles(cache, most=4):
    """(label, build) of packaged shapefile tables: the table with its .shx (and .cpg, .prj)."""
    try:
        tables, _ = package_tables(cache)
    except NoApt:
        return []
    found = []
    for label, path in tables:
        folder, name = os.path.split(path)
        stem = os.path.splitext(name)[0].lower()
        beside = [f for f in os.listdir(folder) if os.path.splitext(f)[0].lower() == stem]
        if not any(f.lower().endswith(".shx") for f in beside) or os.path.getsize(path) > 1 << 20:
            continue

        def build(target, folder=folder, beside=beside, name=name):
            for f in beside:
                shutil.copyfile(os.path.join(folder, f), os.path.join(target, f))
            return name
        found.append(("pkg-" + label.split(":")[0] + "-" + stem, build))
        if len(found) == most:
            break
    return found


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        print("usage: companions_test.py CACHE TABCHECK TABRESCUE", file=sys.stderr)
        return 2
    cache, tabcheck, tabrescue = argv[1], os.path.abspath(argv[2]), os.path.abspath(argv[3])
    work = os.path.join(cache, "companions")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shapefiles = [("shapelib", shapelib_table)] + corpus_shapefiles(cache)
    violations, lines = [], []
    for label, build in SOUND_COMPANION_CASES + [(l + "-sound", b) for l, b in shapefiles[1:]]:
        check_sound(label, build, work, (tabcheck, tabrescue), violations, lines)
    for label, build in shapefiles:
        def fewer(folder, build=build):
            table = build(folder)
            shx_fewer(folder, table, 2)
            return table
        check_sound(label + "-shx-fewer-shapes", fewer, work, (tabcheck, tabrescue), violations, lines)
    for case in memo_cases() + INDEX_CASES + CODE_PAGE_CASES + shapefile_cases(shapefiles):
        try:
            check_case(case, work, (tabcheck, tabrescue), violations, lines)
        except Exception as error:  # a broken case is a failure of its own, not the end of the run
            violations.append("%s: %s: %s" % (case[0], type(error).__name__, error))
            lines.append("FAIL %-40s %s: %s" % (case[0], type(error).__name__, error))
    with open(os.path.join(cache, "companions-output.log"), "w") as f:
        f.write("\n".join(LOG))
    print("\n".join(lines))
    if len(shapefiles) < 2:
        print("note: no packaged shapefile table with its .shx was found")
    if violations:
        print("\n%d violations:\n  %s" % (len(violations), "\n  ".join(violations)))
        return 1
    print("\nall cases held")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
