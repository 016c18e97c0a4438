// The carried object drawn with one of three consecutive models: placed in
// its carrier's frame like the rest of the family, it now and then picks a
// new model variant at random and draws its model every frame.
#include "guest/carrier_placed_objects/carrier_placed_objects.h"

using namespace carrier_placed_objects;

namespace {

constexpr handler_data kData{
    0x802C22B4u,
    0x80107528u,
    0x80107578u,
    {0x80107764u, 0x80107D34u},
    {{0x801077CCu, 0x80107820u, 0x801078ECu, 0x80107A84u}, {0x80107D9Cu, 0x80107E14u, 0x80107EE8u, 0x80108080u}},
    0x80107510u,
    0x8010756Cu,
    0x80107580u,
    0x801075A0u,
    0x801075E0u,
    0x80107AB8u,
    0x80107B2Cu,
    0x80107BB0u,
    0x801080D8u,
    {0x8010776Cu, 0x80107D3Cu},
    {g::S3, g::S2, g::S0},
    {.range = 843,
     .head = 14,
     .prev_pos = 0,
     .swing = 0,
     .parent_place = 94,
     .link_place = 99,
     .tail = 13,
     .moved_row = true}};

// In an unpaused frame whose first random byte is below 5 the variant
// becomes a second random byte mod 3; then the model plus its variant is
// drawn at the world placement. False while an unwind passes.
bool variant_and_draw(u32 rec) {
  g::pc(0x80108150u);
  g::charge(3);
  if (g::rds16(prog::kPause) == 0) {
    if (!g::call(prog::kRandomByte, 0x8010815Cu)) return false;
    g::pc(0x80108164u);
    g::charge(4);
    if ((g::r(g::V0) & 0xFFu) < 5) {
      if (!g::call(prog::kRandomByte, 0x80108174u)) return false;
      g::pc(0x8010817Cu);
      const u32 r2 = g::r(g::V0) & 0xFFu;
      // r2 mod 3 through the reciprocal: q = hi(r2 x 0xAAAAAAAB) >> 1.
      g::multu(r2, 0xAAAAAAABu);
      const u32 q = g::hi() >> 1;
      g::wr16(rec + VARIANT_MODEL_STEP, u16((r2 - 3 * q) & 0xFFu));
      g::charge(10 + 3);  // 10 words, the multiply's 3 more cycles
    } else {
      gx::skips(2 + 10);  // the byte 5 or more: the second draw and the new variant left out
    }
  } else {
    gx::skips(2 + 4 + 2 + 10);  // paused: both draws and the new variant left out
  }
  g::pc(0x801081A4u);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::charge(3);
  if (model <= 0) {
    gx::skips(6 + 2);  // no model: the draw's arguments and call left out
    return true;
  }
  const u32 a0 = u32(s32(s16(g::rd16(rec + VARIANT_MODEL_STEP) + model)));
  g::charge(3);
  return gx::call3(prog::kModelPacket, 0x801081C8u, a0, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX);
}

}  // namespace

// a0 = the object record.
GUEST_ROUTINE(801074D8, 80108200) {
  handler_frame hf;
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  // The prologue's last two words read the pause halfword and branch on it.
  const bool paused = g::rds16(prog::kPause) != 0;
  g::charge(2);
  const placed p = place(rec, paused, kData);
  if (p == placed::unwound) return;
  if (p == placed::done && !variant_and_draw(rec)) return;
  g::pc(0x801081D0u);
  hf.leave();
}
