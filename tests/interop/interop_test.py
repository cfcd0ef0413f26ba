#!/usr/bin/python3
"""Rescues proven on tables written and read by independent DBF software.

Tables are written by shapelib's dbfcreate/dbfadd and by Python's dbf module,
damaged the ways headers really get damaged, rescued the way the README tells
a user to, and read back with shapelib's dbfdump and Python's dbfread. Every
record, the field definitions and the record count must equal the original's
(or, for a table cut short, those of the records that survived whole).

tabcheck is run on every table: the originals must be sound, each damaged
table must get the rescue that fits its damage, and each rescued table must be
sound again.

One run takes one table, so that the tables can be tested side by side.

Usage: interop_test.py TABMEND TABGLEAN TABCHECK TABRESCUE TABLE
TABLE is WRITER-SIZE, WRITER one of shapelib, pydbf and SIZE one of empty,
one, few, thousands, wide.
"""
import datetime
import json
import os
import random
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

TABMEND = TABGLEAN = TABCHECK = TABRESCUE = None
TABLE = None  # (label, writer, record count, wide)
REACTIONS = {}  # (damage, reader) -> set of reactions seen before a rescue

SIZES = {"empty": (0, False), "one": (1, False), "few": (7, False),
         "thousands": (3000, False), "wide": (4, True)}
WRITERS = ("shapelib", "pydbf")


def missing_tools():
    missing = [tool for tool in ("dbfcreate", "dbfadd", "dbfdump") if shutil.which(tool) is None]
    for module in ("dbf", "dbfread"):
        try:
            __import__(module)
        except ImportError:
            missing.append("python3 module " + module)
    return missing


# ---- writers -----------------------------------------------------------------

def sample_rows(count, seed):
    rng = random.Random(seed)
    rows = []
    for i in range(count):
        name = "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(1, 18))).strip() or "X"
        qty = round(rng.uniform(-9999, 99999), 2)
        units = rng.randint(0, 999999)
        born = datetime.date(1900, 1, 1) + datetime.timedelta(days=rng.randint(0, 45000))
        ok = rng.choice([True, False])
        rows.append((name, qty, units, born, ok, i))
    return rows


def write_shapelib(path, rows, wide=False):
    if wide:
        arguments = []
        for f in range(120):
            arguments += ["-s", "C%03d" % f, "3"] if f % 2 == 0 else ["-n", "N%03d" % f, "4", "0"]
        subprocess.run(["dbfcreate", path] + arguments, check=True)
        for row in rows:
            values = [("%s" % (row[5] + f))[-3:] if f % 2 == 0 else str((row[5] * 7 + f) % 10000) for f in range(120)]
            subprocess.run(["dbfadd", path] + values, check=True)
        return
    subprocess.run(["dbfcreate", path, "-s", "NAME", "20", "-n", "QTY", "10", "2", "-n", "UNITS", "7", "0"], check=True)
    for name, qty, units, *_ in rows:
        subprocess.run(["dbfadd", path, name, "%.2f" % qty, str(units)], check=True)


def write_pydbf(path, rows, wide=False, deleted=()):
    import dbf
    if wide:
        layout = "; ".join(("C%03d C(3)" if f % 3 == 0 else "N%03d N(5,1)" if f % 3 == 1 else "L%03d L") % f for f in range(110))
    else:
        layout = "NAME C(20); QTY N(10,2); UNITS N(7,0); BORN D; OK L"
    table = dbf.Table(path, layout, dbf_type="db3")
    table.open(mode=dbf.READ_WRITE)
    for row in rows:
        if wide:
            values = []
            for f in range(110):
                values.append(str(row[5] + f)[-3:] if f % 3 == 0 else ((row[5] + f) % 999) / 10 if f % 3 == 1 else (row[5] + f) % 2 == 0)
            table.append(tuple(values))
        else:
            table.append(row[:5])
    for index in deleted:
        dbf.delete(table[index])
    table.close()


# ---- readers -----------------------------------------------------------------

# On some damaged headers a reader never ends, which counts as rejecting the
# table. A reader is taken to hang once it has spent this much processor time
# on one table: a normal read of the largest table here takes a small part of
# it, and a loaded machine stretches the wall-clock time of a read, not its
# processor time.
HANG_CPU_SECONDS = 1
# Only a broken test waits this long for an answer.
ANSWER_SECONDS = 300


class Hang(Exception):
    pass


def dbfread_outcome(path):
    import dbfread
    try:
        table = dbfread.DBF(path, load=True, ignore_missing_memofile=True)
        return ("read",
                [(f.name, f.type, f.length, f.decimal_count) for f in table.fields],
                table.header.numrecords,
                [list(r.values()) for r in table.records],
                [list(r.values()) for r in table.deleted])
    except Hang:
        raise
    except Exception as error:  # a reader that rejects the table
        return ("error", type(error).__name__)


def serve_dbfread():
    """The long-lived reader: a path per line in, its outcome per line out."""
    def hang(*_):
        raise Hang()
    signal.signal(signal.SIGPROF, hang)
    for line in sys.stdin:
        signal.setitimer(signal.ITIMER_PROF, HANG_CPU_SECONDS)
        try:
            answer = repr(dbfread_outcome(line.rstrip("\n")))
        except Hang:
            answer = "never ends"
        finally:
            signal.setitimer(signal.ITIMER_PROF, 0)
        sys.stdout.write(answer + "\n")
        sys.stdout.flush()
    return 0


DBFREAD = None  # the reader process


def read_dbfread(path):
    global DBFREAD
    if DBFREAD is None or DBFREAD.poll() is not None:
        DBFREAD = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--dbfread"],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    DBFREAD.stdin.write(path + "\n")
    DBFREAD.stdin.flush()
    if not select.select([DBFREAD.stdout], [], [], ANSWER_SECONDS)[0]:
        DBFREAD.kill()
        raise AssertionError("dbfread gave no answer on %s in %d s" % (path, ANSWER_SECONDS))
    answer = DBFREAD.stdout.readline().rstrip("\n")
    if not answer:
        raise AssertionError("dbfread died on %s" % path)
    if answer == "never ends":
        return ("error", answer)
    return ("read", answer) if answer.startswith("('read'") else ("error", answer)


def limit_cpu():
    resource.setrlimit(resource.RLIMIT_CPU, (HANG_CPU_SECONDS, HANG_CPU_SECONDS + 1))


def read_dbfdump(path):
    try:
        done = subprocess.run(["dbfdump", "-h", "-r", path], capture_output=True,
                              timeout=ANSWER_SECONDS, preexec_fn=limit_cpu)
    except subprocess.TimeoutExpired:
        raise AssertionError("dbfdump gave no answer on %s in %d s" % (path, ANSWER_SECONDS))
    if done.returncode in (-signal.SIGXCPU, -signal.SIGKILL):
        return ("error", "never ends")
    if done.returncode != 0 or b"failed" in done.stdout + done.stderr:
        return ("error", done.returncode, done.stdout, done.stderr)
    return ("read", done.stdout, done.stderr)


READERS = {"dbfread": read_dbfread, "dbfdump": read_dbfdump}


# ---- the header as far as the tests need it, and the damages -----------------

def header_and_record_size(data):
    return int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")


def with_count(data, count):
    return data[:4] + count.to_bytes(4, "little") + data[8:]


def surviving(original, keep):
    """The original as it would be with only its first `keep` records."""
    header_size, record_size = header_and_record_size(original)
    return with_count(original, keep)[:header_size + keep * record_size] + b"\x1a"


def damage(kind, original, records, rng):
    """The damaged bytes, and the table the rescue must give back."""
    header_size, record_size = header_and_record_size(original)
    if kind == "count_zero":
        return with_count(original, 0), original
    if kind == "count_behind":  # an interrupted append: new records, old count
        return with_count(original, records // 2 if records else 3), original
    if kind == "intro_zeroed":
        return bytes(32) + original[32:], original
    if kind == "intro_garbage":
        return bytes(rng.randrange(256) for _ in range(32)) + original[32:], original
    if kind == "header_overwritten":
        return bytes(rng.randrange(256) for _ in range(header_size)) + original[header_size:], original
    if kind == "cut_mid_record":
        keep = records // 2
        return original[:header_size + keep * record_size + record_size // 2], surviving(original, keep)
    if kind == "cut_no_eof_marker":  # the last record and the EOF marker are gone
        keep = records - 1
        return original[:header_size + keep * record_size], surviving(original, keep)
    raise ValueError(kind)


# What a user runs for each kind of damage, per the README's "Which program do I need?".
RESCUES = {
    "count_zero": ["sound", "self", "rescue"],
    "count_behind": ["sound", "self", "rescue"],
    "intro_zeroed": ["glean_ask", "glean_guess", "rescue"],
    "intro_garbage": ["glean_ask", "glean_guess", "rescue"],
    "header_overwritten": ["sound", "rescue_sound"],
    "cut_mid_record": ["sound", "self", "rescue"],
    "cut_no_eof_marker": ["sound", "self", "rescue"],
}


def run(args, stdin=b""):
    done = subprocess.run(args, input=stdin, capture_output=True)
    if done.returncode != 0:
        raise AssertionError("%s ended with %d:\n%s" % (args, done.returncode, done.stderr.decode(errors="replace")))
    return done


def summary_value(out, label):
    for line in out.decode().splitlines():
        if line.strip().startswith(label + ":"):
            return int(line.split(":")[1])
    raise AssertionError("no %r in the summary:\n%s" % (label, out.decode()))


def end_at_last_whole_record(bad, mend_out):
    """The last steps for a table cut short, as tabcheck gives them: drop a
    partial last record, which readers that read to the end of the file would
    take for a record, and put the end-of-file marker back."""
    size = summary_value(mend_out, "header size") + \
        summary_value(mend_out, "# of records") * summary_value(mend_out, "record size")
    if os.path.getsize(bad) > size:
        os.truncate(bad, size)
    with open(bad, "ab") as f:
        f.write(b"\x1a")


def tabcheck(path):
    """tabcheck's exit status, verdict and the command lines it gives."""
    done = subprocess.run([TABCHECK, path], capture_output=True)
    out = done.stdout.decode(errors="replace")
    verdict = [line.split(":", 1)[1].strip() for line in out.splitlines() if line.strip().startswith("verdict:")]
    commands = [line[2:] for line in out.splitlines() if line.startswith("\t\t") and not line.startswith("\t\t(")]
    return done.returncode, verdict, commands


def may_show_no_table(kind, records):
    """Noise over the whole header of fewer than 3 records may leave no sign of a table by itself
    (no version byte, no field list, too few record starts to show their pace): tabcheck then says
    "not a dBASE table"; records at a sound table's layout are the sign tabrescue takes, and an
    empty table has none."""
    return kind == "header_overwritten" and records < 3


def expected_commands(kind, bad, header_size, record_size, records):
    salvage = bad[:-len(".dbf")] + "_SALVAGE.DBF"
    if kind in ("count_zero", "count_behind"):
        return ["tabrescue %s" % bad, "tabmend %s %s '?'" % (bad, bad)]
    if kind.startswith("intro"):
        return ["tabrescue %s" % bad, "tabglean %s %s 3 '/?'" % (bad, salvage), "tabmend %s %s '?'" % (bad, salvage),
                "tabrescue %s SOUND" % bad]
    if kind == "header_overwritten":
        return ["tabrescue %s SOUND" % bad, "tabmend %s SOUND '?'" % bad]
    if kind == "cut_mid_record":
        keep = records // 2
        return ["tabrescue %s" % bad, "tabmend %s %s '?'" % (bad, bad),
                "truncate -s %d %s" % (header_size + keep * record_size, bad), "printf '\\032' >> %s" % bad]
    # Cut at the marker: only the count is wrong; a missing marker is no damage.
    return ["tabrescue %s" % bad, "tabmend %s %s '?'" % (bad, bad)]


def rescue(way, directory, fields, cut_short):
    bad = os.path.join(directory, "bad.dbf")
    if way in ("rescue", "rescue_sound"):
        sound = [os.path.join(directory, "sound.dbf")] if way == "rescue_sound" else []
        run([TABRESCUE, "--yes", bad] + sound)
    elif way in ("sound", "self"):
        good = os.path.join(directory, "sound.dbf") if way == "sound" else bad
        mend = run([TABMEND, bad, good, "?"])
        if cut_short:
            end_at_last_whole_record(bad, mend.stdout)
    else:
        salvage = os.path.join(directory, "salvage.dbf")
        if way == "glean_ask":
            run([TABGLEAN, bad, salvage, "3"], b"y\n" * fields + b"n\n")
        else:
            run([TABGLEAN, bad, salvage, "3", "/?"])
        run([TABMEND, bad, salvage, "?"])


class Interop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        label, writer, count, wide = TABLE
        cls.work = tempfile.mkdtemp(prefix="tabkit-interop-%s-" % label)
        cls.label, cls.count, cls.wide = label, count, wide
        cls.rows = sample_rows(count, seed=count * 31 + wide)
        cls.deleted = (0, count // 2, count - 1) if writer == "pydbf" and count >= 3 and not wide else ()
        cls.directory = os.path.join(cls.work, label)
        os.mkdir(cls.directory)
        original = os.path.join(cls.directory, "original.dbf")
        sound = os.path.join(cls.directory, "sound.dbf")
        if writer == "shapelib":
            write_shapelib(original, cls.rows, wide)
            write_shapelib(sound, [], wide)
        else:
            write_pydbf(original, cls.rows, wide, cls.deleted)
            write_pydbf(sound, [], wide)
        with open(original, "rb") as f:
            cls.data = f.read()
        header_size, _ = header_and_record_size(cls.data)
        cls.fields = (header_size - 33) // 32

    @classmethod
    def tearDownClass(cls):
        if DBFREAD is not None:
            DBFREAD.stdin.close()
            DBFREAD.wait()
        shutil.rmtree(cls.work)

    def test_original_reads_alike(self):
        directory, data, count, fields = self.directory, self.data, self.count, self.fields
        outcome = dbfread_outcome(os.path.join(directory, "original.dbf"))
        self.assertEqual(outcome[0], "read")
        self.assertEqual(len(outcome[1]), fields)
        self.assertEqual(outcome[2], count)
        self.assertEqual(len(outcome[3]) + len(outcome[4]), count)
        self.assertEqual(len(outcome[4]), len(self.deleted), "deleted records")
        if self.wide:
            self.assertGreater(fields, 100)
        self.assertEqual(read_dbfdump(os.path.join(directory, "original.dbf"))[0], "read")
        self.assertEqual(tabcheck(os.path.join(directory, "original.dbf")), (0, ["sound"], []))
        with open(os.path.join(directory, "original.dbf"), "rb") as f:
            self.assertEqual(f.read(), data, "tabcheck changed the table")
        self.assertEqual(tabcheck(os.path.join(directory, "sound.dbf")), (0, ["sound"], []))

    def test_rescues(self):
        rng = random.Random("1989 " + self.label)
        label, directory, data, count, fields = self.label, self.directory, self.data, self.count, self.fields
        expected_reads = {}  # expected bytes -> what each reader reads from them
        for kind, ways in RESCUES.items():
            if (kind.startswith("cut") and count < 2) or (kind == "count_zero" and count == 0):
                continue  # no such damage: nothing to cut into, or the count is right
            damaged, expected_bytes = damage(kind, data, count, rng)
            if expected_bytes not in expected_reads:
                expected_path = os.path.join(directory, "expected.dbf")
                with open(expected_path, "wb") as f:
                    f.write(expected_bytes)
                expected_reads[expected_bytes] = {name: reader(expected_path) for name, reader in READERS.items()}
            expected = expected_reads[expected_bytes]
            bad = os.path.join(directory, "bad.dbf")
            with open(bad, "wb") as f:
                f.write(damaged)
            # The damage shows: some reader rejects or misreads the table.
            before = {name: reader(bad) for name, reader in READERS.items()}
            for name in READERS:
                reaction = ("rejects" if before[name][0] == "error" else
                            "misreads" if before[name] != expected[name] else "reads it right")
                REACTIONS.setdefault((kind, name), set()).add(reaction)
            with self.subTest(table=label, damage=kind, check="damage shows"):
                self.assertTrue(any(before[name] != expected[name] for name in READERS),
                                "no reader notices the damage")
            checked = tabcheck(bad)
            no_table = checked[0] == 2 and may_show_no_table(kind, count)
            with self.subTest(table=label, damage=kind, check="tabcheck's verdict"):
                header_size, record_size = header_and_record_size(data)
                self.assertEqual(checked, (2, [], []) if no_table else
                                 (1, ["not sound"], expected_commands(kind, bad, header_size, record_size, count)))
                with open(bad, "rb") as f:
                    self.assertEqual(f.read(), damaged, "tabcheck changed the table")
            for way in ways:
                with self.subTest(table=label, damage=kind, rescue=way):
                    with open(bad, "wb") as f:
                        f.write(damaged)
                    if way == "rescue_sound" and no_table and count == 0:
                        # No record to read at the sound table's layout: no table, and nothing changes.
                        refused = subprocess.run([TABRESCUE, "--yes", bad, os.path.join(directory, "sound.dbf")],
                                                 capture_output=True)
                        self.assertEqual(refused.returncode, 2, refused.stdout + refused.stderr)
                        self.assertIn(b"not a dBASE table", refused.stderr)
                        with open(bad, "rb") as f:
                            self.assertEqual(f.read(), damaged, "tabrescue changed a file that is no table")
                        self.assertFalse(os.path.exists(bad + ".undo"))
                        continue
                    rescue(way, directory, fields, kind.startswith("cut"))
                    for name, reader in READERS.items():
                        self.assertEqual(reader(bad), expected[name], name)
                    self.assertEqual(tabcheck(bad), (0, ["sound"], []))
                    if way.startswith("rescue"):
                        # The undo file takes the rescue back, byte for byte.
                        run([TABRESCUE, "--undo", bad])
                        with open(bad, "rb") as f:
                            self.assertEqual(f.read(), damaged, "tabrescue --undo")
                        self.assertFalse(os.path.exists(bad + ".undo"))

    def test_tree_rescued_table_by_table(self):
        """Every damage of this table in one tree, checked and rescued in one
        run each, the sound table given for the tables it fits; each table
        then reads as the original does, and its own undo file gives it back."""
        rng = random.Random("tree " + self.label)
        directory, data, count = self.directory, self.data, self.count
        tree = os.path.join(directory, "tree")
        sound = os.path.join(directory, "sound.dbf")
        os.makedirs(os.path.join(tree, "sub folder"))
        tables = {}  # path -> (damaged bytes, the expected reads)
        for i, kind in enumerate(RESCUES):
            if (kind.startswith("cut") and count < 2) or (kind == "count_zero" and count == 0):
                continue
            damaged, expected_bytes = damage(kind, data, count, rng)
            expected_path = os.path.join(directory, "expected.dbf")
            with open(expected_path, "wb") as f:
                f.write(expected_bytes)
            expected = {name: reader(expected_path) for name, reader in READERS.items()}
            path = os.path.join(tree, "sub folder" if i % 2 else "", kind + ".dbf")
            with open(path, "wb") as f:
                f.write(damaged)
            tables[path] = (damaged, expected)
        paths = sorted(tables, key=os.fsencode)
        # Noise over the header of too few records: no table to tabcheck; the sound
        # table's layout reads what records there are, and an empty one is none.
        no_table = [p for p in paths if may_show_no_table(os.path.basename(p)[:-len(".dbf")], count) and
                    tabcheck(p)[0] == 2]
        unrescued = {p: tables.pop(p)[0] for p in (no_table if count == 0 else [])}
        rescued = [p for p in paths if p not in unrescued]

        brief = subprocess.run([TABCHECK, "-q", tree], capture_output=True)
        self.assertEqual(brief.returncode, 2 if no_table else 1, brief.stdout)
        lines = brief.stdout.decode().splitlines()
        self.assertEqual([line.split(": not a dBASE table: " if line.split(": ")[0] in no_table else ": not sound: ")[0]
                          for line in lines[:-1]], paths)
        self.assertEqual(lines[-1], "%d tables: 0 sound, %d not sound, %d unreadable or not tables"
                         % (len(paths), len(paths) - len(no_table), len(no_table)))
        report = subprocess.run([TABCHECK, "--json", tree], capture_output=True)
        self.assertEqual((report.returncode, report.stderr), (2 if no_table else 1, b""))
        objects = [json.loads(line) for line in report.stdout.decode().splitlines()]
        self.assertEqual([o["path"] for o in objects[:-1]], paths)
        for o in objects[:-1]:
            if o["path"] in no_table:
                self.assertEqual(o["state"], "not_a_table")
                continue
            self.assertEqual(o["state"], "not_sound")
            first = (o["rescue"]["one_step"] or o["rescue"]["one_step_with_sound"])[0]
            self.assertEqual(first[:2], ["tabrescue", o["path"]])
        self.assertEqual(objects[-1]["not_sound"], len(paths) - len(no_table))

        rescue = subprocess.run([TABRESCUE, "--yes", "--sound", sound, tree], capture_output=True)
        self.assertEqual(rescue.returncode, 2 if unrescued else 0, rescue.stdout + rescue.stderr)
        self.assertEqual(rescue.stdout.decode().splitlines()[-1], "%d tables: %d sound, 0 not sound, "
                         "%d unreadable or not tables" % (len(paths), len(rescued), len(unrescued)))
        for path, damaged in unrescued.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), damaged, "tabrescue changed a file that is no table: " + path)
            self.assertFalse(os.path.exists(path + ".undo"))
        paths = rescued
        for path in paths:
            with self.subTest(table=self.label, damage=os.path.basename(path)):
                for name, reader in READERS.items():
                    self.assertEqual(reader(path), tables[path][1][name], name)
                self.assertEqual(tabcheck(path), (0, ["sound"], []))
        for path in paths:
            run([TABRESCUE, "--undo", path])
            with open(path, "rb") as f:
                self.assertEqual(f.read(), tables[path][0], "tabrescue --undo " + path)


def main():
    global TABMEND, TABGLEAN, TABCHECK, TABRESCUE, TABLE
    if sys.argv[1:] == ["--dbfread"]:
        return serve_dbfread()
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    TABMEND, TABGLEAN, TABCHECK, TABRESCUE, label = sys.argv[1:]
    writer, _, size = label.partition("-")
    if writer not in WRITERS or size not in SIZES:
        print(__doc__)
        return 2
    TABLE = (label, writer) + SIZES[size]
    missing = missing_tools()
    if missing:
        message = "interop: missing: " + ", ".join(missing) + " (scripts/install-deps.sh installs them)"
        if os.environ.get("CI") == "true":
            print(message + "; required under CI", file=sys.stderr)
            return 1
        print(message + "; skipped outside CI", file=sys.stderr)
        return 77
    result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=1).result
    print("\nHow the readers take each damage to %s before a rescue:" % label)
    for (kind, reader), reactions in sorted(REACTIONS.items()):
        print("  %-20s %-8s %s" % (kind, reader, ", ".join(sorted(reactions))))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
