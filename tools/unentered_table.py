#!/usr/bin/env python3
"""Counts the main program's routines that the whole runs enter, makes the
table of those no run enters, and keeps the figures of
tools/demo_set/README.md that come from that count.

The whole runs (the tests of the `core_whole_*` programs, the linked ones
included) add the routines they entered to one union, a block for each test
(core/testing/whole_run.h): under ctest it is `whole-union.txt` in the build
folder. This tool reads that union (or runs the whole runs first to make
one), finds every routine of the main program (those `GUEST_ROUTINE` defines
in guest/, and those a folder's own macro registers, placed by
guest/README.md's address ranges), and prints, folder by folder, how many
are entered and which are not, with the reason that the README gives for
each of them. Routines the README names with no reason, or names as not
entered although a run now enters them, are listed at the end.

  python3 tools/unentered_table.py --run [-j N]   # run the whole runs first
  python3 tools/unentered_table.py                # the union of the last ctest run
  python3 tools/unentered_table.py --union FILE   # another union
  python3 tools/unentered_table.py --check        # the README's figures against the count
  python3 tools/unentered_table.py --write        # the README's figures rewritten from the count
  python3 tools/unentered_table.py ... --folder NAME  # one folder only

What a script's direct call is, and which whole runs take such a road, is
written once, in the README's list of those runs; the tool reads it there
and counts what only those runs enter apart from what the program's own
roads enter. What a road that a script builds for itself is, and which
routines stand only on such a road, is written there too, in the README's
list of those routines, each with the whole runs that build its road: the
tool counts them apart as well, and the list must hold only routines that
their runs enter and no other run does. The routines that the README lists
as entered in some runs only count fixed, as the README's rows say (not
entered where a row names them, entered otherwise), so that the figures
stay the same from run to run: each line of that list gives the reason, or
sends to the row that gives it, and the table printed names them as counted
fixed, with what the union holds of them.

The figures the tool keeps: the count's paragraph (routines written,
entered, by the program's own roads, only by a script's direct call and
only by a road a script builds for itself), each folder row's entered /
written in the folder table and in the operator's screens' table, and the
tally of the folder table's rows by reason. --check prints every figure
that differs (and every routine of the self-built roads' list that does not
hold) and exits 1; it exits 1 too when a whole run failed, or passed and
entered nothing, and 77 (ctest's skip) when the union lacks some whole
runs or holds some that skipped (each saying why in its skip line),
naming them.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
README = os.path.join(ROOT, "tools", "demo_set", "README.md")
UNION_NAME = "whole-union.txt"
ROUTINE = re.compile(r"GUEST_ROUTINE\(\s*([0-9A-Fa-f]{8})\s*,")
ADDRESS = re.compile(r"0x(8[0-9A-Fa-f]{7})")
FOLDER_ROW = re.compile(r"^(\| `[A-Za-z0-9_]+`(?:, `[A-Za-z0-9_]+`)* \| )(\d+) / (\d+)( \| (.*) \|\s*)$")
TOPIC_ROW = re.compile(r"^\| `([A-Za-z0-9_]+)` \| .* \| ([0-9A-F]{8}-[0-9A-F]{8}(?:, [0-9A-F]{8}-[0-9A-F]{8})*) \|\s*$")
KNOWN = re.compile(r"\{0x([0-9A-Fa-f]{8})u")
CLAUSE_SPLIT = re.compile(r";\s*(?=\([a-e]\)\s)")
MARK = re.compile(r"^<!-- unentered_table: (.+?) -->\s*$")
RUN_FILE = re.compile(r"^- `whole_([a-z0-9_]+)_test\.cpp`")
SELF_BUILT = re.compile(r"^- 0x(8[0-9A-F]{7}), ((?:`whole_[a-z0-9_]+_test\.cpp`, )*`whole_[a-z0-9_]+_test\.cpp`): \S")
TALLY = re.compile(r"Of\s+the\s+([\d,]+)\s+routines\s+these\s+rows\s+name,\s+([\d,]+)\s+are\s+\(a\),\s+([\d,]+)\s+\(b\),"
                   r"\s+([\d,]+)\s+\(c\),\s+([\d,]+)\s+\(d\)\s+and\s+([\d,]+)\s+\(e\)\.")
# The sections whose folder tables carry entered / written figures.
FOLDER_SECTION = "Every folder"
OPERATOR_SECTION = "The operator's screens"
COVERAGE_SECTION = "What the whole runs cover"
SKIP = 77


def number(n):
    return "{:,}".format(n)


# ---------------------------------------------------------------- the README


class Readme:
    """What the tool reads in the README: its lines, the marked lists and
    blocks, and the folder tables' rows."""

    def __init__(self, text):
        self.lines = text.split("\n")
        self.blocks = {}  # marked name: (first line inside, line of the end mark)
        open_name, start = None, 0
        for i, line in enumerate(self.lines):
            m = MARK.match(line)
            if not m:
                continue
            if m.group(1) == "end":
                if open_name is None:
                    raise ValueError("README line %d: an end mark with no list open" % (i + 1))
                self.blocks[open_name] = (start, i)
                open_name = None
            else:
                if open_name is not None:
                    raise ValueError("README line %d: mark '%s' inside '%s'" % (i + 1, m.group(1), open_name))
                if m.group(1) in self.blocks:
                    raise ValueError("README line %d: a second list '%s'" % (i + 1, m.group(1)))
                open_name, start = m.group(1), i + 1
        if open_name is not None:
            raise ValueError("README: list '%s' has no end mark" % open_name)

    def block(self, name):
        if name not in self.blocks:
            raise ValueError("README: no list marked '%s'" % name)
        lo, hi = self.blocks[name]
        return lo, hi, self.lines[lo:hi]

    def direct_runs(self):
        """The test programs of the whole runs that take a script's direct
        call (core_whole_NAME_test), as the README's list names them."""
        runs = []
        for line in self.block("direct-call runs")[2]:
            m = RUN_FILE.match(line)
            if m:
                runs.append("core_whole_%s_test" % m.group(1))
            elif line.strip():
                raise ValueError("README: a line of the direct-call runs that names no run: %s" % line)
        if not runs:
            raise ValueError("README: the list of direct-call runs is empty")
        return runs

    def varying(self):
        """The routines that the README names as entered in some runs only,
        each counted fixed: its line gives the reason why its runs enter it
        in some runs only, after a colon, or ends "(see its row)" where a
        row of the folder table names it with that reason."""
        found = []
        rows = [text for _, _, _, _, _, text in self.rows()]
        for line in self.block("varying")[2]:
            if not line.strip():
                continue
            m = re.match(r"^- 0x(8[0-9A-Fa-f]{7}), (.*)$", line)
            if not m:
                raise ValueError("README: a line of the varying routines that names no routine: %s" % line)
            a, rest = int(m.group(1), 16), m.group(2).strip()
            if rest.endswith("(see its row)"):
                if not any("0x%08X" % a in text for text in rows):
                    raise ValueError("README: 0x%08X of the varying routines sends to its row, but no row of the "
                                     "folder table names it" % a)
            elif not rest.split(": ", 1)[1:] or not rest.split(": ", 1)[1].strip():
                raise ValueError("README: 0x%08X of the varying routines gives no reason why it is entered in some "
                                 "runs only: %s" % (a, line))
            found.append(a)
        if not found:
            raise ValueError("README: the list of varying routines is empty")
        return found

    def self_built(self):
        """{routine: the test programs of the whole runs that build the only
        roads on which it stands}, as the README's list of routines on a road
        a script builds for itself names them."""
        found = {}
        for line in self.block("self-built roads")[2]:
            if not line.strip():
                continue
            m = SELF_BUILT.match(line)
            if not m:
                raise ValueError("README: a line of the self-built roads that names no routine and run: %s" % line)
            a = int(m.group(1), 16)
            if a in found:
                raise ValueError("README: 0x%08X named twice in the self-built roads" % a)
            found[a] = {"core_whole_%s_test" % n for n in re.findall(r"`whole_([a-z0-9_]+)_test\.cpp`", m.group(2))}
        if not found:
            raise ValueError("README: the list of the self-built roads is empty")
        return found

    def rows(self):
        """Every folder row with entered / written figures: (line index,
        section, folder names, entered, written, reason text)."""
        section = ""
        for i, line in enumerate(self.lines):
            if line.startswith("## "):
                section = line[3:].strip()
            if not line.startswith("| `"):
                continue
            if not (section.startswith(FOLDER_SECTION) or section.startswith(OPERATOR_SECTION)):
                continue
            m = FOLDER_ROW.match(line)
            if not m:
                continue
            names = re.findall(r"`([A-Za-z0-9_]+)`", m.group(1))
            yield i, section, names, int(m.group(2)), int(m.group(3)), m.group(5)

    def reasons(self):
        """{address: (reason letter, clause text)} of the folder table, the
        folders of rows kept as they stand, the folders the folder table
        lists, and the addresses the coverage table's rows name.

        A row of the folder table carries clauses "(x) 0x..., 0x...: why";
        the addresses before the first colon are the ones the clause is
        about. Rows of the operator's screens' table and of the coverage
        table above it are kept as they stand (their reasons name ranges and
        pages, not single routines)."""
        reasons, kept, listed, above = {}, set(), set(), set()
        section = ""
        for line in self.lines:
            if line.startswith("## "):
                section = line[3:].strip()
            if not line.startswith("| `"):
                continue
            names = re.findall(r"`([A-Za-z0-9_]+)`", line.split("|")[1])
            if section.startswith(OPERATOR_SECTION) or section.startswith(COVERAGE_SECTION):
                kept.update(names)
                above.update(int(a, 16) for a in re.findall(r"L_(8[0-9A-F]{7})_at", line))
                continue
            if not section.startswith(FOLDER_SECTION):
                continue
            m = FOLDER_ROW.match(line)
            if not m:
                continue
            listed.update(names)
            for clause, letter in clauses(m.group(5)):
                for a in ADDRESS.findall(clause.split(": ", 1)[0]):
                    reasons[int(a, 16)] = (letter, clause)
        return reasons, kept - listed, listed, above

    def tally_of_rows(self):
        """{reason letter: routines the folder table's rows name for it}."""
        tally = {k: 0 for k in "abcde"}
        for _, section, _, _, _, text in self.rows():
            if not section.startswith(FOLDER_SECTION):
                continue
            for clause, letter in clauses(text):
                tally[letter] += len(ADDRESS.findall(clause.split(": ", 1)[0]))
        return tally

    def tally_text(self):
        """The match of the tally sentence in the README's text and its
        figures."""
        m = TALLY.search("\n".join(self.lines))
        if not m:
            raise ValueError("README: no tally sentence 'Of the N routines these rows name, ...'")
        return m, [int(g.replace(",", "")) for g in m.groups()]


def clauses(text):
    """The reason clauses of a row's text: (clause, letter)."""
    for clause in CLAUSE_SPLIT.split(text):
        clause = clause.strip()
        letter = re.match(r"\(([a-e])\)\s", clause)
        if letter:
            yield clause, letter.group(1)


# ------------------------------------------------------------- the program


def scan_guest(root):
    """{start address: folder} of every main-program routine in guest/, and
    the set of those written with their own address."""
    found, literal = {}, set()
    guest = os.path.join(root, "guest")
    for folder in sorted(os.listdir(guest)):
        path = os.path.join(guest, folder)
        if not os.path.isdir(path) or folder in ("tests", "testing"):
            continue
        for dirpath, dirs, files in os.walk(path):
            # A test's source may quote a routine's definition as scan input.
            dirs[:] = [d for d in dirs if d not in ("tests", "testing")]
            for name in files:
                if not name.endswith(".cpp"):
                    continue
                with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                    for m in ROUTINE.finditer(f.read()):
                        start = int(m.group(1), 16)
                        if 0x80000000 <= start < 0xA0000000:
                            found[start] = folder
                            literal.add(start)
    # Routines registered through a folder's own macro (a family of stubs
    # written once) name no literal address: every routine start the
    # program is known to have goes to the folder whose address ranges in
    # guest/README.md hold it.
    ranges = []
    with open(os.path.join(guest, "README.md"), encoding="utf-8") as f:
        for line in f:
            m = TOPIC_ROW.match(line)
            if m:
                for lo, hi in re.findall(r"([0-9A-F]{8})-([0-9A-F]{8})", m.group(2)):
                    ranges.append((int(lo, 16), int(hi, 16), m.group(1)))
    with open(os.path.join(root, "core", "known_routines.cpp"), encoding="utf-8") as f:
        for a in KNOWN.findall(f.read()):
            start = int(a, 16)
            if start in found or not 0x80000000 <= start < 0xA0000000:
                continue
            holders = [folder for lo, hi, folder in ranges if lo <= start <= hi]
            found[start] = holders[0] if holders else "(no folder)"
    return found, literal


# --------------------------------------------------------------- the union


def read_union(path):
    """{test name: (status, set of routines)} of a union file. Lines before
    the first block's head (a union written without heads) go to the
    test named ""."""
    tests = {}
    name, status, entered = "", "passed", set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("# "):
                if name or entered:
                    merge(tests, name, status, entered)
                parts = line[2:].split()
                name, status, entered = parts[0], parts[1] if len(parts) > 1 else "passed", set()
            elif line:
                entered.add(int(line, 16))
    if name or entered:
        merge(tests, name, status, entered)
    return tests


def merge(tests, name, status, entered):
    # A test run twice (a second ctest run into the same union) keeps the
    # worse status and every routine.
    old_status, old = tests.get(name, ("passed", set()))
    worst = max((old_status, status), key=["passed", "skipped", "failed"].index)
    tests[name] = (worst, old | entered)


def listed_tests(build):
    """The tests that ctest runs as whole runs (those labelled whole_union,
    not the fixture's set-up that ctest lists beside them), by name.

    ctest writes its log (Testing/Temporary/LastTest.log) in the folder it
    is given, even when it only lists: run there, from the last test of a
    suite, it would leave the run's log empty. It lists from a folder of
    its own instead, whose one test file names the build folder."""
    with tempfile.TemporaryDirectory(prefix="unentered-list-") as listing:
        with open(os.path.join(listing, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
            f.write('subdirs("%s")\n' % os.path.abspath(build).replace("\\", "/").replace('"', '\\"'))
        done = subprocess.run(["ctest", "--test-dir", listing, "-N", "-L", "^whole_union$", "--show-only=json-v1"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
    if done.returncode != 0:
        raise RuntimeError("ctest -N in %s failed:\n%s" % (build, done.stderr))
    names = []
    for test in json.loads(done.stdout).get("tests", []):
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS" and "whole_union" in prop.get("value", []):
                # A parameterised test's name carries its parameter after a space.
                names.append(test["name"].split(" ", 1)[0])
    return names


def completeness(tests, expected):
    """What keeps the union from being whole: lines naming the tests missing
    from it and those that did not pass."""
    return missing_or_skipped(tests, expected) + failed_runs(tests, expected)


def missing_or_skipped(tests, expected):
    """Lines naming the whole runs missing from the union (a run of some
    tests alone) and those that skipped (each its own skip line says why):
    the union is not that of every run, and nothing failed for it."""
    problems = []
    missing = sorted(set(expected) - set(tests))
    if missing:
        problems.append("%d whole runs missing from the union:" % len(missing))
        problems += ["  " + t for t in missing]
    skipped = sorted(t for t, (s, _) in tests.items() if s == "skipped" and t in expected)
    if skipped:
        problems.append("%d whole runs skipped, each saying why in its skip line (the union holds what they entered "
                        "before):" % len(skipped))
        problems += ["  " + t for t in skipped]
    return problems


def failed_runs(tests, expected):
    """Lines naming the whole runs that failed."""
    failed = sorted(t for t, (s, _) in tests.items() if s == "failed" and t in expected)
    if not failed:
        return []
    return (["%d whole runs failed (the union holds what they entered before):" % len(failed)] +
            ["  " + t for t in failed])


def empty_blocks(tests, expected):
    """Lines naming the whole runs that passed and entered no routine: a
    run such a test made that never reached the union (a suite's shared
    run, say) would vanish from the figures unseen."""
    empty = sorted(t for t, (s, entered) in tests.items() if s == "passed" and t in expected and not entered)
    if not empty:
        return []
    return (["%d whole runs passed but entered no routine (their runs never reached the union):" % len(empty)] +
            ["  " + t for t in empty])


def union_verdict(tests, expected, union, checking):
    """Whether the figures can be counted over the union: None when they
    can; else the exit code, the reason printed. A whole run that failed,
    or that passed and entered nothing, fails the check; a union that lacks
    some runs, or holds skipped ones, skips it (ctest's skip), naming them;
    --write refuses both."""
    failed = empty_blocks(tests, expected) + failed_runs(tests, expected)
    if failed:
        print("\n".join(failed))
        return 1
    problems = missing_or_skipped(tests, expected)
    if problems:
        print("\n".join(problems))
        print("the union %s is not that of every whole run: the README's figures are not compared" % union)
        return SKIP if checking else 1
    return None


def program_of(test):
    return test.split(".", 1)[0]


# ------------------------------------------------------------ the figures


class Count:
    """The count of one union against the program and the README."""

    def __init__(self, routines, literal, tests, readme):
        self.routines, self.literal = routines, literal
        direct = set(readme.direct_runs())
        built = readme.self_built()
        own, by_call, runs = set(), set(), {}
        for test, (_, entered) in tests.items():
            (by_call if program_of(test) in direct else own).update(entered)
            for a in entered & set(built):
                runs.setdefault(a, set()).add(program_of(test))
        # A routine of the self-built roads' list stands on the roads its runs
        # build and on no other: its runs enter it (one of them at least: a
        # linked run's share changes a little from run to run), and no other
        # run does. (A listed routine that breaks that is told, and counted
        # where the runs put it.)
        self.stale_self_built, only_built = [], set()
        for a, programs in sorted(built.items()):
            seen = runs.get(a, set())
            if a not in routines:
                self.stale_self_built.append("0x%08X is no routine of the program" % a)
            elif not programs & seen:
                self.stale_self_built.append("0x%08X is not entered by %s" % (a, " or ".join(sorted(programs))))
            elif seen - programs:
                self.stale_self_built.append("0x%08X is entered by %s too" % (a, ", ".join(sorted(seen - programs))))
            else:
                only_built.add(a)
        own -= only_built
        # The routines entered in some runs only count as the rows say.
        reasons = readme.reasons()[0]
        for a in readme.varying():
            if a in built:
                raise ValueError("README: 0x%08X is named both as varying and on a self-built road" % a)
            own.discard(a)
            by_call.discard(a)
            if a not in reasons:
                own.add(a)
        self.own = own & set(routines)
        # Which of them this union holds, to show beside the fixed count.
        self.varying_seen = {a: any(a in entered for _, entered in tests.values()) for a in readme.varying()}
        self.only_self_built = only_built & set(routines)
        self.entered = (own | by_call | only_built) & set(routines)
        self.only_direct = self.entered - self.own - self.only_self_built

    def sums(self, addrs):
        addrs = set(addrs)
        return len(addrs), len(addrs & self.literal)

    def paragraph(self):
        """The count's paragraph as the README shows it."""
        total, written = self.sums(self.routines)
        hit, hit_written = self.sums(self.entered)
        own, own_written = self.sums(self.own)
        direct, direct_written = self.sums(self.only_direct)
        built, built_written = self.sums(self.only_self_built)
        return [
            "Of the %s routines, %s written with their own address and %s through a"
            % (number(total), number(written), number(total - written)),
            "folder's macro (the state stubs, the swing groups), %s are entered (%s of"
            % (number(hit), number(hit_written)),
            "the %s written with their own address): %s by the program's own roads"
            % (number(written), number(own)),
            "(%s written with their own address), %s only by a script's direct call"
            % (number(own_written), number(direct)),
            "(%s written with their own address) and %s only by a road a script"
            % (number(direct_written), number(built)),
            "builds for itself (%s written with their own address)." % number(built_written),
        ]

    def folder_figure(self, names):
        addrs = [a for a, f in self.routines.items() if f in names]
        return len([a for a in addrs if a in self.entered]), len(addrs)


def figures(readme, count):
    """(what, README's text, the count's text, line range, new lines) for
    each figure the README shows."""
    out = []
    lo, hi, lines = readme.block("figures")
    new = count.paragraph()
    out.append(("the count's paragraph", "\n".join(lines), "\n".join(new), (lo, hi), new))
    for i, section, names, entered, written, _ in readme.rows():
        have = count.folder_figure(names)
        m = FOLDER_ROW.match(readme.lines[i])
        line = "%s%d / %d%s" % (m.group(1), have[0], have[1], m.group(4))
        out.append(("the row of %s (%s)" % (", ".join(names), section.split(":")[0]),
                    "%d / %d" % (entered, written), "%d / %d" % have, (i, i + 1), [line]))
    tally = readme.tally_of_rows()
    m, shown = readme.tally_text()
    want = [sum(tally.values())] + [tally[k] for k in "abcde"]
    text = "\n".join(readme.lines)
    sentence = ("Of the %s routines these rows name, %s are (a), %s (b), %s (c), %s (d) and %s (e)."
                % tuple(number(n) for n in want))
    # The sentence may run over two lines: it is rewritten as one stretch.
    first = text.count("\n", 0, m.start())
    last = text.count("\n", 0, m.end()) + 1
    stretch = "\n".join(readme.lines[first:last])
    offset = m.start() - (text.rfind("\n", 0, m.start()) + 1)
    rewritten = stretch[:offset] + sentence + stretch[offset + m.end() - m.start():]
    out.append(("the tally of the folder table's rows", ", ".join(map(str, shown)), ", ".join(map(str, want)),
                (first, last), rewritten.split("\n")))
    return out


# ------------------------------------------------------------------- main


def print_table(readme, count, folder_only):
    reasons, kept, listed, above = readme.reasons()
    total, written = count.sums(count.routines)
    hit, hit_written = count.sums(count.entered)
    print("%d of the %d main-program routines of guest/ are entered (%d of the %d written with their own address)"
          % (hit, total, hit_written, written))
    print("  by the program's own roads: %d (%d written with their own address)" % count.sums(count.own))
    print("  only by a script's direct call: %d (%d written with their own address)" % count.sums(count.only_direct))
    print("  only by a road a script builds for itself: %d (%d written with their own address)"
          % count.sums(count.only_self_built))
    # The routines entered in some runs only count fixed, as the README's
    # rows say: what this union holds of them moves no figure.
    reasons_of = readme.reasons()[0]
    print("  counted fixed, as the README's rows say, since runs enter them in some runs only: " +
          ", ".join("0x%08X %s (%s in this union)" % (a, "not entered" if a in reasons_of else "entered",
                                                      "entered" if seen else "not entered")
                    for a, seen in sorted(count.varying_seen.items())) + "\n")
    folders = {}
    for a, folder in count.routines.items():
        folders.setdefault(folder, []).append(a)
    missing, stale, tally, kept_rows = [], [], {}, []
    print("| folder | entered / written | not entered, by reason |")
    print("|---|---|---|")
    for folder in sorted(folders):
        if folder_only and folder != folder_only:
            continue
        addrs = sorted(folders[folder])
        out = [a for a in addrs if a not in count.entered]
        stale += [(folder, a) for a in addrs if a in count.entered and a in reasons]
        if folder in kept:
            kept_rows.append("`%s` %d / %d" % (folder, len(addrs) - len(out), len(addrs)))
            continue
        if not out and folder not in listed:
            continue  # every routine entered, and no row to keep
        named = [a for a in out if a not in above]
        if not out:
            text = "-"
        elif not named:
            text = "(the row of the table above)"
        else:
            # Group the folder's unentered routines by the README clause that
            # names them, in the order of their first address.
            groups, order = {}, []
            for a in named:
                if a in reasons:
                    letter, key = reasons[a]
                else:
                    letter, key = "?", "(?) no reason written yet"
                    missing.append((folder, a))
                if key not in groups:
                    groups[key] = (letter, [])
                    order.append(key)
                groups[key][1].append(a)
                tally[letter] = tally.get(letter, 0) + 1
            parts = []
            for key in order:
                letter, group = groups[key]
                why = key.split(": ", 1)[1] if ": " in key else key
                parts.append("(%s) %s: %s" % (letter, ", ".join("0x%08X" % a for a in group), why))
            text = "; ".join(parts)
        print("| `%s` | %d / %d | %s |" % (folder, len(addrs) - len(out), len(addrs), text))
    if kept_rows:
        print("\nFolders whose rows stand in the tables above (entered / written): " + ", ".join(kept_rows))
    print("\nNot entered, by reason: " + ", ".join("%d (%s)" % (n, k) for k, n in sorted(tally.items())))
    notes(missing, stale, count.stale_self_built)


def notes(missing, stale, stale_built):
    if missing:
        print("\nNot entered and named nowhere in the README's folder table (%d):" % len(missing))
        for folder, a in missing:
            print("  %s 0x%08X" % (folder, a))
    if stale:
        print("\nNamed as not entered in the README's folder table but entered now (%d):" % len(stale))
        for folder, a in stale:
            print("  %s 0x%08X" % (folder, a))
    if stale_built:
        print("\nNamed in the README's list of the self-built roads, but not entered by its runs alone (%d):"
              % len(stale_built))
        for line in stale_built:
            print("  " + line)


def self_built_stale(count):
    """Tells the routines of the README's self-built roads that none of their
    runs enters or that another run enters too; 1 when there are any."""
    if not count.stale_self_built:
        return 0
    print("the README's list of the self-built roads does not hold (a routine there stands only on the roads its "
          "runs build): " + "; ".join(count.stale_self_built))
    return 1


def check(readme, count):
    if self_built_stale(count):
        return 1
    compared, differ = 0, []
    for what, shown, want, _, _ in figures(readme, count):
        compared += 1
        if shown != want:
            differ.append((what, shown, want))
    reasons = readme.reasons()[0]
    stale = sorted(a for a in reasons if a in count.entered)
    if stale:
        print("named as not entered in the README's folder table but entered now (the rows' reasons to remake "
              "by hand): " + ", ".join("0x%08X" % a for a in stale))
    for what, shown, want in differ:
        print("%s: the README says\n  %s\nthe count gives\n  %s" % (what, shown.replace("\n", "\n  "),
                                                                   want.replace("\n", "\n  ")))
    if compared == 0:
        print("no figure of the README compared")
        return 1
    print("%d of the README's %d figures differ from the count%s" % (len(differ), compared,
          "; `python3 tools/unentered_table.py --write` rewrites them" if differ else ""))
    return 1 if differ else 0


def write(readme, count, path):
    if self_built_stale(count):
        return 1
    lines = list(readme.lines)
    changed = 0
    # From the end, so that the line ranges of the others stand.
    for what, shown, want, (lo, hi), new in sorted(figures(readme, count), key=lambda f: -f[3][0]):
        if shown != want:
            lines[lo:hi] = new
            changed += 1
            print("%s: %s -> %s" % (what, shown.replace("\n", " "), want.replace("\n", " ")))
    if changed:
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        os.replace(tmp, path)
    print("%d figures rewritten in %s" % (changed, os.path.relpath(path, ROOT)))
    return 0


def run_union(build, jobs):
    """Runs every whole run under ctest (the union starts empty); the path
    of their union."""
    cmd = ["ctest", "--test-dir", build, "-L", "^whole_union$", "-j", str(jobs)]
    print("running: " + " ".join(cmd), file=sys.stderr)
    done = subprocess.run(cmd)
    if done.returncode != 0:
        print("some whole runs failed; the union holds what the others entered", file=sys.stderr)
    return os.path.join(build, UNION_NAME)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default build/)")
    p.add_argument("--union", help="a union file (default: the build folder's %s)" % UNION_NAME)
    p.add_argument("--run", action="store_true", help="run the whole runs first to make the union")
    p.add_argument("-j", type=int, default=6, help="parallel slots of ctest with --run (default 6)")
    p.add_argument("--check", action="store_true", help="compare the README's figures with the count")
    p.add_argument("--write", action="store_true", help="rewrite the README's figures from the count")
    p.add_argument("--readme", default=README, help=argparse.SUPPRESS)
    p.add_argument("--folder", help="only this folder of guest/")
    args = p.parse_args()
    union = run_union(args.build, args.j) if args.run else args.union or os.path.join(args.build, UNION_NAME)
    if not os.path.isfile(union):
        print("no union file at %s: run the whole runs (ctest -L whole_union, or --run)" % union)
        return SKIP if args.check else 1
    with open(args.readme, encoding="utf-8") as f:
        readme = Readme(f.read())
    tests = read_union(union)
    if args.check or args.write:
        # The figures are those of every whole run: a union that lacks some
        # is not compared.
        if args.union and "" in tests:
            print("%s holds no test names: the figures need a union written by ctest" % union)
            return 1
        expected = listed_tests(args.build)
        if not expected:
            print("ctest lists no whole run in %s (label whole_union)" % args.build)
            return 1
        unknown = sorted(set(readme.direct_runs()) - {program_of(t) for t in expected})
        if unknown:
            print("the README's direct-call runs name programs that have no whole run: " + ", ".join(unknown))
            return 1
        verdict = union_verdict(tests, expected, union, args.check)
        if verdict is not None:
            return verdict
    routines, literal = scan_guest(ROOT)
    count = Count(routines, literal, tests, readme)
    if args.check:
        return check(readme, count)
    if args.write:
        return write(readme, count, args.readme)
    print_table(readme, count, args.folder)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (ValueError, RuntimeError) as e:
        print("unentered_table: %s" % e)
        sys.exit(1)
