#!/usr/bin/env python3
"""Mutation fuzzer of the brivel binary.

Each case takes one seed (an input text of some format, an anchor file, or a
store file: a saved document store, an anchor store, a parameter store,
default.dat), mutates it, runs the binary on it in a folder of its own, under
a timeout, and checks what a user relies on:

  - the run ends by itself (no timeout) and not on a signal;
  - no sanitizer report on standard error;
  - the exit status is 0, 1 or 2; a failure prints one line on standard error
    and leaves no export (nor a side file, nor a temporary file beside it);
  - exit 0 only with a whole, well-formed export in its encoding whose ids
    are ids of the segment stores the run read, each segment on its side at
    most once.

Text seeds live in tests/fuzz/seeds/; store seeds are made at start by one
run of the binary on the txt seeds (stores follow the binary's own format).

    python3 tests/fuzz/fuzz.py                       # 2,000 cases
    python3 tests/fuzz/fuzz.py --seconds 60          # what CI runs
    python3 tests/fuzz/fuzz.py --cases 30000 --jobs 8
    python3 tests/fuzz/fuzz.py --replay 12345        # one case again, kept

The binary is build-asan/brivel by default (a build with
-DBRIVEL_SANITIZE=ON); --brivel names another. Findings are kept in
build-fuzz/findings/<case>/ with the command that reproduces them; the exit
status is 1 when there is any.
"""

import argparse
import concurrent.futures
import glob
import html
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SEEDS = os.path.join(HERE, "seeds")

TEXT_FORMATS = ["txt", "xml", "txs", "ces", "xip", "ttg", "html"]
STORE_KINDS = ["dat", "anchor-dat", "param", "default"]
KINDS = TEXT_FORMATS + ["anchor-ces"] + STORE_KINDS
EXPORTS = ["cesalign"] * 6 + ["tmx", "full_tmx", "html", "txt", "txt12"]
XML_EXPORTS = {"cesalign", "tmx", "full_tmx"}

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:")

# Pieces worth splicing into markup and text.
TOKENS = [
    b"<", b">", b"</", b"/>", b"&", b";", b"\"", b"'", b"=", b"\n", b"\r", b"\t", b" ", b"\x00", b"\xff", b"\xfe",
    b"\x80", b"\xc3", b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff", b"\xc2\xa0", b"\xc2\xa4", b" \xc2\xa4 ",
    b"\xe2\x82\xac", b"\xc5\x93", b"\xe4\xb8\xad", b"\xf0\x9f\x98\x80", b"\x13", b"\x7f",
    b"<s>", b"</s>", b"<s id=\"a;b\">", b"<s id=\"x y\">", b"<s id=\"\">", b"<s id='q'>", b"<s/>",
    b"<tok>", b"</tok>", b"<tok/>", b"<tok id=\"t;1\">", b"<orth>", b"</orth>", b"<base>", b"<ctag>", b"<msd>",
    b"<p>", b"</p>", b"<b>", b"</b>", b"<i>", b"<br>", b"<br/>", b"<script>", b"</script>", b"<style>",
    b"<ruby>", b"</ruby>", b"<head>", b"<!--", b"-->", b"<![CDATA[", b"]]>", b"<?xml version=\"1.0\"?>",
    b"<!DOCTYPE x>", b"<text>", b"</text>", b"<chunk>", b"<LUNIT>", b"</LUNIT>", b"<NODE num=\"1\">", b"</NODE>",
    b"<TOKEN pos=\"N\">", b"</TOKEN>", b"<READING lemma=\"x\">", b"<DEPENDENCY name=\"D\">",
    b"<PARAMETER num=\"1\"/>", b"<FEATURE attribute=\"A\"/>", b"<link xtargets=\"s1 ; s1\"/>",
    b"<link xtargets=\"s1\"/>", b"<link xtargets=\";\"/>", b"<linkGrp fromDoc=\"a.xml\" toDoc=\"b.xml\">",
    b"&amp;", b"&lt;", b"&#0;", b"&#1;", b"&#x110000;", b"&#xD800;", b"&#65;", b"&eacute;", b"&nbsp;", b"&bogus;",
    b"SENT", b"\tSENT\t.", b"1867", b"1,204", b"Saint-Aubin", b"M.", b"etc.", b". ", b"?", b"!",
]


# --- Store files -----------------------------------------------------------------

MAGIC = b"BRIVELDB"
HEADER = 32


def checksum(data):
    """The store's payload checksum (the binary's own, in Python)."""
    m = (1 << 64) - 1
    p1, p2 = 0x9E3779B185EBCA87, 0xC2B2AE3D27D4EB4F

    def rotl(x, r):
        return ((x << r) | (x >> (64 - r))) & m

    h = 0x27D4EB2F165667C5 ^ ((len(data) * p1) & m)
    i = 0
    n8 = len(data) - len(data) % 8
    for i in range(0, n8, 8):
        (w,) = struct.unpack_from("<Q", data, i)
        h ^= (rotl((w * p2) & m, 31) * p1) & m
        h = (rotl(h, 27) * p1 + 0x85EBCA77C2B2AE63) & m
    for b in data[n8:]:
        h ^= (b * 0x165667B19E3779F9) & m
        h = (rotl(h, 11) * p1) & m
    h ^= h >> 33
    h = (h * p2) & m
    h ^= h >> 29
    h = (h * 0x165667B19E3779F9) & m
    h ^= h >> 32
    return h


def seal(payload, state=1, version=1):
    """A whole store file around a payload, its length and checksum right."""
    return MAGIC + struct.pack("<IIQQ", version, state, len(payload), checksum(payload)) + payload


class Payload:
    """The payload of a store file as records, chains and indexes, so that a
    mutation can change what a record holds or where an index entry leads
    and still give a file that the store reads."""

    def __init__(self, data):
        pos = 0

        def get(fmt):
            nonlocal pos
            v = struct.unpack_from(fmt, data, pos)
            pos += struct.calcsize(fmt)
            return v[0]

        def take(n):
            nonlocal pos
            if pos + n > len(data):
                raise ValueError("truncated")
            v = data[pos:pos + n]
            pos += n
            return v

        n = get("<I")
        self.slots = []  # [gen, bytes or None]
        for _ in range(1, n):
            gen = get("<I")
            live = get("<B")
            self.slots.append([gen, take(get("<I")) if live else None])
        self.chains = []  # [name, [slot numbers]]
        for _ in range(get("<I")):
            name = take(get("<I"))
            count = get("<Q")
            self.chains.append([name, [get("<I") for _ in range(count)]])
        self.indexes = []  # [name, key length, node size, [[key, ref]]]
        for _ in range(get("<I")):
            name = take(get("<I"))
            kl = get("<B")
            ns = get("<B")
            entries = []
            for _ in range(get("<Q")):
                key = take(get("<B"))
                entries.append([key, get("<Q")])
            self.indexes.append([name, kl, ns, entries])
        if pos != len(data):
            raise ValueError("trailing bytes")

    def serialize(self):
        out = [struct.pack("<I", len(self.slots) + 1)]
        for gen, b in self.slots:
            out.append(struct.pack("<IB", gen, b is not None))
            if b is not None:
                out.append(struct.pack("<I", len(b)) + b)
        out.append(struct.pack("<I", len(self.chains)))
        for name, slots in self.chains:
            out.append(struct.pack("<I", len(name)) + name + struct.pack("<Q", len(slots)))
            out.append(b"".join(struct.pack("<I", s) for s in slots))
        out.append(struct.pack("<I", len(self.indexes)))
        for name, kl, ns, entries in self.indexes:
            out.append(struct.pack("<I", len(name)) + name + struct.pack("<BBQ", kl, ns, len(entries)))
            for key, ref in entries:
                out.append(struct.pack("<B", len(key)) + key + struct.pack("<Q", ref))
        return b"".join(out)


def mutate_store(rng, data):
    """A mutated store file: raw damage (usually with its checksum made right
    again, so that it reaches the decoder) or a change of its structure."""
    if len(data) < HEADER or data[:8] != MAGIC:
        return mutate_bytes(rng, data)
    payload = data[HEADER:]
    r = rng.random()
    if r < 0.55:
        try:
            p = Payload(payload)
            for _ in range(rng.choice([1, 1, 1, 2, 3])):
                mutate_structure(rng, p)
            return seal(p.serialize())
        except (ValueError, struct.error, IndexError):
            pass
    if r < 0.8:
        return seal(mutate_bytes(rng, payload, binary=True))
    if r < 0.85:
        (state,) = struct.unpack_from("<I", data, 12)
        return seal(payload, state=rng.choice([0, 2, 3, state]), version=rng.choice([1, 1, 2]))
    return mutate_bytes(rng, data, binary=True)


def mutate_structure(rng, p):
    live = [i + 1 for i, (_, b) in enumerate(p.slots) if b is not None]
    choice = rng.randrange(7)
    if choice == 0 and p.indexes:
        # An index entry leading to another record.
        entries = rng.choice(p.indexes)[3]
        if entries and live:
            rng.choice(entries)[1] = rng.choice(live) if rng.random() < 0.9 else rng.randrange(0, 2 ** 33)
    elif choice == 1 and p.indexes:
        # A key changed, the entries kept in order.
        entries = rng.choice(p.indexes)[3]
        if entries:
            e = rng.choice(entries)
            e[0] = bytes(mutate_bytes(rng, e[0])[: rng.choice([3, 8, 20, 40])])
            entries.sort(key=lambda x: x[0])
    elif choice == 2 and live:
        # Bytes of a record changed, most often in the texts it holds.
        s = rng.choice(live)
        p.slots[s - 1][1] = mutate_bytes(rng, p.slots[s - 1][1], binary=True, small=True)
    elif choice == 3 and len(live) > 1:
        # Two records exchanged.
        a, b = rng.sample(live, 2)
        p.slots[a - 1][1], p.slots[b - 1][1] = p.slots[b - 1][1], p.slots[a - 1][1]
    elif choice == 4 and p.chains:
        # A chain in another order, or a record moved to another chain.
        c = rng.choice(p.chains)
        if len(c[1]) > 1 and rng.random() < 0.5:
            i, j = rng.randrange(len(c[1])), rng.randrange(len(c[1]))
            c[1][i], c[1][j] = c[1][j], c[1][i]
        elif c[1] and len(p.chains) > 1:
            d = rng.choice(p.chains)
            d[1].append(c[1].pop(rng.randrange(len(c[1]))))
    elif choice == 5 and p.indexes:
        # Index entries dropped or duplicated.
        entries = rng.choice(p.indexes)[3]
        if entries:
            i = rng.randrange(len(entries))
            if rng.random() < 0.5:
                del entries[i]
            else:
                entries.insert(i, list(entries[i]))
    elif choice == 6 and live:
        # A 32-bit number inside a record (counts, segment numbers) changed.
        s = rng.choice(live)
        b = bytearray(p.slots[s - 1][1])
        if len(b) >= 4:
            i = rng.randrange(len(b) - 3)
            v = rng.choice([0, 1, 2, 0xFFFFFFFF, 0x7FFFFFFF, 1000000, rng.randrange(2 ** 32)])
            b[i:i + 4] = struct.pack("<I", v)
            p.slots[s - 1][1] = bytes(b)


# --- Byte mutations ------------------------------------------------------------------

def mutate_bytes(rng, data, binary=False, small=False):
    b = bytearray(data)
    rounds = 1 if small else min(16, int(rng.expovariate(0.45)) + 1)
    for _ in range(rounds):
        op = rng.randrange(10)
        n = len(b)
        if op == 0 and n:
            i = rng.randrange(n)
            b[i] ^= 1 << rng.randrange(8)
        elif op == 1 and n:
            b[rng.randrange(n)] = rng.choice([0, 0xFF, 0x80, 0x7F, 0x3C, 0x3E, 0x26, 0x3B, 0x20, 0x0A, rng.randrange(256)])
        elif op in (2, 3):
            t = rng.choice(TOKENS) if not binary or rng.random() < 0.3 else bytes(rng.randrange(256) for _ in range(rng.randrange(1, 9)))
            i = rng.randrange(n + 1)
            b[i:i] = t
        elif op == 4 and n:
            i = rng.randrange(n)
            del b[i:i + rng.choice([1, 1, 2, 4, 16, 64, 512])]
        elif op == 5 and n:
            i = rng.randrange(n)
            j = min(n, i + rng.choice([1, 8, 64, 512, 4096]))
            k = rng.randrange(n + 1)
            b[k:k] = b[i:j]
        elif op == 6 and n and not small:
            del b[rng.randrange(n + 1):]
        elif op == 7 and n:
            i = rng.randrange(n)
            j = rng.randrange(n)
            if i > j:
                i, j = j, i
            j = min(j, i + 256)
            b[i:j] = bytes(reversed(b[i:j]))
        elif op == 8 and not small:
            i = rng.randrange(n + 1)
            b[i:i] = rng.choice(TOKENS) * rng.choice([2, 16, 300, 5000])
        elif op == 9 and n:
            i = rng.randrange(n)
            b[i:i + 1] = bytes([rng.randrange(0x20, 0x7F)])
    return bytes(b)


# --- Cases ---------------------------------------------------------------------------

class Setup:
    def __init__(self, args):
        self.brivel = os.path.abspath(args.brivel)
        self.dump = os.path.join(os.path.dirname(self.brivel), "brivel-dump")
        self.timeout = args.timeout
        self.keep = os.path.abspath(args.findings)
        self.work = tempfile.mkdtemp(prefix="brivel-fuzz-")
        self.seeds = {}
        for f in sorted(glob.glob(os.path.join(SEEDS, "*"))):
            with open(f, "rb") as fh:
                self.seeds[os.path.basename(f)] = fh.read()
        self.stores = {}

    def make_store_seeds(self):
        """One clean run on the txt seeds: its saved document stores, its
        anchor store, default.dat, and the parameter store it used."""
        d = os.path.join(self.work, "seeds")
        os.makedirs(d)
        for lang in ("en", "fr"):
            with open(os.path.join(d, "pair.%s.txt" % lang), "wb") as fh:
                fh.write(self.seeds["pair.%s.txt" % lang])
        r = subprocess.run([self.brivel, "pair.en.txt", "pair.fr.txt", "-save_dat", "yes", "-export_file", "x.cesalign"],
                           cwd=d, capture_output=True, timeout=self.timeout * 4, env=env())
        if r.returncode != 0:
            sys.exit("fuzz: the seed run failed (%d): %s" % (r.returncode, r.stderr.decode("utf-8", "replace")))
        ancrage = glob.glob(os.path.join(d, "temp", "*_Ancrage.dat"))
        param = os.path.join(os.path.dirname(self.brivel), "param", "param.default.dat")
        for name, path in [("pair.seg.en.dat", "pair.seg.en.dat"), ("pair.tok.en.dat", "pair.tok.en.dat"),
                           ("anchors.dat", ancrage[0] if ancrage else ""), ("default.dat", "default.dat"),
                           ("param.dat", param)]:
            with open(os.path.join(d, path), "rb") as fh:
                self.stores[name] = fh.read()


def env():
    e = dict(os.environ)
    e["ASAN_OPTIONS"] = "detect_leaks=1:allocator_may_return_null=1:" + e.get("ASAN_OPTIONS", "")
    e["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:" + e.get("UBSAN_OPTIONS", "")
    e["LC_ALL"] = "C"
    return e


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as fh:
        fh.write(data)


def prepare(setup, rng, kind, folder):
    """Writes the inputs of one case and gives its arguments."""
    fmt = kind if kind in TEXT_FORMATS else "txt"
    f1, f2 = "pair.en." + fmt, "pair.fr." + fmt
    t1, t2 = setup.seeds[f1], setup.seeds[f2]
    args = [f1, f2]
    if kind in TEXT_FORMATS:
        side = rng.random()
        if side < 0.45 or side >= 0.9:
            t1 = mutate_bytes(rng, t1)
        if side >= 0.45:
            t2 = mutate_bytes(rng, t2)
        if rng.random() < 0.08:
            args += ["-encoding1", rng.choice(["ISO-Latin-1", "UTF-16"])]
        if kind == "xml" and rng.random() < 0.3:
            args += ["-id_attr", "id", "-container_tag", "text"]
        if rng.random() < 0.1:
            args += ["-preal_tag", "p"]
    write(folder, f1, t1)
    write(folder, f2, t2)
    if kind == "anchor-ces":
        write(folder, "anchors.en-fr.cesalign", mutate_bytes(rng, setup.seeds["anchors.en-fr.cesalign"]))
        args += ["-anchor_points_file", "anchors.en-fr.cesalign", "-anchor_points_format", "ces"]
    elif kind == "anchor-dat":
        write(folder, "anchors.dat", mutate_store(rng, setup.stores["anchors.dat"]))
        args += ["-anchor_points_file", "anchors.dat", "-anchor_points_format", "dat"]
    elif kind == "param":
        write(folder, "p.dat", mutate_store(rng, setup.stores["param.dat"]))
        args += ["-paramfile", "p.dat"]
    elif kind == "default":
        write(folder, "default.dat", mutate_store(rng, setup.stores["default.dat"]))
    elif kind == "dat":
        seg, tok = setup.stores["pair.seg.en.dat"], setup.stores["pair.tok.en.dat"]
        r = rng.random()
        if r < 0.7:
            seg = mutate_store(rng, seg)
        if r >= 0.6:
            tok = mutate_store(rng, tok)
        write(folder, "pair.seg.en.dat", seg)
        write(folder, "pair.tok.en.dat", tok)
        args[0] = "pair.seg.en.dat"
        args += ["-format1", "dat"]
    export_format = rng.choice(EXPORTS)
    args += ["-export_format", export_format, "-export_file", "out." + export_format]
    encoding = "ISO-Latin-1" if rng.random() < 0.15 else "UTF-8"
    if encoding != "UTF-8":
        args += ["-export_encoding", encoding]
    if rng.random() < 0.05:
        args += ["-save_dat", "yes"]
    return args, export_format, encoding


def unquote(s):
    """A string as brivel-dump quotes it, back to its UTF-8 text."""
    out = bytearray()
    raw = s.encode("utf-8", "surrogateescape")
    i = 0
    while i < len(raw):
        c = raw[i]
        if c == 0x5C and i + 1 < len(raw):
            if raw[i + 1] == 0x78 and i + 3 < len(raw):
                out.append(int(raw[i + 2:i + 4], 16))
                i += 4
                continue
            out.append(raw[i + 1])
            i += 2
            continue
        out.append(c)
        i += 1
    return out.decode("utf-8", "replace")


def segment_ids(setup, store):
    """The ids of the segments of a store, sentinels included."""
    r = subprocess.run([setup.dump, store], capture_output=True, timeout=setup.timeout)
    if r.returncode != 0:
        return None
    ids = []
    in_main = False
    for line in r.stdout.decode("utf-8", "surrogateescape").splitlines():
        if line.startswith("chain "):
            in_main = line.startswith('chain "":')
            continue
        if line.startswith("index "):
            in_main = False
        if in_main:
            m = re.match(r'\s+#\d+ s\("((?:[^"\\]|\\.)*)", (\d+),', line)
            if m:
                ids.append(unquote(m.group(1)))
    return ids


def stores_read(setup, folder, args):
    """The segment stores the export read, text 1 then text 2."""
    temp = glob.glob(os.path.join(folder, "temp", "*_Segment*.dat"))
    def find(suffix):
        for t in temp:
            if t.endswith("_Segment" + suffix + ".dat"):
                return t
        return None
    first = os.path.join(folder, args[0]) if "-format1" in args and args[0].endswith(".dat") else find(".en")
    return first, find(".fr")


def check_ids(setup, folder, args, sides):
    """Problems of the ids an export lists: [ids of text 1 per link], [...]."""
    problems = []
    for k, (listed, store) in enumerate(zip(sides, stores_read(setup, folder, args))):
        if store is None:
            problems.append("no segment store for text %d" % (k + 1))
            continue
        known = segment_ids(setup, store)
        if known is None:
            problems.append("the segment store %s cannot be read" % os.path.basename(store))
            continue
        known_set = set(known)
        seen = set()
        for i in listed:
            if i not in known_set:
                problems.append("text %d: id %r is in no segment of %s" % (k + 1, i, os.path.basename(store)))
            elif i in seen:
                problems.append("text %d: id %r is listed twice" % (k + 1, i))
            seen.add(i)
        if len(problems) > 5:
            break
    return problems


def check_export(setup, folder, args, export_format, encoding):
    """Problems of the export of a run that said it wrote one."""
    path = os.path.join(folder, "out." + export_format)
    if not os.path.isfile(path):
        return ["exit 0 without the export file"]
    with open(path, "rb") as fh:
        data = fh.read()
    codec = "utf-8" if encoding == "UTF-8" else "latin-1"
    try:
        text = data.decode(codec)
    except UnicodeDecodeError as e:
        return ["the export is not %s: %s" % (encoding, e)]
    problems = []
    if export_format in XML_EXPORTS:
        try:
            root = ET.fromstring(data)
        except ET.ParseError as e:
            return ["the export is not well-formed XML: %s" % e]
        if export_format == "cesalign":
            links = [l.get("xtargets", "") for l in root.iter("link")]
            sides = [[], []]
            for x in links:
                parts = x.split(";")
                if len(parts) != 2:
                    problems.append("xtargets %r has not two sides" % x)
                    continue
                for k in (0, 1):
                    sides[k] += parts[k].split()
            problems += check_ids(setup, folder, args, sides)
        elif not text.rstrip().endswith("</tmx>"):
            problems.append("the TMX export has no end")
    elif export_format == "html":
        start, end = text.find("<table"), text.rfind("</table>")
        if start < 0 or end < 0 or not text.rstrip().endswith("</html>"):
            return ["the html export has no table or no end"]
        table = text[start:end + len("</table>")].replace("&nbsp;", "&#160;")
        try:
            ET.fromstring(table)
        except ET.ParseError as e:
            return ["the table of the html export is not well-formed: %s" % e]
        cells = re.findall(r'<span class="num">\[(.*?)\]&#160;&#160;</span><span class="(source|target)"', table)
        sides = [[i for i, c in cells if c == "source"], [i for i, c in cells if c == "target"]]
        sides = [[i for x in s for i in html.unescape(x).split()] for s in sides]
        problems += check_ids(setup, folder, args, sides)
    elif export_format == "txt12":
        sides = []
        for lang in ("en", "fr"):
            side = os.path.join(folder, "out.%s.txt12" % lang)
            if not os.path.isfile(side):
                return ["exit 0 without the side file %s" % os.path.basename(side)]
            with open(side, "rb") as fh:
                lines = fh.read().decode(codec, "replace").split("\r\n")
            sides.append([i for m in (re.match(r"\[([^\]]*)\]\t", l) for l in lines) if m for i in m.group(1).split()])
        problems += check_ids(setup, folder, args, sides)
    return problems


def run_case(setup, case_seed, keep_always=False):
    """Runs one case; gives (case seed, kind, exit status, problems)."""
    rng = random.Random(case_seed)
    kind = rng.choice(KINDS)
    folder = os.path.join(setup.work, "case-%d" % case_seed)
    os.makedirs(folder)
    args, export_format, encoding = prepare(setup, rng, kind, folder)
    before = set(os.listdir(folder))
    problems = []
    status = None
    try:
        r = subprocess.run([setup.brivel] + args, cwd=folder, capture_output=True, timeout=setup.timeout, env=env(),
                           stdin=subprocess.DEVNULL)
        status = r.returncode
        err = r.stderr.decode("utf-8", "replace")
        if status < 0:
            problems.append("killed by signal %d" % -status)
        if any(m in err for m in SANITIZER_MARKS):
            problems.append("sanitizer report: " + next(l for l in err.splitlines() if any(m in l for m in SANITIZER_MARKS)))
        if status not in (0, 1, 2) and status >= 0:
            problems.append("exit status %d" % status)
        if not problems:
            made = set(os.listdir(folder)) - before
            leftovers = [f for f in made if re.search(r"\.tmp\d*$|\.brivel-tmp", f)]
            if leftovers:
                problems.append("temporary files left beside the inputs: %s" % sorted(leftovers))
            if status == 0:
                problems += check_export(setup, folder, args, export_format, encoding)
            else:
                exports = [f for f in made if f.startswith("out.")]
                if exports:
                    problems.append("exit %d, yet export files were written: %s" % (status, sorted(exports)))
                lines = err.splitlines()
                if len(lines) != 1:
                    problems.append("exit %d with %d lines on standard error: %r" % (status, len(lines), err[:300]))
    except subprocess.TimeoutExpired:
        problems.append("no end within %g s" % setup.timeout)
    if problems or keep_always:
        dest = os.path.join(setup.keep, "case-%d" % case_seed)
        shutil.rmtree(dest, ignore_errors=True)
        shutil.copytree(folder, dest, symlinks=True)
        with open(os.path.join(dest, "command.txt"), "w") as fh:
            fh.write("cd %s && %s %s\n" % (dest, setup.brivel, " ".join("'%s'" % a for a in args)))
            fh.write("# kind %s, exit %s\n" % (kind, status))
            for p in problems:
                fh.write("# %s\n" % p)
    shutil.rmtree(folder, ignore_errors=True)
    return case_seed, kind, status, problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--brivel", default=os.path.join(ROOT, "build-asan", "brivel"), help="the binary to fuzz")
    ap.add_argument("--cases", type=int, default=2000, help="number of cases (default 2000)")
    ap.add_argument("--seconds", type=float, default=0, help="stop after this many seconds instead")
    ap.add_argument("--jobs", type=int, default=max(1, min(4, (os.cpu_count() or 2) // 2)), help="runs at once")
    ap.add_argument("--seed", type=int, default=None, help="first case seed (default: from the clock)")
    ap.add_argument("--timeout", type=float, default=30, help="seconds a run may take (default 30)")
    ap.add_argument("--findings", default=os.path.join(ROOT, "build-fuzz", "findings"), help="where findings go")
    ap.add_argument("--replay", type=int, default=None, help="run one case seed again and keep its folder")
    args = ap.parse_args()

    if not os.access(args.brivel, os.X_OK):
        sys.exit("fuzz: no binary %s (build it with -DBRIVEL_SANITIZE=ON, or name one with --brivel)" % args.brivel)
    setup = Setup(args)
    try:
        setup.make_store_seeds()
        if args.replay is not None:
            seed, kind, status, problems = run_case(setup, args.replay, keep_always=True)
            print("case %d (%s): exit %s; kept in %s" % (seed, kind, status, os.path.join(setup.keep, "case-%d" % seed)))
            for p in problems:
                print("  " + p)
            return 1 if problems else 0

        first = args.seed if args.seed is not None else int(time.time() * 1000) % 10 ** 9
        print("fuzz: %s, first case seed %d, %s, %d jobs" % (
            os.path.relpath(setup.brivel, ROOT), first,
            "%g s" % args.seconds if args.seconds else "%d cases" % args.cases, args.jobs), flush=True)
        start = time.time()
        statuses, kinds, findings = {}, {}, []
        done = 0
        limit = args.cases if not args.seconds else 10 ** 9
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            pending = set()
            next_seed = first
            while True:
                while len(pending) < args.jobs * 2 and next_seed - first < limit and not (
                        args.seconds and time.time() - start > args.seconds):
                    pending.add(pool.submit(run_case, setup, next_seed))
                    next_seed += 1
                if not pending:
                    break
                finished, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for f in finished:
                    seed, kind, status, problems = f.result()
                    done += 1
                    statuses[status] = statuses.get(status, 0) + 1
                    kinds[kind] = kinds.get(kind, 0) + 1
                    if problems:
                        findings.append((seed, kind, problems))
                        print("FINDING case %d (%s, exit %s): %s" % (seed, kind, status, "; ".join(problems)), flush=True)
                    if done % 1000 == 0:
                        print("fuzz: %d cases, %d findings, %.0f s" % (done, len(findings), time.time() - start), flush=True)
        took = time.time() - start
        print("fuzz: %d cases in %.0f s (%.1f per second), %d findings" % (done, took, done / took if took else 0, len(findings)))
        print("  exit status: " + ", ".join("%s: %d" % (k, v) for k, v in sorted(statuses.items(), key=lambda x: str(x[0]))))
        print("  kinds: " + ", ".join("%s %d" % (k, kinds[k]) for k in KINDS if k in kinds))
        if findings:
            print("  findings kept in %s; replay one with --replay SEED" % setup.keep)
        return 1 if findings else 0
    finally:
        shutil.rmtree(setup.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
