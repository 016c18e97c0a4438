// Parts that, while their group's field is clear, run as ordinary parts of a
// multi-part model and then draw a block of 32 further models at their pose;
// a set field releases them.
#include "guest/state_gated_parts/state_gated_parts.h"

using namespace state_gated_parts;

namespace {

// The split between the steps is an estimate (the count of 43 is all the
// layout gives): the frame's five stores (5), the word's read and mask and
// the branch with its slot (6), the release's read, OR, jump and store (4), the
// two moves and the call's pair (4), the release bit's test (3), the model's
// test (4), the index's clearing (1), a pass of 10 (the model number formed
// and sign-extended, the position's address, the call's pair with the
// matrix's address in its slot, the count and the branch back with its
// slot) and the four reloads with the return (6).
constexpr int kRelease = 4, kCall = 4, kFlagTest = 3, kModelTest = 4, kPass = 10;

void further_models(u32 start, u32 mask, u32 base) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 28);
  fr.keep(g::S2, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  g::charge(5);
  g::pc(start + 0x14);
  const u32 field = g::rd32(kStateFields) & mask;
  g::charge(6);
  if (field != 0) {
    g::pc(start + 0x2C);
    gx::skips(kCall + kFlagTest + kModelTest + 1 + kPass);  // the call and the models
    release(rec);
    g::charge(kRelease);
  } else {
    gx::skips(kRelease);
    g::r(g::S1, rec);
    g::r(g::S2, base);
    g::charge(2);
    if (!g::call(kPartRoutine, start + 0x3C)) return;
    g::pc(start + 0x44);
    const bool released = (g::rds16(rec + REC_FLAGS) & RECF_RELEASE) != 0;
    g::charge(kFlagTest);
    if (released) {
      gx::skips(kModelTest + 1 + kPass);  // the model's test and the models
    } else {
      g::charge(kModelTest);
      if (g::rds16(rec + PART_MODEL) < multipart_models::kFirstModel) {
        gx::skips(1 + kPass);  // the models
      } else {
        g::charge(1);
        for (u32 i = 0; i < 32; ++i) {
          g::r(g::S0, i);
          g::r(g::A0, u32(s32(s16(base + i))));
          g::r(g::A1, rec + PART_POS);
          g::r(g::A2, rec + PART_MATRIX);
          g::charge(4);
          if (!g::call(kModelPacket, start + 0x78)) return;
          gx::pass_end(i + 1 < 32, 4, kPass);
        }
      }
    }
  }
  g::pc(start + 0x94);  // the reloads, the last six words
  fr.restore(g::S2, 24);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800FC910, 800FC9B8) { further_models(0x800FC910u, 0x0C000000u, 0xAAFu); }
GUEST_ROUTINE(800FC9BC, 800FCA64) { further_models(0x800FC9BCu, 0x03000000u, 0xACFu); }
GUEST_ROUTINE(800FCA68, 800FCB10) { further_models(0x800FCA68u, 0x00C00000u, 0xAEFu); }
GUEST_ROUTINE(800FCB14, 800FCBBC) { further_models(0x800FCB14u, 0x00300000u, 0xB0Fu); }
