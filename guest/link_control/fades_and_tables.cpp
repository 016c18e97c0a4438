// Object halfwords, screen colour fades and colour-table transitions that an
// object script started on one cabinet and that the other cabinet repeats.
#include "guest/link_control/link_control.h"
#include "guest/program_addresses.h"

using namespace link_control;

namespace {

constexpr u32 kTableOpcodes = 0x80135AC0u;  // bytes by kind
using prog::kColourTable;
constexpr u32 kTableParams[2] = {0x8033A768u, 0x8033A76Au};  // P0, P1 per parameter set
using prog::kFadeDown;
using prog::kFadeUp;
using prog::kFallLimited;
using prog::kRiseLimited;
using prog::kDepthFade;  // (curve, entries, colour, frames)

void finish(const gx::frame& fr, u32 v0) {
  g::r(g::V0, v0);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Fade encoders: opcode, the colour's low 24 bits, then the bytes from +4;
// straight through their words from `base` to `last` (the return's delay
// slot).
void encode_fade(u32 op, u32 n, u32 base, u32 last) {
  writer out{g::r(g::A0)};
  const u32 a = g::r(g::A1);
  out.b(op);
  out.w24(g::rd32(a));
  for (u32 k = 0; k < n; ++k) out.b(g::rd8(a + 4 + k));
  gx::exit_stretch(base, last);
  give(out.p);
}

// Fade decoders: colour (24 bits, no sign), frames, and for the limited
// fades the limit, which travels before the frames. The split between the
// steps is an estimate: the frame and the reads taken as 22 words, the
// limit's read as 2 more.
void decode_fade(u32 fade, bool limited, u32 site) {
  const u32 a0 = g::r(g::A0);
  const u32 n = limited ? 5 : 4;
  if (cut_off(a0, n)) {
    gx::skips(limited ? 33 : 30);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(32, 24);
  reader in{a0};
  const u32 colour = in.h() << 8 | in.b();
  const u32 limit = limited ? in.b() : 0;
  const u32 frames = in.b();
  g::charge(limited ? 24 : 22);
  if (!gx::call_args(fade, site, limited ? 3 : 2, colour, frames, limit)) return;
  finish(fr, a0 + n);
}

}  // namespace

// ---- 0x67: an object's halfword +308 -------------------------------------------------------------
GUEST_ROUTINE(800B1CC4, 800B1D00) {
  writer out{g::r(g::A0)};
  const u32 d = g::r(g::A1);
  out.b(0x67);
  out.h(g::rd16(d + in_block(REC_ID)));
  out.h(g::rd16(d + in_block(OBJ_TURN)));  // the halfword message 0x67 carries
  g::charge(14);
  give(out.p);
}

// The split between the steps is an estimate: the frame and the reads taken
// as 21 words, the store as 6.
GUEST_ROUTINE(800B1D04, 800B1D9C) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 4)) {
    gx::skips(37);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(32, 24);
  reader in{a0};
  const u32 id = u32(in.sh()), half = in.h();
  g::charge(21);
  if (!gx::call_args(kFindIndex, 0x800B1D5Cu, 1, id)) return;
  const s32 i = s16(u16(g::r(g::V0)));
  g::charge(3);
  // An index is 0-399 or -1; anything else is no object of the pool.
  if (object_pool::in_pool(i)) {
    g::wr16(record(i) + OBJ_TURN, u16(half));
    g::charge(6);
  } else {
    gx::skips(6);  // the store
  }
  finish(fr, a0 + 4);
}

// ---- 0x68-0x6B: screen colour fades ------------------------------------------------------------------
GUEST_ROUTINE(800B1DA0, 800B1DD8) { encode_fade(0x68, 1, 0x800B1DA0u, 0x800B1DD8u); }
GUEST_ROUTINE(800B1DDC, 800B1E58) { decode_fade(kFadeDown, false, 0x800B1E3Cu); }
GUEST_ROUTINE(800B1E5C, 800B1E94) { encode_fade(0x69, 1, 0x800B1E5Cu, 0x800B1E94u); }
GUEST_ROUTINE(800B1E98, 800B1F14) { decode_fade(kFadeUp, false, 0x800B1EF8u); }
GUEST_ROUTINE(800B1F18, 800B1F5C) { encode_fade(0x6A, 2, 0x800B1F18u, 0x800B1F5Cu); }
GUEST_ROUTINE(800B1F60, 800B1FE8) { decode_fade(kFallLimited, true, 0x800B1FCCu); }
GUEST_ROUTINE(800B1FEC, 800B2030) { encode_fade(0x6B, 2, 0x800B1FECu, 0x800B2030u); }
GUEST_ROUTINE(800B2034, 800B20BC) { decode_fade(kRiseLimited, true, 0x800B20A0u); }

// ---- 0x6C-0x6E: colour-table transition parameters ----------------------------------------------
GUEST_ROUTINE(800B20C0, 800B20FC) {
  writer out{g::r(g::A0)};
  const u32 a = g::r(g::A1);
  out.b(g::rd8(kTableOpcodes + g::rd32(a)));
  for (u32 off : {4u, 5u, 6u}) out.b(g::rd8(a + off));
  g::charge(14);
  give(out.p);
}

// Stores the parameter sets the opcode names; the set in force (bit 1 of
// this cabinet's player state word) starts its transition. The split between
// the steps is an estimate: each set's stores and its test of the state word
// (the record's address among them) taken as 19 words, the colour's read as 5.
GUEST_ROUTINE(800B2100, 800B224C) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 3)) {
    gx::skips(82);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(40, 32);
  const u32 mask = g::rd8(a0 - 1) - 0x6B;
  reader in{a0};
  const u32 p0 = in.b(), p1 = in.b(), p2 = in.b();
  g::charge(12);
  for (u32 set = 0; set < 2; ++set) {
    g::charge(3);
    if (!(mask >> set & 1)) {
      gx::skips(19 + 5 + 6);  // the set's stores and test, the colour, the call with its moves
      continue;
    }
    g::wr8(kTableParams[set], u8(p0));
    g::wr8(kTableParams[set] + 1, u8(p1));
    const bool second = g::rd32(own_player() + PR_FLAGS) & kSecondSetBit;
    g::charge(19);
    if (second != (set == 1)) {
      gx::skips(5 + 6);  // the colour, the call with its moves
      continue;
    }
    const u32 colour = g::rd32(kColourTable + 4 * (p0 >> 4));
    g::charge(5);
    if (!gx::call4(kDepthFade, 0x800B21ACu + 0x84u * set, p0 & 0x0F, p1, colour, p2)) return;
  }
  finish(fr, a0 + 3);
}
