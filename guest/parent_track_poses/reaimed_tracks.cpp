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
// and differences d_i at `diffs`; 13 words an axis.
constexpr int kCorrectAxis = 13;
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
    g::charge(kCorrectAxis);
  }
  return g::fr(ff);
}

// The short side's words: its set-up and the evaluation with its four moves
// and jal pair, which a bent track leaves out.
constexpr int kShortWords = 3 + 6;
// The steps laid out in their order: the count's test, the short side, the
// bending, the close; a call's jal past the words before it and its moves.
constexpr u32 after(u32 at, int words) { return at + 4u * u32(words); }

}  // namespace

// Start position anchored at A; end position anchored at B, end angles at E.
// The split between the steps is an estimate, the bending's steps holding in
// proportion the 15 words of the range that no step names: the frame and
// the count's test 14, the short side 9; the bending's set-up 5, its three
// evaluations, 3 between the last two, the start's difference 13, the rates
// 10 an axis, the positions, the angle rates 9 and their corrections 10 an
// axis; the close 3.
GUEST_ROUTINE(800352C8, 800355C8) {
  constexpr int kCount = 14, kSetUp = 5, kBetween = 3, kStart = 13, kRate = 10, kAngleRate = 9, kAngle = 10;
  constexpr int kBentWords =
      kSetUp + 3 * 6 + kBetween + kStart + 3 * kRate + 3 * kCorrectAxis + 3 * kAngleRate + 3 * kAngle;
  static_assert(kCount + kShortWords + kBentWords + 3 + 2 == gx::words(0x800352C8u, 0x800355C8u));
  constexpr u32 kShortSite = after(0x800352C8u, kCount + 3 + 4);
  constexpr u32 kStartSite = after(0x800352C8u, kCount + kShortWords + kSetUp + 4);
  constexpr u32 kFrameSite = after(kStartSite + 8u, 4), kEndSite = after(kFrameSite + 8u, kBetween + 4);
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1), a = g::r(g::A2), b = g::r(g::A3);
  const u32 e = gx::arg(4), pos = gx::arg(5), ang = gx::arg(6);
  const gx::frame fr(112, 104);
  const u32 sp = fr.sp();
  const u32 h0 = sp + 16, hl = sp + 16, rates = sp + 24, p0 = sp + 40, pl = sp + 56;
  g::charge(kCount);
  if (frames(track) < 2) return short_track(fr, track, pos, ang, kShortSite, kBentWords);
  gx::skips(kShortWords);  // the short side

  const fs d = fs::cvt(frames(track) - 1);
  g::charge(kSetUp);
  if (!track_eval(0, track, p0, h0, kStartSite)) return;
  if (!track_eval(f, track, pos, ang, kFrameSite)) return;
  g::charge(kBetween);
  if (!track_eval(frames(track) - 1, track, pl, hl, kEndSite)) return;

  for (u32 i = 0; i < 3; ++i) g::wr32(p0 + 4 * i, g::rd32(p0 + 4 * i) - g::rd32(a + 4 * i));
  g::charge(kStart);
  for (u32 i = 0; i < 3; ++i) {
    const u32 diff = g::rd32(b + 4 * i) - (g::rd32(pl + 4 * i) - g::rd32(p0 + 4 * i));
    g::wrf(rates + 4 * i, fs::cvt(s32(diff)) / d);
    g::charge(kRate);
  }
  const fs ff = correct_positions(pos, rates, p0, f);

  for (u32 j = 0; j < 3; ++j) {
    const s16 diff = s16(u16(g::rd16(e + 2 * j) - g::rd16(hl + 2 * j)));
    g::wrf(rates + 4 * j, fs::cvt(diff) / d);
    g::charge(kAngleRate);
  }
  for (u32 j = 0; j < 3; ++j) {
    const fs h = fs::cvt(g::rds16(ang + 2 * j));
    const fs qf = g::rdf(rates + 4 * j) * ff;
    const fs s = h + qf;
    g::wr16(ang + 2 * j, u16(u32(fs::trunc(s))));
    g::charge(kAngle);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Start position anchored at A and start angles at S; end position at B and end angles at E.
// The split between the steps is an estimate, the bending's steps holding in
// proportion the 21 words of the range that no step names: the frame and
// the count's test 16, the short side 9; the bending's set-up 5, its three
// evaluations, 3 between the last two, the start's difference 14, the rates
// 10 an axis, the positions, the start angles' differences 14, the angle
// rates 11 and their corrections 13 an axis; the close 3.
GUEST_ROUTINE(800355CC, 8003594C) {
  constexpr int kCount = 16, kSetUp = 5, kBetween = 3, kStart = 14, kRate = 10, kStartAngles = 14, kAngleRate = 11,
                kAngle = 13;
  constexpr int kBentWords =
      kSetUp + 3 * 6 + kBetween + kStart + 3 * kRate + 3 * kCorrectAxis + kStartAngles + 3 * kAngleRate + 3 * kAngle;
  static_assert(kCount + kShortWords + kBentWords + 3 + 2 == gx::words(0x800355CCu, 0x8003594Cu));
  constexpr u32 kShortSite = after(0x800355CCu, kCount + 3 + 4);
  constexpr u32 kStartSite = after(0x800355CCu, kCount + kShortWords + kSetUp + 4);
  constexpr u32 kFrameSite = after(kStartSite + 8u, 4), kEndSite = after(kFrameSite + 8u, kBetween + 4);
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1), a = g::r(g::A2), st = g::r(g::A3);
  const u32 b = gx::arg(4), e = gx::arg(5), pos = gx::arg(6), ang = gx::arg(7);
  const gx::frame fr(128, 120);
  const u32 sp = fr.sp();
  const u32 h0 = sp + 16, hl = sp + 24, rates = sp + 32, p0 = sp + 48, pl = sp + 64;
  g::charge(kCount);
  if (frames(track) < 2) return short_track(fr, track, pos, ang, kShortSite, kBentWords);
  gx::skips(kShortWords);  // the short side

  const fs d = fs::cvt(frames(track) - 1);
  g::charge(kSetUp);
  if (!track_eval(0, track, p0, h0, kStartSite)) return;
  if (!track_eval(f, track, pos, ang, kFrameSite)) return;
  g::charge(kBetween);
  if (!track_eval(frames(track) - 1, track, pl, hl, kEndSite)) return;

  for (u32 i = 0; i < 3; ++i) g::wr32(p0 + 4 * i, g::rd32(p0 + 4 * i) - g::rd32(a + 4 * i));
  g::charge(kStart);
  for (u32 i = 0; i < 3; ++i) {
    const u32 diff = g::rd32(b + 4 * i) - (g::rd32(pl + 4 * i) - g::rd32(p0 + 4 * i));
    g::wrf(rates + 4 * i, fs::cvt(s32(diff)) / d);
    g::charge(kRate);
  }
  const fs ff = correct_positions(pos, rates, p0, f);

  for (u32 j = 0; j < 3; ++j) g::wr16(h0 + 2 * j, u16(g::rd16(h0 + 2 * j) - g::rd16(st + 2 * j)));
  g::charge(kStartAngles);
  for (u32 j = 0; j < 3; ++j) {
    const s32 ej = g::rds16(h0 + 2 * j);
    const u32 diff = u32(s32(g::rds16(e + 2 * j))) - (u32(s32(g::rds16(hl + 2 * j))) - u32(ej));
    g::wrf(rates + 4 * j, fs::cvt(s32(diff)) / d);
    g::charge(kAngleRate);
  }
  for (u32 j = 0; j < 3; ++j) {
    const fs h = fs::cvt(g::rds16(ang + 2 * j));
    const fs qf = g::rdf(rates + 4 * j) * ff;
    const fs ej = fs::cvt(g::rds16(h0 + 2 * j));
    const fs c = qf - ej;
    const fs s = h + c;
    g::wr16(ang + 2 * j, u16(u32(fs::trunc(s))));
    g::charge(kAngle);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Start position anchored at A and start angles at S; the end is the track's own.
// The split between the steps is an estimate, the bending's steps holding in
// proportion the 17 words of the range that no step names: the frame and
// the count's test 12, the short side 9; the bending's set-up 10, its two
// evaluations, the rates 9, the positions 9, the angle rates 9 and their
// corrections 11 an axis; the close 3.
GUEST_ROUTINE(80035950, 80035BD4) {
  constexpr int kCount = 12, kSetUp = 10, kRate = 9, kPosition = 9, kAngleRate = 9, kAngle = 11;
  constexpr int kBentWords = kSetUp + 2 * 6 + 3 * kRate + 3 * kPosition + 3 * kAngleRate + 3 * kAngle;
  static_assert(kCount + kShortWords + kBentWords + 3 + 2 == gx::words(0x80035950u, 0x80035BD4u));
  constexpr u32 kShortSite = after(0x80035950u, kCount + 3 + 4);
  constexpr u32 kStartSite = after(0x80035950u, kCount + kShortWords + kSetUp + 4);
  constexpr u32 kFrameSite = after(kStartSite + 8u, 4);
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1), a = g::r(g::A2), st = g::r(g::A3);
  const u32 pos = gx::arg(4), ang = gx::arg(5);
  const gx::frame fr(96, 88);
  const u32 sp = fr.sp();
  const u32 h0 = sp + 16, rates = sp + 24, p0 = sp + 40;
  g::charge(kCount);
  if (frames(track) < 2) return short_track(fr, track, pos, ang, kShortSite, kBentWords);
  gx::skips(kShortWords);  // the short side

  const fs d = fs::cvt(frames(track) - 1);
  const fs ff = fs::cvt(f);
  const fs gf = d - ff;
  g::charge(kSetUp);
  if (!track_eval(0, track, p0, h0, kStartSite)) return;
  if (!track_eval(f, track, pos, ang, kFrameSite)) return;

  for (u32 i = 0; i < 3; ++i) {
    const u32 diff = g::rd32(a + 4 * i) - g::rd32(p0 + 4 * i);
    g::wrf(rates + 4 * i, fs::cvt(s32(diff)) / d);
    g::charge(kRate);
  }
  for (u32 i = 0; i < 3; ++i) {
    const fs p = fs::cvt(g::rds32(pos + 4 * i));
    const fs rg = g::rdf(rates + 4 * i) * gf;
    const fs s = p + rg;
    g::wr32(pos + 4 * i, u32(fs::trunc(s)));
    g::charge(kPosition);
  }
  for (u32 j = 0; j < 3; ++j) {
    const s16 diff = s16(u16(g::rd16(st + 2 * j) - g::rd16(h0 + 2 * j)));
    g::wrf(rates + 4 * j, fs::cvt(diff) / d);
    g::charge(kAngleRate);
  }
  for (u32 j = 0; j < 3; ++j) {
    const fs h = fs::cvt(g::rds16(ang + 2 * j));
    const fs qg = g::rdf(rates + 4 * j) * gf;
    const fs s = h + qg;
    g::wr16(ang + 2 * j, u16(u32(fs::trunc(s))));
    g::charge(kAngle);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
