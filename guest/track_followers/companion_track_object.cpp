// The companion object: a record that becomes its linked record's linked
// record, takes over part records of that record's chain, lies dormant until
// a hand-over gives it a track, then steps the track in time with the linked
// record's frame and is placed in the world through the linked record's
// anchors, with its world angles read back from the world matrix.
#include "guest/track_followers/track_followers.h"
#include "guest/object_pool/part_flags.h"

using namespace track_followers;

namespace {

void copy_words(u32 from, u32 to, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
}
void copy_halves(u32 from, u32 to, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr16(to + 2 * i, g::rd16(from + 2 * i));
}

// The steps' words, from their addresses: the set-up 0x80045110-0x80045298
// (its part take-over from 0x800451CC), the per-call control 0x8004529C-
// 0x80045400, the frame advance 0x80045404-0x80045448, the track step
// 0x8004544C-0x800458A8 (its mirror 0x80045470-0x80045494), the compare
// 0x800458AC-0x800458BC, the placement 0x800458C0-0x80046540; there the
// anchor's choice to 0x800458E0, the primary checks and placement to
// 0x80045AA4 and its angles to 0x80045E44, the secondary checks to
// 0x80045EB4, local := world to 0x80045F30, the secondary placement to
// 0x800460B8 and its angles to 0x800464C8 (with the conversion tails that
// both angle blocks share, 34 words), world := local to 0x80046540.
constexpr int kSetUpHead = 47, kTakeOver = 52, kControl = 90, kAdvance = 18, kStep = 280, kRecheck = 5;
constexpr int kChoice = 9, kPrimary = 113, kPrimaryAngleWords = 232, kSecondaryChecks = 28, kLocalFromWorld = 31,
              kSecondary = 98, kSecondaryAngleWords = 260, kWorldFromLocal = 30, kSharedTails = 34;
constexpr int kPlacement = kChoice + kPrimary + kPrimaryAngleWords + kSecondaryChecks + kLocalFromWorld + kSecondary +
                           kSecondaryAngleWords + kWorldFromLocal;
// The angles steps charge the follower's split, the words of a block beyond
// it with the projections (an estimate); the primary's ways end in the
// conversion tails of uses 1, 2 and 5 that the secondary's block holds (11,
// 12 and 11 words), each charged after its way's last angle.
constexpr int kFollowerAngleWords = 200;
constexpr angle_tails kPrimaryTails = {.pole = 11, .upright = 12, .general = 11};
static_assert(kPrimaryTails.pole + kPrimaryTails.upright + kPrimaryTails.general == kSharedTails);
constexpr int kPrimaryExtra = kPrimaryAngleWords - kFollowerAngleWords;
constexpr int kSecondaryExtra = kSecondaryAngleWords - kFollowerAngleWords;
// The track step at 0x8004544C-0x800458A8, its mirror negation at
// 0x80045470-0x80045494: the evaluation's call 9 words before it.
constexpr step_sites kStepSites = {.start = 0x8004544Cu, .mirror_words = 10, .eval_words = 9, .matrix_words = 103};

// World placement := local placement, or the other way round.
void world_from_local(u32 rec) {
  copy_words(rec + OBJ_LOCAL_POS, rec + OBJ_WORLD_POS, 3);
  copy_halves(rec + OBJ_LOCAL_ANGLES, rec + OBJ_WORLD_ANGLES, 3);
  copy_halves(rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX, 9);
  g::charge(kWorldFromLocal);
}
void local_from_world(u32 rec) {
  copy_words(rec + OBJ_WORLD_POS, rec + OBJ_LOCAL_POS, 3);
  copy_halves(rec + OBJ_WORLD_ANGLES, rec + OBJ_LOCAL_ANGLES, 3);
  copy_halves(rec + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX, 9);
  g::charge(kLocalFromWorld);
}

// The local placement carried through an anchor's matrix and point, then the
// world matrix and the world angles.
bool place(u32 rec, u32 mat, u32 point, fs k, u32 site, u32 consts, u32 angle_site, int extra,
           const angle_tails& tails) {
  for (u32 j = 0; j < 3; ++j) {
    const fs c0 = fs::cvt(g::rds16(mat + 2 * j)) * k;
    const fs c1 = fs::cvt(g::rds16(mat + 6 + 2 * j)) * k;
    const fs c2 = fs::cvt(g::rds16(mat + 12 + 2 * j)) * k;
    fs s = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS)) * c0;
    const fs py = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 4)) * c1;
    s = s + py;
    const fs pz = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 8)) * c2;
    s = s + pz;
    s = s + fs::cvt(g::rds32(point + 4 * j));
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(fs::trunc(s)));
    g::charge(30);
  }
  if (!gx::call_args(kMatrixProduct, site, 3, mat, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX)) return false;
  g::pc(site + 8);
  return read_angles(rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES, consts, angle_site, extra, tails);
}

// Placement through the linked record's anchors.
bool placement(u32 rec, u32 link) {
  g::pc(0x800458C0u);
  // An index outside the pool is none: no anchor, or the primary itself.
  // The choice's split is an estimate: p's test 4, q's 5; the primary
  // checks 18 of the 113 words before its angles (the three axes 90 and the
  // product's moves and jal pair 5 the rest); the secondary's checks 24 and
  // its kind test 4, its placement 3 more than the axes and the product.
  constexpr int kPTest = 4, kQTest = kChoice - kPTest, kPrimaryChecks = kPrimary - 90 - 5, kKindTest = 4;
  const s32 p = object_pool::pool_index(g::rds16(link + OBJ_PARENT_INDEX));
  g::charge(kPTest);
  if (p < 0) {
    world_from_local(rec);
    // No anchor: q's test and every anchored block left out.
    gx::skips(kQTest + kPrimary + kPrimaryAngleWords + kSecondaryChecks + kLocalFromWorld + kSecondary +
              kSecondaryAngleWords);
    return true;
  }
  gx::skips(kWorldFromLocal);  // an anchor: world := local left out
  const s32 q = object_pool::pool_index(g::rds16(link + OBJ_PARENT_PART));
  const u32 primary = pool_record(p);
  g::charge(kQTest);
  if (q == p || q < 0) {
    g::pc(0x800458E4u);
    g::charge(kPrimaryChecks);
    // The secondary's own blocks left out, less the tails the primary's
    // angles share.
    gx::skips(kSecondaryChecks + kSecondary + kSecondaryAngleWords - kSharedTails);
    if (g::rd32(primary + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      local_from_world(rec);
      // Let go: the primary's placement and angles with the shared tails.
      gx::skips(kPrimary - kPrimaryChecks + kPrimaryAngleWords + kSharedTails);
      return true;
    }
    gx::skips(kLocalFromWorld);  // attached: local := world left out
    // The product's call ends the block at 0x80045AA4; the angles' block
    // begins after it, the pole's call 16 words in.
    return place(rec, primary + OBJ_WORLD_MATRIX, primary + OBJ_WORLD_POS, g::rdf(kPrimaryK), 0x80045AA0u,
                 kPrimaryAngles, 0x80045AE8u, kPrimaryExtra, kPrimaryTails);
  }
  gx::skips(kPrimary + kPrimaryAngleWords);  // the primary's blocks
  g::pc(0x80045E48u);
  const u32 second = pool_record(q);
  g::charge(kSecondaryChecks - kKindTest);
  const bool gone = (g::rd32(primary + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
  if (gone)
    gx::skips(kKindTest);  // the primary gone: the kind test left out
  else
    g::charge(kKindTest);
  if (gone || g::rds16(second + REC_KIND) != 2) {
    local_from_world(rec);
    gx::skips(kSecondary + kSecondaryAngleWords);  // let go: the secondary's placement and angles
    return true;
  }
  gx::skips(kLocalFromWorld);  // attached: local := world left out
  g::charge(kSecondary - 90 - 5);
  // The product's call ends the block at 0x800460B8; the angles' block
  // begins after it, the pole's call 16 words in.
  return place(rec, second + PART_MATRIX, second + PART_POS, g::rdf(kSecondaryK), 0x800460B4u, kSecondaryAngles,
               0x800460FCu, kSecondaryExtra, {});
}

// First call: creation parameters kept, object block defaults, the link made
// both ways and the part records of the linked record's chain taken over.
bool set_up(u32 rec) {
  g::pc(0x80045110u);
  g::wr16(rec + REC_KIND, 1);
  g::wr32(rec + OBJ_HIT_TEST, g::rd32(rec + PART_HIT_TEST));
  g::wr32(rec + OBJ_HIT_DATA, g::rd32(rec + PART_HIT_DATA));
  g::wr16(rec + OBJ_MODEL, g::rd16(rec + PART_MODEL));
  g::wr16(rec + OBJ_MODEL_LAST, g::rd16(rec + PART_MODEL_ALT));
  // A linked index outside the pool names no record: its count is not
  // read, it is not linked back and no part is taken over.
  const s32 n = g::rds16(rec + PART_OWNER);
  const bool linked = object_pool::in_pool(n);
  const u32 link = pool_record(n);
  s32 c = linked ? g::rds16(link + OBJ_PART_COUNT) : 0;
  g::wr16(rec + OBJ_PART_COUNT, 17);
  g::wr16(rec + OBJ_TRACK_ENTRY, 128);
  g::wr16(rec + OBJ_TRACK_ENTRY_MIRROR, 0);
  g::wr16(rec + OBJ_SKIP_UPDATE, 0);
  g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFF);
  g::wr32(rec + REC_DESCRIPTOR, 0);
  // 23 words up to the defaults' jal (its move the last), 22 after its
  // pair up to the take-over.
  g::charge(22);
  if (!gx::call_args(kInitBody, 0x8004516Cu, 1, rec + OBJ_STATE_FLAGS)) return false;
  g::pc(0x80045174u);
  g::wr16(rec + OBJ_PART_CONTROL, 0);
  g::wr16(rec + OBJ_EXTRA_MODE, 0);
  g::wr16(rec + OBJ_COMPANION, 0xFFFF);
  g::wr16(rec + OBJ_FRAME_STATE, 0);
  g::wr16(rec + OBJ_TRACK_STATE, 0);
  g::wr16(rec + OBJ_DRAW_SELECT, 0);
  g::wr16(rec + OBJ_HIDE_REQUEST, 0);
  g::wr16(rec + OBJ_KIND_STATE, 0);
  g::wr16(rec + ANCHOR_INDEX, u16(n));
  g::wr16(rec + OBJ_TRACK_FRAME, u16(-100));
  g::wr16(rec + OBJ_FRAME_COUNT, u16(-200));
  if (linked) g::wr16(link + ANCHOR_INDEX, g::rd16(rec + REC_INDEX));
  g::charge(kSetUpHead - 23 - 2);

  // Part take-over along the pool's next links, the linked record first; a
  // next index outside the pool ends the walk as a negative one does. Its
  // 52 words' split is an estimate: the walk's set-up 22, a pass of 27 (the
  // kind's test 3; a part's number test 3, its lowering 6 or its raise 5;
  // the count's step and test 4, the next index and its test 4, the branch
  // back 2), the ready mark 3.
  constexpr int kWalkHead = 22, kKindTest = 3, kNumberTest = 3, kLower = 6, kRaise = 5, kCount = 4, kNext = 4,
                kBack = 2, kReady = 3;
  constexpr int kPass = kKindTest + kNumberTest + kLower + kRaise + kCount + kNext + kBack;
  static_assert(kWalkHead + kPass + kReady == kTakeOver);
  g::pc(0x800451CCu);
  const u16 own = g::rd16(rec + REC_INDEX);
  g::charge(kWalkHead);
  s32 i = n;
  if (!linked) gx::skips(kPass);  // no linked record: no pass
  while (linked) {
    const u32 r = pool_record(i);
    g::charge(kKindTest);
    if (g::rds16(r + REC_KIND) == 2) {
      g::charge(kNumberTest);
      if (17 < g::rds16(r + PART_NO)) {
        g::wr16(r + PART_NO, u16(g::rd16(r + PART_NO) - 17));
        g::wr16(r + PART_TRACK_MIRROR, u16(g::rd16(r + PART_TRACK_MIRROR) - 17));
        g::charge(kLower);
        gx::skips(kRaise);  // the raise
      } else {
        g::wr16(r + PART_NO, u16(g::rd16(r + PART_NO) + 127));
        g::wr16(r + PART_OWNER, own);
        g::charge(kRaise);
        gx::skips(kLower);  // the lowering
      }
    } else {
      gx::skips(kNumberTest + kLower + kRaise);  // not a part
    }
    c -= 1;
    g::charge(kCount);
    if (c <= 0) {
      gx::skips(kNext + kBack);  // the count's end: the rest of the pass
      break;
    }
    i = object_pool::next_index(r);
    g::charge(kNext);
    if (i < 0) {
      gx::skips(kBack);  // the chain's end: the branch back
      break;
    }
    gx::loop_pass(kBack, kPass);
  }
  g::pc(0x8004528Cu);
  g::wr16(rec + FOLLOWER_READY, 1);
  g::charge(kReady);
  return true;
}

// Per-call control: flags from the linked record, the step parameters, the
// hand-over answered, at most one track step.
bool control(u32 rec, u32 sp) {
  // The split of the control's 90 words is an estimate: the head 4, the
  // merge 18 and its exit 2, the two frame tests 2 each and their exit 2, the
  // scales 28, the mirror bit's store 2 and the state's 2, the start's two
  // tests 2 each and its body 10, the span's test 4 and its body 4, the
  // pause's test 3 and the timer's 3.
  int left = kControl;
  constexpr int after = kAdvance + kStep + kRecheck + kPlacement;
  auto take = [&left](int w) {
    g::charge(w);
    left -= w;
  };
  auto drop = [&left](int w) {
    gx::skips(w);
    left -= w;
  };
  auto out = [&left] { gx::skips(left + after); };  // the rest of the control and every step after it
  g::pc(0x8004529Cu);
  g::wr16(rec + OBJ_DRAW_FLAGS, g::rd16(rec + OBJ_DRAW_FLAGS) | 0x1000);
  take(4);
  // A link index outside the pool names no record: the object hangs on
  // nothing and is left as it stands (no flags taken, no step).
  const s32 li = g::rds16(rec + ANCHOR_INDEX);
  if (!object_pool::in_pool(li)) {
    out();
    return true;
  }
  const u32 link = pool_record(li);
  // Bits 0 and 14 kept, the others taken from the link alone.
  const u16 flags = object_pool::merge_part_flags(rec, link, link, {.order = object_pool::STORED_ONCE, .own = 0x4001});
  take(18);
  if (flags & 0x8000) {
    take(2);
    out();
    return true;
  }
  drop(2);  // the release's exit
  g::wr16(rec + OBJ_FRAME_STATE, 0);
  take(2);
  bool no_track = g::rds16(rec + OBJ_TRACK_FRAME) < 0;
  if (no_track) {
    drop(2);  // the state's test
  } else {
    take(2);
    no_track = g::rd16(rec + OBJ_TRACK_STATE) == 0;
  }
  if (no_track) {
    take(2);
    out();
    return true;
  }
  drop(2);  // the frame tests' exit
  const fs scale = g::rdf(kCompanionScale);
  for (u32 i = 0; i < 3; ++i) g::wrf(rec + OBJ_TRACK_SCALE + 4 * i, scale);
  for (u32 i = 0; i < 4; ++i) g::wr16(rec + OBJ_TURN_STEP + 2 * i, 0);
  g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
  g::wr16(rec + OBJ_PART_CONTROL, 0);
  take(28);
  if (g::rd16(rec + OBJ_DRAW_FLAGS) & 0x2000) {
    g::wr16(rec + OBJ_PART_CONTROL, 2);
    take(2);
  } else {
    drop(2);  // the mirror bit's store
  }
  g::wr16(rec + OBJ_FRAME_STATE, 2);
  take(2);
  take(2);
  bool start = g::rds16(rec + FOLLOWER_TIMER) < 0;
  if (start) {
    take(2);
    start = (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_START_ACTION) != 0;
  } else {
    drop(2);  // the start flag's test
  }
  if (start) {
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_START_ACTION);
    g::wr16(rec + OBJ_FRAME_STATE, 1);
    g::wr16(rec + FOLLOWER_TIMER, u16(g::rd16(link + OBJ_TRACK_FRAME) - 1));
    take(10);
  } else {
    drop(10);  // the start
  }
  take(4);
  if (g::rds16(link + TRANSITION_SPAN) <= 0) {
    g::wr16(rec + OBJ_FRAME_STATE, 0);
    g::wr16(rec + OBJ_TRACK_FRAME, u16(-101));
    g::wr16(rec + FOLLOWER_TIMER, 1);
    take(4);
    out();
    return true;
  }
  drop(4);  // the span's end
  take(3);
  bool advance = g::rds16(kPause) == 0;
  if (advance) {
    take(3);
    advance = g::rds16(rec + FOLLOWER_TIMER) < g::rds16(link + OBJ_TRACK_FRAME);
  } else {
    drop(3);  // the timer's test
  }
  if (advance) {
    g::pc(0x80045404u);
    const fs k = g::rdf(kCompanionK);
    g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1));
    g::wr16(rec + FOLLOWER_TIMER, g::rd16(link + OBJ_TRACK_FRAME));
    const bool mirror = (g::rd16(rec + OBJ_PART_CONTROL) & 2) != 0;
    g::charge(kAdvance - 4);
    if (s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1 < g::rds16(rec + OBJ_TRACK_FRAME)) {
      g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rds16(rec + OBJ_FRAME_COUNT) - 1));
      g::charge(4);
      gx::skips(kStep);  // the track's end: no step
    } else {
      gx::skips(4);  // the end's store
      const step_locals loc{sp + 0x10, sp + 0x1C, sp + 0x24};
      if (!track_step(rec, g::rds16(rec + OBJ_TRACK_FRAME), k, mirror, loc, kStepSites)) return false;
    }
  } else {
    gx::skips(kAdvance + kStep);  // no advance: the frame's step and the track step
  }
  g::pc(0x800458ACu);
  g::charge(kRecheck);
  return placement(rec, link);
}

}  // namespace

// The entry and the test of +14, 0x800450D8-0x8004510C: its steps' words are
// an estimate within that stretch (the frame with ra and the eight kept
// registers 10, the record's move 1, the test 3).
constexpr gx::step kEntrySteps[] = {
    {.name = "frame", .fixed = 10},  // sp, ra, s0-s7
    {.name = "record", .words = 1},
    {.name = "ready_test", .words = 3},
};
constexpr gx::layout kEntry = gx::lay_out({.first = 0x800450D8u, .last = 0x8004510Cu}, kEntrySteps);

GUEST_ROUTINE(800450D8, 80046570) {
  constexpr gx::laid<kEntry> entry;
  const u32 rec = g::r(g::A0);
  gx::frame fr(144, 0x68);
  entry.run("frame");
  entry.run("record");
  entry.run("ready_test");
  if (g::rds16(rec + FOLLOWER_READY) == 0) {
    if (!set_up(rec)) return;
  } else {
    gx::skips(kSetUpHead + kTakeOver);  // set up already
  }
  if (!control(rec, fr.sp())) return;
  g::pc(0x80046544u);
  g::charge(12 - 2);
  fr.pop();
  g::ret();
}
