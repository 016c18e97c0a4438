"""tools/unentered_table.py's reading of the README and of a union, and the
README figures it checks and writes, on a small README of its own."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import unentered_table as ut  # noqa: E402

README = """# A set

## What the whole runs cover

| folder | before | now | why |
|---|---|---|---|
| `gamma` | 1 / 1 | 1 / 1 | (a) 0x80000900: kept as it stands |

## Every folder: the routines no run enters, and why

<!-- unentered_table: figures -->
Of the 99 routines.
<!-- unentered_table: end -->

<!-- unentered_table: direct-call runs -->
- `whole_pokes_test.cpp`, the pokes' road
<!-- unentered_table: end -->

<!-- unentered_table: self-built roads -->
- 0x80000800, `whole_builds_test.cpp`: a routine only a table the script writes holds
<!-- unentered_table: end -->

<!-- unentered_table: varying -->
- 0x80000300, an encoder: its run sends the message in some runs only
- 0x80000400, a decoder entered in some runs only (see its row)
<!-- unentered_table: end -->

| folder | entered / written | not entered, by reason |
|---|---|---|
| `alpha` | 9 / 9 | (a) 0x80000200: no caller, unlike 0x80000999; (e) 0x80000400, 0x80000500: a road the set lacks |
| `beta` | 0 / 1 | - |

Of the 1 routines these rows name, 1 are (a), 0 (b), 0 (c), 0 (d) and 0
(e).
"""

# 0x80000700 is written through a folder's macro; the others with their own
# address. 0x80000300 varies and no row names it: entered, though the union
# lacks it. 0x80000400 varies and a row names it: not entered, though the
# union holds it. 0x80000800 stands only on the road that the builds' run
# makes for itself, whose other routine 0x80000100 the road's run enters too;
# 0x80000600 and 0x80000A00 only a direct call enters (a figure apart from
# the self-built road's one).
ROUTINES = {0x80000100: "alpha", 0x80000200: "alpha", 0x80000300: "alpha", 0x80000400: "alpha",
            0x80000500: "alpha", 0x80000600: "beta", 0x80000700: "beta", 0x80000800: "beta",
            0x80000A00: "beta"}
LITERAL = set(ROUTINES) - {0x80000700}
TESTS = {
    "core_whole_road_test.Road.Plain": ("passed", {0x80000100, 0x80000400, 0x80000700}),
    "core_whole_pokes_test.Pokes.Call": ("passed", {0x80000600, 0x80000700, 0x80000A00}),
    "core_whole_builds_test.Builds.Table": ("passed", {0x80000100, 0x80000800}),
}


def quiet(f, *args):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        result = f(*args)
    return result, out.getvalue()


class ReadmeTest(unittest.TestCase):
    def test_lists(self):
        r = ut.Readme(README)
        self.assertEqual(r.direct_runs(), ["core_whole_pokes_test"])
        self.assertEqual(r.varying(), [0x80000300, 0x80000400])
        self.assertEqual(r.self_built(), {0x80000800: {"core_whole_builds_test"}})
        two = README.replace("`whole_builds_test.cpp`:", "`whole_builds_test.cpp`, `whole_more_test.cpp`:")
        self.assertEqual(ut.Readme(two).self_built(), {0x80000800: {"core_whole_builds_test", "core_whole_more_test"}})

    def test_bad_lists_are_refused(self):
        cases = [
            ("an empty list", README.replace("- `whole_pokes_test.cpp`, the pokes' road\n", "")),
            ("a line naming no run", README.replace("- `whole_pokes_test.cpp`", "- the pokes' road")),
            ("no end mark", README.replace("(see its row)\n<!-- unentered_table: end -->", "(see its row)")),
            ("no list", README.replace("direct-call runs", "direct runs")),
        ]
        for what, text in cases:
            with self.subTest(what):
                with self.assertRaises(ValueError):
                    ut.Readme(text).direct_runs()

    def test_varying_routines_without_a_reason_are_refused(self):
        line = "- 0x80000300, an encoder: its run sends the message in some runs only\n"
        cases = [
            ("no reason", README.replace(line, "- 0x80000300, an encoder\n")),
            ("an empty reason", README.replace(line, "- 0x80000300, an encoder: \n")),
            ("its row, which no row is", README.replace(line, "- 0x80000300, an encoder (see its row)\n")),
            ("no routine", README.replace(line, "- an encoder: its run sends the message in some runs only\n")),
            ("an empty list", README.replace(line, "").replace(
                "- 0x80000400, a decoder entered in some runs only (see its row)\n", "")),
        ]
        for what, text in cases:
            with self.subTest(what):
                with self.assertRaises(ValueError):
                    ut.Readme(text).varying()
        # A row that names it gives the reason.
        self.assertEqual(ut.Readme(README.replace(line, "- 0x80000200, an encoder (see its row)\n")).varying(),
                         [0x80000200, 0x80000400])

    def test_bad_self_built_lists_are_refused(self):
        line = "- 0x80000800, `whole_builds_test.cpp`: a routine only a table the script writes holds\n"
        cases = [
            ("an empty list", README.replace(line, "")),
            ("a line naming no run", README.replace(line, line.replace(", `whole_builds_test.cpp`", ""))),
            ("runs not parted by commas", README.replace(line, line.replace("`:", "` `whole_more_test.cpp`:"))),
            ("a line with no reason", README.replace(line, "- 0x80000800, `whole_builds_test.cpp`:\n")),
            ("a routine twice", README.replace(line, line + line.replace("builds", "other"))),
            ("no list", README.replace("self-built roads", "built roads")),
        ]
        for what, text in cases:
            with self.subTest(what):
                with self.assertRaises(ValueError):
                    ut.Readme(text).self_built()

    def test_tally_counts_the_clause_heads_of_the_folder_table(self):
        r = ut.Readme(README)
        # 0x80000999 stands after the clause's colon, 0x80000900 in a table
        # above: neither counts.
        self.assertEqual(r.tally_of_rows(), {"a": 1, "b": 0, "c": 0, "d": 0, "e": 2})
        self.assertEqual(r.tally_text()[1], [1, 1, 0, 0, 0, 0])

    def test_rows_of_the_kept_table_carry_no_figure(self):
        names = [row[2] for row in ut.Readme(README).rows()]
        self.assertEqual(names, [["alpha"], ["beta"]])


class UnionTest(unittest.TestCase):
    def test_blocks_by_test(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("# p.S.A passed\n80000100\n80000200\n# p.S.B skipped\n# p.S.A failed\n80000300\n")
        try:
            tests = ut.read_union(f.name)
        finally:
            os.unlink(f.name)
        # A test twice keeps the worse status and every routine.
        self.assertEqual(tests, {"p.S.A": ("failed", {0x80000100, 0x80000200, 0x80000300}),
                                 "p.S.B": ("skipped", set())})
        problems = ut.completeness(tests, ["p.S.A", "p.S.B", "p.S.C"])
        self.assertEqual(problems, [
            "1 whole runs missing from the union:", "  p.S.C",
            "1 whole runs skipped, each saying why in its skip line (the union holds what they entered before):",
            "  p.S.B",
            "1 whole runs failed (the union holds what they entered before):", "  p.S.A"])
        self.assertEqual(ut.completeness({"p.S.A": ("passed", set())}, ["p.S.A"]), [])

    def test_the_whole_runs_are_listed_without_a_log_in_the_build_folder(self):
        # ctest writes Testing/Temporary/LastTest.log where it lists: in the
        # build folder, from the suite's last test, it would empty the run's.
        with tempfile.TemporaryDirectory() as build:
            with open(os.path.join(build, "CTestTestfile.cmake"), "w") as f:
                f.write('add_test(p.S.A "true")\nset_tests_properties(p.S.A PROPERTIES LABELS "whole_union")\n'
                        'add_test("p.S.B 2" "true")\nset_tests_properties("p.S.B 2" PROPERTIES LABELS "whole_union")\n'
                        'add_test(p.S.C "true")\nset_tests_properties(p.S.C PROPERTIES LABELS "other")\n')
            self.assertEqual(ut.listed_tests(build), ["p.S.A", "p.S.B"])
            self.assertEqual(os.listdir(build), ["CTestTestfile.cmake"])

    def test_a_passed_run_that_entered_nothing_is_named(self):
        # A suite's shared run that never reached the union leaves its tests'
        # blocks empty: those that passed are named, the skipped and the
        # failed ones (told by completeness) and those not listed are not.
        tests = {"p.S.A": ("passed", set()), "p.S.B": ("passed", {0x80000100}), "p.S.C": ("skipped", set()),
                 "q.S.D": ("passed", set())}
        self.assertEqual(ut.empty_blocks(tests, ["p.S.A", "p.S.B", "p.S.C"]),
                         ["1 whole runs passed but entered no routine (their runs never reached the union):",
                          "  p.S.A"])
        self.assertEqual(ut.empty_blocks({"p.S.B": ("passed", {0x80000100})}, ["p.S.B"]), [])


class CheckOfTheUnionTest(unittest.TestCase):
    """--check as ctest runs it, on unions of three listed whole runs: it
    fails where a run failed or passed and entered nothing, and skips (77)
    only where runs are missing or skipped, naming them."""

    def check(self, union_text):
        listed = list(TESTS)
        with tempfile.TemporaryDirectory() as d:
            union = os.path.join(d, "whole-union.txt")
            readme = os.path.join(d, "README.md")
            with open(union, "w") as f:
                f.write(union_text)
            with open(readme, "w") as f:
                f.write(README)
            argv, listed_tests = sys.argv, ut.listed_tests
            sys.argv = ["unentered_table.py", "--check", "--build", d, "--union", union, "--readme", readme]
            ut.listed_tests = lambda build: listed if build == d else []
            try:
                return quiet(ut.main)
            finally:
                sys.argv, ut.listed_tests = argv, listed_tests

    def test_failed_runs_fail_and_skipped_or_missing_ones_skip(self):
        road, pokes, builds = list(TESTS)
        a, b, c = "# %s %%s\n80000100\n" % road, "# %s %%s\n80000200\n" % pokes, "# %s %%s\n80000300\n" % builds
        named = "  %s\n" % pokes
        cases = [
            ("an empty passed block", a % "passed" + "# %s passed\n" % pokes + c % "passed", 1,
             "1 whole runs passed but entered no routine (their runs never reached the union):\n" + named),
            ("a failed run", a % "passed" + b % "failed" + c % "passed", 1,
             "1 whole runs failed (the union holds what they entered before):\n" + named),
            ("a failed run beside a skipped one", a % "skipped" + b % "failed" + c % "passed", 1, named),
            ("a failed run beside a missing one", b % "failed" + c % "passed", 1, named),
            ("a skipped run", a % "passed" + b % "skipped" + c % "passed", ut.SKIP,
             "1 whole runs skipped, each saying why in its skip line (the union holds what they entered "
             "before):\n" + named),
            ("a missing run", a % "passed" + c % "passed", ut.SKIP, "1 whole runs missing from the union:\n" + named),
        ]
        for what, union, code, said in cases:
            with self.subTest(what):
                got, out = self.check(union)
                self.assertEqual(got, code, out)
                self.assertIn(said, out)
                self.assertEqual("the README's figures are not compared" in out, code == ut.SKIP, out)


class FiguresTest(unittest.TestCase):
    def count(self, text=README):
        r = ut.Readme(text)
        return r, ut.Count(ROUTINES, LITERAL, TESTS, r)

    def test_the_count(self):
        _, c = self.count()
        self.assertEqual(c.entered, {0x80000100, 0x80000300, 0x80000600, 0x80000700, 0x80000800, 0x80000A00})
        self.assertEqual(c.own, {0x80000100, 0x80000300, 0x80000700})
        self.assertEqual(c.only_direct, {0x80000600, 0x80000A00})
        self.assertEqual(c.only_self_built, {0x80000800})
        self.assertEqual(c.stale_self_built, [])
        self.assertEqual(" ".join(c.paragraph()),
                         "Of the 9 routines, 8 written with their own address and 1 through a folder's macro (the "
                         "state stubs, the swing groups), 6 are entered (5 of the 8 written with their own address): "
                         "3 by the program's own roads (2 written with their own address), 2 only by a script's "
                         "direct call (2 written with their own address) and 1 only by a road a script builds for "
                         "itself (1 written with their own address).")
        self.assertEqual(c.folder_figure(["alpha"]), (2, 5))
        self.assertEqual(c.folder_figure(["alpha", "beta"]), (6, 9))

    def test_a_self_built_road_holds_only_what_its_run_alone_enters(self):
        # The listed routine entered by another own run, by a direct-call
        # run, by no run, or by its run alone through two of its tests; and
        # a listed address that is no routine.
        builds = "core_whole_builds_test.Builds.Table"
        cases = [
            ("another own run", {**TESTS, "core_whole_road_test.Road.Plain": ("passed", {0x80000100, 0x80000800})},
             ["0x80000800 is entered by core_whole_road_test too"], "own"),
            ("a direct call", {**TESTS, "core_whole_pokes_test.Pokes.Call": ("passed", {0x80000600, 0x80000800})},
             ["0x80000800 is entered by core_whole_pokes_test too"], "own"),
            ("no run", {**TESTS, builds: ("passed", {0x80000100})},
             ["0x80000800 is not entered by core_whole_builds_test"], "none"),
            ("its run alone, twice", {**TESTS, "core_whole_builds_test.Builds.Again": ("passed", {0x80000800})}, [],
             "apart"),
            # Entered by a direct-call run alone: not by its own run.
            ("a direct call alone", {**TESTS, builds: ("passed", {0x80000100}),
                                     "core_whole_pokes_test.Pokes.Call": ("passed", {0x80000600, 0x80000800})},
             ["0x80000800 is not entered by core_whole_builds_test"], "direct"),
            # Two runs listed: one of them or both may enter it, no other run.
            ("one of two runs", TESTS, [], "apart", 2),
            ("both of two runs", {**TESTS, "core_whole_more_test.More.Table": ("passed", {0x80000800})}, [], "apart", 2),
            ("neither of two runs", {**TESTS, builds: ("passed", {0x80000100})},
             ["0x80000800 is not entered by core_whole_builds_test or core_whole_more_test"], "none", 2),
            ("two runs and another", {**TESTS, "core_whole_road_test.Road.Plain": ("passed", {0x80000800})},
             ["0x80000800 is entered by core_whole_road_test too"], "own", 2),
        ]
        for what, tests, stale, where, *runs in cases:
            with self.subTest(what):
                text = README
                if runs:
                    text = README.replace("`whole_builds_test.cpp`:", "`whole_builds_test.cpp`, `whole_more_test.cpp`:")
                r = ut.Readme(text)
                c = ut.Count(ROUTINES, LITERAL, tests, r)
                self.assertEqual(c.stale_self_built, stale)
                # A stale list fails the check and writes nothing; the routine
                # counts where the runs put it.
                self.assertEqual(0x80000800 in c.only_self_built, where == "apart")
                self.assertEqual(0x80000800 in c.own, where == "own")
                self.assertEqual(0x80000800 in c.only_direct, where == "direct")
                self.assertEqual(0x80000800 in c.entered, where != "none")
                if stale:
                    code, out = quiet(ut.check, r, c)
                    self.assertEqual(code, 1)
                    self.assertIn(stale[0], out)
                    with tempfile.TemporaryDirectory() as d:
                        path = os.path.join(d, "README.md")
                        with open(path, "w") as f:
                            f.write(text)
                        self.assertEqual(quiet(ut.write, r, c, path)[0], 1)
                        with open(path) as f:
                            self.assertEqual(f.read(), text)
        c = ut.Count({a: f for a, f in ROUTINES.items() if a != 0x80000800}, LITERAL, TESTS, ut.Readme(README))
        self.assertEqual(c.stale_self_built, ["0x80000800 is no routine of the program"])
        with self.assertRaises(ValueError):
            ut.Count(ROUTINES, LITERAL, TESTS, ut.Readme(README.replace("- 0x80000300, an", "- 0x80000800, an")))

    def test_check_then_write_then_check(self):
        r, c = self.count()
        code, out = quiet(ut.check, r, c)
        self.assertEqual(code, 1)
        self.assertIn("4 of the README's 4 figures differ", out)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "README.md")
            with open(path, "w") as f:
                f.write(README)
            quiet(ut.write, r, c, path)
            with open(path) as f:
                text = f.read()
        self.assertIn("| `alpha` | 2 / 5 | (a) 0x80000200", text)
        self.assertIn("| `beta` | 4 / 4 | - |", text)
        self.assertIn("Of the 3 routines these rows name, 1 are (a), 0 (b), 0 (c), 0 (d) and 2 (e).\n", text)
        self.assertIn("<!-- unentered_table: figures -->\nOf the 9 routines, 8 written", text)
        self.assertIn("1 only by a road a script\nbuilds for itself (1 written with their own address).\n", text)
        self.assertEqual(text.count("\n"), README.count("\n") + 4)  # the paragraph's six lines, the tally's one
        r2, c2 = self.count(text)
        code, out = quiet(ut.check, r2, c2)
        self.assertEqual(code, 0, out)
        self.assertIn("0 of the README's 4 figures differ", out)
        # One figure off again, and only it is told.
        code, out = quiet(ut.check, *self.count(text.replace("| `beta` | 4 / 4 |", "| `beta` | 3 / 4 |")))
        self.assertEqual(code, 1)
        self.assertIn("1 of the README's 4 figures differ", out)
        self.assertIn("the row of beta", out)


if __name__ == "__main__":
    unittest.main()
