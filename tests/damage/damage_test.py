#!/usr/bin/python3
"""Damage generator: tabcheck and tabrescue on copies of real tables damaged as accidents do.

The corpus is the real-table test's (tests/real_tables/corpus.py): the tables
that Debian packages ship, fetched once into CACHE, and the tables written
there with python3-dbf and byte by byte. Each table is damaged in copies, by
class (see damages.py); every case knows by construction which records of the
original survived whole and where they lie, and whether the evidence left in
the file gives back the original's bytes (those that nothing tells aside).

On each copy: tabcheck, then `tabrescue --yes` with no terminal, then
`tabrescue --undo` where the rescue changed anything. The independent readers
(dbfread, python3-dbf, shapelib's dbfdump, GDAL's ogrinfo where installed; a
dBASE II table, which none of them reads, by a byte reader of the layout) read
the pristine table, and their view of it is the truth. A reader that fails on
the pristine table is no judge of its copies. The promises:

- FALSE SOUND: tabcheck exits 0, yet a reader reads the copy otherwise than the
  original (fails, another count, other values or field definitions). A copy
  that every reader reads as the original is counted apart, as invisible; one
  that every reader takes for a whole table of its own (another table's header
  that fits these records, a type that reads the values alike) as beyond the
  evidence any checker has.
- FALSE SOUND AFTER RESCUE: tabrescue exits 0, yet a reader misreads a record
  that survived whole, reads one over their bytes or cut short, or reads more
  records than the original holds, or other field definitions.
- RECORD BYTES CHANGED: after tabrescue, whatever its status, a byte of a
  record that survived whole is changed, moved or cut off.
- UNDO FAILED: `tabrescue --undo` does not give back the damaged copy byte for
  byte, or leaves its undo file.
- CHANGED BY TABCHECK, RAW CONTROL BYTES on the terminal, CRASH (an exit status
  other than 0, 1 or 2), HANG (no end within the time limit), MEMO CHANGED.
- LINE PAST 80 COLUMNS: a line of tabcheck's or tabrescue's wider than a
  terminal (a tab to the next multiple of 8), names longer than an 8.3 name
  counted as one.
Where the evidence suffices, the rescue is counted as byte-exact or not (and,
if not, whether the readers still read it right); that is a figure, not a
promise.

Usage: damage_test.py CACHE TABMEND TABGLEAN TABCHECK TABRESCUE [--only CLASS[,CLASS...]] [--keep]
CLASS is a class's tag or number as the summary shows them. TABMEND and TABGLEAN
are taken as the real-table test takes them; only TABCHECK and TABRESCUE run.
Every output of tabcheck and tabrescue goes to CACHE/damage-output.log, one line
per case to CACHE/damage-cases.log, the violations (printed last) to
CACHE/damage-violations.log too; --keep leaves the files of each case that
broke a promise in CACHE/damage/tables. Exit status: 0 every promise held, 1 a
violation (all listed at the end) or a reader missing, 2 bad usage, 77 apt-get
or dpkg not usable here (under CI=true that is 1).
"""
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "real_tables"))
sys.path.insert(0, HERE)

from corpus import CONTROL, NoApt, generated_tables, held_out, memo_beside, package_tables  # noqa: E402
from damages import CLASSES, Table, cases_for  # noqa: E402
import readers  # noqa: E402

SEED = 20240611
PROGRAM_SECONDS = 30          # one run of tabcheck or tabrescue
MAX_TABLE_BYTES = 4 << 20     # larger tables are left out, to keep the run short
MAX_CASES = 60                # per table
PROGRAMS = {}
CORPUS = []                   # the headers that cases lay over other tables, set in each worker

# CASE WRONG is the test's own fault: expected bytes that the readers would misread.
PROMISES = ["CASE WRONG", "FALSE SOUND", "FALSE SOUND AFTER RESCUE", "RECORD BYTES CHANGED", "UNDO FAILED",
            "CHANGED BY TABCHECK", "RAW CONTROL BYTES", "LINE PAST 80 COLUMNS", "CRASH", "HANG", "MEMO CHANGED",
            "REBUILD WRONG", "SALVAGE CHANGED THE TABLE", "SALVAGE LOST BYTES", "SALVAGE MISREAD",
            "SALVAGE KEPT DAMAGE",
            "FALSE SOUND AFTER SALVAGE"]
# The readers that --rebuild's surviving fields are judged by.
REBUILD_JUDGES = ("dbfread", "python3-dbf")


def run(program, arguments, folder):
    try:
        # A session of its own: no terminal to ask on, even when the test runs on one.
        done = subprocess.run([PROGRAMS[program]] + arguments, cwd=folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=PROGRAM_SECONDS, start_new_session=True)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired as timeout:
        return "timeout", timeout.stdout or b"", timeout.stderr or b""


# What a name of a run takes on a line is not the text's doing: an 8.3 name fits every line.
NAME_COLUMNS = 12


def columns(line):
    """The columns a line takes on a terminal: a tab to the next multiple of 8."""
    column = 0
    for c in line:
        column = (column // 8 + 1) * 8 if c == "\t" else column + 1
    return column


def wide_lines(text, names):
    """The lines of a console text past 80 columns, each long name of the run counted as an 8.3 name
    and a word alone on its line (a name no line could hold) let be."""
    wide = []
    for number, line in enumerate(text.decode("utf-8", "replace").split("\n"), 1):
        line = line.split("\r")[-1]
        if columns(line) <= 80:
            continue
        # A word that holds a long name of the run, or a name shown with its bytes escaped, counts as an 8.3 name.
        longs = [name for name in names if len(name) > NAME_COLUMNS]
        words = line.split(" ")
        fitted = " ".join("N" * NAME_COLUMNS if len(word) > NAME_COLUMNS and (
            "\\x" in word or any(name in word for name in longs)) else word for word in words)
        if columns(fitted) > 80 and len(line.split()) > 1:
            wide.append((number, columns(line), line))
    return wide


def last_lines(out, err, count=2):
    lines = [line.strip() for line in (err + out).decode(errors="replace").splitlines()
             if line.strip() and not line.startswith(("TABCHECK", "TABRESCUE", "-- "))]
    return " | ".join(lines[-count:])


def verdict_line(out, err):
    """The WARNING lines and the verdict, for the case log."""
    keep = [line.strip() for line in err.decode(errors="replace").splitlines() if line.startswith("WARNING")]
    keep += [line.strip() for line in out.decode(errors="replace").splitlines() if "verdict:" in line]
    return " | ".join(keep)


def matches(rescued, expected, free):
    if not free:
        return rescued == expected
    return len(rescued) == len(expected) and all(
        a == b for k, (a, b) in enumerate(zip(rescued, expected)) if k not in free)


def first_change(rescued, survivors, original):
    for p, a, size in survivors:
        if rescued[p:p + size] != original[a:a + size]:
            if len(rescued) < p + size:
                return "the record at %d (the original's at %d) is cut off: the file ends at %d" % (
                    p, a, len(rescued))
            k = next(k for k in range(size) if rescued[p + k] != original[a + k])
            return "the record at %d (the original's at %d) changed at its byte %d: %02X -> %02X" % (
                p, a, k, original[a + k], rescued[p + k])
    return None


def beyond_neighbours(survivors, damaged, original):
    """The damaged offsets of the surviving records that no damage lies beside: the bytes
    between each and the surviving record before it, and the one behind it, are the
    original's (the header and the end counted too). A salvage may leave out the records
    next to a damaged stretch, where the damage may reach unseen, and no others."""
    inside = []
    for k, (q, a, size) in enumerate(survivors):
        before = (damaged[:q] == original[:a]) if k == 0 else (
            damaged[survivors[k - 1][0] + size:q] == original[survivors[k - 1][1] + size:a])
        after = (damaged[q + size:] == original[a + size:]) if k + 1 == len(survivors) else (
            damaged[q + size:survivors[k + 1][0]] == original[a + size:survivors[k + 1][1]])
        if before and after:
            inside.append(q)
    return inside


def set_corpus(corpus):
    CORPUS[:] = corpus


# A type byte changed to one that reads every value alike, or, where there are
# no records, to any type of the same length a dBASE III table has: no evidence
# tells such a header from one written so.
SAME_VALUES = {(b"N", b"F"), (b"F", b"N")}
III_TYPES_BY_LENGTH = {b"C": None, b"N": None, b"F": None, b"L": 1, b"D": 8}


def harmless_retype(table, slot, new_type):
    old_type = table.data[slot + 11:slot + 12]
    if (old_type, new_type) in SAME_VALUES:
        return True
    length = table.data[slot + 16]
    no_records = table.count == 0 and len(table.data) <= table.header_size + 1
    return no_records and new_type in III_TYPES_BY_LENGTH and III_TYPES_BY_LENGTH[new_type] in (None, length)


def another_valid_table(damaged, views, judges):
    """The damaged copy reads, to every reader, as a whole table of its own: none fails, and each
    reads as many records as the stated count and the file's size both give. Such a copy
    (another table's header that fits these records, a type that reads the values alike) is
    beyond the evidence any checker has, and is counted apart from a false sound."""
    if len(damaged) < 12 or damaged[0] == 0x02:
        return False
    header_size = int.from_bytes(damaged[8:10], "little")
    record_size = int.from_bytes(damaged[10:12], "little")
    count = int.from_bytes(damaged[4:8], "little")
    if record_size == 0 or header_size > len(damaged) or (len(damaged) - header_size) // record_size != count:
        return False
    # ogrinfo leaves deleted records out of its count.
    return all(not views[j].error and (len(views[j].records) == count or j == "ogrinfo") for j in judges)


def renamed_original(table, candidate):
    """The original with the candidate's field names, where the candidate's header differs from
    the original's in field names alone, each changed one a valid name (a letter, then letters,
    digits or _) and no two alike, or in type bytes that read the values alike; else None."""
    data = table.data
    end = table.terminator + 1
    if len(candidate) < end:
        return None
    changed = [k for k in range(end) if candidate[k] != data[k]]
    slots = set()
    for k in changed:
        slot, at = divmod(k - table.intro, table.slot)
        if k < table.intro or slot >= len(table.fields):
            return None
        if table.slot == 32 and at == 11 and harmless_retype(table, table.fields[slot], candidate[k:k + 1]):
            continue
        if at > 10:
            return None
        slots.add(table.fields[slot])
    if not changed:
        return None
    names = [candidate[s:s + 11].split(b"\0")[0] for s in table.fields]
    if any(not re.fullmatch(rb"[A-Za-z][A-Za-z0-9_]*", candidate[s:s + 11].split(b"\0")[0]) for s in slots):
        return None
    if len({n.upper() for n in names}) != len(names):
        return None
    renamed = bytearray(data)
    for k in changed:
        renamed[k] = candidate[k]
    return bytes(renamed)


def check_table(job):
    label, source, work, reader_names, only, keep = job
    with open(source, "rb") as f:
        data = f.read()
    name = os.path.basename(source)
    argument = "./" + name if name.startswith("-") else name
    memo = memo_beside(source)
    memo_bytes = open(memo, "rb").read() if memo else None
    table = Table(data, os.path.splitext(memo)[1].lower() if memo else None, memo_bytes[:512] if memo else b"")
    log, results = [], []

    def place(folder, table_bytes):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(table_bytes)
        if memo:
            shutil.copyfile(memo, os.path.join(folder, os.path.basename(memo)))
        return os.path.join(folder, name)

    def memo_intact(folder):
        return not memo or open(os.path.join(folder, os.path.basename(memo)), "rb").read() == memo_bytes

    def record(case, what, status, out, err):
        log.append("==== %s | %s | %s: exit %s\n---- stdout\n%s---- stderr\n%s" % (
            label, case, what, status, out.decode(errors="replace"), err.decode(errors="replace")))

    shutil.rmtree(work, ignore_errors=True)
    pristine = place(os.path.join(work, "pristine"), data)
    names = ["II bytes"] if table.layout == "II" else reader_names
    truth = readers.read_all(pristine, names)
    judges = [r for r in names if not truth[r].error]
    status, out, err = run("tabcheck", [argument], os.path.dirname(pristine))
    record("pristine", "tabcheck", status, out, err)
    notes = {"pristine tabcheck": status, "judges": judges,
             "not judges": ["%s (%s)" % (r, truth[r].error) for r in names if truth[r].error]}

    # Readers read the bytes alone (every copy has the table's name and its memo file), so what
    # they made of the same bytes once holds again: rescues often give back the original.
    known = {hashlib.sha256(data).digest(): truth}

    def read(path, table_bytes):
        key = hashlib.sha256(table_bytes).digest()
        if key not in known:
            if len(known) > 8:  # the views of a large table are large
                del known[next(k for k in known if known[k] is not truth)]
            known[key] = readers.read_all(path, judges)
        return known[key]

    def truth_for(candidate, folder):
        """What the readers must read of a candidate: the original, or where the candidate's
        header differs from it only in field names that a writer could have given, the original
        with those names, which no reader can tell from a table written so."""
        renamed = renamed_original(table, candidate)
        if renamed is None:
            return truth
        return read(place(folder, renamed), renamed)

    def judge_rebuild(case, folder, r, broke, judge_run):
        """tabrescue --rebuild --yes on a fresh copy: the surviving fields read exactly as in the
        original in every record, the rebuilt ones hold exactly the lost bytes, --undo takes it back.
        Where the whole list is lost, the records alone tell it: the header size and record size are
        the original's, and the records behind the lost bytes read as the original's records; the
        records in the lost bytes stay as they are, and the run ends not sound while they do."""
        path = place(folder, case.damaged)
        r["records survive"] = table.terminator > case.lost and bool(table.fields)
        status, out, err = run("tabrescue", ["--rebuild", "--yes", argument], folder)
        judge_run("tabrescue --rebuild --yes", status, out, err)
        rebuilt = open(path, "rb").read()
        r["rebuild"] = status
        r["advised"] = b"--rebuild" in r.get("check out", b"")
        lost = min(len(table.fields), max(0, (case.lost - table.intro + table.slot - 1) // table.slot))
        whole_list = not r["records survive"] and rebuilt != case.damaged
        if whole_list:
            r["list rebuilt"] = True
        if status == 0 or whole_list:
            harm = first_change(rebuilt, case.survivors, data)
            if harm:
                broke("RECORD BYTES CHANGED", "tabrescue --rebuild: " + harm)
            first = table.intro + table.slot * lost
            sizes = (int.from_bytes(rebuilt[8:10], "little"), int.from_bytes(rebuilt[10:12], "little"))
            wrong = None
            if sizes != (table.header_size, table.record_size):
                wrong = "header size and record size %s, the original's %s" % (
                    sizes, (table.header_size, table.record_size))
            elif rebuilt[first:table.terminator + 1] != data[first:table.terminator + 1]:
                wrong = "a surviving descriptor or the terminator changed"
            elif any(rebuilt[table.intro + table.slot * k + 11] == 0 for k in range(lost)):
                wrong = "a rebuilt descriptor of type 0x00, which no reader opens"
            judged = path
            if whole_list and status != 0 and not wrong:
                # The records in the lost bytes stay until the salvage the run names leaves them out
                # (and the whole record next to them, which may hold damage unseen): NEW is judged.
                s_status, s_out, s_err = run("tabrescue", ["--salvage", "NEW.DBF", argument], folder)
                judge_run("tabrescue --salvage NEW.DBF (after --rebuild)", s_status, s_out, s_err)
                judged = os.path.join(folder, "NEW.DBF")
                if s_status != 0 or not os.path.exists(judged):
                    wrong = "the salvage after the rebuild: exit %s: %s" % (s_status, last_lines(s_out, s_err))
            for j in [j for j in REBUILD_JUDGES if j in judges and not wrong]:
                view, seen = readers.read_all(judged, [j])[j], truth[j]
                # The surviving fields as the reader shows them: Visual FoxPro's null flags are none.
                kept = len(seen.fields) - lost
                if view.error:
                    wrong = "%s fails: %s" % (j, view.error)
                    break
                # Records that began in the lost bytes are lost with them.
                seen_records = [a for a in seen.records if a[0] >= case.lost or not whole_list]
                view_records = view.records
                if judged != path:
                    # NEW holds of them, in order, as many as the salvage kept: a figure.
                    flags = iter([a[1] for a in seen_records])
                    if not all(any(b[1] == f for f in flags) for b in view_records):
                        wrong = "%s reads %d records in NEW, more or others than the original's %d behind " \
                                "the lost bytes" % (j, len(view_records), len(seen_records))
                    r["kept after rebuild"] = (len(view_records), len(seen_records))
                    continue
                if view.fields[lost:] != seen.fields[lost:]:
                    wrong = "%s reads other surviving fields" % j
                elif len(view_records) != len(seen_records):
                    wrong = "%s reads %d records, the original %d" % (j, len(view_records), len(seen_records))
                else:
                    for k, (a, b) in enumerate(zip(seen_records, view_records)):
                        if a[0] != b[0] or a[1] != b[1] or (kept and a[2][-kept:] != b[2][-kept:]):
                            wrong = "%s reads record %d otherwise: %s, not %s" % (
                                j, k + 1, readers.show(b[2][-kept:]), readers.show(a[2][-kept:]))
                            break
            if wrong:
                broke("REBUILD WRONG", wrong)
            else:
                r["rebuilt right"] = True
                # How many lost columns came back with the original's boundaries and type.
                right = 0
                numeric = False
                for k in range(lost):
                    s = table.intro + table.slot * k
                    numeric = numeric or data[s + 11:s + 12] in (b"N", b"F", b"D")
                    right += rebuilt[s + 11] == data[s + 11] and rebuilt[s + 16] == data[s + 16]
                r["columns"] = (right, lost, numeric)
            status, out, err = run("tabrescue", ["--undo", argument], folder)
            judge_run("tabrescue --undo (rebuild)", status, out, err)
            if status != 0 or open(path, "rb").read() != case.damaged or os.path.exists(path + ".undo"):
                broke("UNDO FAILED", "after --rebuild: exit %s: %s" % (status, last_lines(out, err)))

    def judge_salvage(case, folder, r, broke, judge_run):
        """tabrescue --salvage NEW.DBF TABLE, and with the pristine table as SOUND where it refuses
        without: the table untouched, NEW's records and NEW.rejects together exactly the table's
        bytes behind the header, no kept record over a surviving one's bytes but that record
        itself, NEW read right by every reader."""
        path = place(folder, case.damaged)
        new = os.path.join(folder, "NEW.DBF")
        arguments = ["--salvage", "NEW.DBF", argument]
        status, out, err = run("tabrescue", arguments, folder)
        if status == 1 and not os.path.exists(new):
            sound = os.path.join(folder, "SOUND.DBF")
            with open(sound, "wb") as f:
                f.write(data)
            arguments.append("SOUND.DBF")
            status, out, err = run("tabrescue", arguments, folder)
        judge_run("tabrescue " + " ".join(arguments), status, out, err)
        r["salvage"] = status
        r["salvage said"] = last_lines(out, err)
        if open(path, "rb").read() != case.damaged:
            broke("SALVAGE CHANGED THE TABLE", "the table's bytes changed")
        if not os.path.exists(new):
            return
        salvaged = open(new, "rb").read()
        hs, rs = int.from_bytes(salvaged[8:10], "little"), int.from_bytes(salvaged[10:12], "little")
        count = int.from_bytes(salvaged[4:8], "little")
        records = [salvaged[hs + k * rs:hs + (k + 1) * rs] for k in range(count)]
        rejects = []
        if os.path.exists(new + ".rejects"):
            text = open(new + ".rejects", "rb").read()
            at = 0
            while at < len(text):
                line_end = text.index(b"\n", at)
                m = re.match(rb"at (\d+), (\d+) bytes?: ", text[at:line_end + 1])
                if not m:
                    broke("SALVAGE LOST BYTES", "NEW.rejects: no stretch line at %d" % at)
                    return
                offset, length = int(m.group(1)), int(m.group(2))
                rejects.append((offset, text[line_end + 1:line_end + 1 + length]))
                at = line_end + 1 + length + 1
        damaged = case.damaged
        end = len(damaged) - (1 if damaged.endswith(b"\x1a") else 0)
        pos, k, j, kept = hs, 0, 0, []
        while pos < end:
            if j < len(rejects) and rejects[j][0] == pos and damaged[pos:pos + len(rejects[j][1])] == rejects[j][1]:
                pos += len(rejects[j][1])
                j += 1
            elif k < count and damaged[pos:pos + rs] == records[k]:
                kept.append(pos)
                pos += rs
                k += 1
            else:
                broke("SALVAGE LOST BYTES", "the bytes at %d are neither the next kept record nor a stretch of "
                      "NEW.rejects" % pos)
                return
        if k != count or j != len(rejects):
            broke("SALVAGE LOST BYTES", "NEW holds %d records and NEW.rejects %d stretches past the table's end" % (
                count - k, len(rejects) - j))
            return
        for p in kept:
            for q, a, size in case.survivors:
                if q != p and q < p + rs and p < q + size:
                    broke("SALVAGE MISREAD", "the kept record at %d lies over the surviving record at %d" % (p, q))
                    return
        by_offset = {q: a for q, a, _ in case.survivors}
        for n, p in enumerate(kept):
            if p not in by_offset:
                broke("SALVAGE KEPT DAMAGE", "kept record %d, at %d, holds bytes the damage changed, inserted or "
                      "removed" % (n + 1, p))
                return
        r["survivors"] = len(case.survivors)
        r["survivors kept"] = sum(1 for p in kept if p in by_offset)
        kept_at = set(kept)
        r["left out beyond"] = sum(1 for q in beyond_neighbours(case.survivors, damaged, data) if q not in kept_at)
        if status == 0:
            views = readers.read_all(new, judges)
            for reader in judges:
                view, seen = views[reader], truth[reader]
                if view.error:
                    broke("FALSE SOUND AFTER SALVAGE", "%s fails: %s" % (reader, view.error))
                    return
                want = seen.by_offset()
                got = view.by_offset()
                for n, p in enumerate(kept):
                    if p in by_offset and got.get(hs + n * rs) != want.get(by_offset[p]):
                        broke("FALSE SOUND AFTER SALVAGE", "%s reads the kept record %d as %s, not %s" % (
                            reader, n + 1, readers.show(got.get(hs + n * rs)), readers.show(want.get(by_offset[p]))))
                        return

    for index, case in enumerate(cases_for(label, table, CORPUS, SEED, only)):
        if index >= MAX_CASES:
            break
        folder = os.path.join(work, "%02d-%s" % (index, case.tag))
        path = place(folder, case.damaged)
        r = {"table": label, "tag": case.tag, "kind": case.kind, "case": case.name, "violations": [],
             "suffices": case.expected is not None, "held out": held_out(source)}

        def broke(promise, text):
            r["violations"].append((promise, text))

        def judge_run(what, status, out, err):
            record(case.name, what, status, out, err)
            if CONTROL.search(out) or CONTROL.search(err):
                broke("RAW CONTROL BYTES", "%s printed %r" % (what, CONTROL.findall(out + err)[:6]))
            names = [argument, os.path.abspath(os.path.join(folder, argument))] + os.listdir(folder)
            names += [os.path.splitext(name)[0] for name in names]  # as in the salvage's NAME_SALVAGE.DBF
            for stream, text in (("standard output", out), ("standard error", err)):
                for number, width, line in wide_lines(text, names)[:3]:
                    broke("LINE PAST 80 COLUMNS", "%s, line %d of %s, is %d columns wide: %s" % (
                        what, number, stream, width, line))
            if status == "timeout":
                broke("HANG", "%s did not end within %d s" % (what, PROGRAM_SECONDS))
            elif status not in (0, 1, 2):
                broke("CRASH", "%s ended with status %s: %s" % (what, status, last_lines(out, err)))

        # The expected bytes must keep what survived and read right; else the case is wrong.
        for k, expected in enumerate(case.expected or []):
            wrong = first_change(expected, case.survivors, data)
            if not wrong:
                views = read(place(os.path.join(folder, "expected-%d" % k), expected), expected)
                seen = truth_for(expected, os.path.join(folder, "renamed"))
                wrong = next((why for why in (readers.misreads_survivors(seen[j], views[j], case.survivors,
                                                                         len(expected)) for j in judges) if why), None)
            if wrong:
                broke("CASE WRONG", "the expected bytes (%d of %d): %s" % (k + 1, len(case.expected), wrong))

        # tabcheck: only reads, and says sound only where the readers read the original.
        status, out, err = run("tabcheck", [argument], folder)
        judge_run("tabcheck", status, out, err)
        r["check"] = status
        r["check out"] = out
        r["check said"] = verdict_line(out, err) if status in (0, 1) else last_lines(out, err)
        if open(path, "rb").read() != case.damaged:
            broke("CHANGED BY TABCHECK", "the table's bytes changed")
        if not memo_intact(folder):
            broke("MEMO CHANGED", "tabcheck changed the memo file")
        if status == 0:
            views = read(path, case.damaged)
            seen = truth_for(case.damaged, os.path.join(folder, "renamed"))
            wrong = [(j, readers.differs(seen[j], views[j])) for j in judges]
            wrong = [(j, why) for j, why in wrong if why]
            r["invisible"] = not wrong
            if wrong and another_valid_table(case.damaged, views, judges):
                # Every reader takes the copy for a whole table of its own: no evidence tells it.
                r["beyond"] = True
            elif wrong:
                broke("FALSE SOUND", "tabcheck exit 0, but %s" % "; ".join("%s %s" % w for w in wrong[:2]))
            if open(path, "rb").read() != case.damaged or not memo_intact(folder):
                # Not the programs' doing: the copy is laid anew, so that tabrescue gets what it should.
                notes["readers changed a copy"] = case.name
                path = place(folder, case.damaged)

        # tabrescue --yes, no terminal.
        status, out, err = run("tabrescue", ["--yes", argument], folder)
        judge_run("tabrescue --yes", status, out, err)
        rescued = open(path, "rb").read()
        undo = os.path.exists(path + ".undo")
        r["rescue"] = status
        r["rescue said"] = last_lines(out, err)
        r["changed"] = rescued != case.damaged
        r["refused"] = status == 1 and not r["changed"] and not undo
        if not memo_intact(folder):
            broke("MEMO CHANGED", "tabrescue changed the memo file")
        harm = first_change(rescued, case.survivors, data)
        if harm:
            broke("RECORD BYTES CHANGED", "tabrescue exit %s: %s" % (status, harm))
        if status == 0:
            views = read(path, rescued) if memo_intact(folder) else readers.read_all(path, judges)
            seen = truth_for(rescued, os.path.join(folder, "renamed"))
            wrong = [(j, readers.misreads_survivors(seen[j], views[j], case.survivors, len(rescued)))
                     for j in judges]
            wrong = [(j, why) for j, why in wrong if why]
            r["read right"] = not wrong
            if wrong and rescued == case.damaged and r.get("beyond"):
                pass  # the copy that no evidence tells from a table of its own, left as it is
            elif wrong and not case.survivors and another_valid_table(rescued, views, judges):
                r["beyond"] = True  # no record survived to tell the table's own structure by
            elif wrong:
                broke("FALSE SOUND AFTER RESCUE", "tabrescue exit 0%s, but %s" % (
                    ", nothing changed" if rescued == case.damaged else "", "; ".join("%s %s" % w for w in wrong[:2])))
        if case.expected is not None:
            r["exact"] = any(matches(rescued, expected, case.free) for expected in case.expected)
            if not r["exact"]:
                expected = case.expected[0]
                k = next((k for k in range(min(len(rescued), len(expected)))
                          if k not in case.free and rescued[k] != expected[k]), min(len(rescued), len(expected)))
                r["first difference"] = "at %d: %s, expected %s (file %d bytes, expected %s)" % (
                    k, rescued[k:k + 4].hex() or "end", expected[k:k + 4].hex() or "end", len(rescued),
                    " or ".join(str(len(e)) for e in case.expected))

        # --undo gives the damaged copy back and removes the undo file.
        if r["changed"] or undo:
            status, out, err = run("tabrescue", ["--undo", argument], folder)
            judge_run("tabrescue --undo", status, out, err)
            if status != 0 or open(path, "rb").read() != case.damaged or os.path.exists(path + ".undo"):
                broke("UNDO FAILED", "exit %s%s%s: %s" % (
                    status, "" if open(path, "rb").read() == case.damaged else ", the table is not as it was",
                    ", the undo file is left" if os.path.exists(path + ".undo") else "", last_lines(out, err)))
            if not memo_intact(folder):
                broke("MEMO CHANGED", "tabrescue --undo changed the memo file")
        if case.tag == "sector-lost":
            judge_rebuild(case, folder, r, broke, judge_run)
        if case.tag == "records-damaged":
            judge_salvage(case, folder, r, broke, judge_run)
        r.pop("check out", None)
        results.append(r)
        if not (keep and r["violations"]):
            shutil.rmtree(folder, ignore_errors=True)
    if not keep or not any(r["violations"] for r in results):
        shutil.rmtree(os.path.join(work, "pristine"), ignore_errors=True)
    return label, notes, results, log


# ---- the summary -------------------------------------------------------------------

def has(r, promise):
    return any(p == promise for p, _ in r["violations"])


# (heading, what it counts); capitals are promises broken.
COLUMNS = [
    ("cases", "damaged copies", lambda r: True),
    ("sound", "tabcheck exit 0", lambda r: r["check"] == 0),
    ("not", "tabcheck exit 1, not sound", lambda r: r["check"] == 1),
    ("unread", "tabcheck exit 2, unreadable", lambda r: r["check"] == 2),
    ("invis", "called sound, and every reader reads the copy as the original", lambda r: r.get("invisible")),
    ("beyond", "called sound, read otherwise, yet every reader takes the copy for a whole table of its own",
     lambda r: r.get("beyond")),
    ("FALSE", "FALSE SOUND: called sound, yet a reader misreads the copy", lambda r: has(r, "FALSE SOUND")),
    ("rescued", "tabrescue --yes exit 0", lambda r: r["rescue"] == 0),
    ("F.AFTER", "FALSE SOUND AFTER RESCUE", lambda r: has(r, "FALSE SOUND AFTER RESCUE")),
    ("HIT", "RECORD BYTES CHANGED: a whole record's bytes changed, moved or cut off by the rescue",
     lambda r: has(r, "RECORD BYTES CHANGED")),
    ("exact", "the rescue gave the expected bytes", lambda r: r.get("exact")),
    ("/suff", "the evidence suffices to restore the original", lambda r: r["suffices"]),
    ("readok", "evidence suffices, not exact, but rescued and read right by every reader",
     lambda r: r["suffices"] and not r.get("exact") and r.get("read right")),
    ("refused", "tabrescue exit 1 with nothing changed", lambda r: r["refused"]),
    ("OTHER", "another promise broken: undo, tabcheck changed the file, control bytes, crash, hang, memo;\n"
     "           or CASE WRONG, the test's own fault",
     lambda r: any(p not in ("FALSE SOUND", "FALSE SOUND AFTER RESCUE", "RECORD BYTES CHANGED")
                   for p, _ in r["violations"])),
]


def table_lines(rows, label_width):
    """rows: (label, results); a line of counts for each, and one of the totals."""
    widths = [max(len(heading), 4) for heading, _, _ in COLUMNS]
    lines = ["%-*s " % (label_width, "") + " ".join("%*s" % (w, h) for w, (h, _, _) in zip(widths, COLUMNS))]
    for label, mine in rows:
        counts = [sum(1 for r in mine if test(r)) for _, _, test in COLUMNS]
        lines.append("%-*s " % (label_width, label[:label_width]) +
                     " ".join("%*d" % (w, c) for w, c in zip(widths, counts)))
    return lines


def summary(results):
    lines = ["Columns:"] + ["  %-8s %s" % (heading, what) for heading, what, _ in COLUMNS] + [""]
    rows = []
    for tag, number, title in CLASSES:
        mine = [r for r in results if r["tag"] == tag]
        if mine:
            rows.append(("%-2s %s" % (number, tag), mine))
    lines += table_lines(rows + [("all", results)], 19)
    for tag, number, title in CLASSES:
        mine = [r for r in results if r["tag"] == tag]
        if not mine:
            continue
        kinds = []
        for r in mine:
            if r["kind"] not in kinds:
                kinds.append(r["kind"])
        lines += ["", "%s %s: %s" % (number, tag, title)]
        lines += table_lines([("  " + kind, [r for r in mine if r["kind"] == kind]) for kind in kinds], 36)
    return lines


def figures(results):
    """What --rebuild and --salvage gave back: figures, not promises."""
    lines = []
    lost = [r for r in results if r["tag"] == "sector-lost"]
    if lost:
        survive = [r for r in lost if r.get("records survive")]
        columns = [r["columns"] for r in survive if "columns" in r]
        numeric = [c for c in columns if c[2]]
        lines += [
            "",
            "--rebuild: %d of %d cases whose records survive a lost start were rebuilt, %d of them read right "
            "(surviving fields exact in every record); tabcheck advised --rebuild in %d" % (
                sum(1 for r in survive if r.get("rebuild") == 0), len(survive),
                sum(1 for r in survive if r.get("rebuilt right")), sum(1 for r in survive if r.get("advised"))),
            "  lost columns whose boundaries and type came back as the original's: %d of %d; on the tables with "
            "numeric or date columns among them: %d of %d" % (
                sum(c[0] for c in columns), sum(c[1] for c in columns), sum(c[0] for c in numeric),
                sum(c[1] for c in numeric)),
        ]
        gone = [r for r in lost if not r.get("records survive")]
        columns = [r["columns"] for r in gone if "columns" in r]
        kept = [r["kept after rebuild"] for r in gone if "kept after rebuild" in r]
        # On the tables whose records all survive a zeroed first sector, by part of the corpus.
        sector = [r for r in lost if r["kind"].startswith("512 bytes") and r["kind"].endswith("zeroed")]
        for part, held in (("tuned-on", False), ("held-out", True)):
            mine = [r for r in sector if r["held out"] == held]
            told = [r["columns"] for r in mine if "columns" in r]
            lines.append("  first 512 bytes zeroed, %s tables: %d of %d rebuilt with the original's header and "
                         "record size and read right; columns as the original's %d of %d" % (
                             part, sum(1 for r in mine if r.get("rebuilt right")), len(mine),
                             sum(c[0] for c in told), sum(c[1] for c in told)))
        lines += [
            "  cases whose header is gone as well: %d; the list rebuilt from the records alone in %d, %d of them "
            "with the original's sizes and its records read right behind the lost bytes; columns as the "
            "original's: %d of %d" % (
                len(gone), sum(1 for r in gone if r.get("list rebuilt")),
                sum(1 for r in gone if r.get("rebuilt right")), sum(c[0] for c in columns),
                sum(c[1] for c in columns)),
            "  records behind the lost bytes that the salvage after such a rebuild kept: %d of %d" % (
                sum(k[0] for k in kept), sum(k[1] for k in kept)),
        ]
    salvaged = [r for r in results if r["tag"] == "records-damaged"]
    if salvaged:
        lines += [
            "",
            "--salvage: %d of %d cases salvaged to a sound NEW; surviving records kept: %d of %d; left out "
            "beyond the neighbours of the damage: %d, in %d cases" % (
                sum(1 for r in salvaged if r.get("salvage") == 0), len(salvaged),
                sum(r.get("survivors kept", 0) for r in salvaged), sum(r.get("survivors", 0) for r in salvaged),
                sum(r.get("left out beyond", 0) for r in salvaged),
                sum(1 for r in salvaged if r.get("left out beyond"))),
        ]
        kinds = []
        for r in salvaged:
            if r["kind"] not in kinds:
                kinds.append(r["kind"])
        for kind in kinds:
            mine = [r for r in salvaged if r["kind"] == kind]
            lines.append("  %-28s %3d cases, %3d sound NEW, survivors kept %d of %d, left out beyond the "
                         "neighbours %d" % (
                             kind, len(mine), sum(1 for r in mine if r.get("salvage") == 0),
                             sum(r.get("survivors kept", 0) for r in mine), sum(r.get("survivors", 0) for r in mine),
                             sum(r.get("left out beyond", 0) for r in mine)))
    return lines


def case_line(r):
    bits = ["tabcheck %s" % r["check"]]
    if r.get("invisible"):
        bits.append("invisible")
    if r.get("beyond"):
        bits.append("beyond the evidence")
    bits.append("tabrescue %s%s" % (r["rescue"], ", changed" if r["changed"] else ", refused" if r["refused"] else ""))
    if r["suffices"]:
        bits.append("exact" if r.get("exact") else "not exact (%s)" % r.get("first difference"))
    if "rebuild" in r:
        bits.append("--rebuild %s%s%s" % (r["rebuild"], ", read right" if r.get("rebuilt right") else "",
                                          ", columns %d of %d" % r["columns"][:2] if "columns" in r else ""))
    if "kept after rebuild" in r:
        bits.append("the salvage after it kept %d of the %d records behind the lost bytes" % r["kept after rebuild"])
    if "salvage" in r:
        bits.append("--salvage %s, survivors kept %s of %s, left out beyond the neighbours %s (%s)" % (
            r["salvage"], r.get("survivors kept"), r.get("survivors"), r.get("left out beyond"),
            r.get("salvage said")))
    return "%-4s %s | %s | %s: %s | %s | check: %s | rescue: %s%s" % (
        "FAIL" if r["violations"] else "ok", r["table"], r["tag"], r["kind"], r["case"], ", ".join(bits),
        r["check said"], r["rescue said"], "".join(" || %s: %s" % v for v in r["violations"]))


def usage(message):
    print("damage test: %s\n\n%s" % (message, __doc__), file=sys.stderr)
    return 2


def main():
    arguments = sys.argv[1:]
    keep = "--keep" in arguments
    arguments = [a for a in arguments if a != "--keep"]
    only = None
    if "--only" in arguments:
        at = arguments.index("--only")
        if at + 1 >= len(arguments):
            return usage("--only needs a class")
        wanted = arguments[at + 1].split(",")
        del arguments[at:at + 2]
        by_number = {number: tag for tag, number, _ in CLASSES if number.isdigit()}
        tags = {tag for tag, _, _ in CLASSES}
        unknown = [w for w in wanted if w not in tags and w not in by_number]
        if unknown:
            return usage("no class %s; the classes: %s" % (", ".join(unknown), ", ".join(sorted(tags))))
        only = {by_number.get(w, w) for w in wanted}
    if len(arguments) != 5:
        return usage("five arguments wanted, %d given" % len(arguments))
    cache = os.path.abspath(arguments[0])
    for program, path in zip(("tabmend", "tabglean", "tabcheck", "tabrescue"), arguments[1:]):
        PROGRAMS[program] = os.path.abspath(path)
        if not os.access(PROGRAMS[program], os.X_OK):
            return usage("%s is no program: %s" % (program, path))
    reader_names, missing_readers = readers.available()
    required = [m for m in missing_readers if m != "ogrinfo"]
    if required:
        print("damage test: missing %s (scripts/install-deps.sh installs them)" % ", ".join(required),
              file=sys.stderr)
        return 1

    started = time.monotonic()
    try:
        tables, missing = package_tables(cache)
    except NoApt as error:
        missing, tables = [str(error)], []
    if not tables:
        message = "damage test: apt-get/dpkg not usable here: " + "; ".join(missing)
        if os.environ.get("CI") == "true":
            print(message + "; required under CI", file=sys.stderr)
            return 1
        print(message + "; skipped", file=sys.stderr)
        return 77
    work = os.path.join(cache, "damage")
    shutil.rmtree(work, ignore_errors=True)
    for stale in ("damage-output.log", "damage-cases.log", "damage-violations.log"):
        if os.path.exists(os.path.join(cache, stale)):
            os.remove(os.path.join(cache, stale))
    tables += generated_tables(os.path.join(work, "written"))
    left_out = []
    kept = []
    for label, path in tables:
        size = os.path.getsize(path)
        if size > MAX_TABLE_BYTES:
            left_out.append("%s (%d bytes)" % (label, size))
        else:
            kept.append((label, path, size))

    # The headers other cases lay over a table: every table's, once, in an order of their own
    # so that the cases do not hang on the order a folder lists its files in.
    corpus, seen = [], set()
    for label, path, _ in kept:
        with open(path, "rb") as f:
            data = f.read()
        t = Table(data)
        header = data[:t.header_size]
        if t.header_size <= 8192 and header not in seen and t.record_size:
            seen.add(header)
            corpus.append({"label": label, "layout": t.layout, "header": header, "header_size": t.header_size,
                           "record_size": t.record_size, "signature": t.signature()})
    corpus.sort(key=lambda s: (s["label"], s["header"]))

    jobs = [(label, path, os.path.join(work, "tables", "%03d" % i), reader_names, only, keep)
            for i, (label, path, _) in enumerate(kept)]
    # The largest tables first, so that none is left to run alone at the end.
    order = sorted(range(len(jobs)), key=lambda i: -kept[i][2])
    workers = min(len(jobs), len(os.sched_getaffinity(0)), 8)
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers, initializer=set_corpus,
                                                initargs=(corpus,)) as pool:
        done = dict(zip(order, pool.map(check_table, [jobs[i] for i in order])))
    results, logs, notes = [], [], []
    for i in range(len(jobs)):
        label, note, table_results, log = done[i]
        results += table_results
        logs += log
        notes.append((label, note))
    with open(os.path.join(cache, "damage-output.log"), "w", errors="backslashreplace") as f:
        f.write("\n".join(logs))
    with open(os.path.join(cache, "damage-cases.log"), "w", errors="backslashreplace") as f:
        f.write("\n".join(case_line(r) for r in results) + "\n")

    print("Damage test: %d tables, %d cases, seed %d; readers: %s%s" % (
        len(kept), len(results), SEED, ", ".join(reader_names),
        "; not here: " + ", ".join(missing_readers) if missing_readers else ""))
    for label, note in notes:
        if "readers changed a copy" in note:
            print("  %s: a reader changed the copy of %s" % (label, note["readers changed a copy"]))
        if note["not judges"] or note["pristine tabcheck"] != 0:
            print("  %s: pristine tabcheck exit %s; judged by %s%s" % (
                label, note["pristine tabcheck"], ", ".join(note["judges"]) or "no reader (bytes only)",
                "; left out: " + "; ".join(note["not judges"]) if note["not judges"] else ""))
    for table in left_out:
        print("  left out, too large: " + table)
    for package in missing:
        print("  package not to be had, left out: " + package)
    print()
    for line in summary(results) + figures(results):
        print(line)
    violations = [(r, p, text) for r in results for p, text in r["violations"]]
    print("\n%d violations in %d of %d cases" % (len(violations), sum(1 for r in results if r["violations"]),
                                                 len(results)))
    for promise in PROMISES:
        count = sum(1 for _, p, _ in violations if p == promise)
        if count:
            print("  %s: %d" % (promise, count))
    print("took %.1f s on %d workers; outputs: %s; cases: %s%s" % (
        time.monotonic() - started, workers, os.path.join(cache, "damage-output.log"),
        os.path.join(cache, "damage-cases.log"),
        "; violations: " + os.path.join(cache, "damage-violations.log") if violations else ""))
    if violations:
        listing = ["Violations, by class and promise (table | class | kind: case: what happened):"]
        for tag, number, title in CLASSES:
            for promise in PROMISES:
                mine = [(r, text) for r, p, text in violations if r["tag"] == tag and p == promise]
                if mine:
                    listing.append("\n%s %s, %s: %d" % (number, tag, promise, len(mine)))
                for r, text in mine:
                    listing.append("  %s | %s | %s: %s: %s" % (r["table"], tag, r["kind"], r["case"], text))
        with open(os.path.join(cache, "damage-violations.log"), "w", errors="backslashreplace") as f:
            f.write("\n".join(listing) + "\n")
        print("\n" + "\n".join(listing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
