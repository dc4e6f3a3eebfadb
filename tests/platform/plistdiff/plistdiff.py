#!/usr/bin/env python3
"""Differential check of the project's property lists (tv::plist) against
Python's plistlib, both ways, on random values that reach every type's edges.

  plistlib writes, the project reads: XML and binary. plistlib.dumps writes
    each value; the tool (`plistdiff read DIR`) reads the files with
    tv::plist::readFile and gives them back in a canonical text form.
  The project writes, plistlib reads: XML only, since the project writes no
    binary property lists. The tool (`plistdiff write DIR`) builds each value
    from its canonical text and writes it with tv::plist::writeFile;
    plistlib.loads reads it.

Values are compared type-strictly (a bool is no integer, an integer no real),
reals by their bits but every NaN alike (-0.0 is not 0.0), strings and data
exactly, dictionaries as dictionaries, dates to what the format keeps: XML
the whole second, its fraction dropped as plistlib drops it (23:59:59.5 is
23:59:59, before 1970 too), binary the nearest millisecond of the seconds
plistlib wrote (either one at an exact tie). The project is given dates to
the millisecond, as the canonical form holds them. The reference is what
plistlib wrote, which is not always the value it was given: its XML writer
turns CR into LF, and its binary writer stores 0.0 and -0.0 of one value as
one object. Values plistlib refuses, or writes unfaithfully, are counted
apart and not given to the project.

A value holding a character XML 1.0 cannot carry (U+0000-U+0008, U+000B,
U+000C, U+000E-U+001F, U+FFFE, U+FFFF) or an integer outside -2^63..2^64-1
must be refused, whichever way it goes, and so must a binary date whose
seconds since 2001 round into the year 10000: refusing it is an expected refusal,
accepting it a difference. Any other refusal is unexpected.

The run is fixed by its seed; each way takes --count values (edge cases
first, then random ones). A large run by hand, after building the tool:

  python3 tests/platform/plistdiff/plistdiff.py --tool build/bin/tests/plistdiff --count 3000 --seed 7

--self-test runs the same check with plistlib itself in the project's place
(refusing what the project must refuse): it proves the generator, the
canonical text and the comparison, and must find no difference.

Exit status: 0 no difference and no unexpected refusal; 1 differences or
unexpected refusals; 2 the harness itself failed; 77 no plistlib.
"""

import argparse
import collections
import datetime
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

try:
    import plistlib
except ImportError:
    print("skipped: this python3 has no plistlib")
    sys.exit(77)

EPOCH = datetime.datetime(1970, 1, 1)
EPOCH_2001 = datetime.datetime(2001, 1, 1)
MS_2001 = 978307200000
MS = datetime.timedelta(milliseconds=1)
SECOND = datetime.timedelta(seconds=1)

# Characters XML 1.0 cannot carry, neither raw nor as references.
UNCARRIABLE = [chr(c) for c in range(0x00, 0x09)] + ["\x0b", "\x0c"] + \
    [chr(c) for c in range(0x0E, 0x20)] + ["\ufffe", "\uffff"]
UNCARRIABLE_RE = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ud800-\udfff\ufffe\uffff]")
# Escaped where written XML is shown: the controls but LF and TAB, and the
# invisible U+FEFF, U+FFFE and U+FFFF.
INVISIBLE_RE = re.compile("[\x00-\x08\x0b-\x1f\x7f\ufeff\ufffe\uffff]")


class HarnessError(Exception):
    """The harness, not the project, is at fault."""


class Unfaithful(Exception):
    """plistlib does not write this value as it is."""


class CanonError(Exception):
    """Canonical text that does not parse."""


def real_bits(x):
    return "nan" if math.isnan(x) else struct.unpack(">Q", struct.pack(">d", x))[0]


def real_from_bits(bits):
    return float("nan") if bits == "nan" else struct.unpack(">d", struct.pack(">Q", bits))[0]


def must_refuse(value, binary=False):
    """Why the project must refuse `value` whichever way it goes, or None.
    `binary`: as plistlib's binary writer stores it, whose seconds since 2001
    may round the last moments of 9999 into the year 10000."""
    if isinstance(value, bool):
        return None
    if binary and isinstance(value, (datetime.datetime, Seconds2001)):
        seconds = value.seconds if isinstance(value, Seconds2001) else (value - EPOCH_2001).total_seconds()
        try:
            EPOCH_2001 + datetime.timedelta(seconds=seconds)
        except OverflowError:
            return "a date past 9999 once stored as seconds since 2001"
        return None
    if isinstance(value, int):
        return None if -2**63 <= value < 2**64 else "an integer outside -2^63..2^64-1"
    if isinstance(value, str):
        return "a character XML 1.0 cannot carry" if UNCARRIABLE_RE.search(value) else None
    if isinstance(value, dict):
        for k, v in value.items():
            why = must_refuse(k, binary) or must_refuse(v, binary)
            if why:
                return why
    if isinstance(value, list):
        for v in value:
            why = must_refuse(v, binary)
            if why:
                return why
    return None


# ---------------------------------------------------------------------------
# Dates. A value's dates are naive datetimes in UTC (what plistlib reads and
# writes); the comparison sees milliseconds since 1970. What the expected side
# holds is a tuple of the acceptable milliseconds (two at an exact tie), or
# None for any date.

def ms_floor(d):
    return (d - EPOCH) // MS


def date_exact(d):
    return (ms_floor(d),)


def date_whole_seconds(d):
    return (((d - EPOCH) // SECOND) * 1000,)


def nearest_ms(seconds_since_2001):
    x = Fraction(seconds_since_2001) * 1000 + MS_2001
    low = math.floor(x)
    rest = x - low
    if rest == Fraction(1, 2):
        return (low, low + 1)
    return (low,) if rest < Fraction(1, 2) else (low + 1,)


def date_binary(d):
    # The seconds plistlib's binary writer stores.
    return nearest_ms((d - EPOCH_2001).total_seconds())


def date_any(d):
    return None


class Seconds2001:
    """A binary date as the self-test reads it: the seconds since 2001 in the
    file, before plistlib rounds them to microseconds."""

    def __init__(self, seconds):
        self.seconds = seconds

    def __radd__(self, start):
        return self


class _ExactDates:
    # Stands in for the datetime module inside plistlib while the self-test
    # reads binary files: plistlib adds timedelta(seconds=f) to 2001's start.
    datetime = datetime.datetime
    timedelta = Seconds2001


# ---------------------------------------------------------------------------
# The value as the comparison sees it: ('dict', {key: tagged}),
# ('array', [tagged]), ('bool', b), ('int', i), ('real', bits or 'nan'),
# ('string', s), ('data', bytes), ('date', ms, or what `date` makes of it).

def identity(s):
    return s


def plistlib_xml_text(s):
    # plistlib's XML writer turns CR LF and CR into LF.
    return s.replace("\r\n", "\n").replace("\r", "\n")


def tagged(value, date, text=identity):
    if isinstance(value, bool):
        return ("bool", value)
    if isinstance(value, int):
        return ("int", value)
    if isinstance(value, float):
        return ("real", real_bits(value))
    if isinstance(value, str):
        return ("string", text(value))
    if isinstance(value, (bytes, bytearray)):
        return ("data", bytes(value))
    if isinstance(value, datetime.datetime):
        return ("date", date(value))
    if isinstance(value, dict):
        out = {}
        for k, v in value.items():
            key = text(k)
            if key in out:
                raise Unfaithful("two keys written as one, CR as LF")
            out[key] = tagged(v, date, text)
        return ("dict", out)
    if isinstance(value, list):
        return ("array", [tagged(v, date, text) for v in value])
    raise HarnessError("no property-list value: %r" % (value,))


def untagged(t):
    kind, body = t
    if kind == "dict":
        return {k: untagged(v) for k, v in body.items()}
    if kind == "array":
        return [untagged(v) for v in body]
    if kind == "real":
        return real_from_bits(body)
    if kind == "date":
        return EPOCH + body * MS
    return body


# ---------------------------------------------------------------------------
# The canonical text the tool reads and writes (see plistdiff.cpp).

def canon(value):
    lines = []

    def put(v):
        if isinstance(v, bool):
            lines.append("true" if v else "false")
        elif isinstance(v, int):
            lines.append("int %d" % v)
        elif isinstance(v, float):
            bits = real_bits(v)
            lines.append("real nan" if bits == "nan" else "real %016x" % bits)
        elif isinstance(v, str):
            lines.append("string " + v.encode("utf-8").hex())
        elif isinstance(v, (bytes, bytearray)):
            lines.append("data " + bytes(v).hex())
        elif isinstance(v, datetime.datetime):
            if v.microsecond % 1000:
                raise HarnessError("a date finer than milliseconds: %s" % v.isoformat())
            lines.append("date %d" % ms_floor(v))
        elif isinstance(v, Seconds2001):
            lines.append("date %d" % (round(Fraction(v.seconds) * 1000) + MS_2001))
        elif isinstance(v, dict):
            lines.append("dict %d" % len(v))
            for k, item in v.items():
                lines.append("key " + k.encode("utf-8").hex())
                put(item)
        elif isinstance(v, list):
            lines.append("array %d" % len(v))
            for item in v:
                put(item)
        else:
            raise HarnessError("no property-list value: %r" % (v,))

    put(value)
    return "\n".join(lines) + "\n"


_HEX = re.compile("(?:[0-9a-f]{2})*")
_DECIMAL = re.compile("-?[0-9]+")


def parse_canon(text):
    """Canonical text as a tagged value."""
    lines = text.split("\n")
    if lines[-1] != "":
        raise CanonError("no newline at its end")
    lines.pop()
    at = 0

    def hexbytes(s, what):
        if not _HEX.fullmatch(s):
            raise CanonError("line %d: %s is not hexadecimal" % (at, what))
        return bytes.fromhex(s)

    def utf8(s, what):
        try:
            # A lone surrogate comes as its own three bytes and fails the comparison.
            return hexbytes(s, what).decode("utf-8", "surrogatepass")
        except UnicodeDecodeError as e:
            raise CanonError("line %d: %s is not UTF-8: %s" % (at, what, e))

    def decimal(s, what):
        if not _DECIMAL.fullmatch(s):
            raise CanonError("line %d: %s is not a decimal" % (at, what))
        return int(s)

    def value():
        nonlocal at
        if at >= len(lines):
            raise CanonError("it ends before its value")
        line = lines[at]
        at += 1
        if line in ("true", "false"):
            return ("bool", line == "true")
        token, _, body = line.partition(" ")
        if token == "int":
            return ("int", decimal(body, "an integer"))
        if token == "real":
            if body == "nan":
                return ("real", "nan")
            if len(body) != 16:
                raise CanonError("line %d: a real of %d digits" % (at, len(body)))
            return ("real", int.from_bytes(hexbytes(body, "a real"), "big"))
        if token == "string":
            return ("string", utf8(body, "a string"))
        if token == "data":
            return ("data", hexbytes(body, "data"))
        if token == "date":
            return ("date", decimal(body, "a date"))
        if token == "array":
            return ("array", [value() for _ in range(decimal(body, "a count"))])
        if token == "dict":
            out = {}
            for _ in range(decimal(body, "a count")):
                if at >= len(lines) or not (lines[at] + " ").startswith("key "):
                    raise CanonError("line %d: no key" % (at + 1))
                at += 1
                key = utf8(lines[at - 1][4:], "a key")
                if key in out:
                    raise CanonError("line %d: a key twice" % at)
                out[key] = value()
            return ("dict", out)
        if token == "unknown":
            raise CanonError("a Qt value of type %s, which is no property-list value" % body)
        raise CanonError("line %d: %r" % (at, line[:60]))

    result = value()
    if at != len(lines):
        raise CanonError("line %d: text after its value" % (at + 1))
    return result


# ---------------------------------------------------------------------------
# Comparison: every difference with its path and its kind.

def show(t, limit=48):
    kind, body = t
    if kind == "dict":
        return "{" + ", ".join("%r: %s" % (k, show(v, limit)) for k, v in body.items()) + "}"
    if kind == "array":
        return "[" + ", ".join(show(v, limit) for v in body) + "]"
    if kind == "real":
        return "nan" if body == "nan" else repr(real_from_bits(body))
    if kind == "data":
        if len(body) <= limit:
            return repr(body)
        return "<%d bytes %s…%s>" % (len(body), body[:8].hex(), body[-8:].hex())
    if kind == "date":
        if body is None:
            return "<any date>"
        return " or ".join(show_ms(ms) for ms in ((body,) if isinstance(body, int) else body))
    return repr(body)


def show_ms(ms):
    try:
        return (EPOCH + ms * MS).isoformat(timespec="milliseconds") + "Z"
    except OverflowError:
        return "%d ms since 1970" % ms


def show_value(v):
    """A generated value, dates to the microsecond."""
    if isinstance(v, datetime.datetime):
        return v.isoformat() + "Z"
    if isinstance(v, dict):
        return "{" + ", ".join("%r: %s" % (k, show_value(x)) for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(show_value(x) for x in v) + "]"
    return show(tagged(v, date_any))


def text_kind(what, expected, actual):
    if expected.startswith("\ufeff") and actual == expected[1:]:
        return what + ": its leading U+FEFF lost"
    if "\r" in expected and actual == plistlib_xml_text(expected):
        return what + ": CR read as LF"
    at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b), min(len(expected), len(actual)))
    c = expected[at] if at < len(expected) else None
    return what + (" differs at U+%04X" % ord(c) if c else " longer than the value")


def difference_kind(exp, act):
    ke, ka = exp[0], act[0]
    if ke != ka:
        return "%s read as %s" % (ke, ka)
    e, a = exp[1], act[1]
    if ke == "int":
        if 2**63 <= e < 2**64 and a == e - 2**64:
            return "int 2^63..2^64-1 as its signed 64-bit twin"
        return "int differs"
    if ke == "real":
        if e == real_bits(-0.0) and a == real_bits(0.0):
            return "real -0.0 as 0.0"
        return "real differs"
    if ke == "string":
        return text_kind("string", e, a)
    if ke == "date":
        off = a - e[0]
        if abs(off) < 1000:
            return "date off by less than a second"
        return "date off by %s" % ("whole seconds" if off % 1000 == 0 else "more than a second")
    return ke + " differs"


def read_as(key):
    """What a reader that loses a leading U+FEFF, or an XML writer that
    writes CR raw, makes of a key."""
    out = []
    if key.startswith("\ufeff"):
        out.append(key[1:])
    if "\r" in key:
        out.append(plistlib_xml_text(key))
    return out


def compare_dicts(e, a, path, out, dates):
    """Keys are paired exactly, or with what they may have been read as, the
    pairs whose values agree first; what is left is missing or extra."""
    def where(k):
        return "%s[%r]" % (path, k)

    def same(x, y):
        return not compare(x, y, dates=dates)

    left = [k for k in e if not (k in a and same(e[k], a[k]))]
    extra = [k for k in a if k not in e or k in left]

    def pair(k, q, kind=None):
        left.remove(k)
        extra.remove(q)
        if kind:
            out.append((where(k), kind, repr(k), repr(q)))
        compare(e[k], a[q], where(q), out, dates)

    for k in list(left):
        q = next((q for q in read_as(k) if q in extra and same(e[k], a[q])), None)
        if q is not None:
            pair(k, q, text_kind("key", k, q))
    for k in list(left):
        if k in left and k in extra:
            # Two keys read as this one: its value is the closer one's.
            rivals = [o for o in left if o != k and o not in a and k in read_as(o)]
            best = min([k] + rivals, key=lambda o: (e[o][0] != a[k][0], len(compare(e[o], a[k], dates=dates))))
            pair(best, k, None if best == k else text_kind("key", best, k))
    for k in list(left):
        q = next((q for q in read_as(k) if q in extra), None)
        if q is not None:
            pair(k, q, text_kind("key", k, q))
    for k in left:
        # Read as a key that another one was read as, or as itself.
        q = next((q for q in read_as(k) if q in a), None)
        o = next((o for o in e if k in read_as(o)), None) if k in a else None
        if q is not None:
            out.append((where(k), text_kind("key", k, q) + ", two keys read as one", show(e[k]), "nothing"))
        elif o is not None:
            out.append((where(k), text_kind("key", o, k) + ", two keys read as one", show(e[k]), "nothing"))
        else:
            out.append((where(k), "key missing", show(e[k]), "nothing"))
    for k in extra:
        out.append((where(k), "key not in the value", "nothing", show(a[k])))


def compare(exp, act, path="", out=None, dates=True):
    out = [] if out is None else out
    if exp[0] != act[0]:
        out.append((path or "top", difference_kind(exp, act), show(exp), show(act)))
        return out
    kind, e, a = exp[0], exp[1], act[1]
    if kind == "dict":
        compare_dicts(e, a, path, out, dates)
    elif kind == "array":
        if len(e) != len(a):
            out.append((path or "top", "array of another length", "%d items" % len(e), "%d items" % len(a)))
        for i, (x, y) in enumerate(zip(e, a)):
            compare(x, y, "%s[%d]" % (path, i), out, dates)
    elif kind == "date":
        if dates and e is not None and a not in e:
            out.append((path or "top", difference_kind(exp, act), show(exp), show(act)))
    elif e != a:
        out.append((path or "top", difference_kind(exp, act), show(exp), show(act)))
    return out


def check_harness(values):
    """The comparison and the canonical text, before anything else: both must
    tell apart what differs and give back whatever they are given."""
    differ = [(True, 1), (1, 1.0), (0.0, -0.0), ("a", b"a"), ({"a": 1}, {"a": 1, "b": 1}),
              ([1], [1, 1]), (2**63, -2**63), ("\ufeffa", "a"), ({"\ufeffa": 1}, {"a": 1}),
              (EPOCH, EPOCH + MS)]
    for a, b in differ:
        if not compare(tagged(a, date_exact), tagged(b, ms_floor)) or \
                not compare(tagged(b, date_exact), tagged(a, ms_floor)):
            raise HarnessError("the comparison finds %r and %r alike" % (a, b))
    for a, b in [(float("nan"), real_from_bits(0xFFF8000000000001)), ({"a": 1, "b": 2}, {"b": 2, "a": 1})]:
        if compare(tagged(a, date_exact), tagged(b, ms_floor)):
            raise HarnessError("the comparison finds %r and %r apart" % (a, b))
    if nearest_ms(0.0625) != (MS_2001 + 62, MS_2001 + 63) or nearest_ms(-0.0006) != (MS_2001 - 1,):
        raise HarnessError("nearest_ms rounds wrong")
    for v in values:
        text = canon(v)
        back = parse_canon(text)
        diffs = compare(tagged(v, date_exact), back)
        if diffs or canon(untagged(back)) != text:
            raise HarnessError("the canonical text changes %s: %s" % (show_value(v), diffs[:1]))


# ---------------------------------------------------------------------------
# Values.

INT_EDGES = [0, 1, -1, 127, 128, 255, 256, -128, -129, 65535, 65536, 2**31 - 1, 2**31, -2**31, -2**31 - 1,
             2**32 - 1, 2**32, 2**53 - 1, 2**53, 2**53 + 1, -2**53, -2**53 - 1, 2**63 - 1, 2**63, 2**63 + 1,
             -2**63, -2**63 + 1, 2**64 - 1, 2**64 - 2]
INT_OUTSIDE = [2**64, 2**64 + 1, -2**63 - 1, -2**64, 2**100, -2**100]
REAL_EDGES = [0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 1 / 3, -2.5, 1e308, -1e308, sys.float_info.max,
              -sys.float_info.max, sys.float_info.min, -sys.float_info.min, 5e-324, -5e-324,
              2.2250738585072009e-308, float("nan"), real_from_bits(0xFFF8000000000000),
              real_from_bits(0x7FF0000000000001), float("inf"), float("-inf"), 2.0**53, 2.0**53 + 2, 2.0**63,
              2.0**64, 1e16, 1e22, 1e-7, 123456789.125, 0.30000000000000004]
D = datetime.datetime
DATE_EDGES = [D(1, 1, 1), D(1, 1, 1, 0, 0, 0, 1), D(1, 12, 31, 23, 59, 59, 999999), D(999, 12, 31, 23, 59, 59),
              D(1000, 1, 1), D(1582, 10, 15), D(1899, 12, 31, 23, 59, 59), D(1900, 1, 1),
              D(1901, 12, 13, 20, 45, 52), D(1901, 12, 13, 20, 45, 51, 500000), D(1969, 12, 31, 23, 59, 59),
              D(1969, 12, 31, 23, 59, 59, 500000), D(1969, 12, 31, 23, 59, 59, 999999), D(1970, 1, 1),
              D(1970, 1, 1, 0, 0, 0, 1), D(1970, 1, 1, 0, 0, 0, 500), D(1970, 1, 1, 0, 0, 0, 999500),
              D(2000, 2, 29, 12), D(2000, 12, 31, 23, 59, 59, 999500), D(2001, 1, 1), D(2001, 1, 1, 0, 0, 0, 62500),
              D(2001, 1, 1, 0, 0, 0, 999999), D(2038, 1, 19, 3, 14, 7), D(2038, 1, 19, 3, 14, 8),
              D(2106, 2, 7, 6, 28, 16), D(3000, 1, 1, 0, 0, 0, 123456), D(9999, 12, 31, 23, 59, 59),
              D(9999, 12, 31, 23, 59, 59, 999000), D(9999, 12, 31, 23, 59, 59, 999999)]
PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.,:/"
# Pieces XML carries, some only escaped, and text that looks like markup.
PIECES = ["&", "<", ">", '"', "'", "\t", "\n", "\r", "\r\n", "\n\r", " ", "  ", "]]>", "<![CDATA[x]]>",
          "<!-- c -->", "&amp;", "&#65;", "&#x1F600;", "&#0;", "&lt;key&gt;", "</string>", "<key>", "<dict/>",
          "\x7f", "\x85", "\xa0", "\u2028", "\u2029", "é", "e\u0301", "ß", "中文", "\ufffd", "\ufeff", "\ue000",
          "\ufdd0", "\U0001F600", "\U00010000", "\U0010FFFF", "\U0001F1EB\U0001F1F7", "0x1F", "-0", "1e308",
          "true", "\\u0000", "\\"]
STRING_EDGES = ["", " ", "\ufeff", "\ufeffa", "a\ufeff", "\ufeff\ufeff", "\r", "\r\n", "a\rb", "&<>\"'\r\n\t",
                "\U0010FFFF", "\U0001F600", "\ufffd"] + ["a%sb" % c for c in UNCARRIABLE] + [c for c in "\x01\ufffe\uffff"]
KEY_EDGES = [{"": 1}, {"\ufeff": 1, "": 2}, {"\ufeffk": 1, "k": 2}, {"k\ufeff": 1, "k": 2}, {"k\x01": 1, "k": 2},
             {"k\ufffe": 1, "k": 2}, {"<&>": 1, "&amp;": 2}, {"\r": 1, "\n": 2}, {"\U0010FFFF": 1, "\U0001F600": 2},
             {"é": 1, "e\u0301": 2}, {" k": 1, "k": 2, "k ": 3}]
DATA_EDGES = [b"", b"\0", b"ab", b"abc", bytes(range(256)), b"\xff" * 57, b"\0" * 58, bytes(100 * 1024)]
MIN_SECONDS = (D(1, 1, 1) - EPOCH) // SECOND
MAX_SECONDS = (D(9999, 12, 31, 23, 59, 59) - EPOCH) // SECOND
MAX_DEPTH = 4


def edge_values():
    """Each edge alone in a dictionary, as files hold it, and a few at the top."""
    out = [{"v": x} for x in INT_EDGES + INT_OUTSIDE + REAL_EDGES + DATE_EDGES + STRING_EDGES + DATA_EDGES]
    out += [{"v": True, "w": False}, {"p%02d" % i: p for i, p in enumerate(PIECES)}]
    out += KEY_EDGES
    out += [2**63, -0.0, "\ufeffx", "a\rb", D(1, 1, 1), b"", True, [], {}, [2**64 - 1, -2**63, 2**63 - 1],
            [{"a": [{"b": {"c": [[], {}]}}]}], {"d": {"e": {"f": {"g": [1, 2.0, "3", b"4", D(5, 5, 5)]}}}}]
    return out


class Generator(random.Random):
    def value(self):
        r = self.random()
        if r < 0.8:
            return self.dictionary(1)
        if r < 0.9:
            return self.array(1)
        return self.scalar()

    def element(self, depth):
        if depth < MAX_DEPTH and self.random() < 0.2:
            return self.dictionary(depth + 1) if self.random() < 0.5 else self.array(depth + 1)
        return self.scalar()

    def size(self):
        return 0 if self.random() < 0.1 else self.randint(1, 8)

    def dictionary(self, depth):
        out = {}
        for _ in range(self.size()):
            key = self.key()
            out[key] = self.element(depth)
            if self.random() < 0.1:
                # A key that differs only by a U+FEFF, or by a character XML cannot carry.
                twin = self.choice(["\ufeff" + key, key[1:] if key.startswith("\ufeff") else key + "\ufeff",
                                    key + self.choice(UNCARRIABLE) if self.random() < 0.1 else "\ufeff"])
                out[twin] = self.element(depth)
        return out

    def array(self, depth):
        return [self.element(depth) for _ in range(self.size())]

    def scalar(self):
        kind = self.choices(["bool", "int", "real", "string", "data", "date"], [1, 3, 3, 4, 1.5, 2])[0]
        return getattr(self, kind)()

    def bool(self):
        return self.random() < 0.5

    def int(self):
        r = self.random()
        if r < 0.003:
            return self.choice(INT_OUTSIDE)
        if r < 0.3:
            return self.choice(INT_EDGES)
        n = self.getrandbits(self.randint(1, 64))
        return -n if self.random() < 0.4 and n <= 2**63 else n

    def real(self):
        r = self.random()
        if r < 0.3:
            return self.choice(REAL_EDGES)
        if r < 0.5:
            return real_from_bits(self.getrandbits(64))
        if r < 0.7:
            return self.uniform(-1e6, 1e6)
        if r < 0.85:
            return float(self.randint(-2**53, 2**53))
        return self.choice([-1, 1]) * self.random() * 10.0 ** self.randint(-320, 308)

    def string(self, parts=10):
        if self.random() < 0.08:
            return ""
        pieces = []
        for _ in range(self.randint(1, parts)):
            if self.random() < 0.6:
                pieces.append("".join(self.choice(PLAIN) for _ in range(self.randint(1, 6))))
            else:
                pieces.append(self.choice(PIECES))
        if self.random() < 0.01:
            pieces.insert(self.randint(0, len(pieces)), self.choice(UNCARRIABLE))
        s = "".join(pieces)
        return "\ufeff" + s if self.random() < 0.05 else s

    def key(self):
        if self.random() < 0.6:
            return "".join(self.choice(PLAIN[:52]) for _ in range(self.randint(1, 10)))
        return self.string(parts=3)

    def data(self):
        r = self.random()
        if r < 0.1:
            n = 0
        elif r < 0.3:
            n = self.randint(1, 4)
        elif r < 0.4:
            n = self.choice([56, 57, 58, 59, 60, 113, 114, 115])
        elif r < 0.97:
            n = self.randint(5, 300)
        elif r < 0.995:
            n = self.randint(301, 8192)
        else:
            n = self.randint(8193, 100 * 1024)
        return self.randbytes(n)

    def date(self):
        r = self.random()
        if r < 0.15:
            return self.choice(DATE_EDGES)
        seconds = self.randint(-2**31 - 10**7, 2**32) if r < 0.6 else self.randint(MIN_SECONDS, MAX_SECONDS)
        r = self.random()
        micro = 0 if r < 0.5 else self.randrange(10**6) if r < 0.75 else \
            self.randrange(1000) * 1000 if r < 0.9 else self.randrange(1000) * 1000 + 500
        return EPOCH + datetime.timedelta(seconds=seconds, microseconds=micro)


def to_whole_ms(value):
    """The value as the canonical text carries it: dates to the millisecond."""
    if isinstance(value, datetime.datetime):
        return value.replace(microsecond=value.microsecond // 1000 * 1000)
    if isinstance(value, dict):
        return {k: to_whole_ms(v) for k, v in value.items()}
    if isinstance(value, list):
        return [to_whole_ms(v) for v in value]
    return value


# ---------------------------------------------------------------------------
# The project, through its tool, or plistlib in its place (--self-test).

class Tool:
    def __init__(self, path):
        self.path = path

    def run(self, mode, folder):
        r = subprocess.run([self.path, mode, folder], capture_output=True, text=True)
        if r.returncode != 0:
            raise HarnessError("%s %s exited with %d: %s" % (self.path, mode, r.returncode, r.stderr.strip()[-2000:]))

    def read(self, folder):
        self.run("read", folder)

    def write(self, folder):
        self.run("write", folder)


CR_STAND_IN = "\ufdd1"  # no generated value holds it


class PlistlibInPlace:
    """plistlib where the project would be, refusing what the project must
    refuse and writing CR as a reference (plistlib writes LF)."""

    def read(self, folder):
        for name in sorted(f[:-6] for f in os.listdir(folder) if f.endswith(".plist")):
            with open(os.path.join(folder, name + ".plist"), "rb") as f:
                data = f.read()
            try:
                saved, plistlib.datetime = plistlib.datetime, _ExactDates
                try:
                    value = plistlib.loads(data)
                finally:
                    plistlib.datetime = saved
                why = must_refuse(value, data.startswith(b"bplist00"))
                if why:
                    raise ValueError(why)
                text, suffix = canon(value), ".canon"
            except Exception as e:
                text, suffix = "%s: %s" % (type(e).__name__, e), ".refused"
            with open(os.path.join(folder, name + suffix), "w", encoding="utf-8") as f:
                f.write(text)

    def write(self, folder):
        def stand_in(v):
            if isinstance(v, str):
                return v.replace("\r", CR_STAND_IN)
            if isinstance(v, dict):
                return {stand_in(k): stand_in(x) for k, x in v.items()}
            if isinstance(v, list):
                return [stand_in(x) for x in v]
            return v

        for name in sorted(f[:-6] for f in os.listdir(folder) if f.endswith(".canon")):
            with open(os.path.join(folder, name + ".canon"), encoding="utf-8") as f:
                value = untagged(parse_canon(f.read()))
            try:
                why = must_refuse(value)
                if why:
                    raise ValueError(why)
                data = plistlib.dumps(stand_in(value), fmt=plistlib.FMT_XML)
                data = data.replace(CR_STAND_IN.encode("utf-8"), b"&#13;")
            except Exception as e:
                with open(os.path.join(folder, name + ".refused"), "w", encoding="utf-8") as f:
                    f.write("%s: %s" % (type(e).__name__, e))
                continue
            with open(os.path.join(folder, name + ".out.plist"), "wb") as f:
                f.write(data)


# ---------------------------------------------------------------------------
# The two ways, and what they found.

class Tally:
    def __init__(self, title):
        self.title = title
        self.values = 0
        self.plistlib_refused = collections.Counter()
        self.unfaithful = collections.Counter()
        self.given = self.equal = self.differing = self.expected = self.unexpected = 0
        self.kinds = collections.Counter()
        self.examples = []

    def failed(self):
        return self.differing or self.unexpected

    def differs(self, index, value, back, diffs):
        self.differing += 1
        for kind in sorted({d[1] for d in diffs}):
            self.kinds[kind] += 1
        self.examples.append((index, value, back, diffs))

    def refused(self, index, value, error, why_expected):
        if why_expected:
            self.expected += 1
            return
        self.unexpected += 1
        first = error.strip().splitlines()[0] if error.strip() else "(no error text)"
        self.kinds["refused: " + re.sub(r"\d+", "N", first)[:100]] += 1
        self.examples.append((index, value, "refused: " + error.strip(), []))

    def report(self, shown):
        print("%s: %d values" % (self.title, self.values))
        if self.plistlib_refused:
            print("  plistlib refuses to write %d: %s" % (sum(self.plistlib_refused.values()),
                                                       ", ".join("%s %d" % kv for kv in self.plistlib_refused.most_common())))
        if self.unfaithful:
            print("  plistlib writes %d other than they are (skipped): %s" % (
                sum(self.unfaithful.values()), ", ".join("%s %d" % kv for kv in self.unfaithful.most_common())))
        compared = self.equal + self.differing
        print("  %d given to the project: %d compared (%d equal, %d differing), %d refused (%d expected, %d unexpected)"
              % (self.given, compared, self.equal, self.differing, self.expected + self.unexpected,
                 self.expected, self.unexpected))
        if self.kinds:
            print("  values with each kind of difference or refusal:")
        for kind, n in self.kinds.most_common():
            print("    %5d  %s" % (n, kind))
        for index, value, back, diffs in self.examples[:shown]:
            print("  value %d: %s" % (index, show_value(value)))
            print("    came back: %s" % back)
            for path, kind, exp, act in diffs[:8]:
                print("    %s: %s: expected %s, got %s" % (path, kind, exp, act))
            if len(diffs) > 8:
                print("    ... and %d more" % (len(diffs) - 8))


def outcome(folder, name, suffix):
    ok, refused = os.path.join(folder, name + suffix), os.path.join(folder, name + ".refused")
    if os.path.exists(ok) == os.path.exists(refused):
        raise HarnessError("the tool gave %s no single answer" % name)
    if os.path.exists(refused):
        with open(refused, encoding="utf-8", errors="replace") as f:
            return False, f.read()
    with open(ok, "rb") as f:
        return True, f.read()


def plistlib_writes(fmt, value):
    """The bytes plistlib writes for `value` and the value they hold, as the
    comparison sees it; Unfaithful where that is not `value`."""
    data = plistlib.dumps(value, fmt=fmt)
    if fmt == plistlib.FMT_XML:
        expected = tagged(value, date_whole_seconds, plistlib_xml_text)
    else:
        expected = tagged(value, date_binary)
    try:
        back = plistlib.loads(data)
    except Exception:
        return data, expected  # such as its XML of U+FFFE: plistlib wrote it, the project is asked
    diffs = compare(expected, tagged(back, date_any), dates=False)
    if diffs:
        path, kind, exp, act = diffs[0]
        if {exp, act} == {"0.0", "-0.0"}:
            kind = "0.0 and -0.0 of one value stored as one object"
        raise Unfaithful(kind)
    return data, expected


def plistlib_writes_project_reads(values, fmt, tool, folder, tally):
    os.makedirs(folder)
    expected = {}
    for i, v in enumerate(values):
        tally.values += 1
        try:
            data, exp = plistlib_writes(fmt, v)
        except Unfaithful as e:
            tally.unfaithful[str(e)] += 1
            continue
        except HarnessError:
            raise
        except Exception as e:
            tally.plistlib_refused[type(e).__name__] += 1
            continue
        name = "%06d" % i
        with open(os.path.join(folder, name + ".plist"), "wb") as f:
            f.write(data)
        expected[name] = (i, v, exp)
    tool.read(folder)
    for name, (i, v, exp) in expected.items():
        tally.given += 1
        read, body = outcome(folder, name, ".canon")
        why = must_refuse(v, fmt == plistlib.FMT_BINARY)
        if not read:
            tally.refused(i, v, body, why)
            continue
        try:
            act = parse_canon(body.decode("utf-8"))
        except (CanonError, UnicodeDecodeError) as e:
            tally.differs(i, v, "no canonical text", [("top", "no canonical text: %s" % e, show(exp), "?")])
            continue
        if why:
            tally.differs(i, v, show(act), [("top", "read, though it holds " + why, "a refusal", show(act))])
            continue
        diffs = compare(exp, act)
        if diffs:
            tally.differs(i, v, show(act), diffs)
        else:
            tally.equal += 1


def xml_excerpt(xml, line=None):
    """The lines around `line`, or all of them with data left out, the
    invisible characters escaped."""
    lines = INVISIBLE_RE.sub(lambda m: "\\u%04x" % ord(m.group()), xml.decode("utf-8", "replace")).split("\n")
    if line:
        lines = lines[max(0, line - 4):line + 3]
    else:
        kept, in_data = [], False
        for text in lines:
            if text.strip() == "</data>":
                in_data = False
            if not in_data:
                kept.append(text)
            elif kept[-1].strip() != "…":
                kept.append("…")
            if text.strip() == "<data>":
                in_data = True
        lines = kept[:40] + (["…"] if len(kept) > 40 else [])
    return "\n".join("      " + text for text in lines)


def project_writes_plistlib_reads(values, tool, folder, tally):
    os.makedirs(folder)
    for i, v in enumerate(values):
        with open(os.path.join(folder, "%06d.canon" % i), "w", encoding="utf-8") as f:
            f.write(canon(v))
    tool.write(folder)
    for i, v in enumerate(values):
        tally.values += 1
        tally.given += 1
        written, body = outcome(folder, "%06d" % i, ".out.plist")
        why = must_refuse(v)
        if not written:
            tally.refused(i, v, body, why)
            continue
        try:
            back = plistlib.loads(body)
        except Exception as e:
            message = re.sub(r"line \d+, column \d+", "line L, column C", str(e))
            kind = "written, though it holds " + why if why else \
                "plistlib cannot read what was written: %s: %s" % (type(e).__name__, message)
            shown = "XML plistlib cannot read (%s):\n%s" % (e, xml_excerpt(body, getattr(e, "lineno", None)))
            tally.differs(i, v, shown, [("top", kind, "a refusal" if why else "the value", "unreadable XML")])
            continue
        back = tagged(back, ms_floor)
        if why:
            tally.differs(i, v, show(back), [("top", "written, though it holds " + why, "a refusal", show(back))])
            continue
        diffs = compare(tagged(v, date_whole_seconds), back)
        if diffs:
            tally.differs(i, v, show(back), diffs)
        else:
            tally.equal += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    which = parser.add_mutually_exclusive_group(required=True)
    which.add_argument("--tool", help="the plistdiff executable (build/bin/tests/plistdiff)")
    which.add_argument("--self-test", action="store_true", help="plistlib in the project's place")
    parser.add_argument("--count", type=int, default=300, help="values each way and format (default 300)")
    parser.add_argument("--seed", type=int, default=1, help="the random seed (default 1)")
    parser.add_argument("--show", type=int, default=5,
                        help="values that differ shown in full each way, data over 48 bytes shortened (default 5)")
    parser.add_argument("--keep", metavar="DIR", help="keep the files in DIR (new) instead of a temporary folder")
    args = parser.parse_args()

    generator = Generator(args.seed)
    edges = edge_values()
    values = edges[:args.count] + [generator.value() for _ in range(max(0, args.count - len(edges)))]
    tool = PlistlibInPlace() if args.self_test else Tool(os.path.abspath(args.tool))
    print("seed %d: %d values each way (%d edge cases, %d random)%s" % (
        args.seed, len(values), min(len(edges), len(values)), max(0, len(values) - len(edges)),
        "; plistlib in the project's place" if args.self_test else ""))
    tallies = [Tally("plistlib writes XML, the project reads it"),
               Tally("plistlib writes binary, the project reads it"),
               Tally("the project writes XML, plistlib reads it")]
    try:
        written = [to_whole_ms(v) for v in values]
        check_harness(written)
        with tempfile.TemporaryDirectory(prefix="plistdiff-") as temporary:
            root = args.keep or temporary
            if args.keep:
                os.makedirs(root)
            plistlib_writes_project_reads(values, plistlib.FMT_XML, tool, os.path.join(root, "read-xml"), tallies[0])
            plistlib_writes_project_reads(values, plistlib.FMT_BINARY, tool, os.path.join(root, "read-binary"),
                                          tallies[1])
            project_writes_plistlib_reads(written, tool, os.path.join(root, "write-xml"), tallies[2])
    except (HarnessError, CanonError, OSError) as e:
        print("harness failure: %s" % e)
        return 2
    for t in tallies:
        t.report(args.show)
    failed = any(t.failed() for t in tallies)
    print("FAILED: differences or unexpected refusals" if failed else "agreed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
