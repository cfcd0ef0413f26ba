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
CACHE/tabcheck-output.log. The corpus and the readers are in corpus.py, which
tests/damage/damage_test.py shares.
"""
import concurrent.futures
import codecs
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

from corpus import (CONTROL, PACKAGES, NoApt, generated_tables, held_out, layout_of, memo_beside, package_tables,
                    perl_xbase_tables, read_in_full, with_count)

PROGRAM_SECONDS = 60   # one run of tabcheck or of one printed command

# Outcomes that break the rules; every other outcome is allowed.
BAD = {"FALSE ALARM", "MISSED DAMAGE", "RESCUE HARMED", "rescue failed", "rescue incomplete", "not sound after",
       "not sound after, as the pristine", "no rescue", "wrong status", "changed", "raw control bytes",
       "UNDO FAILED", "SHOW MISREAD", "CHANGED BY --yes"}

PROGRAMS = {}          # name -> path, of the programs under test
PROGRAM_PATH = ""      # PATH for the printed commands: the programs' folders first


# ---- tabcheck and the commands it prints -----------------------------------------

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


def salvage_expected(expected, rejects_path):
    """What a salvage's NEW must hold: the expected table without the records whose bytes
    NEW.rejects holds (a salvage leaves out whole records next to damage as well). The
    damages here insert nothing, so the offsets in the damaged table are the expected one's;
    the damage test checks the rejects byte for byte."""
    _, _, header_size, record_size, count = layout_of(expected)
    stretches = []
    if os.path.exists(rejects_path):
        text = open(rejects_path, "rb").read()
        for m in re.finditer(rb"^at (\d+), (\d+) bytes?: ", text, re.M):
            stretches.append((int(m.group(1)), int(m.group(2))))
    kept = [expected[header_size + k * record_size:header_size + (k + 1) * record_size] for k in range(count)
            if not any(at < header_size + (k + 1) * record_size and header_size + k * record_size < at + length
                       for at, length in stretches)]
    return with_count(expected, len(kept))[:header_size] + b"".join(kept) + expected[header_size + count * record_size:]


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
            # A salvage leaves the table as it is and writes the rescue to NEW.DBF.
            salvage = any(words_of(c)[:2] == ["tabrescue", "--salvage"] for c, _ in chosen)
            if salvage and open(table, "rb").read() != damaged:
                results.append((route, "RESCUE HARMED", "the salvage changed the table", shown))
                continue
            rescued = os.path.join(run_folder, "NEW.DBF") if salvage else table
            wanted = salvage_expected(expected, os.path.join(run_folder, "NEW.DBF.rejects")) if salvage else expected
            problem = compare_rescued(open(rescued, "rb").read(), wanted, intro_lost)
            if memo and open(os.path.join(run_folder, os.path.basename(memo)), "rb").read() != memo_bytes:
                problem = (problem + "; " if problem else "") + "the memo file changed"
            again, out, err = run_tabcheck(run_folder, "NEW.DBF" if salvage else name)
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
    # tabrescue --yes on the pristine table, its memo file beside it, changes no byte of either.
    untouched = os.path.join(work, "pristine-yes")
    place(untouched, data)
    before = {f: open(os.path.join(untouched, f), "rb").read() for f in sorted(os.listdir(untouched))}
    argument = "./" + name if name.startswith("-") else name
    done = subprocess.run([PROGRAMS["tabrescue"], "--yes", argument], cwd=untouched, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=PROGRAM_SECONDS) if "tabrescue" in PROGRAMS else None
    after = {f: open(os.path.join(untouched, f), "rb").read() for f in sorted(os.listdir(untouched))}
    if done is not None and after != before:
        changed = sorted(set(after) ^ set(before)) + [f for f in before if f in after and after[f] != before[f]]
        outcome("pristine", "CHANGED BY --yes", "tabrescue --yes exit %d changed %s: %s" % (
            done.returncode, ", ".join(changed), short(done.stdout, done.stderr)))
    elif done is not None:
        outcome("pristine", "kept by --yes", "tabrescue --yes exit %d, every byte kept" % done.returncode)
    if layout_of(data)[0] != "II":
        compared, problem = check_show(pristine_folder, name, pristine)
        if problem:
            outcome("pristine", "SHOW MISREAD", "tabcheck --show=%d: %s" % (SHOWN, problem))
        else:
            outcome("pristine", "shown", "--show=%d: %d values as dbfread reads them" % (SHOWN, compared))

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
            # A byte or two behind whole records is no partial record to cut on a guess.
            inserted = [line for line in err.decode(errors="replace").splitlines() if "likely inserted" in line]
            if reasons:
                outcome(case, "refused", reasons[0])
            elif inserted and case == "cut-10":
                outcome(case, "refused", inserted[0])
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


# ---- tabcheck --show against dbfread ----------------------------------------------

SHOWN = 3                                  # records from each end
SHOWN_TYPES = set("CNFDLI")                # the types compared; the others counted apart
LINE = re.compile(r"^\t    (.{11,}?): (.*)$")


def show_part(out):
    """record number (from 1) -> [(name, value)] from the part --show prints."""
    text = out.decode("utf-8", "surrogateescape")
    at = text.find("\n\tRecords ....\n")
    shown, current = {}, None
    if at < 0:
        return shown
    for line in text[at + 1:].split("\n")[1:]:
        head = re.match(r"^\t  record ([\d,]+) of [\d,]+", line)
        if head:
            current = shown.setdefault(int(head.group(1).replace(",", "")), [])
            continue
        field = LINE.match(line)
        if not field or current is None:
            break
        current.append((field.group(1).rstrip(), field.group(2)))
    return shown


# The one-byte code pages tabcheck reads text in; in another, and where the
# table names none, it shows the bytes as UTF-8 where they are.
ONE_BYTE_CODECS = {"cp437", "cp737", "cp850", "cp852", "cp857", "cp860", "cp861", "cp863", "cp865", "cp866",
                   "cp874", "cp1250", "cp1251", "cp1252", "cp1253", "cp1254", "cp1255", "cp1256", "cp1257",
                   "mac_roman", "mac_cyrillic", "mac_latin2", "mac_greek"}


def visible(text):
    """As tabcheck makes text safe to show: control characters, and bytes that
    are no character (surrogate escapes here), as \\xHH."""
    return "".join("\\x%02X" % (ord(c) - 0xDC00 if 0xDC80 <= ord(c) <= 0xDCFF else ord(c))
                   if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or 0xDC80 <= ord(c) <= 0xDCFF else c for c in text)


def reader_text(raw, encoding):
    """A text field's bytes in the code page dbfread reads the table in."""
    codec = codecs.lookup(encoding).name
    return raw.decode(codec if codec in ONE_BYTE_CODECS else "utf-8", "surrogateescape")


def as_shown(field, value):
    """What --show prints for a value dbfread parsed, or None where it is not compared."""
    if field.type not in SHOWN_TYPES:
        return None
    if value is None:
        return ""
    if field.type == "C":
        return visible(value.rstrip(" \0"))
    if field.type == "L":
        return "T" if value else "F"
    if field.type == "D":
        return value.isoformat()
    return value


def shown_differs(field, shown, value):
    """Why --show's text for a field differs from dbfread's value, or None."""
    want = as_shown(field, value)
    if want is None:
        return None
    if field.type in "NF" and want == "" and shown and set(shown) == {"*"}:
        return None  # a number that did not fit, which readers take for none; shown as it is
    if field.type in "NFI" and want != "":
        try:
            return None if float(shown) == float(want) else "%r, dbfread %r" % (shown, value)
        except ValueError:
            return "%r, dbfread %r" % (shown, value)
    if shown.endswith("...") and len(shown) >= 3 and want.startswith(shown[:-3]) and len(want) > len(shown) - 3:
        return None  # cut to fit the terminal
    return None if shown == want else "%r, dbfread %r" % (shown, want)


def check_show(folder, name, path):
    """tabcheck --show's values against dbfread's for the first and last records: (compared, problem)."""
    import dbfread
    argument = "./" + name if name.startswith("-") else name
    done = subprocess.run([PROGRAMS["tabcheck"], "--show=%d" % SHOWN, argument], cwd=folder, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=PROGRAM_SECONDS)
    shown = show_part(done.stdout)
    # dbfread's own choice of the code page, from the table's language driver.
    encoding = dbfread.DBF(path, load=False, ignore_missing_memofile=True).encoding
    table = dbfread.DBF(path, load=False, encoding="latin-1", ignore_missing_memofile=True)
    records = []
    with open(path, "rb") as infile:
        infile.seek(table.header.headerlen)
        parser = table.parserclass(table, None)
        for _ in range(table.header.numrecords):
            record = infile.read(table.header.recordlen)
            if len(record) < table.header.recordlen:
                break
            values, at = [], 1
            for field in table.fields:
                raw = record[at:at + field.length]
                at += field.length
                if field.type == "C":
                    values.append(reader_text(raw, encoding) if raw.strip(b" \0") else None)
                    continue
                try:
                    values.append(parser.parse(field, raw) if field.type in SHOWN_TYPES else None)
                except ValueError:
                    values.append(None)
            records.append(values)
    wanted = sorted(set(range(1, min(SHOWN, len(records)) + 1)) | set(range(max(1, len(records) - SHOWN + 1),
                                                                            len(records) + 1)))
    if sorted(shown) != wanted:
        return 0, "shows records %s, not %s" % (sorted(shown), wanted)
    compared = 0
    for number in wanted:
        lines = shown[number]
        if len(lines) != len(table.fields):
            return compared, "record %d: %d fields shown, %d in the table" % (number, len(lines), len(table.fields))
        for field, (shown_name, text), value in zip(table.fields, lines, records[number - 1]):
            problem = shown_differs(field, text, value)
            if problem:
                return compared, "record %d, %s: %s" % (number, shown_name, problem)
            compared += field.type in SHOWN_TYPES
    return compared, None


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
    tables += perl_xbase_tables(os.path.join(work, "written"))
    jobs = [(label, path, os.path.join(work, "tables", "%03d" % i)) for i, (label, path) in enumerate(tables)]

    workers = min(len(jobs), os.cpu_count() or 2, 8)
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
        results = list(pool.map(check_table, jobs))

    violations, logs, full, kinds, classes, pristine_classes, memos = [], [], 0, {}, {}, {}, {}
    parts = {False: [0, 0, 0, 0, 0, 0], True: [0, 0, 0, 0, 0, 0]}  # tables, read in full, not sound, changed,
    for (label, path), result in zip(tables, results):                  # damaged routes rescued, of them all
        tally = parts[held_out(path)]
        tally[0] += 1
        tally[1] += result[2]
        for pristine, kind in result[5]:
            tally[2] += pristine and kind == "FALSE ALARM"
            tally[3] += pristine and kind == "CHANGED BY --yes"
            if not pristine and kind not in ("sound", "shown"):
                tally[5] += 1
                tally[4] += kind == "rescued"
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
    for held, name in ((False, "tuned on"), (True, "held out")):
        t = parts[held]
        print("%s: %d tables, %d read in full: %d called not sound, %d changed by tabrescue --yes; "
              "damaged copies: %d of %d rescued byte-exact" % (name, t[0], t[1], t[2], t[3], t[4], t[5]))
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
