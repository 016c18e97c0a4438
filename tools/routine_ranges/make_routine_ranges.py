#!/usr/bin/env python3
"""Writes guest/testing/routine_ranges.h: the program's routine ranges.

Reads the program's description files (the markdown files given, in the
order given) and takes, for every routine `L_<start>_at` whose range they give
("0x<start>-0x<end>"), its first and last instruction and its count. A range
given with its count ("0x800C8594-0x800C85C4, 12 instructions", "... (9)")
takes the count; otherwise an end that is another routine's start is the
first address past the range, and any other end is the last instruction.
Where several ranges start at a routine's address (steps inside it), the
largest one that stays before the next routine's start is the routine's,
one given on a line that names the routine before any other. A routine
given in several stretches (its phases, each with its own range) takes them
all: a range that starts at the instruction after the routine's range and
ends before the next routine's start continues it, the largest such range
first, until none does. A count stands only where it follows its range
("0x..-0x.., 12"), never the "0" of the next address.

A routine whose range is not given takes its count where the descriptions
state it without one: "(guest 0x<start>, N instructions)", the routine
named and then "(N instructions" or "N instructions (0x.. bytes)" (the
bytes four times the count), a table's row that names the routine and then
its entry with the count ("| 0x<start>, N instructions"), or a table whose
column "instructions" holds the count on the routine's row. A routine given by none of these ends
before the next routine's start.

  python3 tools/routine_ranges/make_routine_ranges.py DESCRIPTION.md ... \
      > guest/testing/routine_ranges.h
"""
import bisect
import os
import re
import sys

GUEST_COUNT = re.compile(r"\(guest 0x([0-9A-F]{8}), ([0-9][0-9,]*) instructions?\)")
NAMED_COUNT = re.compile(r"L_([0-9A-F]{8})_at`\)? \(([0-9][0-9,]*) instructions?(?: \(0x([0-9A-F]+) bytes\))?")
ENTRY_COUNT = re.compile(r"L_([0-9A-F]{8})_at`\s*\|\s*0x\1, ([0-9][0-9,]*)() instructions?")
BYTES_COUNT = re.compile(r"L_([0-9A-F]{8})_at`[^.|]{0,60}? ([0-9][0-9,]*) instructions? \(0x([0-9A-F]+) bytes\)")
RANGE = re.compile(r"0x([0-9A-F]{8}) ?(?:-|\u2013|to|\.\.) ?0x([0-9A-F]{8})"
                   r"(?:,? ?\(?([0-9][0-9,]*)(?![0-9x])(?: instructions?)?\)?)?")


def main():
    texts = [open(f, encoding="utf-8").read() for f in sys.argv[1:]]
    if not texts:
        sys.exit("usage: make_routine_ranges.py DESCRIPTION.md ...")
    starts = sorted({int(x, 16) for t in texts for x in re.findall(r"L_([0-9A-F]{8})_at", t)})
    known = set(starts)
    found = {}  # start -> {last: named on its line}
    stretches = {}  # first instruction of a range inside a routine -> its last ones
    for t in texts:
        for line in t.split("\n"):
            for m in RANGE.finditer(line):
                s, e = int(m.group(1), 16), int(m.group(2), 16)
                if e <= s:
                    continue
                n = int(m.group(3).replace(",", "")) if m.group(3) else None
                if n is not None and n in ((e - s) // 4, (e - s) // 4 + 1):
                    last = s + 4 * (n - 1)
                else:
                    last = e - 4 if e in known else e
                i = bisect.bisect_right(starts, s)
                nxt = starts[i] if i < len(starts) else 1 << 33
                if last < s or last >= nxt or (last - s) % 4:
                    continue
                if s not in known:
                    stretches.setdefault(s, set()).add(last)
                    continue
                named = ("L_%08X_at" % s) in line
                have = found.setdefault(s, {})
                have[last] = have.get(last, False) or named
    # Counts stated without a range.
    counted = {}
    for t in texts:
        header = None  # the column of "instructions" in the table being read
        for line in t.split("\n"):
            for m in GUEST_COUNT.finditer(line):
                counted.setdefault(int(m.group(1), 16), int(m.group(2).replace(",", "")))
            for pattern in (NAMED_COUNT, ENTRY_COUNT, BYTES_COUNT):
                for m in pattern.finditer(line):
                    n = int(m.group(2).replace(",", ""))
                    if m.group(3) and int(m.group(3), 16) != 4 * n:
                        continue
                    counted.setdefault(int(m.group(1), 16), n)
            if not line.startswith("|"):
                header = None
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if header is None:
                low = [c.lower() for c in cells]
                header = low.index("instructions") if "instructions" in low else -1
                continue
            if header < 0 or header >= len(cells) or not re.fullmatch(r"[0-9][0-9,]*", cells[header]):
                continue
            names = re.findall(r"L_([0-9A-F]{8})_at", cells[0])
            if len(names) == 1:
                counted.setdefault(int(names[0], 16), int(cells[header].replace(",", "")))
    ranged = len(found)
    for s, n in counted.items():
        if s in found or s not in known or n < 1:
            continue
        i = bisect.bisect_right(starts, s)
        nxt = starts[i] if i < len(starts) else 1 << 33
        last = s + 4 * (n - 1)
        if last < nxt:
            found[s] = {last: True}
    by_count = len(found) - ranged
    # The rest end before the next routine's start.
    bounded = set()
    for i, s in enumerate(starts[:-1]):
        if s not in found:
            found[s] = {starts[i + 1] - 4: True}
            bounded.add(s)
    sys.stderr.write("%d ranges given, %d counts, %d bounded by the next routine\n" %
                     (ranged, by_count, len(found) - ranged - by_count))
    out = sys.stdout
    out.write("// The program's routine ranges: every routine the program's descriptions\n"
              "// name, its first and last instruction and the count of its range, as the\n"
              "// descriptions give it (its range or its count) or else up to the next\n"
              "// routine's start. Written by tools/routine_ranges/make_routine_ranges.py;\n"
              "// do not edit.\n"
              "#pragma once\n#include \"core/types.h\"\n\n"
              "namespace routine_ranges {\n\n"
              "struct range {\n  u32 start;\n  u32 last;\n  u32 count;\n"
              "  bool stated;  // false: no length given, the range ends before the next routine\n"
              "};\n\n"
              "inline constexpr range kRanges[] = {\n")
    for s in sorted(found):
        have = found[s]
        named = [l for l in have if have[l]]
        last = max(named if named else have)
        # Stretches lie before the next routine's start (tested as they were
        # read), so the walk stays inside the routine.
        while last + 4 in stretches:
            last = max(stretches[last + 4])
        out.write("    {0x%08Xu, 0x%08Xu, %d, %s},\n" % (s, last, (last - s) // 4 + 1,
                                                    "false" if s in bounded else "true"))
    out.write("};\n\n}  // namespace routine_ranges\n")


if __name__ == "__main__":
    main()
