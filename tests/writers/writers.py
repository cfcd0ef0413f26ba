"""The DBF writers of the writer matrix: each writes sound tables, one for each option it has.

Every writer is a function of a folder that gives (tables, skipped): tables a list
of (label, path), skipped why a writer or one of its options could not run here.
The tables are written anew on every run, except LibreOffice's, which are slow to
make and kept in the cache (a new WRITTEN_WITH mark makes them again).
"""
import csv
import glob
import os
import re
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_SECONDS = 120      # one writer's run

WORDS = ["alder", "birch", "cedar", "elm", "fir", "hazel", "larch", "oak", "pine", "rowan", "yew"]


def text(i, width):
    s = " ".join(WORDS[(i * 7 + k * 3) % len(WORDS)] for k in range(1 + i % 4)) + " %d" % i
    return s[:width]


def place(folder, label, name):
    path = os.path.join(folder, label, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def run(command, **options):
    done = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, timeout=RUN_SECONDS, **options)
    if done.returncode != 0:
        raise RuntimeError("%s exit %d: %s" % (os.path.basename(command[0]), done.returncode,
                                               (done.stderr or done.stdout).decode(errors="replace").strip()[-300:]))
    return done


# ---- python3-dbf -------------------------------------------------------------------

def pydbf_row(i, fields, dbf):
    row = []
    for field in fields:
        name, kind = field.split()[:2]
        nullable = " NULL" in field
        width = int(re.search(r"\((\d+)", kind).group(1)) if "(" in kind else 0
        kind = kind[0]
        if (nullable and i % 4 == 1) or " AUTOINC" in field:
            row.append(None)
        elif kind in "CV":
            row.append(text(i, width))
        elif kind in "NF":
            row.append((i * 37 % 10007) / 4 if "," in field else i * 13)
        elif kind == "D":
            row.append(dbf.Date(1990 + i % 30, 1 + i % 12, 1 + i % 28))
        elif kind == "T":
            row.append(dbf.DateTime(2001 + i % 20, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 7))
        elif kind == "L":
            row.append(i % 3 == 0)
        elif kind == "I":
            row.append(i * 11 - 500)
        elif kind in "YB":
            row.append(i * 1.25)
        elif kind == "M" and "BINARY" in field:
            row.append(b"" if i % 4 == 3 else b"\x00\x01binary %d" % i)
        elif kind == "M":
            row.append("" if i % 4 == 3 else ("memo %d: " % i) + text(i, 60) * (1 + i % 9))
        else:  # G, P: binary memos, left empty
            row.append(b"")
    return tuple(row)


def write_pydbf(path, dbf_type, fields, count, deleted=(), codepage=None, memo_size=None):
    import dbf
    options = {"dbf_type": dbf_type}
    if codepage:
        options["codepage"] = codepage
    if memo_size:
        options["memo_size"] = memo_size
    table = dbf.Table(path, "; ".join(fields), **options)
    table.open(mode=dbf.READ_WRITE)
    for i in range(count):
        table.append(pydbf_row(i, fields, dbf))
    for index in deleted:
        dbf.delete(table[index])
    table.close()


def pydbf_tables(folder):
    plain = ["NAME C(20)", "QTY N(10,2)", "BORN D", "OK L"]
    memo = plain + ["NOTE M"]
    vfp_all = ["NAME C(20) NULL", "QTY N(10,2) NULL", "BORN D NULL", "OK L", "COUNT I", "PRICE Y", "WEIGHT B",
               "SEEN T NULL", "RATE F(12,4)", "NOTE M NULL", "BLOB M BINARY", "PIC G", "IMG P"]
    made = [
        # label, type, fields, records, deleted, code page, memo block size
        ("db3", "db3", plain, 30, (3,), None, None),
        ("db3-memo", "db3", memo, 30, (0,), None, None),
        ("db3-empty", "db3", plain, 0, (), None, None),
        ("db3-cp437", "db3", plain, 9, (), "cp437", None),
        ("db3-cp850", "db3", plain, 9, (), "cp850", None),
        ("db3-cp1251", "db3", plain, 9, (), "cp1251", None),
        ("db3-cp1252", "db3", plain, 9, (), "cp1252", None),
        ("db3-mac", "db3", plain, 9, (), "mac_roman", None),
        ("clp", "clp", plain, 20, (5,), None, None),
        ("clp-memo", "clp", memo, 20, (19,), None, None),
        ("clp-long-char", "clp", ["TEXT C(400)", "N N(4,0)"], 6, (), None, None),
        # Its FoxPro tables need a memo field.
        ("fp", "fp", plain + ["RATE F(12,4)", "NOTE M"], 20, (), None, None),
        ("fp-memo", "fp", memo, 20, (1,), None, None),
        ("fp-memo-32", "fp", memo, 12, (), None, 32),
        ("fp-memo-1024", "fp", memo, 12, (), None, 1024),
        ("fp-memo-empty", "fp", memo, 0, (), None, None),
        ("fp-cp852", "fp", memo, 8, (), "cp852", None),
        ("vfp", "vfp", plain + ["COUNT I"], 25, (2,), None, None),
        ("vfp-all-types", "vfp", vfp_all, 16, (4,), None, None),
        ("vfp-nulls", "vfp", ["NAME C(12) NULL", "QTY N(8,2) NULL", "OK L NULL"], 12, (), None, None),
        ("vfp-memo-16", "vfp", ["NAME C(10)", "NOTE M"], 10, (), None, 16),
        ("vfp-memo-512", "vfp", ["NAME C(10)", "NOTE M"], 10, (), None, 512),
        ("vfp-empty", "vfp", vfp_all, 0, (), None, None),
        ("vfp-cp1250", "vfp", plain, 8, (), "cp1250", None),
        ("vfp-cp1253", "vfp", plain, 8, (), "cp1253", None),
        ("vfp-cp874", "vfp", plain, 8, (), "cp874", None),
        # Not offered by every version of the module: then named among the skipped.
        ("vfp-varchar", "vfp", ["NAME V(20)", "CODE V(6) NULL", "QTY N(6,0)"], 8, (), None, None),
        ("vfp-autoincrement", "vfp", ["ID I AUTOINC", "NAME C(10)"], 8, (), None, None),
    ]
    tables, skipped = [], []
    try:
        import dbf  # noqa: F401
    except ImportError:
        return [], ["python3-dbf: python3 module dbf not found"]
    for label, dbf_type, fields, count, deleted, codepage, memo_size in made:
        path = place(folder, label, "T%s.DBF" % re.sub(r"[^A-Z0-9]", "", label.upper())[:7])
        try:
            write_pydbf(path, dbf_type, fields, count, deleted, codepage, memo_size)
            tables.append(("python3-dbf:" + label, path))
        except Exception as error:  # an option this version does not offer
            skipped.append("python3-dbf:%s: %s: %s" % (label, type(error).__name__, str(error)[:120]))
    return tables, skipped


# ---- Perl XBase ----------------------------------------------------------------------

PERL_WRITER = r'''
use strict; use warnings; use XBase;
my ($name, $version, $codepage, $memofile, $count, $delete, @fields) = @ARGV;
my (@names, @types, @lengths, @decimals);
for (@fields) { my ($n, $t, $l, $d) = split /:/; push @names, $n; push @types, $t; push @lengths, $l; push @decimals, $d; }
my %options = (name => $name, field_names => \@names, field_types => \@types,
               field_lengths => \@lengths, field_decimals => \@decimals);
$options{version} = oct($version) if $version ne '-';
$options{codepage} = oct($codepage) if $codepage ne '-';
$options{memofile} = $memofile if $memofile ne '-';
my $table = XBase->create(%options) or die XBase->errstr;
for my $i (0 .. $count - 1) {
    my @row;
    for my $k (0 .. $#types) {
        my $t = $types[$k];
        push @row, $t eq 'C' ? substr("item $i " . ("abcdefgh" x 60), 0, $lengths[$k])
                 : $t eq 'N' ? ($decimals[$k] ? $i * 3.25 : $i * 7)
                 : $t eq 'F' ? $i / 8
                 : $t eq 'D' ? sprintf("19%02d%02d%02d", 50 + $i % 40, 1 + $i % 12, 1 + $i % 28)
                 : $t eq 'L' ? ($i % 2 ? 'T' : 'F')
                 : $t eq 'M' ? ($i % 3 == 2 ? '' : "memo $i " . ("text " x (1 + $i * 9)))
                 : '';
    }
    $table->set_record($i, @row) or die $table->errstr;
}
$table->delete_record($delete) if $delete >= 0 and $delete < $count;
$table->close;
'''


def perl_tables(folder):
    if shutil.which("perl") is None or subprocess.run(["perl", "-MXBase", "-e", "1"], capture_output=True).returncode:
        return [], ["Perl XBase: perl module XBase not found (libdbd-xbase-perl)"]
    plain = ["NAME:C:20:0", "QTY:N:10:2", "BORN:D:8:0", "OK:L:1:0"]
    made = [
        # label, version, code page, memo file, records, deleted record, fields
        ("iii", "-", "-", "-", 15, 4, plain),
        ("iii-empty", "-", "-", "-", 0, -1, plain),
        ("iii-memo", "-", "-", "-", 15, -1, plain + ["NOTE:M:10:0"]),
        ("iv-memo", "4", "-", "-", 12, 0, plain + ["NOTE:M:10:0"]),
        ("fpt-memo", "-", "-", "TFPTMEMO.fpt", 12, -1, plain + ["NOTE:M:10:0"]),
        ("vfp-memo", "0x30", "0x03", "-", 10, 2, plain + ["NOTE:M:10:0"]),
        ("float", "-", "-", "-", 10, -1, ["NAME:C:12:0", "RATE:F:15:5", "N:N:4:0"]),
        ("long-char", "-", "-", "-", 6, -1, ["TEXT:C:300:0", "N:N:4:0"]),
        ("codepage-0x57", "-", "0x57", "-", 8, -1, plain),
        ("codepage-0x02", "-", "0x02", "-", 8, -1, plain),
    ]
    tables, skipped = [], []
    for label, version, codepage, memofile, count, delete, fields in made:
        # XBase finds its memo file by the name's extension in lower case.
        name = "T%s.dbf" % re.sub(r"[^A-Z0-9]", "", label.upper())[:7]
        path = place(folder, label, name)
        try:
            run(["perl", "-e", PERL_WRITER, name, version, codepage, memofile, str(count), str(delete)] + fields,
                cwd=os.path.dirname(path))
            tables.append(("perl-xbase:" + label, path))
        except Exception as error:
            skipped.append("perl-xbase:%s: %s" % (label, error))
    return tables, skipped


# ---- xbase64 ---------------------------------------------------------------------------

XBASE64_WRITER = r'''
// Writes one table with xbase64: NAME VERSION MEMO RECORDS
#include <xbase64/xbase64.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  int version = std::atoi(argv[2]);
  bool memo = std::strcmp(argv[3], "memo") == 0;
  int records = std::atoi(argv[4]);
  xbSchema fields[] = {
    {"NAME", XB_CHAR_FLD, 20, 0}, {"QTY", XB_NUMERIC_FLD, 10, 2}, {"BORN", XB_DATE_FLD, 8, 0},
    {"OK", XB_LOGICAL_FLD, 1, 0}, {"RATE", XB_FLOAT_FLD, 12, 4},
    {"NOTE", XB_MEMO_FLD, 10, 0}, {"", 0, 0, 0}};
  if (!memo) fields[5].FieldName[0] = 0, fields[5].Type = 0;
  xbXBase x;
  xbDbf table(&x);
  table.SetVersion(version);
  int status = table.CreateDatabase(argv[1], fields, XB_OVERLAY);
  if (status != XB_NO_ERROR) {
    std::fprintf(stderr, "CreateDatabase: status %d\n", status);
    return 1;
  }
  char value[64];
  for (int i = 0; i < records; ++i) {
    table.BlankRecord();
    std::snprintf(value, sizeof value, "item %d", i);
    table.PutField("NAME", value);
    std::snprintf(value, sizeof value, "%.2f", i * 3.25);
    table.PutField("QTY", value);
    std::snprintf(value, sizeof value, "19%02d%02d%02d", 50 + i % 40, 1 + i % 12, 1 + i % 28);
    table.PutField("BORN", value);
    table.PutField("OK", i % 2 ? "T" : "F");
    std::snprintf(value, sizeof value, "%.4f", i / 8.0);
    table.PutField("RATE", value);
    if (memo && i % 3 != 2) {
      std::snprintf(value, sizeof value, "memo %d of the xbase64 table", i);
      table.UpdateMemoData(table.GetFieldNo("NOTE"), (xbLong)std::strlen(value), value, F_SETLKW);
    }
    int status = table.AppendRecord();
    if (status != XB_NO_ERROR) {
      std::fprintf(stderr, "AppendRecord: status %d\n", status);
      return 1;
    }
  }
  if (records > 3) {
    table.GetRecord(2);
    table.DeleteRecord();
  }
  table.CloseDatabase();
  return 0;
}
'''


def xbase64_tables(folder):
    if not os.path.exists("/usr/include/xbase64/xbase64.h") or shutil.which("g++") is None:
        return [], ["xbase64: /usr/include/xbase64/xbase64.h not found (libxbase64-dev)"]
    program = os.path.join(folder, "xbase64-writer")
    source = program + ".cpp"
    os.makedirs(folder, exist_ok=True)
    with open(source, "w") as f:
        f.write(XBASE64_WRITER)
    try:
        run(["g++", "-std=c++17", "-w", "-o", program, source, "-lxbase64"])
    except Exception as error:
        return [], ["xbase64: the writer does not build: %s" % error]
    tables, skipped = [], []
    # Each version with and without a memo file, empty and with records.
    for label, version, memo, count in (("iii", 3, "plain", 12), ("iii-empty", 3, "plain", 0),
                                        ("iii-memo", 3, "memo", 10), ("iii-memo-empty", 3, "memo", 0),
                                        ("iv", 4, "plain", 12), ("iv-empty", 4, "plain", 0),
                                        ("iv-memo", 4, "memo", 10), ("iv-memo-empty", 4, "memo", 0)):
        name = "T%s.DBF" % re.sub(r"[^A-Z0-9]", "", label.upper())[:7]
        path = place(folder, label, name)
        try:
            run([program, name, str(version), memo, str(count)], cwd=os.path.dirname(path))
            tables.append(("xbase64:" + label, path))
        except Exception as error:
            skipped.append("xbase64:%s: %s" % (label, error))
    # A build of the library that stores its field records as they lie in memory, pointers
    # and all, writes every descriptor's length as 0: no table it writes is one to judge.
    lengths = [open(path, "rb").read()[48] for _, path in tables]
    if tables and not any(lengths):
        return [], ["xbase64: this build of the library writes every field length as 0 (%d tables)%s; "
                    "not usable, its tables left out" % (len(tables), "; and " + skipped[0] if skipped else "")]
    return tables, skipped


# ---- shapelib -------------------------------------------------------------------------

def shapelib_tables(folder):
    if shutil.which("dbfcreate") is None or shutil.which("dbfadd") is None:
        return [], ["shapelib: dbfcreate or dbfadd not found (shapelib)"]
    made = [
        ("strings", ["-s", "NAME", "20", "-s", "CITY", "30"], lambda i: [text(i, 20), text(i + 5, 30)], 12),
        ("numbers", ["-n", "QTY", "10", "2", "-n", "COUNT", "6", "0", "-n", "BIG", "19", "0"],
         lambda i: ["%.2f" % (i * 3.25), str(i * 7), str(10 ** 12 + i)], 12),
        ("mixed", ["-s", "NAME", "12", "-n", "QTY", "8", "3"], lambda i: [text(i, 12), "%.3f" % (i / 7)], 9),
        ("empty", ["-s", "NAME", "10", "-n", "QTY", "5", "0"], None, 0),
        ("long-name", ["-s", "LONGFIELDN", "5", "-n", "X", "3", "0"], lambda i: ["v%d" % i, str(i)], 4),
    ]
    tables, skipped = [], []
    for label, fields, row, count in made:
        name = "S%s.dbf" % re.sub(r"[^A-Z0-9]", "", label.upper())[:7]
        path = place(folder, label, name)
        try:
            run(["dbfcreate", name] + fields, cwd=os.path.dirname(path))
            for i in range(count):
                run(["dbfadd", name] + row(i), cwd=os.path.dirname(path))
            tables.append(("shapelib:" + label, path))
        except Exception as error:
            skipped.append("shapelib:%s: %s" % (label, error))
    return tables, skipped


def pyshp_tables(folder):
    """pyshp, shapelib's kin in pure Python: a shapefile's attribute table beside its shapes."""
    try:
        import shapefile
    except ImportError:
        return [], ["pyshp: python3 module shapefile not found (python3-pyshp)"]
    import datetime
    made = [
        # label, shape type, fields, records, encoding
        ("points", shapefile.POINT, [("NAME", "C", 20, 0), ("QTY", "N", 10, 2), ("RATE", "F", 14, 6),
                                     ("BORN", "D", 8, 0), ("OK", "L", 1, 0)], 15, "utf-8"),
        ("points-latin1", shapefile.POINT, [("NAME", "C", 20, 0), ("N", "N", 5, 0)], 6, "latin-1"),
        ("lines-memo", shapefile.POLYLINE, [("NAME", "C", 10, 0), ("NOTE", "M", 10, 0)], 5, "utf-8"),
        ("null-shapes", shapefile.NULL, [("ID", "N", 9, 0)], 8, "utf-8"),
        ("empty", shapefile.POINT, [("NAME", "C", 12, 0), ("N", "N", 4, 0)], 0, "utf-8"),
    ]
    tables, skipped = [], []
    for label, shape_type, fields, count, encoding in made:
        stem = place(folder, label, "P%s" % re.sub(r"[^A-Z0-9]", "", label.upper())[:7])
        try:
            with shapefile.Writer(stem, shapeType=shape_type, encoding=encoding) as w:
                for field in fields:
                    w.field(*field)
                for i in range(count):
                    values = []
                    for name, kind, width, decimals in fields:
                        values.append(text(i, width) + ("\u00e9" if i % 3 == 0 and kind == "C" else "")
                                      if kind == "C" else
                                      (i * 3.25 if decimals else i * 7) if kind in "NF" else
                                      datetime.date(1990 + i, 1 + i % 12, 1 + i % 28) if kind == "D" else
                                      i % 2 == 0 if kind == "L" else "note %d" % i)
                    w.record(*values)
                    if shape_type == shapefile.POINT:
                        w.point(i * 0.5, 40 + i * 0.25)
                    elif shape_type == shapefile.POLYLINE:
                        w.line([[[i, 0], [i + 1, 1], [i + 2, 0]]])
                    else:
                        w.null()
            tables.append(("pyshp:" + label, stem + ".dbf"))
        except Exception as error:
            skipped.append("pyshp:%s: %s: %s" % (label, type(error).__name__, str(error)[:120]))
    return tables, skipped


# ---- GDAL/OGR ---------------------------------------------------------------------------

def gdal_tables(folder):
    if shutil.which("ogr2ogr") is None:
        return [], ["GDAL: ogr2ogr not found (gdal-bin)"]
    source = os.path.join(folder, "source")
    os.makedirs(source, exist_ok=True)
    rows = [["NAME", "QTY", "COUNT", "BIG", "BORN", "OK", "X", "Y"]]
    for i in range(14):
        rows.append([text(i, 18) + ("\u00e9\u00fc" if i % 3 == 0 else ""), "%.3f" % (i * 3.125), str(i * 7 - 20),
                     str(3000000000 + i), "%04d-%02d-%02d" % (1980 + i, 1 + i % 12, 1 + i % 28),
                     "true" if i % 2 else "false", "%.5f" % (i * 0.5), "%.5f" % (40 + i * 0.25)])
    types = '"String(24)","Real(12.3)","Integer(6)","Integer64","Date","Integer(Boolean)","Real","Real"'
    table = os.path.join(source, "points.csv")
    with open(table, "w", newline="", encoding="utf-8") as f:
        csv.writer(f).writerows(rows)
    with open(os.path.join(source, "points.csvt"), "w") as f:
        f.write(types + "\n")
    fixed_date = ["-lco", "DBF_DATE_LAST_UPDATE=2020-02-29"]
    made = [
        # label, ogr2ogr options
        ("utf8", ["-lco", "ENCODING=UTF-8"]),
        ("latin1", ["-lco", "ENCODING=ISO-8859-1"]),
        ("cp1252", ["-lco", "ENCODING=CP1252"]),
        ("cp437", ["-lco", "ENCODING=CP437"]),
        ("cp850", ["-lco", "ENCODING=CP850"]),
        ("cp1251", ["-lco", "ENCODING=CP1251"]),
        ("no-encoding", ["-lco", "ENCODING="]),
        ("resized", ["-lco", "RESIZE=YES"]),
        ("points", ["-oo", "X_POSSIBLE_NAMES=X", "-oo", "Y_POSSIBLE_NAMES=Y", "-a_srs", "EPSG:4326"]),
        ("deleted", ["-lco", "ENCODING=UTF-8"]),
        ("empty", ["-where", "COUNT > 1000"]),
    ]
    tables, skipped = [], []
    for label, options in made:
        target = os.path.join(folder, label)
        shutil.rmtree(target, ignore_errors=True)
        try:
            run(["ogr2ogr", "-f", "ESRI Shapefile", target, table, "-nln", "G" + label.upper().replace("-", "")[:7]]
                + fixed_date + options, env=dict(os.environ, CPL_LOG="/dev/null"))
            path = glob.glob(os.path.join(target, "*.dbf"))[0]
            if label == "deleted":
                run(["ogrinfo", "-q", "-dialect", "OGRSQL", "-sql",
                     "DELETE FROM %s WHERE FID = 3" % os.path.splitext(os.path.basename(path))[0], target])
            tables.append(("gdal:" + label, path))
        except Exception as error:
            skipped.append("gdal:%s: %s" % (label, error))
    return tables, skipped


# ---- R's foreign::write.dbf -----------------------------------------------------------

R_WRITER = r'''
library(foreign)
out <- commandArgs(trailingOnly = TRUE)[1]
n <- 11
frame <- data.frame(
  name = sprintf("item %d", seq_len(n)), qty = seq_len(n) * 3.25, count = seq_len(n) * 7L,
  born = as.Date("1990-01-01") + seq_len(n) * 400, ok = seq_len(n) %% 2 == 0,
  kind = factor(c("oak", "elm", "fir")[seq_len(n) %% 3 + 1]), stringsAsFactors = FALSE)
frame$qty[3] <- NA; frame$name[4] <- NA; frame$born[5] <- NA; frame$ok[6] <- NA
write.dbf(frame, file.path(out, "plain", "RPLAIN.DBF"))
write.dbf(frame, file.path(out, "factor-codes", "RCODES.DBF"), factor2char = FALSE)
write.dbf(frame, file.path(out, "max-nchar", "RNCHAR.DBF"), max_nchar = 5)
write.dbf(frame[0, ], file.path(out, "empty", "REMPTY.DBF"))
write.dbf(data.frame(big = c(1e15, -2.5e-3, 123456789.125), small = c(0.001, 2, 3)),
          file.path(out, "numbers", "RNUMBER.DBF"))
'''


def r_tables(folder):
    if shutil.which("Rscript") is None:
        return [], ["R foreign: Rscript not found (r-cran-foreign)"]
    labels = ["plain", "factor-codes", "max-nchar", "empty", "numbers"]
    for label in labels:
        os.makedirs(os.path.join(folder, label), exist_ok=True)
    try:
        run(["Rscript", "--vanilla", "-e", R_WRITER, folder])
    except Exception as error:
        return [], ["R foreign: %s" % error]
    # write.dbf gives the name's extension in lower case.
    return [("r-foreign:" + label, glob.glob(os.path.join(folder, label, "*.dbf"))[0]) for label in labels], []


# ---- LibreOffice Calc -----------------------------------------------------------------

# A new mark makes the cached exports again.
WRITTEN_WITH = ".written-v2"
# The character sets its dBase export offers, as its filter option names them (UTF-8 by its number).
LIBREOFFICE_CHARSETS = [("ansi", "ANSI"), ("ibmpc-437", "IBMPC_437"), ("ibmpc-850", "IBMPC_850"),
                        ("ibmpc-865", "IBMPC_865"), ("mac", "MAC"), ("utf8", "76")]


def libreoffice_tables(folder):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        return [], ["LibreOffice: soffice not found (libreoffice-calc-nogui)"]
    labels = [label for label, _ in LIBREOFFICE_CHARSETS]
    if not os.path.exists(os.path.join(folder, WRITTEN_WITH)):
        shutil.rmtree(folder, ignore_errors=True)
        source = os.path.join(folder, "source")
        os.makedirs(source)
        with open(os.path.join(source, "sheet.csv"), "w", newline="", encoding="utf-8") as f:
            writer = csv.writer(f)
            writer.writerow(["NAME", "QTY", "COUNT", "BORN", "OK"])
            for i in range(10):
                writer.writerow([text(i, 16) + (" \u00e4\u00f6" if i % 4 == 0 else ""), "%.2f" % (i * 2.75),
                                 str(i * 9), "%04d-%02d-%02d" % (1995 + i, 1 + i, 10 + i), "TRUE" if i % 2 else "FALSE"])
        profile = "file://" + os.path.join(folder, "profile")
        for label, charset in LIBREOFFICE_CHARSETS:
            target = os.path.join(folder, label)
            os.makedirs(target)
            try:
                run([soffice, "-env:UserInstallation=" + profile, "--headless", "--norestore",
                     "--infilter=CSV:44,34,76,1", "--convert-to", "dbf:dBase:" + charset, "--outdir", target,
                     os.path.join(source, "sheet.csv")], env=dict(os.environ, HOME=folder))
            except Exception as error:
                return [], ["LibreOffice: %s" % error]
        open(os.path.join(folder, WRITTEN_WITH), "w").close()
    tables = []
    for label in labels:
        found = glob.glob(os.path.join(folder, label, "*.dbf"))
        if found:
            tables.append(("libreoffice:" + label, found[0]))
    missing = [label for label in labels if not glob.glob(os.path.join(folder, label, "*.dbf"))]
    return tables, ["LibreOffice:%s: no table written" % label for label in missing]


# ---- npm's dbffile and dbf --------------------------------------------------------------

def npm_tables(folder, modules):
    """modules: the folder `npm ci` filled from tests/writers/package-lock.json."""
    if shutil.which("node") is None or shutil.which("npm") is None:
        return [], ["npm: node or npm not found"]
    stamp = os.path.join(modules, ".installed-lock")
    lock = open(os.path.join(HERE, "package-lock.json"), "rb").read()
    if not os.path.exists(stamp) or open(stamp, "rb").read() != lock:
        shutil.rmtree(modules, ignore_errors=True)
        os.makedirs(modules)
        for name in ("package.json", "package-lock.json"):
            shutil.copyfile(os.path.join(HERE, name), os.path.join(modules, name))
        try:
            run(["npm", "ci", "--no-audit", "--no-fund", "--ignore-scripts"], cwd=modules)
        except Exception as error:
            return [], ["npm: npm ci failed: %s" % error]
        with open(stamp, "wb") as f:
            f.write(lock)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        done = run(["node", os.path.join(HERE, "npm_writers.js"), folder],
                   env=dict(os.environ, NODE_PATH=os.path.join(modules, "node_modules")))
    except Exception as error:
        return [], ["npm: %s" % error]
    tables = []
    for line in done.stdout.decode().splitlines():
        label, path = line.split("\t")
        tables.append((label, path))
    return tables, []


def all_tables(cache):
    """Every writer's tables under CACHE/written (LibreOffice's kept across runs)."""
    written = os.path.join(cache, "written")
    for kept in os.listdir(written) if os.path.isdir(written) else []:
        if kept not in ("libreoffice", "npm-modules"):
            shutil.rmtree(os.path.join(written, kept))
    tables, skipped = [], []
    for writer, call in (("python3-dbf", pydbf_tables), ("perl-xbase", perl_tables), ("xbase64", xbase64_tables),
                         ("shapelib", shapelib_tables), ("pyshp", pyshp_tables), ("gdal", gdal_tables), ("r-foreign", r_tables),
                         ("libreoffice", libreoffice_tables),
                         ("npm", lambda f: npm_tables(f, os.path.join(written, "npm-modules")))):
        try:
            made, why = call(os.path.join(written, writer))
        except Exception as error:
            made, why = [], ["%s: %s: %s" % (writer, type(error).__name__, error)]
        tables += made
        skipped += why
    return tables, skipped
