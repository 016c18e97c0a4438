// The script command that puts one of fifteen presets from the game data on a
// part of the running object, tells the other cabinet, and marks the part in
// the block's preset mask.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

// The reloads (ra, s0-s2 and one more word; sp's move back sits in the
// return's delay slot).
void leave(const gx::frame& fr) {
  fr.restore(g::S0, 40);
  fr.restore(g::S1, 44);
  fr.restore(g::S2, 48);
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

// The split of the 140 words between the steps is an estimate: the frame 7,
// the command's pointer and the link bit's test 6, the preset's and the
// part's tests 7, the sending test 6, the message 15 with the queue's answer,
// the preset's range 5, the routine's copy of the part search 46 (the walk's
// own 19 among them), the preset's copy 31 (its second model's store 1), the
// mask 6, the pointer's step 4 and the reloads 5.
GUEST_ROUTINE(800BD0CC, 800BD2F8) {
  using namespace object_pool;
  // The words of the search's copy beyond the walk's own, and of the
  // queue's answer beyond its test.
  constexpr int kCopy = 27, kAnswerRest = 2;
  constexpr int kValid = 7, kTest = 6, kMessage = 5 + 8 + kAnswerRest, kRange = 5, kEntry = 24,
                kPreset = kEntry + 1 + 6, kMask = 6, kStep = 4;
  const int search = kFindPartWords + kCopy;
  gx::frame fr(56, 52);
  fr.keep(g::S0, 40);
  fr.keep(g::S1, 44);
  fr.keep(g::S2, 48);
  const u32 b = g::r(g::A0);
  g::r(g::S1, b);
  g::charge(7);
  g::pc(0x800BD0E8u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  g::charge(6);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) != 0) {
    gx::skips(kValid + kTest + kMessage + kRange + search + kPreset + kMask);  // the command's work
  } else {
    const u16 v = g::rd16(cmd);
    const u8 p = g::rd8(cmd + 2);
    g::r(g::S0, v);
    g::r(g::S2, p);
    g::charge(kValid);
    if (v == 0xFFFFu || p >= 32) {
      gx::skips(kTest + kMessage + kRange + search + kPreset + kMask);  // the command's work
    } else {
      g::pc(0x800BD11Cu);
      g::charge(kTest);
      if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
        const u32 sp = fr.sp();
        g::wr16(sp + 16, g::rd16(b + in_block(REC_ID)));
        g::wr8(sp + 18, p);
        g::wr16(sp + 20, v);
        g::charge(5);
        bool refused = false;
        if (!queue(0x800BD158u, kEncodePreset, sp + 16, kAcked, refused)) return;
        if (refused) {                                                         // nothing written yet: the command waits
          gx::skips(kAnswerRest + kRange + search + kPreset + kMask + kStep);  // the rest
          leave(fr);
          return;
        }
        g::charge(kAnswerRest);
      } else {
        gx::skips(kMessage);  // the message
      }
      g::pc(0x800BD170u);
      g::charge(5);
      if (p != 0 && u32(v) - 1u < 15u) {
        const s32 i = find_part(s16(p));
        if (i == -1)
          gx::skips(kCopy);  // the copy's words past the current record's test
        else
          g::charge(kCopy);
        if (i >= 0) {
          g::pc(0x800BD23Cu);
          const u32 e = g::rd32(kPartStates + 4u * v);
          const u32 r = record(i);
          const u16 h0 = g::rd16(e);
          g::wr16(r + PART_MODEL, h0);
          g::wr16(r + PART_MODEL_ALT, h0);
          const s16 h2 = g::rds16(e + 2);
          g::charge(kEntry);
          if (h2 >= 0) {
            g::wr16(r + PART_MODEL_ALT, u16(h2));
            g::charge(1);
          } else {
            gx::skips(1);  // the second model's store
          }
          g::wr32(r + PART_ROUTINE, g::rd32(e + 16));
          g::wr32(r + PART_POINT_TABLE, g::rd32(e + 20));
          g::wr16(r + PART_PRESET, v);
          g::charge(6);
        } else {
          gx::skips(kPreset);  // the preset's copy
        }
      } else {
        gx::skips(search + kPreset);  // the search and the copy
      }
      g::pc(0x800BD2B8u);
      g::wr32(b + in_block(OBJ_PRESET_PARTS), g::rd32(b + in_block(OBJ_PRESET_PARTS)) | (1u << p));
      g::charge(6);
    }
  }
  g::pc(0x800BD2D0u);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u);
  g::charge(4);
  leave(fr);
}
