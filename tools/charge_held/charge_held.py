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
                       routines a path of which breaks it call by call: those
                       whose places hold them (below) as `kHeldByPlaces`
                       (guest/testing/held_by_places.cpp), the rest as
                       `kNotHeldFromBelow` (guest/testing/not_held_from_below.cpp)
  ... --run --below --write   and write the two lists into their files
  ... --run --check-below     the same run, failing (exit 1) where the two
                       lists are not what it finds: a routine held by
                       neither, a listed one its tests now hold, a routine
                       held by its places whose places no longer hold it

By its places: the guest tests record, for every call of a routine that
charges by count, entered at its start and returned, what it charged at
each place of its sources (a place's k-th charge since a loop pass being a
place of its own) and the sites of the calls it made (VDL_CHARGE_PLACES).
Added up over every call of every test program, a routine's places hold it
from below when each place charged one amount, every call ran what its
places, its calls' pairs and its return's pair charged, and those add up
to its range's words: then a path that leaves out words leaves out what
the routine's other paths charge at the places it does not reach, and a
word more or less at any place the tests reach breaks the sum.

The hostile-state run is left out: it enters routines from random states
and checks no result, so a routine it alone runs is not held by a test
(with --below it runs too, since its paths must hold as well). The check's
own tests are left out always: their calls are made up.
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
PLACES = re.compile(r"kHeldByPlaces\[\] = \{(.*?)\};", re.S)
LUMPS = re.compile(r"kLumpsLeft\[\] = \{(.*?)\};", re.S)
# The lines of the two records, as the check writes them.
HELD_LINE = re.compile(r"^[0-9A-F]{8}( [-amc]( [-bx]( [-l])?)?)?\n?$")
PLACES_LINE = re.compile(r"^(R [0-9A-F]{8} \d+ \d+ \d+|p \S+#\d+ -?\d+(,-?\d+)*|s [0-9A-F]{8})\n?$")
HEX = re.compile(r"0x([0-9A-Fa-f]{8})u")
LEFT_OUT = {"guest_hostile_state_test"}
# The check's own tests make up calls (and slips in them) on routines' ranges:
# they hold no routine and break some on purpose.
MADE_UP = {"guest_charge_check_test", "guest_lump_check_test"}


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
    """({start: set of marks}, {start: set of marks from below}, {start:
    set of lump marks}): "a" calls held by the stretches they named, "c" by
    count, "m" both in one case; from below "b" held, "x" some call broke
    it, "-" none held; "l" some call charged words at a place its path does
    not run them, "-" none."""
    held, below, lumps = {}, {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if not HELD_LINE.match(line):
                sys.exit("%s: a damaged line (a write cut short?): %r" % (path, line))
            start = int(parts[0], 16)
            mark = parts[1] if len(parts) > 1 else "c"
            if mark != "-":
                held.setdefault(start, set()).update(mark)
            below.setdefault(start, set()).update(parts[2] if len(parts) > 2 else "-")
            lumps.setdefault(start, set()).update(parts[3] if len(parts) > 3 else "-")
    return held, below, lumps


def check_lumps(listed_lumps, lumps):
    """1 where kLumpsLeft lists a routine that the tests reached and never
    broke (the list must shrink as routines are mended), each printed; 0
    when every listed routine the tests reach still breaks the rule. A
    listed routine no guest test reaches is counted apart (a whole-game run
    may reach it); a routine breaking it unlisted fails its own tests."""
    reached = [a for a in sorted(listed_lumps) if a in lumps]
    clean = [a for a in reached if "l" not in lumps[a]]
    print("kLumpsLeft: %d listed, %d reached by the guest tests, %d of them still charging where their paths do "
          "not run; %d reached by no guest test" % (len(listed_lumps), len(reached), len(reached) - len(clean),
                                                   len(listed_lumps) - len(reached)))
    if clean:
        for a in clean:
            print("%08X: listed in kLumpsLeft, but every call its tests made charges where its path runs" % a)
        print("%d differences; to write the list: python3 tools/charge_held/charge_held.py --run --below "
              "--write-lumps" % len(clean))
        return 1
    if not lumps or (listed_lumps and not reached):
        print("no routine compared")
        return 1
    return 0


def read_places(path):
    """{start: record} of the routines' places: the range's words, the calls
    recorded, how many charged off their places, {place: amounts}, sites."""
    records = {}
    rec = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if not PLACES_LINE.match(line):
                sys.exit("%s: a damaged line (a write cut short?): %r" % (path, line))
            if parts[0] == "R":
                start = int(parts[1], 16)
                rec = records.setdefault(start, {"words": int(parts[2]), "calls": 0, "off": 0, "places": {},
                                                 "sites": set()})
                rec["calls"] += int(parts[3])
                rec["off"] += int(parts[4])
            elif parts[0] == "p" and rec is not None:
                rec["places"].setdefault(parts[1], set()).update(int(a) for a in parts[2].split(","))
            elif parts[0] == "s" and rec is not None:
                rec["sites"].add(int(parts[1], 16))
    return records


def places_hold(rec):
    """(held, what the places charge in words, why not): a routine's places
    hold it when each charged one amount, no call charged off them, and the
    amounts with 2 words for each call's site and 2 for the return are its
    range's words."""
    if rec is None or rec["calls"] == 0:
        return False, 0, "no call recorded"
    if rec["off"]:
        return False, 0, "%d of %d calls charge off their places" % (rec["off"], rec["calls"])
    two = sorted(k for k, v in rec["places"].items() if len(v) > 1)
    if two:
        return False, 0, "a place charges two amounts: %s" % two[0]
    words = sum(next(iter(v)) for v in rec["places"].values()) + 2 * len(rec["sites"]) + 2
    if words != rec["words"]:
        return False, words, "its places charge %d words of its range's %d" % (words, rec["words"])
    return True, words, ""


def guest_programs():
    """The names of every guest and boot test program the sources make."""
    names = set()
    guest = os.path.join(ROOT, "guest")
    for folder in os.listdir(guest):
        tests = os.path.join(guest, folder, "tests") if folder != "tests" else guest + "/tests"
        if not os.path.isdir(tests):
            continue
        for name in os.listdir(tests):
            if name.endswith("_test.cpp"):
                stem = name[:-len(".cpp")]
                names.add("guest_%s" % stem if folder == "tests" else "guest_%s_%s" % (folder, stem))
    return names


def run_held(build, jobs, path, pending, below=False, places=None, whole=False):
    """Runs every built guest and boot test program with VDL_CHARGE_HELD set;
    with `whole`, exits 77 unless every one the sources make is built."""
    tests = os.path.abspath(os.path.join(build, "tests"))  # the programs run in that folder
    if whole:
        missing = sorted(n for n in guest_programs() - MADE_UP
                         if not os.access(os.path.join(tests, n), os.X_OK))
        if missing:
            print("skipped: %d guest test programs are not built (%s%s)"
                  % (len(missing), ", ".join(missing[:5]), ", ..." if len(missing) > 5 else ""))
            sys.exit(77)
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
    env.pop("VDL_CHARGE_PLACES", None)
    if places:
        env["VDL_CHARGE_PLACES"] = places

    def one(program):
        done = subprocess.run([program, "--gtest_brief=1"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, cwd=tests)
        return program, done.returncode

    failed, killed = [], []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for program, rc in pool.map(one, programs):
            if rc < 0:
                killed.append(os.path.basename(program))
            elif rc != 0:
                failed.append(os.path.basename(program))
    if killed:
        # A program that could not write its record whole ends itself so: what
        # the records hold is not what the tests held.
        sys.exit("killed, their records not whole (a full disk?): %s" % ", ".join(killed))
    print("ran %d test programs" % len(programs), file=sys.stderr)
    if failed and below:
        # Held from below in full, the programs fail wherever a listed routine breaks: only the count is news.
        print("%d of them failed, as the listed routines break from below" % len(failed), file=sys.stderr)
    elif failed:
        print("failed (their record holds what they held before failing): %s" % ", ".join(failed), file=sys.stderr)


def array_text(name, starts):
    lines = ["const u32 %s[] = {" % name]
    for i in range(0, len(starts), 9):
        lines.append("    " + " ".join("0x%08Xu," % a for a in starts[i:i + 9]))
    if not starts:
        lines.append("    0,")
    lines.append("};")
    count = "sizeof %s / sizeof %s[0]" % (name, name) if starts else "0"
    lines.append("const size_t %sCount = %s;" % (name, count))
    return "\n".join(lines)


def print_list(name, starts):
    print(array_text(name, starts))


def write_list(file, name, starts):
    path = os.path.join(ROOT, "guest", "testing", file)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    pattern = re.compile(r"const u32 %s\[\] = \{.*?\};\nconst size_t %sCount = [^;]*;" % (name, name), re.S)
    if not pattern.search(text):
        sys.exit("%s holds no list %s" % (path, name))
    text = pattern.sub(lambda m: array_text(name, sorted(starts)), text, count=1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    print("wrote %d routines into %s" % (len(starts), os.path.relpath(path, ROOT)))


def check_lists(found_not, found_places, not_below, by_places, places, below):
    """1 where the lists differ from what the run found, each difference
    printed; 0 when they agree."""
    faults = []
    found_not, found_places = set(found_not), set(found_places)

    def call_by_call(a):
        marks = below.get(a, ())
        return "b" in marks and "x" not in marks

    for a in sorted(by_places):
        if a in found_places:
            continue
        if a in found_not:
            why = places_hold(places.get(a))[2]
        elif call_by_call(a):
            why = "every path its tests take holds it call by call"
        else:
            why = "no test holds it"
        faults.append("%08X: listed as held by its places, but %s" % (a, why))
    for a in sorted(not_below):
        if a in found_places:
            faults.append("%08X: listed in kNotHeldFromBelow, but its places hold it" % a)
        elif call_by_call(a):
            faults.append("%08X: listed in kNotHeldFromBelow, but every path its tests take holds it call by call" % a)
    for a in sorted(found_not - not_below - by_places):
        faults.append("%08X: a path leaves words unaccounted for, and %s"
                      % (a, places_hold(places.get(a))[2] or "its places do not hold it"))
    for a in sorted(found_places - by_places - not_below):
        faults.append("%08X: held by its places, but not listed in kHeldByPlaces" % a)
    print("held by their places: %d of the %d listed" % (len(found_places & by_places), len(by_places)))
    if faults:
        print("\n".join(faults))
        print("%d differences; to write the lists: python3 tools/charge_held/charge_held.py --run --below --write"
              % len(faults))
        return 1
    if not found_places and not found_not and not any(call_by_call(a) for a in below):
        print("no routine compared")
        return 1
    return 0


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
    ap.add_argument("--write", action="store_true", help="with --below: write the two lists into their files")
    ap.add_argument("--check-below", action="store_true",
                    help="with --run: fail where the lists of the routines held from below are not what it finds")
    ap.add_argument("--places", help="with --held: the record of the places made before")
    ap.add_argument("--write-lumps", action="store_true",
                    help="write kLumpsLeft (guest/testing/lumps_left.cpp) as the listed routines that a call of "
                    "the run still broke")
    args = ap.parse_args()
    if args.check_below:
        args.below = True

    places_path = args.places
    if args.run:
        if args.keep:
            path = args.keep
            open(path, "w").close()
        else:
            fd, path = tempfile.mkstemp(prefix="vdl-held-", suffix=".txt")
            os.close(fd)
        if args.below:
            fd, places_path = tempfile.mkstemp(prefix="vdl-places-", suffix=".txt")
            os.close(fd)
        run_held(args.build, args.j, path, args.pending, args.below, places_path, args.check_below)
    else:
        path = args.held
    held, below, lumps = read_held(path)
    if args.run and not args.keep:
        os.unlink(path)
    places = read_places(places_path) if places_path else {}
    if args.run and places_path:
        os.unlink(places_path)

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
    by_places = listed(PLACES, "held_by_places.cpp")
    both = [a for a in ranged if a in held and a not in not_below and
            (a in by_places or ("b" in below.get(a, ()) and "x" not in below.get(a, ())))]
    print("held from both sides: %d (%d of them by their places); not held from below yet (kNotHeldFromBelow): %d"
          % (len(both), len([a for a in both if a in by_places]), len(not_below)))
    broke = sorted(a for a in below if "x" in below[a])
    if args.below:
        found_places = [a for a in broke if places_hold(places.get(a))[0]]
        found_not = [a for a in broke if a not in found_places]
        print("routines a path of whose tests leaves words unaccounted for: %d; held by their places: %d; "
              "not held from below: %d" % (len(broke), len(found_places), len(found_not)))
        if args.check_below:
            rc = check_lists(found_not, found_places, not_below, by_places, places, below)
            sys.exit(check_lumps(listed(LUMPS, "lumps_left.cpp"), lumps) or rc)
        if args.write:
            write_list("not_held_from_below.cpp", "kNotHeldFromBelow", found_not)
            write_list("held_by_places.cpp", "kHeldByPlaces", found_places)
        else:
            print_list("kNotHeldFromBelow", found_not)
            print_list("kHeldByPlaces", found_places)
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
    if args.write_lumps:
        # Only shrinks: a listed routine stays while a call breaks it or no
        # guest test reaches it (a whole-game run may).
        left = listed(LUMPS, "lumps_left.cpp")
        write_list("lumps_left.cpp", "kLumpsLeft", [a for a in left if "l" in lumps.get(a, ()) or a not in lumps])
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
