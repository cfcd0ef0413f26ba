#!/usr/bin/python3
"""The code page told from the text, on tables written by independent software.

Tables of real words in each page (word_lists.py), written by Python's dbf
module where it writes the page (in a character field, and in memos beside
an ASCII one) and by GDAL's ogr2ogr (ENCODING) in every page; their byte 29
is zeroed and their .cpg removed, as when nothing names the page. tabcheck
--json then tells the page: it must be the right one (one that decodes every
byte as the page written does) or say that it cannot tell; never a wrong
page with "certain". Long tables hold every word of a language, short ones a
few names. ASCII tables need no page; mixed pages and bytes that are no text
claim none. Where the page is told for certain, or as the likeliest of pages
that read the text alike, --show's values are the words as written; and a
long table's intro lost (byte 29 left a mark of another page) is rescued so
that dbfread reads the words as written, or, for a page no mark stands for,
the plan says how to set it.

Then tabrescue --code-page on a table of each writer: dbfread and ogrinfo
read the names as written, and --undo gives back every byte of the table
and of its .cpg.

Prints the share told right, by page, with the letters it needed.

Usage: code_pages_test.py TABCHECK TABRESCUE
"""
import codecs
import collections
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from word_lists import PAGE_LANGUAGES, WORDS  # noqa: E402

TABCHECK, TABRESCUE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
LABEL_CODECS = {"UTF-8": "utf-8", "ISO-8859-1": "iso8859-1", "KOI8-R": "koi8-r"}
DBF_PAGES = {"cp437", "cp850", "cp852", "cp857", "cp866", "cp737", "cp1250", "cp1251", "cp1252", "cp1253",
             "cp1254", "cp1255", "cp1256", "cp932", "cp936", "cp949", "cp950"}
GDAL_NAMES = {"iso8859_1": "ISO-8859-1", "koi8_r": "KOI8-R", "utf_8": "UTF-8"}
FIELD = 60
failures = []


def words_in(page, language):
    kept = []
    for word in WORDS[language].split():
        try:
            word.encode(page)
            kept.append(word)
        except UnicodeEncodeError:
            pass
    return kept


def rows_of(words, page):
    rows, row = [], ""
    for word in words:
        if len((row + " " + word).strip().encode(page)) > 40:
            rows.append(row.strip())
            row = ""
        row += " " + word
    if row.strip():
        rows.append(row.strip())
    return rows


def write_with_dbf(path, page, rows):
    import dbf
    table = dbf.Table(path, "NAME C(%d)" % FIELD, codepage=page, dbf_type="db3")
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append((row,))
    table.close()


def write_with_dbf_memos(path, page, rows):
    """The words in memos, the character field ASCII alone: the memos tell the page."""
    import dbf
    table = dbf.Table(path, "NAME C(10); NOTE M", codepage=page, dbf_type="db3")
    table.open(dbf.READ_WRITE)
    for n, row in enumerate(rows):
        table.append(("N%d" % n, row))
    table.close()


def write_with_gdal(path, page, rows):
    folder = os.path.dirname(path)
    csv = os.path.join(folder, "rows.csv")
    with open(csv, "w", encoding="utf-8") as out:
        out.write("NAME,N\n")
        for n, row in enumerate(rows):
            out.write('"%s",%d\n' % (row.replace('"', '""'), n))
    shp = os.path.join(folder, "shp")
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=" + GDAL_NAMES.get(page, page.upper()),
                    shp, csv], check=True, capture_output=True)
    shutil.move(os.path.join(shp, "rows.dbf"), path)
    shutil.rmtree(shp)
    os.remove(csv)


def names_are(path, rows, page):
    """The table's NAME values, decoded as written, are `rows`."""
    data = open(path, "rb").read()
    header = int.from_bytes(data[8:10], "little")
    size = int.from_bytes(data[10:12], "little")
    count = int.from_bytes(data[4:8], "little")
    at = 32
    offset = 1
    while data[at] != 0x0D:
        name = data[at:at + 11].split(b"\0")[0]
        length = data[at + 16]
        if name == b"NAME":
            break
        offset += length
        at += 32
    got = []
    for r in range(count):
        record = data[header + r * size:header + (r + 1) * size]
        got.append(record[offset:offset + length].rstrip(b" \0"))
    return got, [row.encode(page) for row in rows]


def told_of(path):
    done = subprocess.run([TABCHECK, "--json", "--show=3", path], capture_output=True)
    line = json.loads(done.stdout.decode("utf-8").splitlines()[0])
    return line["code_page"]["told"], line


def shown_values(line):
    return [v["value"].rstrip() for r in line["records_shown"]["shown"] for v in r["values"] if v["field"] == "NAME"]


def reads_alike(label, page, values):
    codec = LABEL_CODECS.get(label, label)
    try:
        return all(v.decode(codec) == v.decode(page) for v in values)
    except (UnicodeDecodeError, LookupError):
        return False


def zero_page(path):
    data = bytearray(open(path, "rb").read())
    data[29] = 0
    open(path, "wb").write(bytes(data))
    cpg = path[:-4] + ".cpg"
    if os.path.exists(cpg):
        os.remove(cpg)


def memos_are(path, rows, page):
    import dbfread
    table = dbfread.DBF(path, encoding="latin-1")
    return [r["NOTE"].encode("latin-1") for r in table], [row.encode(page) for row in rows]


# The pages a mark is written for, that dbfread knows.
MARKED = {"cp437", "cp850", "cp1252", "cp852", "cp866", "cp737", "cp857", "cp950", "cp949", "cp936", "cp932",
          "cp1255", "cp1256", "cp1250", "cp1251", "cp1254", "cp1253"}


def restored_reads_as_written(path, rows, name, told):
    """A lost intro (byte 29 left a mark that names another page) rescued:
    dbfread, going by the byte 29 restored, reads the names as written; for
    a page no mark stands for, the plan says how to set it."""
    import dbfread
    data = bytearray(open(path, "rb").read())
    data[0:32] = bytes(32)
    data[29] = 0x26 if "cp866" not in told["pages"] else 0x57  # noise like a mark
    open(path, "wb").write(bytes(data))
    marked = any(page in MARKED for page in told["pages"])
    done = run([TABRESCUE, "--yes" if marked else "-n", "T.dbf"], os.path.dirname(path))
    if done.returncode != (0 if marked else 1):
        failures.append("%s: lost intro: tabrescue exit %d: %s" % (name, done.returncode, done.stderr.decode()))
        return False
    if not marked:
        if b"tabrescue --code-page PAGE" not in done.stdout.replace(b"\n\t\t", b" "):
            failures.append("%s: lost intro, no mark for %s: the plan does not say how to set it" % (name, told["pages"]))
        return False
    try:
        names = [r["NAME"] for r in dbfread.DBF(path, char_decode_errors="strict")]
    except UnicodeDecodeError as error:
        names = [str(error)]
    if names != rows:
        failures.append("%s: lost intro rescued: dbfread reads %r" % (name, names[:2]))
        return False
    return True


WRITERS = {"dbf": write_with_dbf, "dbf-memo": write_with_dbf_memos, "gdal": write_with_gdal}


def check_table(work, writer, page, language, rows, size, stats):
    folder = tempfile.mkdtemp(dir=work)
    path = os.path.join(folder, "T.dbf")
    WRITERS[writer](path, page, rows)
    zero_page(path)
    got, want = (memos_are if writer == "dbf-memo" else names_are)(path, rows, page)
    if got != want:
        failures.append("%s %s %s: the writer wrote other bytes" % (writer, page, language))
        return
    told, line = told_of(path)
    right = bool(told["pages"]) and reads_alike(told["pages"][0], page, got)
    key = (page, size)
    stats[key][told["certainty"], right] += 1
    stats[key]["letters", told["certainty"], right] += told["letters"]
    name = "%s %s %s (%s)" % (writer, page, language, size)
    if told["certainty"] == "certain" and not right:
        failures.append("%s: WRONG PAGE CERTAIN: %s" % (name, told["text"]))
    # Told for certain, or alike: shown as written, and restored after a lost intro.
    if told["certainty"] in ("certain", "alike") and right and writer != "dbf-memo":
        if shown_values(line) != rows[:3] + rows[3:][-3:]:  # --show=3: the first three and the last three
            failures.append("%s: shown as %r" % (name, shown_values(line)[:2]))
        if size == "long":
            stats["restored"][page] += restored_reads_as_written(path, rows, name, told)
    shutil.rmtree(folder)


def expect_told(work, name, data, certainties):
    folder = tempfile.mkdtemp(dir=work)
    path = os.path.join(folder, "T.dbf")
    write_with_dbf(path, "cp1252", ["x"] * len(data))
    table = bytearray(open(path, "rb").read())
    header = int.from_bytes(table[8:10], "little")
    for r, value in enumerate(data):
        at = header + r * (FIELD + 1) + 1
        table[at:at + FIELD] = value.ljust(FIELD, b" ")[:FIELD]
    table[29] = 0
    open(path, "wb").write(bytes(table))
    told, _ = told_of(path)
    if told["certainty"] not in certainties:
        failures.append("%s: told %s" % (name, told["text"]))
    shutil.rmtree(folder)


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True)


def check_set_code_page(work, writer, page, set_as, rows):
    """--code-page on a table whose page is lost, then the readers, then --undo."""
    folder = tempfile.mkdtemp(dir=work)
    path = os.path.join(folder, "T.dbf")
    (write_with_dbf if writer == "dbf" else write_with_gdal)(path, page, rows)
    data = bytearray(open(path, "rb").read())
    data[29] = 0x03  # a page the text contradicts
    open(path, "wb").write(bytes(data))
    cpg = os.path.join(folder, "T.cpg")
    if writer == "gdal":
        open(cpg, "wb").write(b"1252")
    before = open(path, "rb").read()
    cpg_before = open(cpg, "rb").read() if os.path.exists(cpg) else None
    done = run([TABRESCUE, "--yes", "--code-page", set_as, "T.dbf"], folder)
    if done.returncode != 0:
        failures.append("%s --code-page %s: exit %d: %s" % (writer, set_as, done.returncode, done.stderr.decode()))
        return
    import dbfread
    names = [r["NAME"] for r in dbfread.DBF(path)]
    if names != rows:
        failures.append("%s --code-page %s: dbfread reads %r" % (writer, set_as, names[:2]))
    if os.path.exists(cpg):
        shown = subprocess.run(["ogrinfo", "-ro", "-al", "-q", path], capture_output=True).stdout.decode("utf-8")
        if rows[0] not in shown:
            failures.append("%s --code-page %s: ogrinfo does not show %r" % (writer, set_as, rows[0]))
    undone = run([TABRESCUE, "--undo", "T.dbf"], folder)
    if undone.returncode != 0 or open(path, "rb").read() != before:
        failures.append("%s --code-page %s: --undo did not give the table back" % (writer, set_as))
    if (open(cpg, "rb").read() if os.path.exists(cpg) else None) != cpg_before:
        failures.append("%s --code-page %s: --undo did not give the .cpg back" % (writer, set_as))
    shutil.rmtree(folder)


# Pages no writer here writes: GDAL's iconv has no cp720 (the unit tests cover it).
UNWRITTEN = {"cp720"}


def main():
    work = tempfile.mkdtemp(prefix="code-pages-")
    stats = collections.defaultdict(collections.Counter)
    rng = random.Random(30)
    try:
        for page, languages in PAGE_LANGUAGES.items():
            if page in UNWRITTEN:
                continue
            writers = (["dbf", "dbf-memo"] if page in DBF_PAGES else []) + ["gdal"]
            for language in languages:
                words = words_in(page, language)
                for writer in writers:
                    check_table(work, writer, page, language, rows_of(words, page), "long", stats)
                    for _ in range(2):
                        check_table(work, writer, page, language, rows_of(rng.sample(words, 4), page), "short", stats)
        expect_told(work, "ascii", [b"Smith", b"Jones", b"12 High Street"], {"ascii_only"})
        expect_told(work, "binary", [bytes(rng.randrange(256) for _ in range(40)) for _ in range(6)],
                    {"mixed", "cannot_tell", "likely"})
        expect_told(work, "mixed pages", ["Иванов Сергей".encode("cp1251"), "Москва".encode("cp1251"),
                                          "Müller Köln Straße Grüße Düsseldorf".encode("cp850")],
                    {"mixed", "cannot_tell", "likely"})
        russian = rows_of(words_in("cp866", "russian"), "cp866")
        check_set_code_page(work, "dbf", "cp866", "866", russian)
        check_set_code_page(work, "gdal", "cp1251", "cp1251", rows_of(words_in("cp1251", "russian"), "cp1251"))
    finally:
        shutil.rmtree(work)
    restored = stats.pop("restored", collections.Counter())
    print("page        size   right, certain      right, alike        right, likely       cannot tell"
          "         no page")
    for (page, size), counts in sorted(stats.items()):
        def share(*keys):
            tables = sum(counts[k] for k in keys)
            letters = sum(counts[("letters",) + k] for k in keys)
            return "%2d (%5d letters)" % (tables, letters) if tables else "%2d" % 0 + " " * 16
        print("%-11s %-6s %s  %s  %s  %s  %s" % (
            page, size, share(("certain", True)), share(("alike", True)), share(("likely", True)),
            share(("cannot_tell", True), ("cannot_tell", False), ("likely", False), ("alike", False)),
            share(("mixed", False), ("ascii_only", False))))
    print("long tables told certain or alike whose lost intro tabrescue restored so that dbfread reads them as "
          "written: %d (%s)" % (sum(restored.values()), ", ".join("%s %d" % kv for kv in sorted(restored.items()))))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
