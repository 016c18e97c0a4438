// The per-frame routine of a part record that follows its owner's
// animation: pool flags taken over from the owners, reset or initialisation
// from the owner's part definition, its world matrix and its
// constant-acceleration path in the owner's frame, and its draw: a frame
// list (models over time, repeated, held or dropped) or a single model.
#include <initializer_list>

#include "guest/hinged_paths/hinged_paths.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

namespace hinged_paths {

namespace {

using prog::kRestMatrix;
constexpr u32 kScale = 0x802C0AE8u;
constexpr u32 kDefinitionSize = 68;

// The words of the steps. The split between the steps is an estimate: the
// owners and the flags 22, the state's test 4, the reset 30; the
// initialisation's copies 40, its frame list kind 10, the rest 20, the
// mode's test 2, the random mode 6 and the counter's clear 2; the world
// matrix 150, the local position 45, the world position 90, the list's test
// 3; the list's division 5, its start test 4 and its count 4, the search's
// pass 10 (6 up to its tests, 4 after them), the end entry's test 4, the
// held frame 8, each drop 2, the repeat 4, the restart 4 and its count 2,
// the branch back 4; the entry's draw 8, its mirrored matrix 30 and its call
// 6; the single model's test 4 and its call 5; the registers back 4. Those
// named come to 534 words of the 572 (the return's pair aside), and the
// estimates below hold their share of the other 38 in proportion to their
// own: the owners and flags 24, the reset 32, the copies 43, the kind 11,
// the rest 22, the random mode 7, the world matrix 161, the local position
// 48, the world position 96 (its share 6 after the three axes), the
// division 6, the search's head 7, the held frame 9, the entry's draw 9,
// its mirrored matrix 32 and its call 7 (its share before the moves). The
// steps stand where these words lay them, from the entry on.
enum : int {
  kFlags = 24,
  kState = 4,
  kReset = 32,
  kInitCopy = 43,
  kKindWords = 11,
  kInitRest = 22,
  kModeTest = 2,
  kRandomMode = 7,
  kCounterClear = 2,
  kInit = kInitCopy + kKindWords + kInitRest + kModeTest + kRandomMode + kCounterClear,
  kMatrix = 161,
  kLocal = 48,
  kPositionShare = 6,
  kPosition = 3 * 30 + kPositionShare,
  kListTest = 3,
  kDivide = 6,
  kStart = 4,
  kStartCount = 4,
  kSearchHead = 7,
  kSearchTail = 4,
  kSearchPass = kSearchHead + kSearchTail,
  kEndTest = 4,
  kHeld = 9,
  kDrop = 2,
  kRepeat = 4,
  kRestart = 4,
  kRestartCount = 2,
  kBack = 4,
  // The restart's pass: from the search's head over the end entry's steps
  // to the branch back.
  kOuterPass = kSearchPass + kEndTest + kHeld + 2 * kDrop + kRepeat + kRestart + kRestartCount + kBack,
  kDrawHead = 9,
  kMirror = 32,
  kDrawShare = 1,
  kDrawCall = kDrawShare + 4 + 2,
  kDraw = kDrawHead + kMirror + kDrawCall,
  kList = kDivide + kStart + kStartCount + kOuterPass + kDraw,
  kModelTest = 4,
  kModelCall = 5,
  kSingle = kModelTest + kModelCall,
  kRun = kMatrix + kLocal + kPosition + kListTest + kList + kSingle,
  kRegsBack = 4,
};

// Where the steps stand, laid by their words from the entry.
constexpr u32 kEntry = 0x8006D5A8u;
constexpr u32 kStateAt = kEntry + 4u * kFlags, kResetAt = kStateAt + 4u * kState, kInitAt = kResetAt + 4u * kReset;
constexpr u32 kModeAt = kInitAt + 4u * (kInitCopy + kKindWords + kInitRest), kRandomSite = kModeAt + 4u * kModeTest;
constexpr u32 kMatrixAt = kModeAt + 4u * (kModeTest + kRandomMode + kCounterClear);
constexpr u32 kPositionAt = kMatrixAt + 4u * (kMatrix + kLocal), kListTestAt = kPositionAt + 4u * kPosition;
constexpr u32 kListAt = kListTestAt + 4u * kListTest, kStartAt = kListAt + 4u * kDivide;
constexpr u32 kSearchAt = kStartAt + 4u * (kStart + kStartCount), kDrawAt = kSearchAt + 4u * kOuterPass;
constexpr u32 kDrawSite = kDrawAt + 4u * (kDrawHead + kMirror + kDrawShare + 4);
constexpr u32 kSingleAt = kDrawAt + 4u * kDraw, kModelSite = kSingleAt + 4u * (kModelTest + 3);
constexpr u32 kBackAt = kSingleAt + 4u * kSingle;
static_assert(kBackAt + 4u * (kRegsBack + 2) == 0x8006DE9Cu + 4u);

s32 entry_time(u32 e) { return g::rds16(e); }
s32 entry_model(u32 e) { return g::rds16(e + 2); }

// Returns the definition's draw mode request.
u32 initialise(u32 s, u32 o) {
  g::pc(kInitAt);
  const u32 d = g::rd32(o + HINGED_TABLE) + kDefinitionSize * u32(s32(g::rds16(s + PART_NO)) - 1);
  for (u32 i = 0; i < 3; ++i) {
    g::wr32(s + ANIM_PART_OFFSET + 4 * i, g::rd32(d + 4 * i));
    g::wr16(s + PART_ANGLES + 2 * i, u16(g::rd32(d + 12 + 4 * i)));
    g::wr32(s + ANIM_PART_VELOCITY + 4 * i, g::rd32(d + 24 + 4 * i));
    g::wr32(s + ANIM_PART_ACCEL + 4 * i, g::rd32(d + 36 + 4 * i));
  }
  g::charge(kInitCopy);
  s32 k = g::rds32(d + 48);
  u32 list = 0;
  if (valid_kind(k)) {
    if (k == 11 && (gx::io_rd16(kDipSwitches) & 0x40u) == 0) k = 13;
    list = g::rd32(kKindTable + 8u * u32(k));
    g::charge(kKindWords);
  } else {
    gx::skips(kKindWords);  // the kind's list
  }
  g::wr32(s + ANIM_PART_LIST, list);
  g::wr16(s + ANIM_PART_PARAM, u16(2u * g::rd32(d + 52)));
  g::wr32(s + ANIM_PART_REPEAT, g::rd32(d + 56));
  const s32 div = g::rds32(d + 60);
  g::wr32(s + ANIM_PART_DIVISOR, div <= 0 ? 1u : u32(div));
  const u32 m = g::rd32(d + 64);
  g::wr16(s + ANIM_PART_MODE, u16(m));
  g::charge(kInitRest);
  return m;
}

// The draw of frame entry e in the part's draw mode; false while an unwind passes.
bool draw_entry(u32 s, u32 e, u32 sp) {
  g::pc(kDrawAt);
  if (g::rds16(prog::kPause) == 0) g::wr16(s + ANIM_PART_COUNTER, u16(g::rd16(s + ANIM_PART_COUNTER) + 1));
  const s32 mode = g::rds16(s + ANIM_PART_MODE);
  g::charge(kDrawHead);
  u32 m;
  if (mode == 0) {
    m = s + PART_MATRIX;
    gx::skips(kMirror);  // the mirrored matrix
  } else if (mode == 1) {
    m = kViewMatrix;
    gx::skips(kMirror);  // the mirrored matrix
  } else if (mode == 2) {
    for (u32 i = 0; i < 9; ++i) {
      const u16 v = g::rd16(kViewMatrix + 2 * i);
      const bool keep = i % 3 == 1;
      g::wr16(sp + 16 + 2 * i, keep ? v : u16(0u - v));
    }
    g::charge(kMirror);
    m = sp + 16;
  } else {
    gx::skips(kMirror + kDrawCall);  // the matrix and the draw
    return true;
  }
  g::charge(kDrawShare);
  return gx::call4(kModelPacketParam, kDrawSite, u32(entry_model(e)), s + PART_POS, m,
                   u32(s32(g::rds16(s + ANIM_PART_PARAM))));
}

// The frame list at L; false while an unwind passes.
bool frame_list(u32 s, u32 list, u32 sp) {
  g::pc(kListAt);
  const s32 c = g::rds16(s + ANIM_PART_COUNTER);
  const u32 d = g::rd32(s + ANIM_PART_DIVISOR);
  s32 q = gx::div_checked(u32(c), d, kListAt, kDivide + 35);
  u32 e = list;
  g::pc(kStartAt);
  g::charge(kStart);
  if (q < entry_time(e)) {
    if (g::rds16(prog::kPause) == 0) g::wr16(s + ANIM_PART_COUNTER, u16(c + 1));
    g::charge(kStartCount);
    gx::skips(kOuterPass + kDraw);  // the search and the draw
    return true;
  }
  gx::skips(kStartCount);  // the count of a list not begun
  // The end entry's steps a route leaves out, once it has left the search.
  auto end_left = [](int words) { gx::skips(words); };
  bool restarted = false;
  for (;;) {
    g::pc(kSearchAt);
    g::charge(kSearchHead);
    if (entry_model(e) >= 0) {
      if (entry_time(e) <= q && q < entry_time(e + 4)) {
        gx::skips(kSearchTail);  // the step to the next entry
        gx::pass_end(false, 0, kSearchPass);
        end_left(kOuterPass - kSearchPass);  // the end entry's steps
        return draw_entry(s, e, sp);
      }
      e += 4;
      gx::loop_pass(kSearchTail, kSearchPass);
      continue;
    }
    gx::skips(kSearchTail);  // the step to the next entry
    gx::pass_end(false, 0, kSearchPass);
    // The end entry, by the repeat count.
    const s32 r = g::rds32(s + ANIM_PART_REPEAT);
    g::charge(kEndTest);
    if (r == 0) {
      if (e <= list) {
        g::wr32(s + ANIM_PART_LIST, 0);
        g::charge(kDrop);
        end_left(kHeld + kDrop + kRepeat + kRestart + kRestartCount + kBack + kDraw);  // the rest
        return true;
      }
      e -= 4;
      g::wr16(s + ANIM_PART_COUNTER, u16(d * u32(entry_time(e))));
      gx::host_multiplies(1);  // the divisor times the entry's time
      g::charge(kHeld + 3);
      end_left(2 * kDrop + kRepeat + kRestart + kRestartCount + kBack);  // the other end steps
      return draw_entry(s, e, sp);
    }
    gx::skips(kHeld + kDrop);  // the held frame
    if (r > 0) {
      g::wr32(s + ANIM_PART_REPEAT, u32(r - 1));
      g::charge(kRepeat);
      if (r - 1 <= 0) {
        g::wr32(s + ANIM_PART_LIST, 0);
        g::charge(kDrop);
        end_left(kRestart + kRestartCount + kBack + kDraw);  // the restart and the draw
        return true;
      }
      gx::skips(kDrop);  // the drop
    } else {
      gx::skips(kRepeat + kDrop);  // the repeat count
      if (restarted) {
        // An endless list whose end entry has no time meets that entry again
        // at once, without end: the run ends here.
        end_left(kRestart + kRestartCount + kBack + kDraw);  // the restart and the draw
        return true;
      }
    }
    g::wr16(s + ANIM_PART_COUNTER, 0);
    g::charge(kRestart);
    // The start test again, with counter 0, against the end entry.
    if (0 < entry_time(e)) {
      if (g::rds16(prog::kPause) == 0) g::wr16(s + ANIM_PART_COUNTER, 1);
      g::charge(kRestartCount);
      end_left(kBack + kDraw);  // the branch back and the draw
      return true;
    }
    gx::skips(kRestartCount);  // the restart's count
    restarted = true;
    q = 0;
    gx::loop_pass(kBack, kOuterPass);
  }
}

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = the part record.
GUEST_ROUTINE(8006D5A8, 8006DE9C) {
  gx::frame fr(104, 96);
  fr.keep(g::S1, 92);
  fr.keep(g::S0, 88);
  const u32 s = g::r(g::A0);
  g::r(g::S0, s);
  auto leave = [&] {
    g::pc(kBackAt);
    fr.restore(g::S1, 92);
    fr.restore(g::S0, 88);
    g::charge(kRegsBack);
    fr.pop();
    g::ret();
  };

  // Owners and flags.
  g::pc(kEntry);
  u32 o, b;
  if (!object_pool::part_links(s, &o, &b)) {  // hangs on nothing: left alone
    gx::skips(kFlags + kState + kReset + kInit + kRun);
    return leave();
  }
  g::r(g::S1, o);
  const u16 flags = object_pool::merge_part_flags(
      s, o, b, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kFlags);
  if (flags & object_pool::RECF_RELEASE) {
    gx::skips(kState + kReset + kInit + kRun);  // the rest
    return leave();
  }

  g::pc(kStateAt);
  const s32 state = g::rds16(o + OBJ_FRAME_STATE);
  g::charge(kState);
  if (state == 0) {
    // Reset: no path, the reset matrix, no frame list; nothing drawn.
    g::pc(kResetAt);
    pose_maths::rest_pose(s, pose_maths::WORDS_DOWN, kRestMatrix);
    g::wr32(s + ANIM_PART_LIST, 0);
    g::charge(kReset);
    gx::skips(kInit + kRun);  // the initialisation and the run
    return leave();
  }
  gx::skips(kReset);  // the reset
  if (state == 1) {
    const u32 m = initialise(s, o);
    g::pc(kModeAt);
    g::charge(kModeTest);
    if ((m & 0xFFFFu) >= 3u) {
      g::wr16(s + ANIM_PART_MODE, 2);
      if (!g::call(kRandomByte, kRandomSite)) return;
      g::pc(kRandomSite + 8);
      if (g::r(g::V0) & 4u) g::wr16(s + ANIM_PART_MODE, 1);
      g::charge(kRandomMode - 2);
    } else {
      gx::skips(kRandomMode);  // the random mode
    }
    g::wr16(s + ANIM_PART_COUNTER, 0);
    g::charge(kCounterClear);
  } else {
    gx::skips(kInit);  // the initialisation
  }

  // World matrix: the local rotation times the owner's matrix.
  g::pc(kMatrixAt);
  pose_maths::compose_rotation(s + PART_ANGLES, o + OBJ_WORLD_MATRIX, s + PART_MATRIX,
                               {.rotation = pose_maths::ROTATION_PLAIN,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
  g::charge(kMatrix + pose_maths::kRotationProductCycles + pose_maths::kCompositionProductCycles);

  // Local position along the path, timed by the owner's frame counter.
  const s32 t = g::rds16(o + OBJ_TRACK_FRAME);
  for (u32 k = 0; k < 3; ++k) {
    const s32 a = mul(t, mul(t, g::rds32(s + ANIM_PART_ACCEL + 4 * k)));
    const s32 half = s32(u32(a) + (a < 0 ? 1u : 0u)) >> 1;
    const u32 v = u32(g::rds32(s + ANIM_PART_OFFSET + 4 * k)) +
                  (u32(mul(t, g::rds32(s + ANIM_PART_VELOCITY + 4 * k))) + u32(half));
    g::wr32(s + PART_OFFSET + 4 * k, v);
  }
  g::charge(kLocal);

  // World position in the owner's frame.
  g::pc(kPositionAt);
  frame_position(s + PART_POS, s + PART_OFFSET, o + OBJ_WORLD_MATRIX, o + OBJ_WORLD_POS, kScale);
  g::charge(kPositionShare);

  const u32 list = g::rd32(s + ANIM_PART_LIST);
  g::charge(kListTest);
  if (list != 0) {
    gx::skips(kSingle);  // the single model
    if (!frame_list(s, list, fr.sp())) return;
    return leave();
  }
  gx::skips(kList);  // the frame list
  g::pc(kSingleAt);
  const s32 model = g::rds16(s + PART_MODEL);
  g::charge(kModelTest);
  if (model >= 128) {
    if (!gx::call3(kModelPacket, kModelSite, u32(model), s + PART_POS, s + PART_MATRIX)) return;
  } else {
    gx::skips(kModelCall);  // the draw
  }
  leave();
}
