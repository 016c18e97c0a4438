"""tools/charge_held/charge_held.py's sum of a routine's places over the
test programs' records, and its comparison with the two lists, on small
records of its own."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "charge_held"))
import charge_held as ch  # noqa: E402

# Two programs' records of 0x800CF428 (12 words): one took the early
# return (4 at the test), one the whole path (the test, a step twice, a
# call's site); 4 + 2 + 2 + the site's 2 + the return's 2 = 12.
RECORD = """R 800CF428 12 1 0
p a.cpp:10#0 4
R 800CF428 12 2 0
p a.cpp:10#0 4
p a.cpp:12#0 2
p a.cpp:12#1 2
s 800CF440
"""


def places_of(text):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(text)
    try:
        return ch.read_places(f.name)
    finally:
        os.unlink(f.name)


class PlacesTest(unittest.TestCase):
    def test_the_places_of_every_record_add_up_to_the_range(self):
        rec = places_of(RECORD)[0x800CF428]
        self.assertEqual(rec["calls"], 3)
        self.assertEqual(ch.places_hold(rec), (True, 12, ""))

    def test_a_word_more_or_less_at_any_place_breaks_the_sum(self):
        cases = (
            ("-1 at the helper's second step", "p a.cpp:12#1 2", "p a.cpp:12#1 1", "11 words"),
            ("+1 at the helper's second step", "p a.cpp:12#1 2", "p a.cpp:12#1 3", "13 words"),
            ("-1 at the early return's test", "p a.cpp:10#0 4\nR", "p a.cpp:10#0 3\nR", "two amounts"),
            ("a call's site fewer", "s 800CF440\n", "", "10 words"),
        )
        for what, old, new, why in cases:
            with self.subTest(what):
                held, _, said = ch.places_hold(places_of(RECORD.replace(old, new, 1))[0x800CF428])
                self.assertFalse(held)
                self.assertIn(why, said)

    def test_a_call_off_its_places_or_no_call_holds_nothing(self):
        held, _, why = ch.places_hold(places_of(RECORD.replace("R 800CF428 12 2 0", "R 800CF428 12 2 1"))[0x800CF428])
        self.assertFalse(held)
        self.assertIn("1 of 3 calls charge off their places", why)
        self.assertFalse(ch.places_hold(None)[0])

    def test_a_record_cut_short_is_refused(self):
        # A write cut short (a full disk) leaves part of a line before the
        # next program's record.
        with self.assertRaises(SystemExit) as held:
            places_of(RECORD.replace("s 800CF440\n", "s 800C"))
        self.assertIn("damaged line", str(held.exception))
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("800CF428 c b\n8080000470 c b\n")
        try:
            with self.assertRaises(SystemExit) as held:
                ch.read_held(f.name)
            self.assertIn("8080000470", str(held.exception))
        finally:
            os.unlink(f.name)

    def test_the_lists_are_held_to_what_the_run_found(self):
        places = places_of(RECORD)
        below = {0x800CF428: {"x"}, 0x80012C1C: {"b"}, 0x80012FE4: {"x"}}
        cases = (
            # (found not held, found by places, kNotHeldFromBelow, kHeldByPlaces, differences)
            ([0x80012FE4], [0x800CF428], {0x80012FE4}, {0x800CF428}, 0),
            ([0x80012FE4], [0x800CF428], {0x80012FE4}, set(), 1),  # held by its places, not listed
            ([0x80012FE4], [0x800CF428], {0x80012FE4, 0x800CF428}, set(), 1),  # listed as not held
            ([0x80012FE4], [0x800CF428], set(), {0x800CF428}, 1),  # broken and listed nowhere
            ([0x80012FE4], [0x800CF428], {0x80012FE4, 0x80012C1C}, {0x800CF428}, 1),  # held call by call
            ([0x80012FE4], [0x800CF428], {0x80012FE4}, {0x800CF428, 0x80012FE4}, 1),  # its places do not hold
        )
        for found_not, found_places, not_below, by_places, want in cases:
            with self.subTest(not_below=sorted(not_below), by_places=sorted(by_places)):
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    rc = ch.check_lists(found_not, found_places, not_below, by_places, places, below)
                self.assertEqual(rc, 1 if want else 0, out.getvalue())
                if want:
                    self.assertIn("%d differences" % want, out.getvalue())

    def test_a_listed_lump_that_its_tests_no_longer_break_is_found(self):
        # Three routines listed; the record's fourth field says whether a
        # call broke the lump rule ("l") or none did ("-").
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("800CF428 c b l\n80012C1C c b -\n80012C1C c b -\n80012FE4 a x -\n80012FE4 a x l\n")
        try:
            _, _, lumps = ch.read_held(f.name)
        finally:
            os.unlink(f.name)
        cases = (
            # (kLumpsLeft, differences): 0x80012FE4 broke on one call of two,
            # 0x80012C1C on none, 0x800D0000 is reached by no test.
            ({0x800CF428, 0x80012FE4}, 0),
            ({0x800CF428, 0x80012FE4, 0x800D0000}, 0),
            ({0x800CF428, 0x80012C1C}, 1),
        )
        for listed_lumps, want in cases:
            with self.subTest(listed=sorted(listed_lumps)):
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    rc = ch.check_lumps(listed_lumps, lumps)
                self.assertEqual(rc, 1 if want else 0, out.getvalue())
                if want:
                    self.assertIn("80012C1C: listed in kLumpsLeft", out.getvalue())
        # Nothing compared: an empty record, or a list none of whose
        # routines the tests reached.
        for listed_lumps, record in (({0x800CF428}, {}), ({0x800D0000}, lumps)):
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                self.assertEqual(ch.check_lumps(listed_lumps, record), 1)
            self.assertIn("no routine compared", out.getvalue())


if __name__ == "__main__":
    unittest.main()
