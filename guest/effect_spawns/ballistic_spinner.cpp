// The ballistic spinning model: an event of kind 11 throws model 0x17C1 from
// the event's position, aimed by two angles taken from the event's
// direction; it flies with a falling y velocity, spins about its x and z
// axes and is drawn every frame until its 34 frames have run.
#include "guest/effect_spawns/effect_spawns.h"

using namespace effect_spawns;

namespace {

// Words of the spawn routine's steps, an estimate (the description gives
// only the range): the kind's test 6 and its return 3, the allocation 4 and
// the full pool's return 3, the record's header 12 and its fields 21, the
// horizontal length 14, the two angles 2 + 10 + 9 and 8 + 2 + 10 + 9 (each
// conversion's plain side 3, its side past the bound 6), the velocities and
// spins 26 and the two raises of negative dividends, the return 2. The 7
// words the named steps leave short of the 143 are shared out over the
// routine's own steps by their estimates: the entry 1, the fields 2, the
// length 1, the second angle's arguments 1, the velocities and spins 2; the
// calls stand where the words with their shares put them.
constexpr int kPlainSide = 3, kBoundSide = 6, kKindExit = 3, kFullExit = 3;
constexpr int kEntry = 6 + 1, kFields = 14 + 2, kLength = 13 + 1, kArgs = 8 + 1, kMotion = 26 + 2;
constexpr int kMade = 12 + kFields + kLength + 1 + 2 + 10 + kPlainSide + kBoundSide + kArgs + 2 + 10 + kPlainSide +
                      kBoundSide + kMotion + 2;

// A scaled arctangent as a 16-bit angle: the guest's conversion of a single
// to an unsigned word (values at or above the bound lose it and gain bit 31).
u32 scaled_angle(const u32 (&k)[3]) {
  fs a = g::f(0) * g::rdf(k[0]);
  a = a / g::rdf(k[1]);
  const fs b = g::rdf(k[2]);
  g::charge(10);
  if (g::le(b, a)) {
    const fs d = a - b;
    g::charge(kBoundSide);
    gx::skips(kPlainSide);  // the plain conversion
    return u32(fs::trunc(d)) | 0x80000000u;
  }
  g::charge(kPlainSide);
  gx::skips(kBoundSide);  // the conversion past the bound
  return u32(fs::trunc(a));
}

s32 div8(u32 v) {
  const s32 s = s32(v);
  if (s < 0) {
    g::charge(1);
    return s32(v + 7) >> 3;
  }
  gx::skips(1);  // the raise of a negative dividend
  return s >> 3;
}

s32 mul(s32 a, s32 b) { return s32(u32(a) * u32(b)); }
s32 q14(s32 v) { return v >> 14; }

s32 sine(s32 a) { return g::rds16(prog::kSineTable + 2 * (u32(a) & 0xFFFFu)); }
s32 cosine(s32 a) { return g::rds16(prog::kSineTable + 2 * ((u32(a) + 0x4000u) & 0xFFFFu)); }

}  // namespace

// a0 = arrival block; v0 = 0 when the pool is full, 1 otherwise.
GUEST_ROUTINE(8007CA44, 8007CC7C) {
  const u32 src = g::r(g::A0);
  gx::frame fr(32, 24);
  g::charge(kEntry);
  if (g::rds32(src + ARRIVAL_KIND) != 11) {
    g::r(g::V0, 1);
    g::charge(kKindExit);
    gx::skips(2 + 2 + kFullExit + kMade);  // the allocation and the object
    fr.pop();
    g::ret();
    return;
  }
  if (!g::call(kAlloc, 0x8007CA6Cu)) return;
  const s32 index = g::rs(g::V0);
  g::charge(2);
  gx::skips(kKindExit);
  if (!object_pool::in_pool(index)) {  // a full pool (or an answer outside it)
    g::r(g::V0, 0);
    g::charge(kFullExit);
    gx::skips(kMade);  // the object
    fr.pop();
    g::ret();
    return;
  }
  const u32 r = effect_header(index, 4);
  g::wr32(r + object_pool::REC_HANDLER, kBallisticHandler);
  g::wr16(r + PIECE_MODEL, kBallisticModel);
  g::wr16(r + PIECE_LIFE, 34);
  for (u32 i = 0; i < 3; ++i) g::wr32(r + PIECE_POS + 4 * i, g::rd32(src + ARRIVAL_POS + 4 * i));
  g::charge(kFields);
  gx::skips(kFullExit);

  // Horizontal length of the direction.
  fs x = fs::cvt(g::rds32(src + ARRIVAL_VEL));
  x = x * x;
  fs z = fs::cvt(g::rds32(src + ARRIVAL_VEL + 8));
  z = z * z;
  const fs q = x + z;
  fs h = fs::of_bits(0);
  if (!g::lt(q, fs::of_bits(0))) {
    h = fs::sqrt(q);
    g::charge(1);
  } else {
    gx::skips(1);  // the square root
  }
  const fs v = fs::cvt(s32(0u - g::rd32(src + ARRIVAL_VEL + 4)));
  g::f(12, v);
  g::f(14, h);
  g::charge(kLength);
  if (!g::call(kArctan, 0x8007CB28u)) return;
  g::wr16(r + PIECE_ANGLES, u16(scaled_angle(kBallisticAtanX)));

  g::f(12, fs::cvt(g::rds32(src + ARRIVAL_VEL)));
  g::f(14, fs::cvt(g::rds32(src + ARRIVAL_VEL + 8)));
  g::charge(kArgs);
  if (!g::call(kArctan, 0x8007CB94u)) return;
  g::wr16(r + PIECE_ANGLES + 2, u16(scaled_angle(kBallisticAtanY)));
  g::wr16(r + PIECE_ANGLES + 4, 0);

  g::wr32(r + PIECE_VEL, u32(div8(0u - g::rd32(src + ARRIVAL_VEL))));
  g::wr32(r + PIECE_VEL + 4, 640);
  g::wr32(r + PIECE_VEL + 8, u32(div8(0u - g::rd32(src + ARRIVAL_VEL + 8))));
  g::wr16(r + PIECE_SPIN, 0xE800);
  g::wr16(r + PIECE_SPIN + 2, 0);
  g::wr16(r + PIECE_SPIN + 4, 0x3000);
  g::r(g::V0, 1);
  g::charge(kMotion);
  fr.pop();
  g::ret();
}

// The per-frame handler: a0 = the record.
GUEST_ROUTINE(8007C848, 8007CA40) {
  const u32 r = g::r(g::A0);
  gx::frame fr(48, 40);
  g::charge(6);
  if (g::rds16(prog::kPause) == 0) {
    const u16 left = u16(g::rd16(r + PIECE_LIFE) - 1);
    g::wr16(r + PIECE_LIFE, left);
    g::charge(6);
    if (left & 0x8000u) {
      g::wr16(r + object_pool::REC_FLAGS, u16(g::rd16(r + object_pool::REC_FLAGS) | 0x8000u));
      g::charge(6);
      gx::skips(107);  // the motion, the matrix and the draw
      fr.pop();
      g::ret();
      return;
    }
    for (u32 i = 0; i < 3; ++i)
      g::wr16(r + PIECE_ANGLES + 2 * i, u16(g::rd16(r + PIECE_ANGLES + 2 * i) + g::rd16(r + PIECE_SPIN + 2 * i)));
    for (u32 i = 0; i < 3; ++i)
      g::wr32(r + PIECE_POS + 4 * i, g::rd32(r + PIECE_POS + 4 * i) + g::rd32(r + PIECE_VEL + 4 * i));
    g::wr32(r + PIECE_VEL + 4, g::rd32(r + PIECE_VEL + 4) - 46);
    // Three halfwords and three words loaded, added and stored; the y
    // velocity lowered and stored.
    g::charge(3 * 4 + 3 * 4 + 3);
    gx::skips(5);  // the release arm's own words
  } else {
    gx::skips(6 + 5 + 27);  // the life's step, the release arm and the motion
  }
  // Rz . Rx . Ry from the three angles, into the frame.
  const s32 ax = g::rds16(r + PIECE_ANGLES), ay = g::rds16(r + PIECE_ANGLES + 2), az = g::rds16(r + PIECE_ANGLES + 4);
  const s32 sx = sine(ax), cx = cosine(ax), sy = sine(ay), cy = cosine(ay), sz = sine(az), cz = cosine(az);
  const s32 p1 = q14(mul(sx, sz));
  const s32 p2 = q14(mul(sx, cz));
  const s32 m[9] = {
      q14(s32(u32(mul(sy, p1)) + u32(mul(cy, cz)))),
      q14(mul(cx, sz)),
      q14(s32(u32(mul(cy, p1)) - u32(mul(sy, cz)))),
      q14(s32(u32(mul(sy, p2)) - u32(mul(cy, sz)))),
      q14(mul(cx, cz)),
      q14(s32(u32(mul(sy, sz)) + u32(mul(cy, p2)))),
      q14(mul(cx, sy)),
      s32(0u - u32(sx)),
      q14(mul(cx, cy)),
  };
  const u32 mat = fr.sp() + 16;
  for (u32 i = 0; i < 9; ++i) g::wr16(mat + 2 * i, u16(m[i]));
  // The routine's 127 instructions less the steps around the matrix and the
  // release arm (5 of its own) leave 75 for it; its 14 products take 4
  // cycles each.
  gx::host_multiplies(14);
  g::charge(75 + 3 * 14);
  // Four argument moves, one in the delay slot; after the call the ra
  // reload (the return's pair is the caller's).
  if (!gx::call_args(kModelPacketParam, 0x8007CA24u, 3, u32(s32(g::rds16(r + PIECE_MODEL))), r + PIECE_POS, mat,
                     0x2000))
    return;
  g::charge(1);
  fr.pop();
  g::ret();
}
