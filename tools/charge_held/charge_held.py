#!/usr/bin/env python3
"""Lists the written routines with a range that no guest or boot test holds
to its charge.

The charge check of the guest and boot tests (guest/testing/charge_check.h)
appends the start of every routine it held in a case to the file named by
VDL_CHARGE_HELD. This tool runs the guest and boot test programs of a build
with it set (or reads a record made before), then prints every routine that
a `GUEST_ROUTINE` of guest/ writes, that the routine ranges
(guest/testing/routine_ranges.h) give a range, and that no test held, by
folder, and how many of the held charge by address and how many by count;
the routines still pending (`kPendingRoutines`, not held unless
VDL_CHARGE_PENDING is set) are counted apart. It counts the held routines
that are held from both sides (from below: every word of the range run or
declared left out on every path that returns, `kNotHeldFromBelow` listing
those not held so yet) and lists the routines still not held from below.

  python3 tools/charge_held/charge_held.py --run [-j N] [--build DIR]
  python3 tools/charge_held/charge_held.py --held FILE
  ... [--keep FILE]   keep the record the run made
  ... --run --pending  hold the pending routines too (VDL_CHARGE_PENDING; the
                       tests then fail where they are off) and list those of
                       them that no test runs
  ... --run --below    hold every routine from below (VDL_CHARGE_BELOW; the
                       tests then fail where a path leaves words unaccounted
                       for), the hostile-state run included, and print the
                       list of the routines that break it, to stand as
                       `kNotHeldFromBelow` (guest/testing/not_held_from_below.cpp)

The hostile-state run is left out: it enters routines from random states
and checks no result, so a routine it alone runs is not held by a test
(with --below it runs too, since its paths must hold as well). The check's
own test is left out always: its calls are made up.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ROUTINE = re.compile(r"GUEST_ROUTINE\(\s*([0-9A-Fa-f]{8})\s*,")
RANGE = re.compile(r"\{0x([0-9A-Fa-f]{8})u, 0x[0-9A-Fa-f]{8}u, (\d+), (true|false)\}")
ARRAY = re.compile(r"kPendingRoutines\{(.*?)\};", re.S)
BELOW = re.compile(r"kNotHeldFromBelow\[\] = \{(.*?)\};", re.S)
HEX = re.compile(r"0x([0-9A-Fa-f]{8})u")
LEFT_OUT = {"guest_hostile_state_test"}
# The check's own test makes up calls (and slips in them) on routines' ranges:
# it holds no routine and breaks some on purpose.
MADE_UP = {"guest_charge_check_test"}


def written_routines():
    """{start: source file} of every GUEST_ROUTINE of guest/ outside the tests."""
    found = {}
    for dirpath, dirs, files in os.walk(os.path.join(ROOT, "guest")):
        dirs[:] = [d for d in dirs if d not in ("tests", "testing")]
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8") as f:
                for m in ROUTINE.finditer(f.read()):
                    found.setdefault(int(m.group(1), 16), os.path.relpath(path, ROOT))
    return found


def ranged_routines():
    """{start: (count, stated)} of the routine ranges."""
    with open(os.path.join(ROOT, "guest", "testing", "routine_ranges.h"), encoding="utf-8") as f:
        return {int(a, 16): (int(n), s == "true") for a, n, s in RANGE.findall(f.read())}


def listed(pattern, name="charge_check.h"):
    with open(os.path.join(ROOT, "guest", "testing", name), encoding="utf-8") as f:
        m = pattern.search(f.read())
    return {int(a, 16) for a in HEX.findall(m.group(1))} - {0} if m else set()


def pending_routines():
    return listed(ARRAY)


def read_held(path):
    """({start: set of marks}, {start: set of marks from below}): "a" calls
    held by the stretches they named, "c" by count, "m" both in one case;
    from below "b" held, "x" some call broke it, "-" none held."""
    held, below = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            start = int(parts[0], 16)
            mark = parts[1] if len(parts) > 1 else "c"
            if mark != "-":
                held.setdefault(start, set()).update(mark)
            below.setdefault(start, set()).update(parts[2] if len(parts) > 2 else "-")
    return held, below


def run_held(build, jobs, path, pending, below=False):
    """Runs every built guest and boot test program with VDL_CHARGE_HELD set."""
    tests = os.path.abspath(os.path.join(build, "tests"))  # the programs run in that folder
    programs = sorted(
        os.path.join(tests, n)
        for n in os.listdir(tests)
        if n.startswith("guest_") and n.endswith("_test") and (below or n not in LEFT_OUT) and n not in MADE_UP
        and os.access(os.path.join(tests, n), os.X_OK) and os.path.isfile(os.path.join(tests, n))
    )
    if not programs:
        sys.exit("no guest test programs in %s (build the guest_*_test targets first)" % tests)
    env = dict(os.environ, VDL_CHARGE_HELD=path)
    env.pop("VDL_CHARGE_PENDING", None)
    if pending:
        env["VDL_CHARGE_PENDING"] = "1"
    env.pop("VDL_CHARGE_BELOW", None)
    if below:
        env["VDL_CHARGE_BELOW"] = "1"

    def one(program):
        done = subprocess.run([program, "--gtest_brief=1"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, cwd=tests)
        return program, done.returncode

    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for program, rc in pool.map(one, programs):
            if rc != 0:
                failed.append(os.path.basename(program))
    print("ran %d test programs" % len(programs), file=sys.stderr)
    if failed:
        print("failed (their record holds what they held before failing): %s" % ", ".join(failed), file=sys.stderr)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    group = ap.add_mutually_exclusive_group(required=True)
    group.add_argument("--held", help="a record made before")
    group.add_argument("--run", action="store_true", help="run the guest and boot tests first")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("-j", type=int, default=5)
    ap.add_argument("--keep", help="where to keep the record of --run")
    ap.add_argument("--pending", action="store_true", help="with --run: hold the pending routines too")
    ap.add_argument("--below", action="store_true",
                    help="with --run: hold every routine from below and print the routines that break it")
    args = ap.parse_args()

    if args.run:
        if args.keep:
            path = args.keep
            open(path, "w").close()
        else:
            fd, path = tempfile.mkstemp(prefix="vdl-held-", suffix=".txt")
            os.close(fd)
        run_held(args.build, args.j, path, args.pending, args.below)
    else:
        path = args.held
    held, below = read_held(path)
    if args.run and not args.keep:
        os.unlink(path)

    written = written_routines()
    ranges = ranged_routines()
    pending = pending_routines()
    ranged = sorted(a for a in written if a in ranges)
    apart = [a for a in ranged if a in pending]
    unheld = [a for a in ranged if a not in pending and a not in held]
    print("%d written routines, %d with a range, %d of them pending; held by the tests: %d; not held: %d"
          % (len(written), len(ranged), len(apart), len(ranged) - len(apart) - len(unheld), len(unheld)))
    marks = [held[a] for a in ranged if a in held]
    by_address = sum(1 for m in marks if m == {"a"})
    by_count = sum(1 for m in marks if m == {"c"})
    print("of the held: %d charge by address on every call held, %d by count, %d some calls each way"
          % (by_address, by_count, len(marks) - by_address - by_count))
    not_below = listed(BELOW, "not_held_from_below.cpp")
    both = [a for a in ranged if a in held and a not in not_below and "b" in below.get(a, ()) and
            "x" not in below.get(a, ())]
    print("held from both sides: %d; not held from below yet (kNotHeldFromBelow): %d" % (len(both), len(not_below)))
    broke = sorted(a for a in below if "x" in below[a])
    if args.below:
        print("routines a path of whose tests leaves words unaccounted for: %d" % len(broke))
        print("const u32 kNotHeldFromBelow[] = {")
        for i in range(0, len(broke), 9):
            print("    " + " ".join("0x%08Xu," % a for a in broke[i:i + 9]))
        print("};")
    else:
        stray = [a for a in broke if a not in not_below]
        if stray:
            print("not listed, and broken from below: %s" % " ".join("%08X" % a for a in stray))
        by_folder = {}
        for a in sorted(not_below):
            by_folder.setdefault(os.path.dirname(written.get(a, "?/?")), []).append(a)
        print("not held from below, by folder:")
        for folder in sorted(by_folder, key=lambda k: (-len(by_folder[k]), k)):
            print("  %s (%d): %s" % (folder, len(by_folder[folder]), " ".join("%08X" % a for a in by_folder[folder])))
    if unheld:
        print("held by no test, by folder:")
    by_file = {}
    for a in unheld:
        by_file.setdefault(os.path.dirname(written[a]), []).append(a)
    for folder in sorted(by_file, key=lambda k: (-len(by_file[k]), k)):
        starts = by_file[folder]
        print("%s (%d): %s" % (folder, len(starts), " ".join(
            "%08X%s" % (a, "" if ranges[a][1] else "*") for a in starts)))
    if args.pending:
        pending_unheld = [a for a in apart if a not in held]
        print("pending and run by no test: %d: %s" % (len(pending_unheld), " ".join("%08X" % a for a in pending_unheld)))
    if any(not ranges[a][1] for a in unheld):
        print("(* the range ends before the next routine's start: the description states no length)")


if __name__ == "__main__":
    main()
