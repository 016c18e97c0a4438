// The aim steps toward the one qualifying player: the y angle of a carried
// object turned by a thirty-second of the player's bearing in its horizontal
// plane (and held to one side of its rest orientation), and the x angle of
// an attached part turned by a sixty-fourth of the player's elevation.
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/object_pool/player_selection.h"

using namespace swings_and_aims;

namespace {

fr felem(u32 m, int r, int c) { return fs::cvt(g::rds16(m + 6u * u32(r) + 2u * u32(c))); }

// The player's position minus the position words at `pos`, wrapping.
void difference(u32 player, u32 pos, s32 (&d)[3]) {
  for (u32 i = 0; i < 3; ++i) d[i] = s32(g::rd32(player + player_record::PR_POS + 4 * i) - g::rd32(pos + 4 * i));
}

// One axis of the difference in the record's axes: row r of the matrix,
// its elements scaled by e.
s32 local(const fs (&e)[3][3], int r, const s32 (&d)[3]) {
  const fs x = fs::cvt(d[0]);
  const fs t0 = x * e[r][0];
  const fs y = fs::cvt(d[1]);
  const fs t1 = t0 + y * e[r][1];
  const fs z = fs::cvt(d[2]);
  const fs t2 = t1 + z * e[r][2];
  g::charge(8);
  return fs::trunc(t2);
}

// The angle from the arctangent moved by `shift`: a 2^shift-th of it, at
// least one unit up for a small positive angle, nothing for 0.
void step(u32 at, s16 a, int shift) {
  const s32 q = s32(a) >> shift;
  g::charge(6);
  if (q != 0)
    g::wr16(at, u16(g::rd16(at) + u32(q)));
  else if (a > 0)
    g::wr16(at, u16(g::rd16(at) + 1u));
}

}  // namespace

namespace swings_and_aims {

int aimed_player(u32 h) {
  const s32 p = object_pool::sole_player(object_pool::selected_players(object_pool::selection_mask(h)));
  g::charge(20);
  return p;
}

}  // namespace swings_and_aims

// Y-angle aim step, a0 = the carried object.
GUEST_ROUTINE(80109A00, 80109D8C) {
  gx::frame fr(80, 76);
  fr.keep(g::S0, 72);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::pc(0x80109A0Cu);
  const u32 h = g::rd16(rec + OBJ_DRAW_FLAGS);
  s16 bearing = 0;
  g::charge(6);
  const int p = (h & DRAWF_AIMING) ? aimed_player(h) : -1;
  if (p >= 0) {
    s32 d[3];
    difference(player_record::record(u32(p)), rec + OBJ_WORLD_POS, d);
    const u32 w = rec + OBJ_WORLD_MATRIX;
    const fs K = g::rdf(kYAimConsts);
    fs e[3][3];
    for (int r = 0; r < 3; r += 2)
      for (int c = 0; c < 3; ++c) e[r][c] = felem(w, r, c) * K;
    g::charge(40);
    const s32 lx = local(e, 0, d);
    const s32 lz = local(e, 2, d);
    g::f(12, fs::cvt(lx));
    g::f(14, fs::cvt(lz));
    g::charge(4);
    if (!g::call(kArctan, 0x80109CA8u)) return;
    bearing = s16(angle_of(g::f(0), kYAimConsts + 4));
  }
  const u32 ay = rec + OBJ_LOCAL_ANGLE_Y;
  step(ay, bearing, 5);
  // Held to one side of the rest orientation.
  g::charge(6);
  if (g::rd16(rec + OBJ_ANNOUNCE) == kSideKind) {
    if (g::rds16(ay) > 0) g::wr16(ay, 0);
  } else if (g::rds16(ay) < 0) {
    g::wr16(ay, 0);
  }
  fr.restore(g::S0, 72);
  g::charge(2);
  fr.pop();
  g::ret();
}

// X-angle aim step, a0 = the attached part, a1 = its root record + 24.
GUEST_ROUTINE(8010AB10, 8010AE9C) {
  gx::frame fr(80, 76);
  fr.keep(g::S0, 72);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::pc(0x8010AB1Cu);
  const u32 h = g::rd16(g::r(g::A1) + in_block(OBJ_DRAW_FLAGS));
  s16 elevation = 0;
  g::charge(6);
  const int p = (h & DRAWF_AIMING) ? aimed_player(h) : -1;
  if (p >= 0) {
    s32 d[3];
    difference(player_record::record(u32(p)), part + PART_POS, d);
    const u32 m = part + PART_MATRIX;
    const fs K = g::rdf(kXAimConsts);
    fs e[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) e[r][c] = felem(m, r, c) * K;
    g::charge(50);
    const s32 lx = local(e, 0, d);
    const s32 ly = local(e, 1, d);
    const s32 lz = local(e, 2, d);
    const fs x = fs::cvt(lx);
    const fs xx = x * x;
    const fs z = fs::cvt(lz);
    const fs s = xx + z * z;
    fs r = fs::of_bits(0);
    g::charge(10);
    if (!g::lt(s, fs::of_bits(0))) r = fs::sqrt(s);
    g::f(12, -fs::cvt(ly));
    g::f(14, r);
    if (!g::call(kArctan, 0x8010ADE8u)) return;
    elevation = s16(angle_of(g::f(0), kXAimConsts + 4));
  }
  step(part + PART_ANGLES, elevation, 6);
  fr.restore(g::S0, 72);
  g::charge(2);
  fr.pop();
  g::ret();
}
