// Records that play a frame table twice over: in place, four frames behind,
// through the frame-table drawer, and as a copy that spins and falls away
// from the record's position. The second form draws the copy at the four
// corners of a rectangle in the record's own axes, with a spin that speeds
// up. The sequence plays once.
#include "guest/record_setters/record_setters.h"

using namespace record_setters;

namespace {

// The copy's fields: the COPY_* views of the layout.
constexpr u32 kFallA = 0x802C10C8u;  // float: the y speed's change per frame
constexpr u32 kFallB = 0x802C1108u;
constexpr u16 kSpinGrowth = 64;

constexpr u32 kFrame = 64;
constexpr u32 kCopyPos = 16;     // three words in the frame
constexpr u32 kCopyMatrix = 32;  // nine halfwords in the frame

// What sets the two forms of the per-frame step apart.
struct form {
  u32 at;      // first instruction
  bool param;  // the draw parameter, the drawer with it, no in-place draw while f <= 4
  u32 fall;    // float: the y speed's change per frame
};

// The split of the words between the steps is an estimate: six of the frame
// and the counter's lowering, two of variant A's store of 1, the drawer's
// call, five of the counter's restore and the table's load with the first
// start's test; four of the pre-roll (its pause test and store) and two of
// its jump to the end; four before the scan; in a pass of the scan four of
// the terminator's test, four of the release with two of its jump, three of
// each start test and two of each step to the next entry; eight of the copy's
// position, the calls; three of the pause's test; four of the spin, two of
// variant B's growth, four of the drop, eight of the fall, three of the
// counter; two after. Only the range is given: the step addresses and call
// sites are placed by these words from the entry on, each form's own (the
// first form's store of 1, the second's growth and fourth argument).
void step(const form& v) {
  const auto at = [&v](u32 first, u32 second) { return v.at + (v.param ? second : first); };
  constexpr int kPass = 4 + 4 + 2 + 3 + 2 + 3 + 2;
  const int motion = 4 + (v.param ? 2 : 0) + 4 + 8 + 3;
  const int after_scan = 8 + 6 + (v.param ? 6 : 5) + 3 + motion;
  gx::frame fr(kFrame, 60);
  const u32 rec = g::r(g::A0);
  const u32 sp = fr.sp();
  auto leave = [&fr]() {
    g::charge(2);
    fr.pop();
    g::ret();
  };

  // The in-place model, four frames behind; the drawer's own step of the
  // counter is undone.
  const s32 f = g::rds16(rec + SEQ_FRAME);
  const s16 behind = s16(f - 4);
  g::wr16(rec + SEQ_FRAME, u16(behind));
  g::charge(6);
  if (!v.param) {
    if (behind <= 0) {
      g::wr16(rec + SEQ_FRAME, 1);
      g::charge(2);
    } else {
      gx::skips(2);  // the store of 1
    }
    if (!gx::call1(kSequenceDraw, at(0x24, 0x1C), rec)) return;
  } else if (behind > 0) {
    if (!gx::call1(kSequenceDrawParam, at(0x24, 0x1C), rec)) return;
  } else {
    gx::skips(3);  // the drawer's call
  }
  g::pc(at(0x2C, 0x24));
  g::wr16(rec + SEQ_FRAME, u16(f));
  const u32 table = g::rd32(rec + SEQ_TABLE);
  g::charge(5);

  if (f < entry_start(table)) {
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      g::wr16(rec + SEQ_FRAME, u16(f + 1));
      g::charge(1);
    } else {
      gx::skips(1);  // the store
    }
    g::charge(2);
    gx::skips(4 + kPass + after_scan);  // the scan and the copy
    return leave();
  }
  gx::skips(4 + 2);  // the pre-roll
  u32 e = table;
  g::charge(4);
  for (;;) {
    g::charge(4);
    if (entry_model(e) < 0) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | kRelease));
      g::charge(4 + 2);
      gx::skips(kPass - 4 - 4 - 2 + after_scan);  // the rest of the pass and the copy
      gx::pass_end(false, 0, kPass);
      return leave();
    }
    gx::skips(4 + 2);  // the release
    g::charge(3);
    if (f < entry_start(e)) {
      e += 4;
      gx::skips(3 + 2);  // the second start test and its step
      gx::loop_pass(2, kPass);
      continue;
    }
    gx::skips(2);  // the first step to the next entry
    g::charge(3);
    if (f < entry_start(e + 4)) {
      gx::skips(2);  // the second step to the next entry
      gx::pass_end(false, 0, kPass);
      break;
    }
    e += 4;
    gx::loop_pass(2, kPass);
  }

  // The copy: moved along y, turned by its spin and second angle.
  g::pc(at(0xB8, 0xB0));
  g::wr32(sp + kCopyPos, g::rd32(rec + SEQ_POS));
  g::wr32(sp + kCopyPos + 4, g::rd32(rec + SEQ_POS + 4) + g::rd32(rec + COPY_DROP));
  g::wr32(sp + kCopyPos + 8, g::rd32(rec + SEQ_POS + 8));
  g::charge(8);
  if (!gx::call4(kRotXYZ, at(0xE8, 0xE0), u32(s32(g::rds16(rec + COPY_SPIN))), u32(s32(g::rds16(rec + COPY_TILT))), 0,
                 sp + kCopyMatrix))
    return;
  g::pc(at(0xF0, 0xE8));
  const u32 model = u32(entry_model(e));
  if (!v.param) {
    if (!gx::call3(kModelPacket, at(0xFC, 0xF8), model, sp + kCopyPos, sp + kCopyMatrix)) return;
  } else {
    if (!gx::call4(kModelPacketParam, at(0xFC, 0xF8), model, sp + kCopyPos, sp + kCopyMatrix,
                   u32(s32(g::rds16(rec + (SEQ_PARAM + 2))))))
      return;
  }

  g::pc(at(0x104, 0x100));
  g::charge(3);
  if (g::rds16(kPause) != 0) {
    gx::skips(motion);  // the motion
  } else {
    g::pc(at(0x110, 0x10C));
    g::wr16(rec + COPY_SPIN, u16(g::rd16(rec + COPY_SPIN) + g::rd16(rec + COPY_SPIN_RATE)));
    g::charge(4);
    if (v.param) {
      g::wr16(rec + COPY_SPIN_RATE, u16(g::rd16(rec + COPY_SPIN_RATE) + kSpinGrowth));
      g::charge(2);
    }
    g::wr32(rec + COPY_DROP, g::rd32(rec + COPY_DROP) + g::rd32(rec + COPY_FALL));
    g::charge(4);
    g::pc(at(0x130, 0x134));
    g::wr32(rec + COPY_FALL, u32(fs::trunc(fs::cvt(g::rds32(rec + COPY_FALL)) - g::rdf(v.fall))));
    g::charge(8);
    g::wr16(rec + SEQ_FRAME, u16(g::rd16(rec + SEQ_FRAME) + 1u));
    g::charge(3);
  }
  g::pc(at(0x15C, 0x160));
  leave();
}

}  // namespace

// One place, a0 = the record.
GUEST_ROUTINE(8008B138, 8008B2A0) { step({0x8008B138u, false, kFallA}); }

// One place of the four, with the draw parameter, a0 = the record.
GUEST_ROUTINE(8008B734, 8008B8A0) { step({0x8008B734u, true, kFallB}); }

// Four places, a0 = the record: the step at the corners of a rectangle
// spanned by rows 1 and 2 of the record's matrix, each from the same motion
// state; the record keeps its position and one frame's motion.
GUEST_ROUTINE(8008B8A4, 8008BB00) {
  gx::frame fr(56, 52);
  const u32 rec = g::r(g::A0);
  const u32 sp = fr.sp();
  constexpr u32 kSavedPos = 16;
  // Only the range is given: the step addresses and call sites are placed by
  // the steps' words from the entry on.
  for (u32 j = 0; j < 3; ++j) g::wr32(sp + kSavedPos + 4 * j, g::rd32(rec + SEQ_POS + 4 * j));
  const u16 frame = g::rd16(rec + SEQ_FRAME), spin = g::rd16(rec + COPY_SPIN), rate = g::rd16(rec + COPY_SPIN_RATE);
  const u32 drop = g::rd32(rec + COPY_DROP), fall = g::rd32(rec + COPY_FALL);
  // The second term: words of the range that no step held (the frame's and
  // the record's moves; the count is the range's, their place an estimate).
  g::charge(14 + 11);
  if (!gx::call1(kTumblingStepB, 0x8008B90Cu, rec)) return;

  // Along row 1, then row 2, then back along row 1.
  struct corner {
    u32 row;
    s32 factor;
    int shift;
    bool back;
  };
  const corner corners[3] = {
      {SEQ_MATRIX + 6, 49, 7, false}, {SEQ_MATRIX + 12, 7961, 14, false}, {SEQ_MATRIX + 6, 49, 7, true}};
  for (u32 c = 0; c < 3; ++c) {
    const corner& k = corners[c];
    g::pc(0x8008B914u + 0x98u * c);
    for (u32 j = 0; j < 3; ++j) {
      // The factor times the row's element is a 32-bit multiply.
      const u32 d = u32(s32(u32(k.factor) * u32(s32(g::rds16(rec + k.row + 2 * j)))) >> k.shift);
      const u32 w = g::rd32(rec + SEQ_POS + 4 * j);
      g::wr32(rec + SEQ_POS + 4 * j, k.back ? w - d : w + d);
      gx::host_multiplies(1);
      g::charge(10 + 3);
    }
    g::wr16(rec + SEQ_FRAME, frame);
    g::wr16(rec + COPY_SPIN, spin);
    g::wr16(rec + COPY_SPIN_RATE, rate);
    g::wr32(rec + COPY_DROP, drop);
    g::wr32(rec + COPY_FALL, fall);
    g::charge(5);
    if (!gx::call1(kTumblingStepB, 0x8008B9A4u + 0x98u * c, rec)) return;
  }

  g::pc(0x8008BADCu);
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + SEQ_POS + 4 * j, g::rd32(sp + kSavedPos + 4 * j));
  g::charge(8);
  fr.pop();
  g::ret();
}
