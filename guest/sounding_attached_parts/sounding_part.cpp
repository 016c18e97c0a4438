// The part routine that plays its track on the owner's command, poses every
// part (also one with no open track or no model), draws it when it has a
// model, and outside the pause runs the owner's movement sound 0xB3 at it.
#include "guest/sounding_attached_parts/sounding_attached_parts.h"

using namespace sounding_attached_parts;

// The routine's layout. Its frame keeps ra and s0-s2 (40 bytes), like the
// family's members that draw on request, and like them it has no gates: the
// evaluation follows the open's call at once. The steps up to the matrix
// compose take the family's sizes for that frame; the model test, the draw,
// the pause test, the sound call and the return fill the last 23 of the
// routine's 370 words, which bounds the compose. Only the range is given
// (0x800E3AA8-0x800E406C); the addresses inside it below are an estimate,
// and so is the matrix compose's count of 100 words (0x800E3E84 up to the
// model test at 0x800E4014): what the other steps leave of the 370 words,
// not a count of its own.
constexpr layout kLayout = {
    .frame_size = 40,
    .ra_slot = 32,
    .saves = {{g::S0, 20, false}, {g::S1, 24, false}, {g::S2, 28, false}},
    .nsaves = 3,
    .scratch = 16,
    .part_reg = g::S0,
    .root_reg = g::S1,
    .parent_reg = g::S2,
    .scale = kSoundingScale,
    .start = 0x800E3AA8u,
    .related = 0x800E3AC8u,
    .merge = 0x800E3ADCu,
    .phase = 0x800E3B14u,
    .reset = 0x800E3B28u,
    .open = 0x800E3B70u,
    .eval = 0x800E3BB0u,
    .mirror = 0x800E3BD4u,
    .parent = 0x800E3C0Cu,
    .place = 0x800E3C2Cu,
    .sines = 0x800E3E14u,
    .compose = 0x800E3E84u,
    .visible = 0x800E4014u,
    .draw = 0x800E4014u,
    .ret = 0x800E4054u,
    .last = 0x800E406Cu,
    .open_call = 0x800E3BA8u,
    .eval_call = 0x800E3BCCu,
    .alt_call = 0,
    .third_call = 0,
    .draw_call = 0x800E4030u,
};
constexpr u32 kSoundCall = 0x800E404Cu;

// a0 = the part record.
GUEST_ROUTINE(800E3AA8, 800E406C) {
  const layout& L = kLayout;
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), false, 0);
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part;
    // The model test: a model number of 128 or more is drawn.
    g::pc(L.visible);
    const s32 model = g::rds16(part + PART_MODEL);
    g::charge(4);
    if (model >= kFirstModel) {
      if (!gx::call3(kModelPacket, L.draw_call, u32(model), part + PART_POS, part + PART_MATRIX)) return;
    } else {
      gx::skips(gx::words(L.visible + 16, L.draw_call + 4));  // the draw's moves and call
    }
    // The pause test, then the movement sound at the part.
    g::pc(L.draw_call + 8);
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      if (!gx::call2(kMovementSoundB3, kSoundCall, rec.root + REC_BLOCK, part + PART_POS)) return;
    } else {
      gx::skips(gx::words(kSoundCall - 8, kSoundCall + 4));  // the sound's moves and call
    }
  }
  leave(L, fr);
}
