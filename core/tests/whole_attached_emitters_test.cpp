// The attached emitters' road on the demonstration set: in a game started
// with exactly eight coins the handlers' gate brings in the two drawn
// attached objects, the voice cue by index, the spawn command and four
// shooters instead of the handlers' road. What the records, the sound request table and the
// effect particle table hold afterwards is worked out from what the
// routines do with the fields the set gives them.
#include <array>
#include <vector>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

constexpr u32 kParticles = 0x80339B10u;  // 64 entries of 28 bytes
constexpr u32 kParticleCount = 64, kParticleSize = 28;
constexpr u32 kHeightWord = 0x802CEAC4u;  // the effect height word
constexpr u32 kSine = 0x802D3090u;        // Q14 sine by 16-bit angle
constexpr u32 kRequests = 0x802D1B20u;    // 30 sound requests of 40 bytes
constexpr u32 kRequestCount = 30, kRequestSize = 40;

std::string eight_coins() { return gate_coins(8, 30) + pulls(820, 900, 12); }

s32 sine(const whole_run& r, u32 angle) { return s16(r.half(kSine + 2 * (angle & 0xFFFFu))); }

// The fields of one particle that an emitter writes, but for its stage.
struct particle {
  s32 x, z;
  s16 turn;
  u16 heading;
  s16 third;  // checked only when `fixed`
  bool fixed;
  s16 scale, kind;
};

// Whether entries i .. i + n - 1 of the table hold the figure in order (y
// the effect height word), for some i.
bool holds_figure(const whole_run& r, const std::vector<particle>& figure, s32 y) {
  for (u32 i = 0; i + figure.size() <= kParticleCount; ++i) {
    bool all = true;
    for (u32 k = 0; k < figure.size() && all; ++k) {
      const u32 e = kParticles + kParticleSize * (i + k);
      const particle& p = figure[k];
      all = r.sword(e + 8) == p.x && r.sword(e + 12) == y && r.sword(e + 16) == p.z && s16(r.half(e + 20)) == p.turn &&
            r.half(e + 22) == p.heading && (!p.fixed || s16(r.half(e + 24)) == p.third) &&
            s16(r.half(e + 2)) == p.scale && s16(r.half(e + 4)) == p.kind;
    }
    if (all) return true;
  }
  return false;
}

// The emitters' strength: 2048 while the effect height word is 0, else the
// amount, at most 2048.
s32 strength(s32 height, s32 amount) { return height == 0 ? 2048 : amount >= 2049 ? 2048 : amount; }

// The twelve-particle figure at (x, z) with the angle pair (a, h).
std::vector<particle> twelve_figure(const whole_run& r, s32 x, s32 z, s16 a, u16 h, s32 str) {
  const s32 s = sine(r, h), c = sine(r, h + 0x4000u);
  auto t = [](s32 v) { return (2 * v) / 3; };
  auto n = [](s32 k, s32 v) { return (k * v) / 64; };
  auto sc = [&](s32 m) { return s16((m * str) / 2048); };
  auto hd = [&](s32 d) { return u16(h + d); };
  const s32 x1 = x + t(c) - n(101, s), z1 = z - t(s) - n(101, c);
  const s32 x2 = x - t(c) - n(101, s), z2 = z + t(s) - n(101, c);
  const s32 x5 = x + c + s / 2, z5 = z - s + c / 2;
  const s32 x6 = x - c + s / 2, z6 = z + s + c / 2;
  const s32 x9 = x + c + n(171, s), z9 = z - s + n(171, c);
  const s32 x10 = x - c + n(171, s), z10 = z + s + n(171, c);
  const s32 x11 = x + n(174, s), z11 = z + n(174, c);
  return {
      {x1, z1, 0, hd(-0x7000), 0, false, sc(9216), 3},
      {x2, z2, 0, hd(0x7000), 0, false, sc(9216), 3},
      {x1, z1, 0, hd(-0x7800), 0x4000, true, sc(9216 - 4 * a), 0},
      {x2, z2, 0, hd(0x7800), -0x4000, true, sc(9216 - 4 * a), 0},
      {x5, z5, 0x400, hd(-0x6800), 0, false, sc(9216), 3},
      {x6, z6, -0x400, hd(0x6800), 0, false, sc(9216), 3},
      {x5, z5, 0x400, hd(-0x7800), 0x4000, true, sc(9216), 0},
      {x6, z6, -0x400, hd(0x7800), -0x4000, true, sc(9216), 0},
      {x9, z9, 0x400, hd(-0x7800), 0x4000, true, sc(9216 + 4 * a), 0},
      {x10, z10, -0x400, hd(0x7800), -0x4000, true, sc(9216 + 4 * a), 0},
      {x11, z11, 0, hd(-0x6000), 0, false, sc(4096 + 3 * a), 1},
      {x11, z11, 0, hd(0x6000), 0, false, sc(4096 + 3 * a), 1},
  };
}

// The eight-particle figure at (x, z) with the heading h and the second
// angle b.
std::vector<particle> eight_figure(const whole_run& r, s32 x, s32 z, u16 h, s16 b, s32 str) {
  const s32 s = sine(r, h), c = sine(r, h + 0x4000u);
  const s32 sb = sine(r, u16(b)), cb = sine(r, u16(b) + 0x4000u);
  const s32 u = (26 * cb) / 64, v = (26 * sb) / 64, p = (9 * sb) / 64, q = (-9 * cb) / 64;
  s32 rt = u - ((p - u) * v) / (q - v);
  if (rt > 8192) rt = 8192;
  s32 lf = ((u + p) * v) / (v + q) - u;
  if (lf < -8192) lf = -8192;
  auto qm = [](s32 a, s32 w) { return (a * w) / 16384; };
  auto hd = [&](s32 d) { return u16(h + d); };
  const s32 n24s = (24 * s) / 64, n24c = (24 * c) / 64, n61s = (61 * s) / 64, n61c = (61 * c) / 64;
  const s32 x1 = x + qm(c, rt) - n24s, z1 = z - qm(s, rt) - n24c;
  const s32 x2 = x + qm(c, lf) - n24s, z2 = z - qm(s, lf) - n24c;
  const s32 x5 = x + qm(c, rt) + n61s, z5 = z - qm(s, rt) + n61c;
  const s32 x6 = x + qm(c, lf) + n61s, z6 = z - qm(s, lf) + n61c;
  const s16 half = s16(-b / 2), full = s16(-b);
  return {
      {x1, z1, half, hd(-0x7600), 0, false, s16(3 * str), 3},
      {x2, z2, half, hd(0x7600), 0, false, s16(3 * str), 3},
      {x1, z1, half, hd(-0x7800), 0x4000, true, s16(((6144 - (3 * b) / 2) * str) / 2048), 1},
      {x2, z2, half, hd(0x7800), -0x4000, true, s16((((3 * b) / 2 + 6144) * str) / 2048), 1},
      {x5, z5, full, hd(-0x7800), 0x4000, true, s16(((b + 6144) * str) / 2048), 1},
      {x6, z6, full, hd(0x7800), -0x4000, true, s16(((6144 - b) * str) / 2048), 1},
      {x + n61s, z + n61c, 0, hd(-0x6000), 0, false, s16(2 * str), 1},
      {x + n61s, z + n61c, 0, hd(0x6000), 0, false, s16(2 * str), 1},
  };
}

// A sound request with `code` and `owner` whose position is `at`; with
// `extra` >= 0 its extra-value word too.
bool requested(const whole_run& r, u16 code, s32 owner, const std::array<s32, 3>& at, s32 extra = -1) {
  for (u32 i = 0; i < kRequestCount; ++i) {
    const u32 e = kRequests + kRequestSize * i;
    if (r.half(e + 2) == code && r.sword(e + 20) == owner && r.sword(e + 28) == at[0] && r.sword(e + 32) == at[1] &&
        r.sword(e + 36) == at[2] && (extra < 0 || r.sword(e + 24) == extra))
      return true;
  }
  return false;
}

TEST(WholeAttachedEmitters,
     EightCoinsBringInTheDrawnAttachedObjectsTheVoiceCueTheSpawnCommandAndShootersWhoseFlightsLaunch) {
  const whole_run r = run_whole("attached emitters", 2100, "VDL_PRESS=" + eight_coins());
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);     // play
  EXPECT_EQ(r.word(0x802F3D24u), 8u);  // the bookkeeping's coins
  // Eight coins take this road, not the handlers' road: no light object.
  EXPECT_EQ(live_record_of(r, 0x800A9C28u, 530), 0u);
  const s32 height = r.sword(kHeightWord);

  // The sounding emitter (type and id 513, model 0xA0): no parent (the
  // block's defaults leave +160 at -1), so every call makes its world pose
  // the local pose its script set: angles (0x300, 0x2A00, 0) and, frame by
  // frame, the places A and B, 520 apart. Its movement sound (flag 0x800 of
  // +282 on) measured d = sqrt(120^2 + 160^2 + 480^2) = 520 from the place
  // of the previous call, below the threshold 1,000: the value word +240
  // is 520 and the stored position +228 the current place. The tagged tail
  // asks for sound 0x8C with the owner tag 513 and the parameter 2 x 520.
  const std::array<s32, 3> place_a = {2000, -500, 6000}, place_b = {2120, -340, 6480};
  const u32 e = live_record_of(r, 0x800DCA60u, 513);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(s16(r.half(e + 640)), 0xA0);
  EXPECT_EQ(s16(r.half(e + 160)), -1);
  EXPECT_EQ(r.half(e + 282) & 0x0800u, 0x0800u);
  EXPECT_EQ(r.half(e + 644), 2u);
  const std::array<s32, 3> at = {r.sword(e + 204), r.sword(e + 208), r.sword(e + 212)};
  ASSERT_TRUE(at == place_a || at == place_b) << at[0] << " " << at[1] << " " << at[2];
  EXPECT_EQ(r.half(e + 254), 0x0300u);
  EXPECT_EQ(r.half(e + 256), 0x2A00u);
  EXPECT_EQ(r.half(e + 258), 0x0000u);
  EXPECT_EQ(r.word(e + 240), 520u);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(e + 228 + 4 * k), at[k]) << k;
  EXPECT_TRUE(requested(r, 0x8C, 513, at, 1040));
  // Its twelve-particle figure, emitted after the sound with the amount
  // +240 (the flag is on), at one of the two places: the heading 0x2A00,
  // the second angle 0x300.
  const s32 str = strength(height, 520);
  EXPECT_TRUE(holds_figure(r, twelve_figure(r, place_a[0], place_a[2], 0x300, 0x2A00, str), height) ||
              holds_figure(r, twelve_figure(r, place_b[0], place_b[2], 0x300, 0x2A00, str), height));

  // The standing emitter (type and id 514, model 0xA1): the second
  // attached-object routine draws it at its place (-3000, -78000, 9000),
  // which lies less than 4,097 above the effect height, and emits the
  // eight-particle figure with the heading 0x5600 and the second angle
  // 0x900 (its world angles y and z). Its flag 0x800 is clear, so the
  // amount is 0; it never writes +240 or its phase halfword +644.
  const u32 f = live_record_of(r, 0x800DE3C4u, 514);
  ASSERT_NE(f, 0u);
  EXPECT_EQ(r.sword(f + 204), -3000);
  EXPECT_EQ(r.sword(f + 208), -78000);
  EXPECT_EQ(r.sword(f + 212), 9000);
  EXPECT_EQ(r.half(f + 256), 0x5600u);
  EXPECT_EQ(r.half(f + 258), 0x0900u);
  EXPECT_EQ(r.word(f + 240), 0u);
  EXPECT_EQ(r.half(f + 644), 0u);
  ASSERT_LT(-78000 - height, 4097);
  EXPECT_TRUE(holds_figure(r, eight_figure(r, -3000, 9000, 0x5600, 0x0900, strength(height, 0)), height));

  // The voice cue by index, with the script block as the table selector
  // (non-zero: the second voice table) and entry 2, whose code the script
  // stored: 0x9E, a code of no variant set, so the variant choice hands it
  // back unchanged and it is requested at the script's position, without
  // owner.
  EXPECT_TRUE(requested(r, 0x9E, 0, {-1234, 567, 8901}));

  // The spawn command, every 30 frames: anchor id 513 (the sounding
  // emitter), mode 1, selector 2 (kinds 44 and 44). The target is the
  // offset (3000, 700, -1800) carried by the anchor's world matrix (the
  // stored scale 1/16384 on each element) plus the anchor's position, in
  // single precision, truncated. The spawner makes a kind-5 record there
  // (flags 0x4000), takes kind 44's data word and the handler the script
  // gave it (the sequence player), and makes the anchor its owner.
  const float scale = 1.0f / 16384.0f;
  const s32 offset[3] = {3000, 700, -1800};
  auto target = [&](const std::array<s32, 3>& p) {
    std::array<s32, 3> q{};
    for (u32 i = 0; i < 3; ++i) {
      const float m0 = float(s16(r.half(e + 584 + 2 * i))) * scale;
      const float m1 = float(s16(r.half(e + 584 + 2 * (3 + i)))) * scale;
      const float m2 = float(s16(r.half(e + 584 + 2 * (6 + i)))) * scale;
      float t = float(offset[0]) * m0;
      const float t1 = float(offset[1]) * m1;
      t = t + t1;
      const float t2 = float(offset[2]) * m2;
      t = t + t2;
      t = t + float(p[i]);
      q[i] = s32(t);
    }
    return q;
  };
  const std::array<s32, 3> qa = target(place_a), qb = target(place_b);
  const u32 kind44 = 0x8014FFC4u + 8 * 44;
  EXPECT_EQ(r.word(kind44 + 4), 0x80085500u);
  u32 spawned = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) != 0x80085500u || (r.half(rec + 8) & 0x8000u) || r.half(rec + 10) != 5u) continue;
    const std::array<s32, 3> p = {r.sword(rec + 48), r.sword(rec + 52), r.sword(rec + 56)};
    if (p != qa && p != qb) continue;
    ++spawned;
    EXPECT_EQ(r.half(rec + 8), 0x4000u);
    EXPECT_EQ(s16(r.half(rec + 24)), s16(r.half(e + 12)));  // the owner: the anchor's index
    EXPECT_EQ(r.word(rec + 28), r.word(kind44));
    EXPECT_LT(s16(r.half(rec + 26)), 60);  // its sequence still plays
  }
  EXPECT_GE(spawned, 1u);
  EXPECT_LE(spawned, 2u);  // one every 30 frames, each for 60 frames

  // The shooters (types 515-518) file their action, the point
  // (2048, -8192, 8192), every 25 frames. The offset shots' flights wait out
  // their launch countdown (3) on this road, where no object marks the
  // deferred releases, and launch: kind 9 through the launch table's third
  // block (at most 35 frames), kind 11 through the fourth (at most 25),
  // which the second shooter's script gave it. Each block caps the flight
  // frames n at its limit, as the distance (more than 11,000) is more than
  // the limit times the distance a frame (256), and calls the flight
  // handler at once. Each call in flight counts the life down by one; the
  // kind-9 handler turns the third angle by 1,024 a call, the kind-11 one
  // does not, so in flight +148 = 1,024 x (35 - life) and 0. The hide
  // counter, 3 at the start, is 0 by the first draw; the default drift
  // vector is (0, 0, 0), so the destination stays the action's point.
  // The end tests come from the action codes (1, 2 and 3) through the code
  // word table the scripts stored: the view-frame point test for kind 9,
  // the shot test on the other cabinet's record for kind 11 and the shot
  // test on this cabinet's record for the fourth shooter's kind 9. That record
  // cannot be shot at (bit 0x40 of its flags clear), so the test answers 0
  // and the kind-11 flight lives on for 240 frames without a test.
  ASSERT_EQ(r.word(0x8011B540u + 4 * (11 - 6)), 0x80072404u);
  ASSERT_EQ(r.word(0x8011B540u + 4 * (9 - 6)), 0x800720E8u);
  for (u32 k = 0; k < 3; ++k) ASSERT_EQ(r.word(0x802C2EF4u + 4 * k), 0u);
  const u32 other = 0x802F4060u + 1140 * (1 - r.word(0x802CEE28u));
  ASSERT_EQ(r.word(other + 880) & 0x40u, 0u);
  const u32 own = 0x802F4060u + 1140 * r.word(0x802CEE28u);
  const s32 shot_target[3] = {2048, -8192, 8192};
  // The fourth shooter's kind-9 flights have the shot test on this
  // cabinet's record, which cannot be shot at either: it answers 0, and the
  // flight flies on for 30 frames without a test, still turning, so that
  // then +148 = 1,024 x (35 + 30 - life): 35 calls of its first life, the
  // end call, which does not turn it, and 30 - life calls since.
  ASSERT_EQ(r.word(own + 880) & 0x40u, 0u);
  u32 flying[4] = {0, 0, 0, 0};  // kinds 9 and 11 before their tests, after them
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    const u32 h = r.word(rec);
    if ((h != 0x80076CACu && h != 0x80078240u) || (r.half(rec + 8) & 0x8000u)) continue;
    const bool spinning = h == 0x80076CACu;
    const s16 life = s16(r.half(rec + 156));
    const bool tested = r.word(rec + 24) == 0;
    ++flying[(spinning ? 0 : 1) + (tested ? 2 : 0)];
    EXPECT_EQ(s16(r.half(rec + 10)), spinning ? 9 : 11);
    EXPECT_EQ(r.half(rec + 166), 0u);
    EXPECT_EQ(r.half(rec + 168), 0u);
    EXPECT_GE(life, 0);
    EXPECT_LT(life, spinning ? (tested ? 30 : 35) : (tested ? 240 : 25));
    if (spinning && !tested) {
      EXPECT_TRUE(r.word(rec + 24) == 0x80026EE0u || r.word(rec + 24) == 0x8002759Cu);
    } else if (!tested) {
      EXPECT_EQ(r.word(rec + 24), 0x800275E8u);
    }
    EXPECT_EQ(r.half(rec + 148), spinning ? u16(1024 * ((tested ? 65 : 35) - life)) : 0u) << life;
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(rec + 48 + 4 * k), shot_target[k]);
  }
  EXPECT_GE(flying[0], 1u);
  EXPECT_GE(flying[1], 1u);
  EXPECT_GE(flying[2], 1u);
  EXPECT_GE(flying[3], 1u);
  // A kind-9 flight's test answers 1 (bit 0x800 of this cabinet's flags is
  // clear), so its life ends at -1 with the test kept, and the handler
  // calls the effect spawner of its family with mode -1: a kind-5 effect
  // record at the flight's position with the size 163 and the data word at
  // 0x8015039C. A finished flight's record, given back to the pool, still
  // holds that position.
  ASSERT_EQ(r.word(own + 880) & 0x800u, 0u);
  u32 effects = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) != 0x80076CACu || !(r.half(rec + 8) & 0x8000u) || s16(r.half(rec + 156)) != -1 ||
        r.word(rec + 24) != 0x80026EE0u)
      continue;
    const std::array<s32, 3> end = {r.sword(rec + 120), r.sword(rec + 124), r.sword(rec + 128)};
    for (u32 j = 0; j < kPoolRecords; ++j) {
      const u32 fx = kPool + kPoolRecordSize * j;
      if (r.half(fx + 10) == 5u && r.word(fx + 28) == r.word(0x8015039Cu) && r.sword(fx + 32) == 163 &&
          r.sword(fx + 48) == end[0] && r.sword(fx + 52) == end[1] && r.sword(fx + 56) == end[2])
        ++effects;
    }
  }
  EXPECT_GE(effects, 1u);
  // A fourth shooter's flight ends a second time 31 frames after its test
  // answered 0, now without a test routine (word +24 is 0): the handler
  // goes to its end sound and calls no effect spawner, so no effect record
  // lies at the end position of such a flight. (The end sound's request
  // entry is freed once served and taken again by later requests, so it is
  // not looked for here.)
  u32 silent_ends = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) != 0x80076CACu || !(r.half(rec + 8) & 0x8000u) || s16(r.half(rec + 156)) != -1 ||
        r.word(rec + 24) != 0)
      continue;
    ++silent_ends;
    for (u32 j = 0; j < kPoolRecords; ++j) {
      const u32 fx = kPool + kPoolRecordSize * j;
      EXPECT_FALSE(r.half(fx + 10) == 5u && r.word(fx + 28) == r.word(0x8015039Cu) &&
                   r.sword(fx + 48) == r.sword(rec + 120) && r.sword(fx + 52) == r.sword(rec + 124) &&
                   r.sword(fx + 56) == r.sword(rec + 128))
          << j;
    }
  }
  EXPECT_GE(silent_ends, 1u);
  // The launcher's thrown projectiles (kind 12) come down and finish: the
  // finish requests sound 0x52 (no variant set) at the projectile's
  // position, without owner. A finished projectile's record, given back to
  // the pool, still holds that position.
  bool finished = false;
  for (u32 i = 0; i < kPoolRecords && !finished; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) != 0x80079154u || !(r.half(rec + 8) & 0x8000u) || r.half(rec + 10) != 12u) continue;
    finished = requested(r, 0x52, 0, {r.sword(rec + 120), r.sword(rec + 124), r.sword(rec + 128)});
  }
  EXPECT_TRUE(finished);

  for (u32 a : {0x800B4640u, 0x800963D8u, 0x80097560u, 0x800B4138u, 0x800E4BC8u, 0x80076CACu, 0x80078240u, 0x80078DACu,
                0x80076720u, 0x80026EE0u, 0x800275E8u, 0x800270DCu, 0x8002759Cu})
    EXPECT_TRUE(entered(r, a)) << std::hex << a;
}

}  // namespace
