// Key-framed tracks bent to start and/or end at poses the caller gives: the
// track is evaluated at the frame, and a correction that moves linearly
// with the frame, from the start difference at frame 0 to the end
// difference at the last frame, is added to its position and angles.
#include "guest/parent_track_poses/parent_track_poses.h"

using namespace parent_track_poses;
using g::fr;
using g::fs;

namespace {

s32 frames(u32 track) { return g::rds16(track + TRACK_FRAMES); }

// A track of fewer than two frames: its frame 0 into the outputs, whatever
// the frame; the bending (`bent_words`) left out.
void short_track(const gx::frame& fr, u32 track, u32 pos, u32 ang, u32 site, int bent_words) {
  g::charge(3);
  if (!track_eval(0, track, pos, ang, site)) return;
  gx::skips(bent_words);  // the three evaluations and the corrections
  g::charge(3);
  fr.pop();
  g::ret();
}

// Position words P_i := trunc(cvt(P_i) + ((r_i * F) - cvt(d_i))), with F = cvt(f)
// converted after P_x and before its multiplication, rates r_i at `rates`
// and differences d_i at `diffs`.
fr correct_positions(u32 pos, u32 rates, u32 diffs, s32 f) {
  fs ff;
  for (u32 i = 0; i < 3; ++i) {
    const fs p = fs::cvt(g::rds32(pos + 4 * i));
    if (i == 0) ff = fs::cvt(f);
    const fs rf = g::rdf(rates + 4 * i) * ff;
    const fs d = fs::cvt(g::rds32(diffs + 4 * i));
    const fs c = rf - d;
    const fs s = p + c;
    g::wr32(pos + 4 * i, u32(fs::trunc(s)));
    g::charge(12);
  }
  return g::fr(ff);
}

// The short side's words: its set-up and the evaluation with its four moves
// and jal pair, which a bent track leaves out.
constexpr int kShortWords = 3 + 6;

}  // namespace

// Start position anchored at A; end position anchored at B, end angles at E.
// The split between the steps is an estimate: the frame and the count's test
// 14, the short side 9, the bending 150 and the close 3 leave 15 words of the
// range's 193, charged with the bending's first step.
GUEST_ROUTINE(800352C8, 800355C8) {
  constexpr int kUnnamed = 15, kBentWords = kUnnamed + 4 + 3 * 6 + 2 + 12 + 3 * 9 + 3 * 12 + 3 * 8 + 3 * 9;
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1), a = g::r(g::A2), b = g::r(g::A3);
  const u32 e = gx::arg(4), pos = gx::arg(5), ang = gx::arg(6);
  const gx::frame fr(112, 104);
  const u32 sp = fr.sp();
  const u32 h0 = sp + 16, hl = sp + 16, rates = sp + 24, p0 = sp + 40, pl = sp + 56;
  g::charge(14);
  if (frames(track) < 2) return short_track(fr, track, pos, ang, 0x8003531Cu, kBentWords);
  gx::skips(kShortWords);  // the short side

  const fs d = fs::cvt(frames(track) - 1);
  g::charge(4 + kUnnamed);
  if (!track_eval(0, track, p0, h0, 0x8003535Cu)) return;
  if (!track_eval(f, track, pos, ang, 0x80035374u)) return;
  g::charge(2);
  if (!track_eval(frames(track) - 1, track, pl, hl, 0x80035394u)) return;

  for (u32 i = 0; i < 3; ++i) g::wr32(p0 + 4 * i, g::rd32(p0 + 4 * i) - g::rd32(a + 4 * i));
  g::charge(12);
  for (u32 i = 0; i < 3; ++i) {
    const u32 diff = g::rd32(b + 4 * i) - (g::rd32(pl + 4 * i) - g::rd32(p0 + 4 * i));
    g::wrf(rates + 4 * i, fs::cvt(s32(diff)) / d);
    g::charge(9);
  }
  const fs ff = correct_positions(pos, rates, p0, f);

  for (u32 j = 0; j < 3; ++j) {
    const s16 diff = s16(u16(g::rd16(e + 2 * j) - g::rd16(hl + 2 * j)));
    g::wrf(rates + 4 * j, fs::cvt(diff) / d);
    g::charge(8);
  }
  for (u32 j = 0; j < 3; ++j) {
    const fs h = fs::cvt(g::rds16(ang + 2 * j));
    const fs qf = g::rdf(rates + 4 * j) * ff;
    const fs s = h + qf;
    g::wr16(ang + 2 * j, u16(u32(fs::trunc(s))));
    g::charge(9);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Start position anchored at A and start angles at S; end position at B and end angles at E.
// The split between the steps is an estimate: the frame and the count's test
// 16, the short side 9, the bending 174 and the close 3 leave 21 words of the
// range's 225, charged with the bending's first step.
GUEST_ROUTINE(800355CC, 8003594C) {
  constexpr int kUnnamed = 21;
  constexpr int kBentWords = kUnnamed + 4 + 3 * 6 + 2 + 12 + 3 * 9 + 3 * 12 + 12 + 3 * 10 + 3 * 11;
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1), a = g::r(g::A2), st = g::r(g::A3);
  const u32 b = gx::arg(4), e = gx::arg(5), pos = gx::arg(6), ang = gx::arg(7);
  const gx::frame fr(128, 120);
  const u32 sp = fr.sp();
  const u32 h0 = sp + 16, hl = sp + 24, rates = sp + 32, p0 = sp + 48, pl = sp + 64;
  g::charge(16);
  if (frames(track) < 2) return short_track(fr, track, pos, ang, 0x80035628u, kBentWords);
  gx::skips(kShortWords);  // the short side

  const fs d = fs::cvt(frames(track) - 1);
  g::charge(4 + kUnnamed);
  if (!track_eval(0, track, p0, h0, 0x80035680u)) return;
  if (!track_eval(f, track, pos, ang, 0x80035698u)) return;
  g::charge(2);
  if (!track_eval(frames(track) - 1, track, pl, hl, 0x800356B8u)) return;

  for (u32 i = 0; i < 3; ++i) g::wr32(p0 + 4 * i, g::rd32(p0 + 4 * i) - g::rd32(a + 4 * i));
  g::charge(12);
  for (u32 i = 0; i < 3; ++i) {
    const u32 diff = g::rd32(b + 4 * i) - (g::rd32(pl + 4 * i) - g::rd32(p0 + 4 * i));
    g::wrf(rates + 4 * i, fs::cvt(s32(diff)) / d);
    g::charge(9);
  }
  const fs ff = correct_positions(pos, rates, p0, f);

  for (u32 j = 0; j < 3; ++j) g::wr16(h0 + 2 * j, u16(g::rd16(h0 + 2 * j) - g::rd16(st + 2 * j)));
  g::charge(12);
  for (u32 j = 0; j < 3; ++j) {
    const s32 ej = g::rds16(h0 + 2 * j);
    const u32 diff = u32(s32(g::rds16(e + 2 * j))) - (u32(s32(g::rds16(hl + 2 * j))) - u32(ej));
    g::wrf(rates + 4 * j, fs::cvt(s32(diff)) / d);
    g::charge(10);
  }
  for (u32 j = 0; j < 3; ++j) {
    const fs h = fs::cvt(g::rds16(ang + 2 * j));
    const fs qf = g::rdf(rates + 4 * j) * ff;
    const fs ej = fs::cvt(g::rds16(h0 + 2 * j));
    const fs c = qf - ej;
    const fs s = h + c;
    g::wr16(ang + 2 * j, u16(u32(fs::trunc(s))));
    g::charge(11);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Start position anchored at A and start angles at S; the end is the track's own.
// The split between the steps is an estimate: the frame and the count's test
// 12, the short side 9, the bending 119 and the close 3 leave 17 words of the
// range's 162, charged with the bending's first step.
GUEST_ROUTINE(80035950, 80035BD4) {
  constexpr int kUnnamed = 17, kBentWords = kUnnamed + 8 + 2 * 6 + 3 * 8 + 3 * 8 + 3 * 8 + 3 * 9;
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1), a = g::r(g::A2), st = g::r(g::A3);
  const u32 pos = gx::arg(4), ang = gx::arg(5);
  const gx::frame fr(96, 88);
  const u32 sp = fr.sp();
  const u32 h0 = sp + 16, rates = sp + 24, p0 = sp + 40;
  g::charge(12);
  if (frames(track) < 2) return short_track(fr, track, pos, ang, 0x8003599Cu, kBentWords);
  gx::skips(kShortWords);  // the short side

  const fs d = fs::cvt(frames(track) - 1);
  const fs ff = fs::cvt(f);
  const fs gf = d - ff;
  g::charge(8 + kUnnamed);
  if (!track_eval(0, track, p0, h0, 0x800359F4u)) return;
  if (!track_eval(f, track, pos, ang, 0x80035A0Cu)) return;

  for (u32 i = 0; i < 3; ++i) {
    const u32 diff = g::rd32(a + 4 * i) - g::rd32(p0 + 4 * i);
    g::wrf(rates + 4 * i, fs::cvt(s32(diff)) / d);
    g::charge(8);
  }
  for (u32 i = 0; i < 3; ++i) {
    const fs p = fs::cvt(g::rds32(pos + 4 * i));
    const fs rg = g::rdf(rates + 4 * i) * gf;
    const fs s = p + rg;
    g::wr32(pos + 4 * i, u32(fs::trunc(s)));
    g::charge(8);
  }
  for (u32 j = 0; j < 3; ++j) {
    const s16 diff = s16(u16(g::rd16(st + 2 * j) - g::rd16(h0 + 2 * j)));
    g::wrf(rates + 4 * j, fs::cvt(diff) / d);
    g::charge(8);
  }
  for (u32 j = 0; j < 3; ++j) {
    const fs h = fs::cvt(g::rds16(ang + 2 * j));
    const fs qg = g::rdf(rates + 4 * j) * gf;
    const fs s = h + qg;
    g::wr16(ang + 2 * j, u16(u32(fs::trunc(s))));
    g::charge(9);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
