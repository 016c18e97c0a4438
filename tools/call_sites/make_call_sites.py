#!/usr/bin/env python3
"""Writes guest/testing/call_sites.cpp: the call sites the descriptions give.

Reads the program's routine ranges (guest/testing/routine_ranges.h) and the
description files given, and takes every call whose site (the address of its
jal) a description states, in the forms below; the caller is the routine
whose range holds the site, the callee the routine the text names. A site
that lies in no routine's range, or in the callee's own, is no site of a
call and is dropped.

Forms read, each only where the callee is named as `L_<addr>_at`:
  named    "`L_X_at` at 0xS", "`L_X_at` (Part n.m) at 0xS, 0xT and 0xU",
           "the call of `L_X_at` at 0xS", a list whose entries may carry a
           short note in parentheses (not "in `L_X_at` at 0xS", which names
           the routine the site lies in)
  at       "at 0xS `L_X_at`"
  return address  "`L_X_at` (return address 0xR)", "`L_X_at` (at 0xS, return
           address 0xR)": the site is the return address less 8
  with arguments  "`L_X_at`(2, 17, 804, 5), height 2 (call at 0xS)"
  jal      "jal 0xX at 0xS", X a routine's start
  prose    "`L_X_at` is called at 0xS", "`L_X_at` is called (jal at 0xS)",
           "`L_X_at` is called (..., return address 0xR)", "`L_X_at` (Part
           n.m; jal at 0xS, ...)", "`L_X_at` (Part n.m), which the main loop
           calls ... (the call at 0xS)", "Call, at 0xS: `L_X_at`", "at 0xS,
           returning to 0xR, `L_X_at`", "calls `L_X_at` once ..., at 0xS";
           in a list item on a routine, "Called ... from the jal
           instructions at 0xS (case a), 0xT (case b), or 0xU"
  return row  "| 0xR, 0xR' | return addresses of the two calls |", "| 0xR |
           return address of the call of `L_X_at` |" (the callee named only
           in the second)
  bullet   a list item on a callee, "- `L_X_at` (...): ... Call sites, with
           ...: 0xS (...), 0xT (...)" or "... The call sites of ... are 0xS"
  listed   "0xS, 0xT (`L_X_at`)", "0xS (`L_X_at`, ra 0xR)" after a word
           "call" on the line (the return address, where given, must be the
           site's + 8)
  entered  in a Part on a routine, "entered by a jal instruction from ...:
           0xS in `L_X_at`, 0xT in `L_Y_at`": calls of the Part's routine,
           each site in the caller named
  subject  "`L_X_at` starts the clock; the main routine ... calls it once
           (the call at 0xS)": the callee is the routine the line (or its list
           item) begins with, or the Part's routine in a line that begins with
           none
  noted    "`L_X_at` (the call at 0xS)", "`L_X_at` (jal at 0xS / 0xT; ...)",
           "`L_X_at` (at 0xS)", "`L_X_at` (call instructions at 0xS and 0xT)";
           "called (jal) by `L_Y_at` (at 0xS)" gives a call of the routine the
           line, its Part or the line before its list ("`L_X_at`: guest
           ...") is on;
           in a paragraph that begins with a routine's name, "Called from
           `L_X_at` (call at 0xS)" gives a call of that routine by X
  callers  in a paragraph that begins with a routine's name, "calls from
           ... (call sites 0xS and 0xT)", "Called from `L_X_at` (subsystem
           79, call site 0xS)": calls of that routine
  return   "`L_X_at` (0xR)" under a table column of return addresses
  table    a table with a column of call sites ("call at", "call site",
           "jal at", "guest pc of the jal", "call (jal)", ...) or of return
           addresses ("ra", "return address", "returns to"), and one naming
           the callee ("callee", "routine", "call"; "| call | callee |" gives
           the sites in its "call" column, "| call | at |" in its "at"; a
           callee "same" is the row's above; a table of a routine's variants,
           one column of return addresses each, gives a site for each); or a table of a
           routine's callers ("caller" with a site column), whose callee is
           the routine its Part describes (a line that begins "`L_X_at` is
           the ..." or "`L_X_at` (guest ...")
  columns  a column "guest pc" beside a callee; a callee cell with its
           sites, "`L_X_at` (Part n.m), 0xS and 0xT"; a column of a routine's
           calls with their sites, "calls (call site)": "`L_X_at` (0xS in
           the start case, 0xT ...); `L_Y_at` (0xU)", or with their return
           addresses, "calls (at, returning to)": "`L_X_at` (0xS, 0xR)"; a
           column of one callee's sites, "call of `L_X_at` at"; a column of
           return addresses for each routine it names, "return address
           (`L_A_at` / `L_B_at`)": "0xR / 0xR'"; a column for each routine
           that makes the calls, headed by its name (or "this half", "jal,
           delay slot here"), each cell the site of the row's call ("0xS",
           "0xS (0xR)", "0xS, 0xS+4[, 0xS+8]", "0xS (A), 0xT (B)"), the
           callee named in a "callee" or "call" column, by the row's first
           cell ("call of `L_X_at` (return)", "`L_X_at` call (return)") or by
           an instruction cell ("jal `L_X_at`"); a callee cell naming several
           routines, "`L_X_at`, `L_Y_at` or `L_Z_at`", beside as many sites,
           each site the call of the routine in its place
The calls whose site a description implies without stating it are read by
hand and listed, each with its reason, in tools/call_sites/implied_sites.txt;
a caller and callee of which the descriptions give only some of the sites
(one copy of a routine's steps given, the other not) in
tools/call_sites/partial_pairs.txt, a row of site 0 each.
A site given twice with two callees is dropped as a conflict. A site given
without a clear name of what is called there ("call at 0xS", "calls at 0xS,
0xT", "calls are at 0xS", "jal at 0xS", "call sites 0xS and 0xT", "return
address 0xR", "Return addresses: 0xR (...); 0xR'", "the three calls return
to 0xR, 0xR', 0xR''", "Call instructions, ...: in `L_X_at` at 0xS, 0xT; in
`L_Y_at` at 0xU", a "jal" or "request call at (returns to)" column of the
routine the row is on, the callee named only by "it" or the sentence
before) is kept with callee 0: a
call from it is no call from a site the descriptions do not give.

  python3 tools/call_sites/make_call_sites.py guest/testing/routine_ranges.h \\
      DESCRIPTION.md ... > guest/testing/call_sites.cpp && tools/format.sh
"""
import bisect
import collections
import os
import re
import sys

ADDR = r"0x([0-9A-F]{8})"
NAME = r"`L_([0-9A-F]{8})_at`"
NOTE = r"(?: \([^()]*\))?"
SEP = r"(?:, and |, or |, | and | or | / |/)(?:at )?"
LIST = ADDR + NOTE + r"(?:" + SEP + ADDR + NOTE + r")*"
NAMED = re.compile(r"`L_(?P<callee>[0-9A-F]{8})_at`(?: \(Part [0-9.]+\))? at (?P<sites>" + LIST + r")")
AT_NAMED = re.compile(r"\bat " + ADDR + r",? " + NAME)
LISTED = re.compile(r"(?P<sites>" + ADDR + r"(?:" + SEP + ADDR + r")*) \((?:jal )?`L_(?P<callee>[0-9A-F]{8})_at`"
                    r"(?:, ra (?P<ras>" + ADDR + r"(?:" + SEP + ADDR + r")*))?\)")
NOTED = re.compile(r"`L_(?P<callee>[0-9A-F]{8})_at`(?: \(Part [0-9.]+\)| is called)? \((?:Part [0-9.]+; )?(?:the )?(?:(?:call|jal)(?: instructions?)? )?at (?P<sites>" + ADDR +
                   r"(?:" + SEP + ADDR + r")*)")
WITH_RA = re.compile(r"`L_(?P<callee>[0-9A-F]{8})_at`(?: \(Part [0-9.]+\))? \((?:at (?P<site>" + ADDR +
                     r"), )?return address (?P<ra>" + ADDR + r")[;,)]")
WITH_ARGS = re.compile(r"`L_(?P<callee>[0-9A-F]{8})_at`\((?:[^()]|\([^()]*\))*\)(?:, height [0-9]+)? \((?:the )?call at (?P<site>" + ADDR +
                       r")\)")
JAL_HEX = re.compile(r"\bjal " + ADDR + r" at " + ADDR)
# "`L_X_at` is called at 0xS", "Call, at 0xS: `L_X_at`", "at 0xS, returning to
# 0xR, `L_X_at`", "calls `L_X_at` once on the blend path, at 0xS".
IS_CALLED = re.compile(NAME + r" is called at (?P<sites>" + ADDR + r"(?:" + SEP + ADDR + r")*)")
CALL_AT = re.compile(r"\b[Cc]all, at " + ADDR + r": " + NAME)
RETURNING = re.compile(r"\bat " + ADDR + r", returning to " + ADDR + r", " + NAME)
CALLED_RA = re.compile(NAME + r" is called \([^()]*?\breturn address (" + ADDR + r")\)")
# "`L_X_at` (Part n), which the main loop calls earlier (the call at 0xS)".
WHICH_CALLS = re.compile(NAME + r"(?: \(Part [0-9.]+\))?, which [^()]{0,80}\bcalls\b[^()]{0,60}\((?:the )?call at (" + ADDR +
                         r")\)")
CALLS_ONCE = re.compile(r"\bcalls " + NAME + r" once\b[^.;()]{0,40}, at " + ADDR)
RETURNED = re.compile(NAME + r" \((" + ADDR + r")\)")

SITE_HEADS = ("call at", "call site", "call site(s)", "call sites", "jal at", "guest pc of the jal", "guest pc", "call (jal)",
              "call (jal) at", "site", "at", "jal")
RA_HEADS = ("ra", "return address", "returns to", "guest return address")
CALLEE_HEADS = ("callee", "routine", "call")
CALLER_HEADS = ("caller", "handler")


def addrs(text):
    return [int(a, 16) for a in re.findall(ADDR, text)]


def list_addrs(text):
    """The addresses of a list, without those of its entries' notes."""
    return addrs(re.sub(r"\([^()]*\)", "", text))


class Table:
    def __init__(self, path):
        self.ranges = []
        with open(path, encoding="utf-8") as f:
            for m in re.finditer(r"\{0x([0-9A-F]{8})u, 0x([0-9A-F]{8})u, [0-9]+, (?:true|false)\}", f.read()):
                self.ranges.append((int(m.group(1), 16), int(m.group(2), 16)))
        self.ranges.sort()
        self.starts = [s for s, _ in self.ranges]
        self.rows = collections.defaultdict(set)  # site -> {(callee, form)}
        self.dropped = collections.Counter()
        self.forms = collections.Counter()
        self.unnamed = set()  # sites of calls whose callee the text does not name

    def caller_of(self, site):
        i = bisect.bisect_right(self.starts, site) - 1
        if i < 0:
            return None
        s, last = self.ranges[i]
        return s if site <= last else None

    def add(self, site, callee, form, caller=None):
        at = self.caller_of(site)
        if site % 4 or at is None or site in self.starts:
            self.dropped["not in a routine's range"] += 1
            return
        if at == callee:
            self.dropped["in the callee's own range"] += 1
            return
        if caller is not None and caller != at:
            self.dropped["named caller is not the routine holding the site"] += 1
            return
        if callee not in self.starts:
            self.dropped["callee names no routine"] += 1
            return
        self.rows[site].add((callee, form))

    def add_unnamed(self, site):
        at = self.caller_of(site)
        if site % 4 == 0 and at is not None and site not in self.starts:
            self.unnamed.add(site)

    def result(self):
        out = {}
        for site, got in self.rows.items():
            callees = {c for c, _ in got}
            if len(callees) != 1:
                self.dropped["a site given with two callees"] += 1
                continue
            out[site] = (self.caller_of(site), callees.pop())
            for _, form in got:
                self.forms[form] += 1
        for site in self.unnamed - set(self.rows):
            out[site] = (self.caller_of(site), 0)
        return out


def with_ra(table, sites, ras, callee, form):
    if ras and (len(ras) != len(sites) or any(r != s + 8 for s, r in zip(sites, ras))):
        table.dropped["return address not the site's + 8"] += len(sites)
        return
    for s in sites:
        table.add(s, callee, form)


# A call whose site is given without a clear name of the routine it calls.
UNNAMED = re.compile(r"\b(?:[Cc]alls?(?: are)?|(?:[Cc]all|jal) instructions?|jalr?) at (?P<sites>" + LIST + r")|\b[Cc]all sites?(?: \([^()]*\):)? (?P<sites2>" +
                     LIST + r")")
UNNAMED_RA = re.compile(r"\b[Rr]eturn address(?:es)?(?: \(ra\))?(?: is| are|:)? \(?(?P<ras>" + LIST + r"(?:; " + LIST + r")*)|"
                        r"\bcalls return to (?P<ras3>" + LIST + r")|\b[Rr]eturn address(?:es)? of "
                        r"[^()]{0,60}\((?P<ras2>" + ADDR + r"(?:" + SEP + ADDR + r")*)\)")
BULLET = re.compile(r"^- `L_(?P<callee>[0-9A-F]{8})_at`.*?\b[Cc]all sites\b[^:.]{0,60}?(?::| are) (?P<sites>" + LIST + r")")


# "Call instructions, each returning to its own address + 8: in `L_X_at` at
# 0xS, 0xT (calls 1 to 7); in `L_Y_at` at 0xU".
CALL_INSTRUCTIONS = re.compile(r"\b[Cc]all instructions\b[^.:]*:(?P<lists>(?:;? in " + NAME + r" at " + LIST + r")+)")


def read_unnamed(table, line):
    for m in CALL_INSTRUCTIONS.finditer(line):
        for n in re.finditer(r"\bin " + NAME + r" at (" + LIST + r")", m.group("lists")):
            for a in list_addrs(n.group(2)):
                table.add_unnamed(a)
    for m in UNNAMED.finditer(line):
        for a in list_addrs(m.group("sites") or m.group("sites2")):
            table.add_unnamed(a)
    for m in UNNAMED_RA.finditer(line):
        for a in list_addrs(m.group("ras") or m.group("ras2") or m.group("ras3")):
            table.add_unnamed(a - 8)


def read_prose(table, line, part_routine=None, lead=None):
    read_unnamed(table, line)
    own = re.match(NAME, line)
    m = BULLET.match(line)
    if m:
        for s in list_addrs(m.group("sites")):
            table.add(s, int(m.group("callee"), 16), "bullet")
    for m in NAMED.finditer(line):
        before = line[:m.start()]
        # "in `L_X_at` at 0xS" names the routine the site lies in.
        if re.search(r"(into|in|returns to) $", before) or (before.endswith("of ") and not before.endswith("call of ")):
            continue
        for s in list_addrs(m.group("sites")):
            table.add(s, int(m.group("callee"), 16), "named")
    for m in AT_NAMED.finditer(line):
        table.add(int(m.group(1), 16), int(m.group(2), 16), "at")
    for m in LISTED.finditer(line):
        if not re.search(r"\b[Cc]all", line[:m.start()]):
            continue
        with_ra(table, addrs(m.group("sites")), addrs(m.group("ras") or ""), int(m.group("callee"), 16), "listed")
    for m in WITH_RA.finditer(line):
        ra = int(m.group("ra"), 16)
        if m.group("site") and int(m.group("site"), 16) != ra - 8:
            table.dropped["return address not the site's + 8"] += 1
            continue
        table.add(ra - 8, int(m.group("callee"), 16), "return address")
    for m in WITH_ARGS.finditer(line):
        table.add(int(m.group("site"), 16), int(m.group("callee"), 16), "with arguments")
    for m in JAL_HEX.finditer(line):
        table.add(int(m.group(2), 16), int(m.group(1), 16), "jal")
    for m in IS_CALLED.finditer(line):
        for s in addrs(m.group("sites")):
            table.add(s, int(m.group(1), 16), "named")
    for m in CALL_AT.finditer(line):
        table.add(int(m.group(1), 16), int(m.group(2), 16), "at")
    for m in RETURNING.finditer(line):
        if int(m.group(2), 16) != int(m.group(1), 16) + 8:
            table.dropped["return address not the site's + 8"] += 1
            continue
        table.add(int(m.group(1), 16), int(m.group(3), 16), "at")
    for m in CALLS_ONCE.finditer(line):
        table.add(int(m.group(2), 16), int(m.group(1), 16), "named")
    for m in CALLED_RA.finditer(line):
        table.add(int(m.group(2), 16) - 8, int(m.group(1), 16), "return address")
    for m in WHICH_CALLS.finditer(line):
        table.add(int(m.group(2), 16), int(m.group(1), 16), "noted")
    # A paragraph on a routine that gives the sites of its callers' calls:
    # "`L_X_at`: ... Entered only by calls from ... (call sites 0xS and 0xT)",
    # "Called from `L_Y_at` (subsystem 79, call site 0xS)".
    if own:
        for m in re.finditer(r"\b(?:[Cc]alled from|calls from)\b[^.;]*?\(([^()]*?\b)?call sites? (?P<sites>" + ADDR +
                             r"(?:" + SEP + ADDR + r")*)\)", line):
            for a in list_addrs(m.group("sites")):
                table.add(a, int(own.group(1), 16), "callers")
    # A Part's routine entered from its callers' sites, each in the caller it
    # names: "It is entered by a jal instruction from seven object routines:
    # 0xS in `L_X_at`, 0xT in `L_Y_at`".
    if part_routine is not None:
        for m in re.finditer(r"\b[Ee]ntered by (?:a )?jal\b[^.]*", line):
            for n in re.finditer(ADDR + r" in " + NAME, m.group(0)):
                table.add(int(n.group(1), 16), part_routine, "entered", int(n.group(2), 16))
    # "`L_X_at` starts the clock; the main routine calls it once (the call at
    # 0xS)": "it" is the routine the line begins with, or, in a line that
    # begins with none, the Part's routine.
    subject = int(own.group(1), 16) if own else lead if lead is not None else part_routine
    bullet = re.match(r"- " + NAME, line)
    if bullet:
        subject = int(bullet.group(1), 16)
    if subject is not None:
        # "- `L_X_at` (...): ... Called at most three times per frame, from
        # the jal instructions at 0xS (case a), 0xT (case b), or 0xU".
        for m in re.finditer(r"\b[Cc]alled\b[^.;`]*?\bfrom the (?:jal|call) instructions? at (?P<sites>" + LIST + r")", line):
            for a in list_addrs(m.group("sites")):
                table.add(a, subject, "subject")
        for m in re.finditer(r"\bcalls it\b[^()]{0,60}\((?:the )?call at (?P<sites>" + ADDR + r")\)", line):
            table.add(int(m.group("sites"), 16), subject, "subject")
    # "`L_X_at` (call at 0xS)" names the callee, but in "Called from `L_X_at`
    # (call at 0xS)", of a paragraph on the routine it begins with, the caller.
    for m in NOTED.finditer(line):
        named = int(m.group("callee"), 16)
        for s in addrs(m.group("sites")):
            if own and table.caller_of(s) == named and re.search(r"\bCalled from ", line[:m.start()]):
                table.add(s, int(own.group(1), 16), "noted", named)
            elif table.caller_of(s) == named:
                # "called (jal) by `L_X_at` (at 0xS)": X is the caller, the
                # callee the routine the line or its Part is on.
                if subject is not None and re.search(r"\b[Cc]alled (?:\(jal\) )?by\b[^.;]*$", line[:m.start()]):
                    table.add(s, subject, "callers", named)
            else:
                table.add(s, named, "noted")


def cells_of(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def one_name(cell):
    """The routine a cell names: its one name, or the name it begins with
    where the others stand in its notes ("`L_X_at` (as `L_Y_at`)")."""
    if re.search(r"jalr|indirect|pointer|through", cell):
        return None
    names = re.findall(NAME, cell)
    if len(names) != 1 and re.match(NAME, cell):
        names = re.findall(NAME, re.sub(r"\([^()]*\)", "", cell))
    if len(names) != 1:
        return None
    return int(names[0], 16)


def jal_of(cell):
    """The sites a cell of a call's addresses gives: "0xS", "0xS (0xR)" (its
    return address), "0xS, 0xS+4" (the jal and its delay slot), "0xS, 0xS+4,
    0xS+8" (and its return address), or the sites of a copy each, "0xS (A),
    0xT (B)"; none for any other cell."""
    m = re.fullmatch(ADDR + r" \(" + ADDR + r"\)", cell)
    if m:
        site = int(m.group(1), 16)
        return [site] if int(m.group(2), 16) == site + 8 else []
    if re.fullmatch(LIST, cell) and not PURE_LIST.fullmatch(cell):
        return list_addrs(cell) if len(list_addrs(cell)) == len(addrs(cell)) else []
    if not PURE_LIST.fullmatch(cell):
        return []
    a = addrs(cell)
    if len(a) > 3 or any(x != a[0] + 4 * i for i, x in enumerate(a)):
        return []
    return [a[0]]


CALL_ROW = re.compile(r"(?:call of )?`L_([0-9A-F]{8})_at`(?: call)? \(return\)")
CALLS_HEAD = re.compile(r"calls \((?:call sites?|at, returning to)\)")
CALL_OF_HEAD = re.compile(r"call of `L_([0-9A-F]{8})_at` at")


def read_call_columns(table, head, rows):
    """Tables whose columns give calls in forms of their own:
    - a column of a routine's calls with their sites, "calls (call site)":
      "`L_X_at` (0xS in the start case, 0xT ...); `L_Y_at` (0xU)", or with
      their return addresses, "calls (at, returning to)": "`L_X_at` (0xS,
      0xR)";
    - a column of the sites of one callee, "call of `L_X_at` at";
    - a column of return addresses for each of the routines it names,
      "return address (`L_A_at` / `L_B_at`)": "0xR / 0xR'";
    - a column for each routine that makes the calls, headed by its name (or
      "this half", "jal, delay slot here": the Part's routine), each cell the
      site of the row's call ("0xS", "0xS (0xR)", "0xS, 0xS+4[, 0xS+8]"),
      the callee named in a "callee" or "call" column, or by the row's first
      cell, "call of `L_X_at` (return)", "`L_X_at` call (return)"."""
    low = [c.lower() for c in head]
    callee = next((i for i, c in enumerate(low) if c in ("callee", "call")), -1)
    for cells in rows:
        if len(cells) != len(head):
            continue
        for i, h in enumerate(head):
            cell = cells[i]
            if CALLS_HEAD.fullmatch(low[i]):
                pairs = "returning" in low[i]
                for m in re.finditer(NAME + r" \(([^()]*)\)", cell):
                    got = addrs(m.group(2))
                    if pairs:
                        if len(got) % 2 or any(r != s + 8 for s, r in zip(got[::2], got[1::2])):
                            table.dropped["return address not the site's + 8"] += len(got) // 2 or 1
                            continue
                        got = got[::2]
                    for a in got:
                        table.add(a, int(m.group(1), 16), "table")
                continue
            m = CALL_OF_HEAD.fullmatch(h)
            if m:
                for a in addrs(cell):
                    table.add(a, int(m.group(1), 16), "table")
                continue
            if low[i].startswith("return address (") and callee < 0:
                to = next((one_name(c) for j, c in enumerate(cells) if low[j] == "routine"), None)
                callers = [int(n, 16) for n in re.findall(NAME, h)]
                ras = addrs(cell)
                if to is None or len(callers) != len(ras) or not re.fullmatch(ADDR + r"(?: / " + ADDR + r")*", cell):
                    continue
                for r, c in zip(ras, callers):
                    table.add(r - 8, to, "table", c)
                continue
        # "| call | ... |": "`L_X_at` (a note in parentheses), 0xS and 0xT", a callee with
        # its sites in one cell.
        if callee >= 0:
            m = re.fullmatch(NAME + r"(?: \([^()]*\))?, (" + ADDR + r"(?:" + SEP + ADDR + r")*)", cells[callee])
            if m:
                for a in addrs(m.group(2)):
                    table.add(a, int(m.group(1), 16), "table")
                continue
        # Columns of the calling routines.
        to = one_name(cells[callee]) if callee >= 0 else None
        if callee < 0:
            m = CALL_ROW.fullmatch(cells[0])
            # A table of instructions: "| +12 | 0xS | 0xT | jal `L_X_at` |".
            jal = [n for n in (re.fullmatch(r"jal " + NAME, c) for c in cells) if n]
            to = int(m.group(1), 16) if m else int(jal[0].group(1), 16) if len(jal) == 1 else None
        if to is None:
            continue
        for i, h in enumerate(head):
            if i == callee or (callee < 0 and i == 0):
                continue
            named = re.fullmatch(NAME, h)
            if not named and low[i] not in ("this half", "jal, delay slot here"):
                continue
            for site in jal_of(cells[i]):
                table.add(site, to, "table", int(named.group(1), 16) if named else None)


PURE_LIST = re.compile(ADDR + r"(?:" + SEP + ADDR + r")*")
RA_ROW = re.compile(r"(?:call )?return address(?:es)?\b")


def read_ra_rows(table, rows):
    """Rows that name their cells of addresses as return addresses: "| 0xR,
    0xR' | return addresses of the two arctangent calls |", "| return address
    of the call of `L_X_at` | 0xR |"."""
    for cells in rows:
        for j, c in enumerate(cells):
            if not RA_ROW.match(c.lower()):
                continue
            named = re.match(r"return address of the call of `L_([0-9A-F]{8})_at`$", c)
            for i, d in enumerate(cells):
                if i != j and PURE_LIST.fullmatch(d):
                    ras = addrs(d)
                    for r in ras:
                        if named and len(ras) == 1:
                            table.add(r - 8, int(named.group(1), 16), "return row")
                        else:
                            table.add_unnamed(r - 8)
            break


def read_table(table, head, rows, part_routine):
    read_ra_rows(table, [head] + rows)
    read_call_columns(table, head, rows)
    low = [c.lower() for c in head]
    # A column of calls named by what they do ("arctangent calls", "matrix
    # product call"): the sites of calls whose callee the table does not name.
    for i, c in enumerate(low):
        if re.search(r"\bcalls?\b", c) and "_at`" not in head[i]:
            for cells in rows:
                if len(cells) != len(head):
                    continue
                if PURE_LIST.fullmatch(cells[i]):
                    for a in addrs(cells[i]):
                        table.add_unnamed(a - 8 if "return" in c else a)
                elif c.endswith("(returns to)"):
                    # "request call at (returns to)": "0xS (0xR)".
                    for a in jal_of(cells[i]):
                        table.add_unnamed(a)

    def column(names):
        for i, c in enumerate(low):
            if c in names:
                return i
        return -1

    site = column(SITE_HEADS)
    # "| call | callee |": the call column holds the sites.
    if site < 0 and "callee" in low and "call" in low:
        site = low.index("call")
    ra = column(RA_HEADS)
    # Columns of return addresses, one for each variant of the routine
    # ("parent variant (return address)"), each a site less 8.
    variants = [i for i, c in enumerate(low) if c.endswith("(return address)")] if ra < 0 and site < 0 else []
    callee = column(tuple(h for h in CALLEE_HEADS if low[site:site + 1] != [h]))
    caller = column(CALLER_HEADS)
    # Tables of a routine's blocks with its calls and their return addresses:
    # "`L_X_at` (0xR), `L_Y_at` (0xR')" under a column of return addresses.
    for i, c in enumerate(low):
        if i != callee and "return address" in c:
            for cells in rows:
                if len(cells) == len(head) and i < len(cells):
                    for m in RETURNED.finditer(cells[i]):
                        table.add(int(m.group(2), 16) - 8, int(m.group(1), 16), "return")
    if site < 0 and ra < 0 and not variants:
        return
    last_to = None
    for cells in rows:
        if len(cells) != len(head):
            continue
        if callee >= 0:
            # "same": the callee of the row above.
            to = last_to if cells[callee].lower() in ("same", "the same") else one_name(cells[callee])
            last_to = to
            # "`L_X_at`, `L_Y_at` or `L_Z_at` (...), draw | 0xS, 0xT, 0xU": the
            # callees and the sites in one order.
            several = re.findall(NAME, re.sub(r"\([^()]*\)", "", cells[callee]))
            if (to is None and site >= 0 and len(several) > 1 and PURE_LIST.fullmatch(cells[site]) and
                    len(addrs(cells[site])) == len(several) and not re.search(r"jalr|indirect", cells[callee])):
                for s, c in zip(addrs(cells[site]), several):
                    table.add(s, int(c, 16), "table")
                continue
            if to is None:
                # A cell of calls with their sites: "`L_X_at` at 0xS, 0xT; `L_Y_at` at 0xU".
                if site < 0 and ra >= 0 and re.search(NAME + r" \(" + ADDR, cells[ra]):
                    for m in RETURNED.finditer(cells[ra]):
                        table.add(int(m.group(2), 16) - 8, int(m.group(1), 16), "return")
                continue
        elif caller >= 0 and site >= 0 and part_routine is not None:
            to = part_routine
        else:
            continue
        from_ = one_name(cells[caller]) if caller >= 0 and callee >= 0 else None
        if caller >= 0 and callee < 0:
            from_ = one_name(cells[caller])
            if from_ is None:
                continue
        if variants:
            for i in variants:
                for r in addrs(cells[i]):
                    table.add(r - 8, to, "table", from_)
            continue
        if site >= 0:
            cell = cells[site]
            if re.search(r"jalr|indirect", cell):
                continue
            sites = addrs(cell)
            ras = addrs(cells[ra]) if ra >= 0 else []
            if ras and (len(ras) != len(sites) or any(r != s + 8 for s, r in zip(sites, ras))):
                table.dropped["return address not the site's + 8"] += len(sites)
                continue
            for s in sites:
                if table.caller_of(s) == to:
                    # "| routine | ... | jal |": the routine the row is on
                    # makes the call, its callee not named.
                    table.add_unnamed(s)
                else:
                    table.add(s, to, "table", from_)
        else:
            for r in addrs(cells[ra]):
                table.add(r - 8, to, "table", from_)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make_call_sites.py routine_ranges.h DESCRIPTION.md ...")
    table = Table(sys.argv[1])
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        part_routine = None
        lead = None
        i = 0
        while i < len(lines):
            line = lines[i]
            if line.startswith("# Part "):
                part_routine = None
            if part_routine is None:
                m = re.match(NAME + r" (?:is the |\(guest )", line)
                if m:
                    part_routine = int(m.group(1), 16)
            if line.startswith("|") and i + 1 < len(lines) and re.fullmatch(r"\|(\s*:?-+:?\s*\|)+", lines[i + 1]):
                head = cells_of(line)
                j = i + 2
                rows = []
                while j < len(lines) and lines[j].startswith("|"):
                    rows.append(cells_of(lines[j]))
                    j += 1
                read_table(table, head, rows, part_routine)
                for r in rows:
                    read_prose(table, " | ".join(r), part_routine)
                i = j
                continue
            # The list after a line "`L_X_at`: guest ..." is on that routine:
            # "- Entries: its start, called (jal) by `L_Y_at` (at 0xS)".
            m = re.match(NAME + r": ", line)
            if m:
                lead = int(m.group(1), 16)
            elif not line.startswith("- ") and not line.startswith("  "):
                lead = None
            read_prose(table, line, part_routine, lead if line.startswith("- ") else None)
            i += 1
    # Calls whose site a description implies without stating it, read by
    # hand (tools/call_sites/implied_sites.txt: caller, callee, site, why).
    implied = os.path.join(os.path.dirname(os.path.abspath(__file__)), "implied_sites.txt")
    with open(implied, encoding="utf-8") as f:
        for line in f:
            words = line.split("#")[0].split()
            if words:
                caller, callee, at = (int(w, 16) for w in words[:3])
                table.add(at, callee, "implied", caller)
    sites = table.result()
    # Callers and callees of which the descriptions give only some of the
    # sites (tools/call_sites/partial_pairs.txt: caller, callee, why): a row
    # of site 0 each.
    partial = []
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "partial_pairs.txt"), encoding="utf-8") as f:
        for line in f:
            words = line.split("#")[0].split()
            if words:
                partial.append(tuple(int(w, 16) for w in words[:2]))
    pairs = collections.defaultdict(list)
    for s, (caller, callee) in sites.items():
        pairs[(caller, callee)].append(s)
    unnamed = sum(1 for _, callee in sites.values() if callee == 0)
    sys.stderr.write("%d call sites, %d of them without a named callee, %d caller-callee pairs; by form: %s; "
                     "dropped: %s\n" % (len(sites), unnamed, len(pairs) - len({c for c, x in pairs if x == 0}),
                                         dict(sorted(table.forms.items())), dict(sorted(table.dropped.items()))))
    out = sys.stdout
    out.write("// The call sites the program's descriptions give: for each call whose\n"
              "// site (the address of its jal) a description states, the site, the\n"
              "// routine that makes it (the one whose range holds the site) and the\n"
              "// routine it calls (0 where the description gives the site of a call\n"
              "// without naming what it calls), in the order of the sites\n"
              "// (guest/testing/call_sites.h); a site 0: the descriptions give only\n"
              "// some of the sites of that caller's calls of that callee.\n"
              "// Written by tools/call_sites/make_call_sites.py; do not edit.\n"
              "#include \"guest/testing/call_sites.h\"\n\n"
              "namespace call_sites {\n\n"
              "const site kSites[] = {\n")
    for caller, callee in sorted(partial):
        out.write("    {0x00000000u, 0x%08Xu, 0x%08Xu},\n" % (caller, callee))
    for s in sorted(sites):
        caller, callee = sites[s]
        out.write("    {0x%08Xu, 0x%08Xu, 0x%08Xu},\n" % (s, caller, callee))
    out.write("};\nconst size_t kSitesCount = sizeof kSites / sizeof kSites[0];\n\n}  // namespace call_sites\n")

if __name__ == "__main__":
    main()
