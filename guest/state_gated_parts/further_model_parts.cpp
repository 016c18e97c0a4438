// Parts that, while their group's field is clear, run as ordinary parts of a
// multi-part model and then draw a block of 32 further models at their pose;
// a set field releases them.
#include "guest/state_gated_parts/state_gated_parts.h"

using namespace state_gated_parts;

namespace {

void further_models(u32 start, u32 mask, u32 base) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 28);
  fr.keep(g::S2, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  g::pc(start + 0x14);
  const u32 field = g::rd32(kStateFields) & mask;
  g::charge(10);
  if (field != 0) {
    g::pc(start + 0x2C);
    release(rec);
    g::charge(4);
  } else {
    g::r(g::S1, rec);
    g::r(g::S2, base);
    g::charge(2);
    if (!g::call(kPartRoutine, start + 0x3C)) return;
    g::pc(start + 0x44);
    const bool released = (g::rds16(rec + REC_FLAGS) & RECF_RELEASE) != 0;
    g::charge(4);
    if (!released && g::rds16(rec + PART_MODEL) >= multipart_models::kFirstModel) {
      g::charge(4);
      for (u32 i = 0; i < 32; ++i) {
        g::r(g::S0, i);
        g::r(g::A0, u32(s32(s16(base + i))));
        g::r(g::A1, rec + PART_POS);
        g::r(g::A2, rec + PART_MATRIX);
        g::charge(4);
        if (!g::call(kModelPacket, start + 0x78)) return;
        g::loop(3);
      }
    } else {
      g::charge(3);
    }
  }
  g::pc(start + 0x98);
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
