#!/usr/bin/env python3
# Writes diagnosis/code_pages/code_page_tables.cpp: for each one-byte code
# page that a table's language driver mark names, or that text is told in, the
# character of each byte from 0x80 up, and for each double-byte page the pairs
# of lead and trail byte that make a character; and
# diagnosis/code_pages/double_byte_characters.cpp: the characters those pairs
# make. All as python3's codecs decode them (the same codecs the readers of
# the tests use). Run from the project's root when a code page is added.
import sys
import unicodedata

# (code page, name of the Macintosh pages, codec)
PAGES = [
    (437, None, "cp437"), (737, None, "cp737"), (850, None, "cp850"), (852, None, "cp852"),
    (857, None, "cp857"), (860, None, "cp860"), (861, None, "cp861"), (863, None, "cp863"),
    (865, None, "cp865"), (866, None, "cp866"), (874, None, "cp874"), (1250, None, "cp1250"),
    (1251, None, "cp1251"), (1252, None, "cp1252"), (1253, None, "cp1253"), (1254, None, "cp1254"),
    (1255, None, "cp1255"), (1256, None, "cp1256"), (1257, None, "cp1257"),
    (775, None, "cp775"), (862, None, "cp862"), (720, None, "cp720"),
    (28591, None, "iso8859_1"), (20866, None, "koi8_r"),
    (0, "Macintosh Roman", "mac_roman"), (0, "Macintosh Cyrillic", "mac_cyrillic"),
    (0, "Macintosh Central European", "mac_latin2"), (0, "Macintosh Greek", "mac_greek"),
]


# Double-byte pages: (code page, codec).
DOUBLE_BYTE_PAGES = [(932, "cp932"), (936, "cp936"), (949, "cp949"), (950, "cp950")]


def makes_character(codec, pair):
    try:
        text = bytes(pair).decode(codec)
    except UnicodeDecodeError:
        return False
    # A user-defined character is no text a writer put there.
    return len(text) == 1 and not 0xE000 <= ord(text) <= 0xF8FF


def trail_words(codec, lead):
    words = []
    for first in range(0, 256, 32):
        word = 0
        for trail in range(first, first + 32):
            if trail >= 0x40 and makes_character(codec, [lead, trail]):
                word |= 1 << (trail - first)
        words.append(word)
    return words


def upper_half(codec):
    points = []
    for byte in range(0x80, 0x100):
        try:
            points.append(ord(bytes([byte]).decode(codec)))
        except UnicodeDecodeError:
            points.append(0)
    return points


out = [
    "// Written by scripts/code-page-tables.py; change that, not this.",
    "#include \"code_page_tables.h\"",
    "",
    "namespace tabkit {",
    "",
    "const CodePageTable CODE_PAGE_TABLES[] = {",
]
for page, name, codec in PAGES:
    points = upper_half(codec)
    out.append("    {%d, %s, {" % (page, '"%s"' % name if name else "nullptr"))
    for row in range(0, 128, 8):
        out.append("        " + " ".join("0x%04X," % p for p in points[row:row + 8]))
    out.append("    }},")
out += ["};", "", "const std::size_t CODE_PAGE_TABLE_COUNT = sizeof CODE_PAGE_TABLES / sizeof CODE_PAGE_TABLES[0];", ""]
out.append("const DoubleBytePage DOUBLE_BYTE_PAGES[] = {")
for page, codec in DOUBLE_BYTE_PAGES:
    out.append("    {%d, {" % page)
    for lead in range(0x81, 0xFF):
        out.append("        {" + ", ".join("0x%08X" % w for w in trail_words(codec, lead)) + "},")
    out.append("    }},")
out += ["};", "", "const std::size_t DOUBLE_BYTE_PAGE_COUNT = sizeof DOUBLE_BYTE_PAGES / sizeof DOUBLE_BYTE_PAGES[0];", "",
        "}  // namespace tabkit", ""]
with open(sys.argv[1] if len(sys.argv) > 1 else "diagnosis/code_pages/code_page_tables.cpp", "w") as f:
    f.write("\n".join(out))


def in_literal(character):
    """A character as it stands in a u"" literal: itself where it prints, else escaped."""
    if ord(character) < 0x80 or unicodedata.category(character)[0] in "CZM":
        return "\\u%04X" % ord(character)
    return character


# Each lead's row holds the characters of the trails its bit words mark, in
# the trails' order: a character's place in its row is the count of marked
# trails below its own.
out = [
    "// Written by scripts/code-page-tables.py; change that, not this.",
    "#include \"code_page_tables.h\"",
    "",
    "namespace tabkit {",
    "",
    "const DoubleByteCharacters DOUBLE_BYTE_CHARACTERS[] = {",
]
for page, codec in DOUBLE_BYTE_PAGES:
    out.append("    {%d, {" % page)
    for lead in range(0x81, 0xFF):
        row = "".join(in_literal(bytes([lead, trail]).decode(codec))
                      for trail in range(0x40, 0x100) if makes_character(codec, [lead, trail]))
        out.append("        u\"%s\"," % row)
    out.append("    }},")
out += ["};", "", "}  // namespace tabkit", ""]
with open(sys.argv[2] if len(sys.argv) > 2 else "diagnosis/code_pages/double_byte_characters.cpp", "w", encoding="utf-8") as f:
    f.write("\n".join(out))
