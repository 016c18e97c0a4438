#!/usr/bin/env python3
"""Makes the table of the main program's routines that no whole run enters.

The whole runs (`core_whole_*`, the linked ones included) each add the
routines they entered to the file named by VDL_WHOLE_UNION. This tool reads
that union (or runs the whole runs first to make one), finds every routine
of the main program (those `GUEST_ROUTINE` defines in guest/, and those a
folder's own macro registers, placed by guest/README.md's address ranges), and
prints, folder by folder, how many are entered and which are not, with the
reason that tools/demo_set/README.md gives for each of them. Routines the
README names with no reason, or names as not entered although a run now
enters them, are listed at the end, so that the README's table can be
remade after a merge.

  python3 tools/unentered_table.py --union FILE     # read a union made before
  python3 tools/unentered_table.py --run [-j N]     # run the whole runs first
  python3 tools/unentered_table.py ... --folder NAME  # one folder only
  python3 tools/unentered_table.py --union FILE --direct FILE2

The roads whose scripts call a routine directly, with the calling object's
body in a0 (the flow, printer, builder, system and object calls' roads:
DIRECT_RUNS below), are counted apart: with --direct, FILE2 is the union of
those runs alone and FILE the union of all the others; --run makes both.
The count then says how many routines the program's own roads enter and
how many only such a call enters.

The table goes to standard output as markdown rows of the README's form.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
README = os.path.join(ROOT, "tools", "demo_set", "README.md")
ROUTINE = re.compile(r"GUEST_ROUTINE\(\s*([0-9A-Fa-f]{8})\s*,")
ADDRESS = re.compile(r"0x(8[0-9A-Fa-f]{7})")
FOLDER_ROW = re.compile(r"^\| `([A-Za-z0-9_]+)`(?:, `[A-Za-z0-9_]+`)* \| (\d+) / (\d+) \| (.*) \|\s*$")
TOPIC_ROW = re.compile(r"^\| `([A-Za-z0-9_]+)` \| .* \| ([0-9A-F]{8}-[0-9A-F]{8}(?:, [0-9A-F]{8}-[0-9A-F]{8})*) \|\s*$")
KNOWN = re.compile(r"\{0x([0-9A-Fa-f]{8})u")
CLAUSE_SPLIT = re.compile(r";\s*(?=\([a-e]\)\s)")
# The whole runs whose scripts call routines directly on their bodies.
DIRECT_RUNS = ["flow_calls", "printer_calls", "builder_calls", "system_calls", "object_calls"]
DIRECT_REGEX = "^core_whole_(%s)_test" % "|".join(DIRECT_RUNS)


def guest_routines():
    """{start address: folder} of every main-program routine in guest/."""
    found = {}
    guest = os.path.join(ROOT, "guest")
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
    with open(os.path.join(ROOT, "core", "known_routines.cpp"), encoding="utf-8") as f:
        for a in KNOWN.findall(f.read()):
            start = int(a, 16)
            if start in found or not 0x80000000 <= start < 0xA0000000:
                continue
            holders = [folder for lo, hi, folder in ranges if lo <= start <= hi]
            found[start] = holders[0] if holders else "(no folder)"
    return found


def literal_routines():
    """The main-program routines that a GUEST_ROUTINE of guest/ names by
    their own address (those a folder's macro registers left out)."""
    found = set()
    for dirpath, dirs, files in os.walk(os.path.join(ROOT, "guest")):
        # A test's source may quote a routine's definition as scan input.
        dirs[:] = [d for d in dirs if d not in ("tests", "testing")]
        for name in files:
            if name.endswith(".cpp"):
                with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                    for m in ROUTINE.finditer(f.read()):
                        start = int(m.group(1), 16)
                        if 0x80000000 <= start < 0xA0000000:
                            found.add(start)
    return found


def read_union(path):
    entered = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                entered.add(int(line, 16))
    return entered


def run_union(jobs, select):
    """Runs the whole runs that `select` (ctest's -R and -E arguments) picks
    with VDL_WHOLE_UNION set; the path of their union."""
    fd, path = tempfile.mkstemp(prefix="vdl-union-", suffix=".txt")
    os.close(fd)
    env = dict(os.environ, VDL_WHOLE_UNION=path)
    cmd = ["ctest", "--test-dir", os.path.join(ROOT, "build")] + select + ["-j", str(jobs)]
    print("running: VDL_WHOLE_UNION=%s %s" % (path, " ".join(cmd)), file=sys.stderr)
    done = subprocess.run(cmd, env=env)
    if done.returncode != 0:
        print("some whole runs failed; the union holds what the others entered", file=sys.stderr)
    return path


def readme_reasons():
    """{address: (reason letter, clause text)} and the folders of kept rows.

    A row of the folder table carries clauses "(x) 0x..., 0x...: why"; the
    addresses before the first colon are the ones the clause is about. Rows
    of the operator's screens' table and of the coverage table above it are
    kept as they stand (their reasons name ranges and pages, not single
    routines)."""
    reasons, kept, listed, above = {}, set(), set(), set()
    section = ""
    with open(README, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                section = line[3:].strip()
            if not line.startswith("| `"):
                continue
            names = re.findall(r"`([A-Za-z0-9_]+)`", line.split("|")[1])
            if not section.startswith("Every folder"):
                # The operator's screens' table and the coverage table of
                # the shots' runs: kept as they stand.
                if section.startswith("The operator's screens") or section.startswith("What the whole runs"):
                    kept.update(names)
                    above.update(int(a, 16) for a in re.findall(r"L_(8[0-9A-F]{7})_at", line))
                continue
            m = FOLDER_ROW.match(line)
            if not m:
                continue
            if not section.startswith("Every folder"):
                continue
            listed.update(names)
            for clause in CLAUSE_SPLIT.split(m.group(4)):
                clause = clause.strip()
                letter = re.match(r"\(([a-e])\)\s", clause)
                if not letter:
                    continue
                head = clause.split(": ", 1)[0]
                for a in ADDRESS.findall(head):
                    reasons[int(a, 16)] = (letter.group(1), clause)
    # A folder with a row of its own in the folder table is listed there
    # (for the routines the tables above do not name).
    return reasons, kept - listed, listed, above


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--union", help="a union file made with VDL_WHOLE_UNION")
    p.add_argument("--run", action="store_true", help="run the whole runs first to make the union")
    p.add_argument("-j", type=int, default=6, help="parallel whole runs with --run (default 6)")
    p.add_argument("--direct", help="the union of the direct-call roads' runs alone (FILE then holds the others)")
    p.add_argument("--folder", help="only this folder of guest/")
    args = p.parse_args()
    if not args.union and not args.run:
        p.error("give --union FILE or --run")
    if args.run:
        union = run_union(args.j, ["-R", "^core_whole_", "-E", DIRECT_REGEX])
        direct = run_union(args.j, ["-R", DIRECT_REGEX])
    else:
        union, direct = args.union, args.direct
    for path in (union, direct):
        if path and not os.path.isfile(path):
            print("no union file at %s" % path, file=sys.stderr)
            return 1

    routines = guest_routines()
    own = read_union(union)
    only_direct = read_union(direct) - own if direct else set()
    entered = own | only_direct
    reasons, kept, listed, above = readme_reasons()
    total = len(routines)
    literal = literal_routines()
    hit = sum(1 for a in routines if a in entered)
    print("%d of the %d main-program routines of guest/ are entered (%d of the %d written with their own address)"
          % (hit, total, sum(1 for a in literal if a in entered), len(literal)))
    if direct:
        print("  by the program's own roads: %d (%d written with their own address)"
              % (sum(1 for a in routines if a in own), sum(1 for a in literal if a in own)))
        print("  only by a script's direct call: %d (%d written with their own address)"
              % (sum(1 for a in routines if a in only_direct), sum(1 for a in literal if a in only_direct)))
    print("(unions %s%s)\n" % (union, ", " + direct if direct else ""))

    folders = {}
    for a, folder in routines.items():
        folders.setdefault(folder, []).append(a)
    missing, stale, tally, kept_rows = [], [], {}, []
    print("| folder | entered / written | not entered, by reason |")
    print("|---|---|---|")
    for folder in sorted(folders):
        if args.folder and folder != args.folder:
            continue
        addrs = sorted(folders[folder])
        out = [a for a in addrs if a not in entered]
        stale += [(folder, a) for a in addrs if a in entered and a in reasons]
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
                    letter, clause = reasons[a]
                    key = clause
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
    if missing:
        print("\nNot entered and named nowhere in the README's folder table (%d):" % len(missing))
        for folder, a in missing:
            print("  %s 0x%08X" % (folder, a))
    if stale:
        print("\nNamed as not entered in the README's folder table but entered now (%d):" % len(stale))
        for folder, a in stale:
            print("  %s 0x%08X" % (folder, a))
    return 0


if __name__ == "__main__":
    sys.exit(main())
