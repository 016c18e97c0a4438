// The hinges: commands at rest, the pull of the swing step with each hinge's
// own gain, the stops and bounces at the ends of the current side with the
// bounce sound at the second point, the pause, and the follow command of the
// third hinge with its target from a player's track.
#include "guest/hinged_parts/tests/hinged_parts_test.h"

using namespace hinged_test;

namespace {

class HingeSwingsTest : public HingedTest {
 protected:
  void SetUp() override {
    HingedTest::SetUp();
    stub(kSecondPoint);
    stub_ret(kSoundCodePick, 0xABCD8001u);  // low half sign-extended: 0xFFFF8001
    stub(kSoundRequest);
  }
  void part(u16 swing, s16 rate, s16 angle) {
    poke16(kPart + HINGE_SWING, swing);
    poke16(kPart + HINGE_RATE, u16(rate));
    poke16(kPart + PART_ANGLE_Z, u16(angle));
  }
  void expect(u16 swing, s16 rate, s16 angle) {
    EXPECT_EQ(peek16(kPart + HINGE_SWING), swing);
    EXPECT_EQ(s16(peek16(kPart + HINGE_RATE)), rate);
    EXPECT_EQ(s16(peek16(kPart + PART_ANGLE_Z)), angle);
  }
  // The sound requested, or -1 when none was; its pick and the point first.
  s32 sound() {
    if (count(kSoundRequest) == 0) return -1;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kSecondPoint, kSoundCodePick, kSoundRequest}));
    const auto req = calls_of(kSoundRequest)[0];
    EXPECT_EQ(req.a[0], 0xFFFF8001u);
    EXPECT_EQ(req.a[1], kPart + PART_POINT_POS);
    EXPECT_EQ(req.a[2], 0u);
    EXPECT_EQ(req.a[3], 0u);
    EXPECT_EQ(calls_of(kSecondPoint)[0].a[0], kPart);
    return s32(calls_of(kSoundCodePick)[0].a[0]);
  }
};

struct Hinge {
  u32 routine;
  s32 dir;  // +1 opens toward positive angles
  u32 open_sound, bounce_sound;
};
const Hinge kHinges[] = {{kSwingOpen, 1, 0xD7, 0xD6}, {kSwingMirror, -1, 0xD9, 0xD8}, {kSwingFollow, 1, 0xD9, 0xD8}};

// Commands at rest; the follow hinge starts shutting with rate -1 below a
// quarter turn.
TEST_F(HingeSwingsTest, CommandsAtRest) {
  for (const Hinge& h : kHinges) {
    const s16 open = s16(h.dir * 0x4C00);
    struct Case {
      u16 swing;
      s16 angle;
      u32 command;
      u16 swing_after;
      s16 rate_after;
      s32 sound;
    } cases[] = {
        {SWING_CLOSED, 0, 1, SWING_OPENING, s16(h.dir * 0x780), s32(h.open_sound)},
        {SWING_OPEN, open, 0, SWING_CLOSING, s16(-h.dir * 0x200), -1},
        {SWING_OPEN, open, 1, SWING_OPEN, 77, -1},
        {SWING_CLOSED, 0, 0, SWING_CLOSED, 77, -1},
        {SWING_CLOSED, 0, 3, SWING_CLOSED, 77, -1},
        {SWING_OPEN, open, 3, SWING_OPEN, 77, -1},
        {SWING_OPEN, 0x3FFF, 0, SWING_CLOSING, s16(h.routine == kSwingFollow ? -1 : -h.dir * 0x200), -1},
        {SWING_OPEN, 0x4000, 0, SWING_CLOSING, s16(-h.dir * 0x200), -1},
    };
    for (const Case& c : cases) {
      SetUp();
      part(c.swing, 77, c.angle);
      go(h.routine, c.command);
      expect(c.swing_after, c.rate_after, c.angle);
      EXPECT_EQ(sound(), c.sound) << std::hex << h.routine << " " << c.command;
      TearDown();
    }
  }
}

// Command 2 does nothing at rest to the two plain hinges.
TEST_F(HingeSwingsTest, CommandTwoIsNoCommandForThePlainHinges) {
  for (u32 r : {kSwingOpen, kSwingMirror}) {
    for (u16 swing : {u16(SWING_CLOSED), u16(SWING_OPEN)}) {
      SetUp();
      part(swing, 5, 0);
      go(r, 2);
      expect(swing, 5, 0);
      EXPECT_TRUE(calls().empty());
      TearDown();
    }
  }
}

// An opening start with the sound set's switch off: state and rate set, the
// point worked out, nothing requested.
TEST_F(HingeSwingsTest, SoundSetSwitchOff) {
  poke16(kSoundSetRecord + 4, 0);
  part(SWING_CLOSED, 0, 0);
  go(kSwingOpen, 1);
  expect(SWING_OPENING, 0x780, 0);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSecondPoint}));
}

// The pull: rate := trunc(rate -/+ cos(new angle) x K), with each hinge's K.
// cos(0x1100) = S[0x5100] = 8192.
TEST_F(HingeSwingsTest, PullOfEachHinge) {
  struct Case {
    u32 routine;
    s16 rate;
    u32 gain_bits;  // its own K; the others' are 1.0 and would show
    s16 rate_after;
  } cases[] = {
      {kSwingOpen, 0x100, 0x3C800000u, 0x80},     // 256 - 8192/64
      {kSwingMirror, 0x100, 0x3C800000u, 0x180},  // 256 + 8192/64
      {kSwingFollow, 0x100, 0x3D000000u, 0},      // 256 - 8192/32
      {kSwingOpen, -3, 0x38800000u, -3},          // -3 - 0.5 = -3.5 -> -3 (toward zero)
      {kSwingMirror, -3, 0x38800000u, -2},        // -3 + 0.5 = -2.5 -> -2
  };
  for (const Case& c : cases) {
    SetUp();
    for (u32 k : {kOpenGain, kMirrorGain, kFollowGain}) poke32(k, 0x3F800000u);
    poke32(c.routine == kSwingOpen ? kOpenGain : c.routine == kSwingMirror ? kMirrorGain : kFollowGain, c.gain_bits);
    poke16(sine_table::entry(0x5100), 8192);
    part(SWING_OPENING, c.rate, s16(0x1100 - c.rate));
    go(c.routine, 0);
    expect(SWING_OPENING, c.rate_after, 0x1100);
    TearDown();
  }
}

// The ends, with the pull at 0 (K = 0): angle and rate are the values after
// the step's move. Given for the forward hinges; the mirror takes every
// angle and rate negated.
TEST_F(HingeSwingsTest, EndsOfTheCurrentSide) {
  struct Case {
    u16 swing;
    s16 angle, rate;  // after the move
    u16 swing_after;
    s16 angle_after, rate_after;
    s16 mirror_rate_after;  // the mirror's own value: its shift floors the negated rate
    bool sound;
  } cases[] = {
      {SWING_OPENING, 0x4C00, 300, SWING_OPENING, 0x4C00, 300, -300, false},  // the end needs 0x4C01
      {SWING_OPENING, 0x4C10, 300, SWING_OPENING, 0x4C10, -75, 75, false},    // bounce
      {SWING_OPENING, 0x4C10, 257, SWING_OPENING, 0x4C10, -64, 65, false},    // 257 >> 2 = 64; -257 >> 2 = -65
      {SWING_OPENING, 0x4C10, 256, SWING_OPEN, 0x4C00, 256, -256, false},     // stop
      {SWING_OPENING, 0x4C01, 0, SWING_OPEN, 0x4C00, 0, 0, false},            // stop
      {SWING_OPENING, 0x4C10, -5, SWING_OPENING, 0x4C10, -5, 5, false},       // going back: unchanged
      {SWING_OPENING, -10, -100, SWING_OPENING, -10, -100, 100, false},       // the shut end is not this side's
      {SWING_CLOSING, -4, -600, SWING_CLOSING, -4, 150, -150, true},          // bounce with sound
      {SWING_CLOSING, -4, -601, SWING_CLOSING, -4, 151, -150, true},          // -601 >> 2 = -151; 601 >> 2 = 150
      {SWING_CLOSING, -4, -513, SWING_CLOSING, -4, 129, -128, true},
      {SWING_CLOSING, -4, -512, SWING_CLOSED, 0, -512, 512, false},  // stop
      {SWING_CLOSING, -1, 0, SWING_CLOSED, 0, 0, 0, false},
      {SWING_CLOSING, -4, 5, SWING_CLOSING, -4, 5, -5, false},                // going up: unchanged
      {SWING_CLOSING, 0, -100, SWING_CLOSING, 0, -100, 100, false},           // the end needs -1
      {SWING_CLOSING, 0x4D00, 300, SWING_CLOSING, 0x4D00, 300, -300, false},  // the open end is not this side's
  };
  for (const Hinge& h : kHinges) {
    for (const Case& c : cases) {
      SetUp();
      for (u32 k : {kOpenGain, kMirrorGain, kFollowGain}) poke32(k, 0);
      const s16 angle = s16(h.dir * c.angle), rate = s16(h.dir * c.rate);
      part(c.swing, rate, s16(angle - rate));
      go(h.routine, 1 - (c.swing >> 4 & 1));  // the command that would start the other way: ignored
      expect(c.swing_after, h.dir > 0 ? c.rate_after : c.mirror_rate_after, s16(h.dir * c.angle_after));
      EXPECT_EQ(sound(), c.sound ? s32(h.bounce_sound) : -1) << std::hex << h.routine << " " << c.angle;
      TearDown();
    }
  }
}

// While paused nothing moves and no command is taken, at rest or swinging.
TEST_F(HingeSwingsTest, PauseHoldsEverything) {
  for (const Hinge& h : kHinges) {
    for (u32 command : {0u, 1u, 2u}) {
      for (u16 swing : {u16(SWING_CLOSED), u16(SWING_OPENING)}) {
        SetUp();
        poke16(kPause, 1);
        part(swing, 0x300, 0x100);
        go(h.routine, command);
        expect(swing, 0x300, 0x100);
        EXPECT_TRUE(calls().empty());
        TearDown();
      }
    }
  }
}

// Frame: ra and s0 kept at sp + 20/16 (24 bytes), or + 28/24 (32 bytes) for the follow hinge.
TEST_F(HingeSwingsTest, Frames) {
  for (const Hinge& h : kHinges) {
    SetUp();
    g::r(g::S0, 0x5050505Au);
    std::vector<u32> seen;
    stub(kSecondPoint, [&](u32) {
      seen = {g::r(g::SP), peek32(g::r(g::SP) + (h.routine == kSwingFollow ? 28 : 20)),
              peek32(g::r(g::SP) + (h.routine == kSwingFollow ? 24 : 16))};
    });
    part(SWING_CLOSED, 0, 0);
    go(h.routine, 1);
    EXPECT_EQ(seen, (std::vector<u32>{kStackTop - (h.routine == kSwingFollow ? 32 : 24), kHostSite + 8, 0x5050505Au}));
    EXPECT_EQ(g::r(g::S0), 0x5050505Au);
    TearDown();
  }
}

// ---- the follow command ------------------------------------------------------------------------

class FollowTest : public HingeSwingsTest {
 protected:
  // The player record the follow reads: track open (bit 0), frame s, count.
  void record(u32 rec, bool open, s16 s, s16 count) {
    poke32(rec + PR_STATE, open ? 0x80000001u : 0x80000000u);
    poke16(rec + PR_TRACK_POS, u16(s));
    poke16(rec + PR_TRACK_LEN, u16(count));
  }
};

// Targets from the record's track, met from angle 0 by a quarter of the gap
// (so the angle after one call is target >> 2).
TEST_F(FollowTest, TargetFromThePlayersTrack) {
  struct Case {
    bool first;  // bit 24 of the first record's flags: the first record is followed
    bool open;
    s16 s, count;
    s16 target;
  } cases[] = {
      {true, false, 3, 5, 0x4C00},  // no track open: s = n = 1
      {true, true, 77, 2, 0x4C00},  // n = 1: the open angle, whatever the frame
      {true, true, 0, 5, 0x0800},   // n = 4
      {true, true, 2, 5, 0x2000},  {true, true, 4, 5, 0x3800}, {true, true, 5, 10, 0x22AA},  // 61440 / 9 = 6826
      {false, true, 2, 5, 0x2000},  // the second record, whatever the first holds
      {true, true, -1, 5, -0x400},  // a negative frame: -12288 / 4 + 0x800
  };
  for (const Case& c : cases) {
    SetUp();
    const u32 followed = c.first ? kRecords : kRecord1, other = c.first ? kRecord1 : kRecords;
    poke32(kFlags0, c.first ? 0x01000000u : 0xFEFFFFFFu);
    record(followed, c.open, c.s, c.count);
    record(other, true, 1, 3);  // target 0x2000 if it were read
    part(SWING_OPENING, 0x123, 0);
    go(kSwingFollow, 2);
    expect(SWING_OPEN, 0x123, s16(c.target >> 2));
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

// The easing: a quarter of the gap, the shift arithmetic.
TEST_F(FollowTest, Easing) {
  struct Case {
    s16 from;
    int calls;
    s16 to;
  } cases[] = {{0, 1, 0x800}, {0, 2, 0xE00}, {0x4C00, 1, 0x4100}, {0x2001, 1, 0x2000}, {0x1FFD, 1, 0x1FFD}};
  for (const Case& c : cases) {
    SetUp();
    poke32(kFlags0, 0x01000000u);
    record(kRecords, true, 2, 5);  // target 0x2000
    part(SWING_OPEN, 9, c.from);
    for (int i = 0; i < c.calls; ++i) go(kSwingFollow, 2);
    expect(SWING_OPEN, 9, c.to);
    TearDown();
  }
}

// A one-frame track divides by zero: the program's check traps, the
// quotient reads 0 and the target is 0x800.
TEST_F(FollowTest, OneFrameTrackDividesByZero) {
  poke32(kFlags0, 0x01000000u);
  record(kRecords, true, 3, 1);
  part(SWING_OPEN, 0, 0);
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  go(kSwingFollow, 2);
  expect(SWING_OPEN, 0, 0x200);
}

// After following, command 0 shuts from where the part is held; 1 changes nothing.
TEST_F(FollowTest, ShutAfterFollowing) {
  struct Case {
    s16 target_s;  // frame on a track of 5 (n = 4)
    u32 command;
    u16 swing;
    s16 rate;
  } cases[] = {{2, 0, SWING_CLOSING, -1}, {2, 1, SWING_OPEN, 0x55}};
  for (const Case& c : cases) {
    SetUp();
    poke32(kFlags0, 0x01000000u);
    record(kRecords, true, c.target_s, 5);
    part(SWING_OPEN, 0x55, 0x2000);
    go(kSwingFollow, 2);
    go(kSwingFollow, c.command);
    expect(c.swing, c.rate, 0x2000);
    TearDown();
  }
}

}  // namespace
