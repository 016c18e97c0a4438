// Parts of multi-part models: flags taken from owner and parent, the track
// opened and evaluated by the owner's state, the reset, the pose carried by
// the parent, the mirror, the packet forms, the viewpoint model and the
// flattened draw.
#include <gtest/gtest.h>

#include "guest/spawning_attachments/tests/attachment_test.h"

using namespace spawning_attachments;

namespace {

// Three separate pool records, so a field read from the wrong one of part, owner and parent gives
// a different value and fails the test.
constexpr s32 kSelf = 30, kOwner = 31, kParent = 32;
constexpr u32 kBank = 0x80400000u;

// Builds a part that the routines pose and draw without further setup: owner in state 1, model
// 200, no flags that hide it. Each test changes only the fields its case is about. The track and
// packet routines are stubs, so the tests see their arguments and order of calls.
class PartPoseTest : public AttachmentTest {
 protected:
  const u32 part = rec(kSelf), owner = rec(kOwner), parent = rec(kParent);
  // What the track routines give: a format by track number, then the
  // evaluated local pose.
  s16 format = -1;
  // Mixed signs and unequal sizes here and in the angles make a swapped axis or a missing sign
  // change visible.
  vec eval_pos = {300, -40, 7000};
  angles eval_angles = {0x0700, -0x1200, 0x2500};
  // Nine different values, unlike any rotation, so an element that is skipped or copied to the
  // wrong place shows up.
  static constexpr matrix kReset = {1, 2, 3, 4, 5, 6, 7, 8, 9};

  // The tests call this again for every case, paired with TearDown, so it has to restore
  // everything a case may change.
  void SetUp() override {
    AttachmentTest::SetUp();
    sine_table();
    // The fixture object outlives the cases of one test, so a format set by an earlier case would
    // otherwise carry over.
    format = -1;
    // The plain member's scale is no power of two, so that a pose that
    // shifts the elements by 14 in place of reading it gets another result.
    pokef(0x802C0908u, 5.0f / 65536.0f);
    pokef(0x802C090Cu, 3.0f / 16384.0f);
    write(kRestMatrix, kReset);
    // Stands in for opening a track: the format goes to the address in A2 and a count to the
    // address in A3. Format 0 comes with count 0, which is how the cases express a track that is
    // not there; any other format comes with count 12.
    stub(kTrackOpen, [this](u32) {
      g::wr16(g::r(g::A2), u16(format));
      g::wr16(g::r(g::A3), format ? 12 : 0);
    });
    // Writes through the pointers it receives, position as three words and angles as three
    // halfwords, so the routine has to go on from what it finds in memory.
    stub(kTrackEval, [this](u32) {
      for (u32 i = 0; i < 3; ++i) {
        g::wr32(g::r(g::A2) + 4 * i, u32(eval_pos[i]));
        g::wr16(g::r(g::A3) + 2 * i, u16(eval_angles[i]));
      }
    });
    stub(kModelPacket);
    stub(kModelPacketAlt);
    stub(kModelPacketThird);
    // A part hanging from its owner, whose track is open.
    poke16(part + PART_OWNER, kOwner);
    // With the owner as parent, the carrying pose comes from OBJ_WORLD_POS and OBJ_WORLD_MATRIX.
    // Tests that put kParent here make the routine take PART_POS and PART_MATRIX of that record.
    poke16(part + PART_PARENT, kOwner);
    poke16(part + PART_MODEL, 200);
    // Different numbers for the normal and the mirrored track, so the argument of the open call
    // tells which field was used.
    poke16(part + PART_NO, 5);
    poke16(part + PART_TRACK_MIRROR, 6);
    poke16(part + PART_TRACK_STATE, 0xFFFF);
    poke16(owner + OBJ_FRAME_STATE, 1);
    poke16(owner + OBJ_TRACK_FRAME, 17);
    poke32(owner + OBJ_TRACK_BANK, kBank);
    put(owner + OBJ_WORLD_POS, vec{50000, 600, -7000});
    write(owner + OBJ_WORLD_MATRIX, rotation_yx(0x0300, 0x2000, -0x0800));
    put(parent + PART_POS, vec{-123, 456, 789});
    write(parent + PART_MATRIX, rotation_yx(-0x1000, 0x0200, 0x0100));
  }
  bool go(u32 routine) {
    g::r(g::A0, part);
    return run(routine);
  }
  int draws() const { return count(kModelPacket) + count(kModelPacketAlt) + count(kModelPacketThird); }
  // A reset zeroes the local and world positions, copies the rest matrix into the world matrix and
  // draws nothing. The angles are not part of it.
  void expect_reset(const char* name) {
    EXPECT_EQ(get(part + PART_OFFSET), (vec{0, 0, 0})) << name;
    EXPECT_EQ(get(part + PART_POS), (vec{0, 0, 0})) << name;
    EXPECT_EQ(read(part + PART_MATRIX), kReset) << name;
    EXPECT_EQ(draws(), 0) << name;
  }
  // The part's local rotation in the routines' arithmetic (one shift per
  // element, after the sums).
  static matrix local_rotation(const angles& a) {
    // Sums the full products and shifts once, where rotation_yx shifts each product. Two products
    // of 8192 give 16384 >> 14 = 1 here, but 0 + 0 there. The order of negation matters too: a
    // product of 1 negated before the shift gives -1, negated after it gives 0.
    const s32 sx = sine(a[0]), cx = cosine(a[0]), sy = sine(a[1]), cy = cosine(a[1]), sz = sine(a[2]),
              cz = cosine(a[2]);
    const s32 u = q(sy, sx), w = q(cy, sx);
    // Sums are formed unsigned so that wrapping is defined; the cast back to signed makes the
    // shift round toward minus infinity.
    auto sh = [](u32 v) { return s32(v) >> 14; };
    return {s16(sh(u32(cz * cy) - u32(sz * u))),
            s16(sh(u32(cz * u) + u32(sz * cy))),
            s16(sh(0u - u32(sy * cx))),
            s16(sh(0u - u32(sz * cx))),
            s16(q(cz, cx)),
            s16(sx),
            s16(sh(u32(sz * w) + u32(cz * sy))),
            s16(sh(u32(sz * sy) - u32(cz * w))),
            s16(q(cy, cx))};
  }
};

// One entry for each pose routine that shares these tests. The scale has to equal the float that
// SetUp stores for that routine. The count slot is an offset from the stack pointer inside the
// routine's frame, and frame is that frame's size in bytes.
struct member {
  const char* name;
  u32 addr;
  float scale;
  u32 count_slot;
  u32 frame;
};
const member kMembers[] = {{"plain", kPartPose, 5.0f / 65536.0f, 16, 80},
                           {"chosen", kPartPoseChosen, 3.0f / 16384.0f, 24, 88}};

// The part keeps only bits 0x4007 of its own flags and takes others from owner and parent. In the
// first case 0xFFFF leaves 0x4007, and adding 0x0018 and 0x0100 gives 0x411F. The part's own
// 0x8000 is dropped, so a part hidden before shows again once neither owner nor parent is hidden.
TEST_F(PartPoseTest, FlagsComeFromOwnerAndParentAndHideThePart) {
  struct flag_case {
    u16 own, owner_f, parent_f, after;
  };
  const flag_case cases[] = {
      {0xFFFF, 0x0018, 0x0100, 0x411F},  // the part's other bits are rebuilt
      {0x0000, 0x4000, 0x0007, 0x0000},  // 0x4000 and 0x0007 are not taken
      {0x0001, 0x8000, 0x0000, 0x8001},  // hidden by the owner
      {0x0002, 0x0000, 0x8020, 0x8022},  // hidden by the parent
  };
  for (const auto& m : kMembers)
    for (const auto& c : cases) {
      SetUp();
      poke16(part + PART_PARENT, kParent);
      poke16(part + REC_FLAGS, c.own);
      poke16(owner + REC_FLAGS, c.owner_f);
      poke16(parent + REC_FLAGS, c.parent_f);
      // A marker position: if it survives, the hidden part was left before any pose was written.
      put(part + PART_POS, vec{1, 2, 3});
      ASSERT_TRUE(go(m.addr));
      EXPECT_EQ(peek16(part + REC_FLAGS), c.after) << m.name << " " << c.own;
      const bool hidden = c.after & 0x8000;
      EXPECT_EQ(count(kTrackOpen), hidden ? 0 : 1) << m.name;
      EXPECT_EQ(draws(), hidden ? 0 : 1) << m.name;
      if (hidden) {
        EXPECT_EQ(get(part + PART_POS), (vec{1, 2, 3})) << m.name;
      }
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
}

// Owner state 1 opens a track, state 0 resets without opening, and any other value, negative ones
// included, goes on with the track already open. Bit 0x0002 of OBJ_PART_CONTROL picks the mirrored
// track. A model below 128 resets the part even though its track has been opened.
TEST_F(PartPoseTest, OwnerStateTrackAndModelDecideBetweenPoseAndReset) {
  struct state_case {
    const char* name;
    s16 state, format, model;
    u16 mirror;
    int opens;
    // Compared only when an open call is expected; the 0 in the other rows has no effect.
    s16 track;  // opened
    bool reset;
  };
  const state_case cases[] = {
      {"parts reset", 0, -1, 200, 0, 0, 0, true},
      {"open", 1, -1, 200, 0, 1, 5, false},
      {"open mirrored", 1, -1, 200, 2, 1, 6, false},
      {"open beyond the bank", 1, 0, 200, 0, 1, 5, true},
      {"keep the open track", 2, -1, 200, 0, 0, 0, false},
      {"keep an empty track", 2, 0, 200, 0, 0, 0, true},
      {"any other state keeps the track", 3, -1, 200, 0, 0, 0, false},
      {"a negative state keeps the track", -1, -1, 200, 0, 0, 0, false},
      {"a negative state keeps an empty track", -32768, 0, 200, 0, 0, 0, true},
      {"model 127", 1, -1, 127, 0, 1, 5, true},
      {"model 128", 1, -1, 128, 0, 1, 5, false},
  };
  for (const auto& m : kMembers)
    for (const auto& c : cases) {
      SetUp();
      format = c.format;
      // Without an open call the stub never writes the format, so the kept track's state is put
      // into the part directly. In state 1 the field still holds 0xFFFF from SetUp, so the reset
      // for format 0 must come from the fresh open.
      if (c.state != 1) poke16(part + PART_TRACK_STATE, u16(c.format));
      poke16(owner + OBJ_FRAME_STATE, u16(c.state));
      poke16(owner + OBJ_PART_CONTROL, c.mirror);
      poke16(part + PART_MODEL, u16(c.model));
      put(part + PART_OFFSET, vec{9, 9, 9});
      put(part + PART_POS, vec{9, 9, 9});
      // Marker angles, which a reset has to leave alone.
      put(part + PART_ANGLES, angles{0x11, 0x22, 0x33});
      ASSERT_TRUE(go(m.addr)) << m.name << " " << c.name;
      ASSERT_EQ(count(kTrackOpen), c.opens) << m.name << " " << c.name;
      if (c.opens) {
        const auto o = calls_of(kTrackOpen)[0];
        EXPECT_EQ(o.a[0], kBank);
        EXPECT_EQ(o.a[1], u32(c.track));
        EXPECT_EQ(o.a[2], part + PART_TRACK_STATE);
        // The count is a local on the routine's stack. Both routines end up at the same address:
        // 80 - 16 and 88 - 24 are both 64 bytes below the stack top.
        EXPECT_EQ(o.a[3], kStackTop - m.frame + m.count_slot) << m.name;
      }
      if (c.reset) {
        expect_reset(c.name);
        EXPECT_EQ(count(kTrackEval), 0) << c.name;
        EXPECT_EQ(get_angles(part + PART_ANGLES), (angles{0x11, 0x22, 0x33})) << c.name;
      } else {
        ASSERT_EQ(count(kTrackEval), 1) << c.name;
        // The frame number 17 is the owner's OBJ_TRACK_FRAME, and the results go straight into the
        // part's own offset and angles.
        const auto e = calls_of(kTrackEval)[0];
        EXPECT_EQ(e.a[0], 17u);
        EXPECT_EQ(e.a[1], part + PART_TRACK_STATE);
        EXPECT_EQ(e.a[2], part + PART_OFFSET);
        EXPECT_EQ(e.a[3], part + PART_ANGLES);
        EXPECT_EQ(draws(), 1) << c.name;
      }
      TearDown();
    }
}

// Runs both routines with either kind of parent, mirrored and not, and compares the results
// exactly with the host model.
TEST_F(PartPoseTest, ParentCarriesTheEvaluatedPose) {
  for (const auto& m : kMembers)
    for (bool from_owner : {true, false})
      for (bool mirror : {false, true}) {
        SetUp();
        if (!from_owner) poke16(part + PART_PARENT, kParent);
        if (mirror) poke16(owner + OBJ_PART_CONTROL, 0x0002);
        ASSERT_TRUE(go(m.addr));
        // Mirroring flips x, which leaves turns about x alone and reverses those about y and z.
        // The offset {300, -40, 7000} becomes {-300, -40, 7000}, and the flipped values must be
        // stored back in the part.
        const vec lp = mirror ? vec{-eval_pos[0], eval_pos[1], eval_pos[2]} : eval_pos;
        const angles la = mirror ? angles{eval_angles[0], s16(-eval_angles[1]), s16(-eval_angles[2])} : eval_angles;
        EXPECT_EQ(get(part + PART_OFFSET), lp);
        EXPECT_EQ(get_angles(part + PART_ANGLES), la);
        const u32 pos = from_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
        const matrix pm = read(from_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX);
        const vec pp = get(pos);
        EXPECT_EQ(get(part + PART_POS), (vec{carry(pm, 0, lp, pp[0], m.scale), carry(pm, 1, lp, pp[1], m.scale),
                                             carry(pm, 2, lp, pp[2], m.scale)}))
            << m.name << from_owner << mirror;
        const matrix r = local_rotation(la);
        // An independent check on the host model itself; the tolerance of 1 covers the different
        // rounding of the two builders.
        const matrix ref = rotation_yx(la[0], la[1], la[2]);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(r[i], ref[i], 1);  // the rotation it claims to be
        // For row vectors the local rotation stands on the left and the parent's matrix on the
        // right; swapping them would turn the part about the wrong axes.
        EXPECT_EQ(read(part + PART_MATRIX), product(r, pm)) << m.name << from_owner << mirror;
        ASSERT_EQ(draws(), 1);
        TearDown();
      }
}

// For the chosen routine, 0x0200 in OBJ_DRAW_FLAGS wins over 0x1000 in OBJ_TRACK_SELECT. The last
// case sets every bit except these two and still expects the standard packet, so no other bit may
// matter. The plain routine ignores both fields.
TEST_F(PartPoseTest, OwnerBitsChooseThePacketForm) {
  struct form_case {
    u16 draw_bits, mode_bits;
    u32 routine;
  };
  const form_case cases[] = {
      {0x0000, 0x0000, kModelPacket},    {0x0200, 0x0000, kModelPacketAlt}, {0x0000, 0x1000, kModelPacketThird},
      {0x0200, 0x1000, kModelPacketAlt}, {0xFDFF, 0xEFFF, kModelPacket},
  };
  for (const auto& c : cases) {
    for (const auto& m : kMembers) {
      SetUp();
      poke16(owner + OBJ_DRAW_FLAGS, c.draw_bits);
      poke16(owner + OBJ_TRACK_SELECT, c.mode_bits);
      ASSERT_TRUE(go(m.addr));
      const u32 expected = m.addr == kPartPose ? kModelPacket : c.routine;
      ASSERT_EQ(count(expected), 1) << m.name << " " << c.draw_bits << " " << c.mode_bits;
      EXPECT_EQ(draws(), 1);
      const auto d = calls_of(expected)[0];
      EXPECT_EQ(d.a[0], 200u);
      EXPECT_EQ(d.a[1], part + PART_POS);
      EXPECT_EQ(d.a[2], part + PART_MATRIX);
      // This form takes two more parameters, one in A3 and one on the stack at sp + 16.
      if (expected == kModelPacketThird) {
        EXPECT_EQ(d.a[3], 15u);
        EXPECT_EQ(peek32(d.sp + 16), 0x0000060Eu);
      }
      TearDown();
    }
  }
}

TEST_F(PartPoseTest, ViewpointModelComesFirstEvenForAHiddenPart) {
  struct view_case {
    u16 mode_bits, owner_flags;
    int part_draws;
  };
  const view_case cases[] = {{0x1000, 0, 1}, {0x1000, 0x8000, 0}, {0x0000, 0, 1}};
  for (const auto& c : cases) {
    SetUp();
    poke16(owner + OBJ_TRACK_SELECT, c.mode_bits);
    poke16(owner + REC_FLAGS, c.owner_flags);
    // S0 must be preserved across a call, so a marker in it shows whether the routine restores it.
    g::r(g::S0, 0xABCD);
    ASSERT_TRUE(go(kPartPoseViewpoint));
    std::vector<u32> expected;
    // With 0x1000 set the part itself uses the third packet form, so the only standard packet in
    // the list belongs to the viewpoint model.
    if (c.mode_bits) expected.push_back(kModelPacket);  // then the part pose runs (not a stub)
    if (c.part_draws) {
      expected.push_back(kTrackOpen);
      expected.push_back(kTrackEval);
      expected.push_back(c.mode_bits ? kModelPacketThird : kModelPacket);
    }
    EXPECT_EQ(called_addrs(), expected);
    if (c.mode_bits) {
      const auto v = calls_of(kModelPacket)[0];
      EXPECT_EQ(v.a[0], 0x14F0u);
      EXPECT_EQ(v.a[1], 0x802CED80u);
      EXPECT_EQ(v.a[2], 0x802CED60u);
    }
    EXPECT_EQ(g::r(g::S0), 0xABCDu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The flattened part takes its parent's matrix with column 1 cleared, the column that yields
// height for row vectors. If element 4 is negative, row 0 is negated as well. The hidden case has
// owner state 0, which could lead to a reset, yet expects no change, so hiding is decided first.
TEST_F(PartPoseTest, FlattenedDrawTakesTheHeightOut) {
  struct flat_case {
    const char* name;
    bool from_owner;
    s16 state;
    u32 handler;
    s16 model;
    u16 draw_bits, owner_flags;
    s16 middle;  // M[4]
    // UNCHANGED means the routine left the part's pose untouched, unlike RESET, which overwrites
    // it.
    enum { DRAWN, RESET, UNCHANGED } result;
  };
  const flat_case cases[] = {
      {"owner carries", true, 1, 0, 200, 0, 0, 9000, flat_case::DRAWN},
      {"turned over", true, 1, 0, 200, 0, 0, -9000, flat_case::DRAWN},
      {"level", true, 1, 0, 200, 0, 0, 0, flat_case::DRAWN},  // 0 is not turned over
      {"just turned over", true, 1, 0, 200, 0, 0, -1, flat_case::DRAWN},
      {"other parent", false, 1, 0, 200, 0, 0, 100, flat_case::DRAWN},
      {"other height", false, 1, 0, 200, 0x0020, 0, 100, flat_case::DRAWN},
      {"reset", true, 0, 0x80012340u, 200, 0, 0, 100, flat_case::RESET},
      {"owner run by the pose step", true, 0, 0x8003A9F8u, 200, 0, 0, 100, flat_case::DRAWN},
      {"negative state, other handler", true, -1, 0x80012340u, 200, 0, 0, 100, flat_case::DRAWN},
      {"state 2, other handler", true, 2, 0x80012340u, 200, 0, 0, 100, flat_case::DRAWN},
      {"model 127", true, 1, 0, 127, 0, 0, 100, flat_case::UNCHANGED},
      {"model 128", true, 1, 0, 128, 0, 0, 100, flat_case::DRAWN},
      {"not flat", true, 1, 0, 200, 0x0010, 0, 100, flat_case::UNCHANGED},
      {"hidden", true, 0, 0, 200, 0, 0x8000, 100, flat_case::UNCHANGED},
  };
  for (const auto& c : cases) {
    SetUp();
    if (!c.from_owner) poke16(part + PART_PARENT, kParent);
    poke16(owner + OBJ_FRAME_STATE, u16(c.state));
    poke32(owner + REC_HANDLER, c.handler);
    poke16(part + PART_MODEL, u16(c.model));
    poke16(owner + OBJ_DRAW_FLAGS, c.draw_bits);
    poke16(owner + REC_FLAGS, c.owner_flags);
    // Set in every case, so only bit 0x0020 of OBJ_DRAW_FLAGS can explain this height appearing in
    // the result.
    poke32(owner + OBJ_ALT_HEIGHT, 0x5555);
    const u32 mat = c.from_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
    const u32 pos = c.from_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
    write(mat, matrix{-1000, 2000, 3000, 4000, c.middle, 6000, 7000, 8000, -9000});
    put(part + PART_OFFSET, vec{9, 9, 9});
    put(part + PART_POS, vec{9, 9, 9});
    write(part + PART_MATRIX, kIdentity);
    ASSERT_TRUE(go(kFlatPart)) << c.name;
    switch (c.result) {
      case flat_case::DRAWN: {
        // Strictly below zero: -1 flips row 0, while 0 does not.
        const bool over = c.middle < 0;
        EXPECT_EQ(read(part + PART_MATRIX),
                  (matrix{s16(over ? 1000 : -1000), 0, s16(over ? -3000 : 3000), 4000, 0, 6000, 7000, 0, -9000}))
            << c.name;
        const vec p = get(pos);
        // The height comes from the owner even when x and z come from another parent: that case
        // expects the owner's 600, not the parent's 456.
        const s32 height = c.draw_bits & 0x20 ? 0x5555 : 600;
        EXPECT_EQ(get(part + PART_POS), (vec{p[0], height, p[2]})) << c.name;
        // The local offset plays no part in the flattened draw and keeps its marker.
        EXPECT_EQ(get(part + PART_OFFSET), (vec{9, 9, 9})) << c.name;
        ASSERT_EQ(count(kModelPacket), 1) << c.name;
        EXPECT_EQ(calls_of(kModelPacket)[0].a[0], u32(c.model));
        EXPECT_EQ(calls_of(kModelPacket)[0].a[1], part + PART_POS);
        EXPECT_EQ(calls_of(kModelPacket)[0].a[2], part + PART_MATRIX);
        break;
      }
      case flat_case::RESET:
        expect_reset(c.name);
        break;
      case flat_case::UNCHANGED:
        EXPECT_EQ(get(part + PART_POS), (vec{9, 9, 9})) << c.name;
        EXPECT_EQ(read(part + PART_MATRIX), kIdentity) << c.name;
        EXPECT_EQ(draws(), 0) << c.name;
        break;
    }
    // Whatever the outcome, the flattened draw works from the parent's current pose and uses no
    // track.
    EXPECT_EQ(count(kTrackOpen) + count(kTrackEval), 0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
