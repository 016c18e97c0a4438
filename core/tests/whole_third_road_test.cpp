// The stage's third road on the demonstration set: in a game started after
// five coins (more than four counted by the bookkeeping) the stage script
// brings in the third road's objects. What their records hold afterwards
// is worked out from what their handlers do.
#include <cmath>
#include <cstdlib>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

constexpr u32 kPartStateWord = 0x802F4014u, kGameStateWord = 0x802F4010u;
constexpr u32 kKindTable = 0x8014FFC4u;  // 8 bytes per kind: data word, handler

// Record fields (from the pool record's start).
constexpr u32 kFlags = 8, kKind = 10, kRoot = 0x60, kParent = 0x62;
constexpr u32 kRelease = 0x8000;

// The first live record whose handler word is `handler`, and how many there are.
u32 record_with(const whole_run& r, u32 handler, u32* count = nullptr) {
  u32 found = 0, n = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) == handler && !(r.half(rec + kFlags) & kRelease)) {
      if (!found) found = rec;
      ++n;
    }
  }
  if (count) *count = n;
  return found;
}
u32 record_at(s16 index) { return kPool + kPoolRecordSize * u32(index); }

std::string five_coins() {
  std::string s;
  for (u32 k = 0; k < 5; ++k) s += press(kCoins, 600 + 30 * k, 6);
  return s + pulls(760, 860, 12);
}

TEST(WholeThirdRoad, FiveCoinsOpenTheThirdRoadAndItsRecordsShowWhatTheirHandlersDid) {
  const whole_run r = run_whole("third road", 2000, "VDL_PRESS=" + five_coins());
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);     // play
  EXPECT_EQ(r.word(0x802F3D24u), 5u);  // the bookkeeping's coins

  // The switched part of the second pair: its set-up saw field B (bits
  // 29-28 of the part state word) at 2 once the script armed it, so it
  // cleared its first-call marker, took its root (a head, kind 1) as its
  // parent and handed over to the per-frame routine, whose first call set
  // field B to 1; every later call finds field B non-zero and drives the
  // part: rest angle -182, speed change 0x80, speed 0x10, drive count 0x1E,
  // swing state 2.
  u32 n = 0;
  const u32 part = record_with(r, 0x800D8F9Cu, &n);
  ASSERT_NE(part, 0u);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ((r.word(kPartStateWord) >> 28) & 3u, 1u);
  const s16 root = s16(r.half(part + kRoot));
  ASSERT_GE(root, 0);
  EXPECT_EQ(r.half(record_at(root) + kKind), 1u);
  EXPECT_EQ(r.word(record_at(root)), 0x800FE1C0u);
  EXPECT_EQ(s16(r.half(part + kParent)), root);
  EXPECT_EQ(r.half(part + 0x0E), 0xFF4Au);
  EXPECT_EQ(r.half(part + 0x10), 0x0080u);
  EXPECT_EQ(r.half(part + 0x12), 0x0010u);
  EXPECT_EQ(r.half(part + 0x14), 0x001Eu);
  EXPECT_EQ(r.word(part + 0x1E8), 2u);
  // The flags keep the part's own 0x4007 bits (none: the root's bit 0 is
  // not taken) and take the others from its root and parent (one record
  // here). The root's mode halfword +0x284 is 0, so every driven frame
  // resets the part: position words 0, the identity orientation.
  const u32 head = record_at(root);
  EXPECT_EQ(r.half(head + kFlags) & 1u, 1u);
  EXPECT_EQ(r.half(part + kFlags), r.half(head + kFlags) & 0xBFF8u);
  ASSERT_EQ(r.half(head + 0x284), 0u);
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(r.word(part + 0x74 + 4 * k), 0u) << k;
    EXPECT_EQ(r.word(part + 0x80 + 4 * k), 0u) << k;
  }
  for (u32 k = 0; k < 9; ++k) EXPECT_EQ(r.half(part + 0xBC + 2 * k), k % 4 == 0 ? 0x4000u : 0u) << k;

  // The gated swinging part: the pair at bits 18-19 of the game-state word
  // stays clear on this road, so its handler runs the bit-31 member every
  // frame (the record is never released). Its first call marked it started
  // and cleared bit 31; the script's setter set bit 31 again later, the
  // command copy follows it (1), and the swing angle went out to the far
  // end -0x2000 and stays there. Every call rebuilds the offsets (0, -9446,
  // 9792), the zero y and z angles and the matrix: the turn about x by an
  // eighth (cos = sin = 11585 in Q14), the x row and column untouched.
  const u32 word = r.word(kGameStateWord);
  EXPECT_EQ(word & 0x000C0000u, 0u);
  EXPECT_EQ(word >> 31, 1u);
  const u32 gated = record_with(r, 0x800FCC08u, &n);
  ASSERT_NE(gated, 0u);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(r.half(gated + 0x0E), 1u);
  EXPECT_EQ(r.half(gated + 0x10), 1u);
  EXPECT_EQ(r.half(gated + 0x6E), 0xE000u);
  EXPECT_EQ(r.half(gated + 0x70), 0u);
  EXPECT_EQ(r.half(gated + 0x72), 0u);
  EXPECT_EQ(r.sword(gated + 0x74), 0);
  EXPECT_EQ(r.sword(gated + 0x78), -9446);
  EXPECT_EQ(r.sword(gated + 0x7C), 9792);
  auto m = [&](u32 row, u32 col) { return s32(s16(r.half(gated + 0xD0 + 6 * row + 2 * col))); };
  EXPECT_EQ(m(0, 0), 0x4000);
  for (u32 k = 1; k < 3; ++k) {
    EXPECT_EQ(m(0, k), 0) << k;
    EXPECT_EQ(m(k, 0), 0) << k;
    EXPECT_EQ(m(k, k), 11585) << k;
  }
  EXPECT_EQ(std::abs(m(1, 2)), 11585);
  EXPECT_EQ(m(2, 1), -m(1, 2));

  // The scatter step: its record's model was negative, so on its first call
  // (which cleared the scatter bit 0x8) it scattered sixteen records over
  // the two items of id 1974's shape, made the model 1976 and set the
  // scatter bit. The set's random bytes are all 0: every weight is 0 / 64,
  // every point the item's corner A (eight of item 0, then eight of item
  // 1), every table choice kind 32 (bit 0x40 clear) and every angle 0. Each
  // new record: kind 5, flags 0x4000, its own index, no parent, kind 32's
  // data word (the sequence the script stored) and handler (which keeps
  // it), and the identity matrix of the three zero angles.
  EXPECT_NE(word & 0x8u, 0u);
  const u32 scatter = record_with(r, 0x800F50A0u, &n);
  ASSERT_NE(scatter, 0u);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(r.half(scatter + 640), 0x7B8u);
  EXPECT_EQ(r.half(scatter + 14), 1u);
  const u32 data = r.word(kKindTable + 8 * 32), handler = r.word(kKindTable + 8 * 32 + 4);
  EXPECT_EQ(handler, 0x80085500u);
  const s32 corner[2][3] = {{1000, -2000, 3000}, {-4000, 500, 6000}};
  u32 at[2] = {};
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec + 28) != data || r.half(rec + kFlags) & kRelease) continue;
    EXPECT_EQ(r.word(rec), handler);
    EXPECT_EQ(r.half(rec + kKind), 5u);
    EXPECT_EQ(r.half(rec + kFlags), 0x4000u);
    EXPECT_EQ(r.half(rec + 12), i);
    EXPECT_EQ(r.half(rec + 24), 0xFFFFu);
    for (u32 k = 0; k < 9; ++k) EXPECT_EQ(r.half(rec + 76 + 2 * k), k % 4 == 0 ? 0x4000u : 0u) << k;
    for (u32 b = 0; b < 2; ++b)
      if (r.sword(rec + 48) == corner[b][0] && r.sword(rec + 52) == corner[b][1] && r.sword(rec + 56) == corner[b][2])
        ++at[b];
  }
  EXPECT_EQ(at[0], 8u);
  EXPECT_EQ(at[1], 8u);
  for (u32 routine : {0x800D8F9Cu, 0x800F7784u, 0x800F4D70u, 0x800F4F1Cu, 0x800EFE18u, 0x800EF4ACu})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // The animated part under the spawning attachment's head: the head's
  // action start put its pose state +0x284 at 2, so the part gets past its
  // rest pose step; the part-values command gave it value B (word +0x68)
  // and its spawn request (+0x6C := 2), which it served (the request
  // cleared) though no track is open: a track follower of kind 3 (flags
  // 0x4000, its own index, the counters 0), with the model from the part's
  // word +0x68 and the part's pose as its start pose (the rest pose the part
  // kept: position 0, the identity). Its link is the root's first
  // associated record, and the head has none (+0xA0 = -1): the follower's
  // first run ended it (no link, and no frames of a track the set does not
  // hold), setting the release mark and changing nothing else.
  const u32 animated = record_with(r, 0x800EFFB4u, &n);
  ASSERT_NE(animated, 0u);
  EXPECT_EQ(n, 1u);
  const u32 owner = record_at(s16(r.half(animated + kRoot)));
  EXPECT_EQ(r.word(owner), 0x80068508u);
  EXPECT_EQ(r.half(owner + 0x284), 2u);
  EXPECT_EQ(s16(r.half(owner + 0xA0)), -1);
  EXPECT_EQ(r.word(animated + 0x68), 0x1234u);
  EXPECT_EQ(r.half(animated + 0x6C), 0u);
  u32 follower = 0;
  n = 0;
  for (u32 i = 0; i < kPoolRecords; ++i)
    if (r.word(kPool + kPoolRecordSize * i) == 0x800EF4ACu) follower = kPool + kPoolRecordSize * i, ++n;
  ASSERT_NE(follower, 0u);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(r.half(follower + kKind), 3u);
  EXPECT_EQ(r.half(follower + kFlags), 0xC000u);
  EXPECT_EQ(r.half(follower + 12), (follower - kPool) / kPoolRecordSize);
  for (u32 o : {0x0E, 0x10, 0x12, 0x14}) EXPECT_EQ(r.half(follower + o), 0u) << o;
  EXPECT_EQ(s16(r.half(follower + kRoot)), -1);
  EXPECT_EQ(r.half(follower + 0x64), 0x1234u);
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(r.sword(follower + 0x8C + 4 * k), r.sword(animated + 0x80 + 4 * k)) << k;
    EXPECT_EQ(r.sword(animated + 0x80 + 4 * k), 0) << k;
  }
  for (u32 k = 0; k < 9; ++k) {
    EXPECT_EQ(r.half(follower + 0xD0 + 2 * k), r.half(animated + 0xBC + 2 * k)) << k;
    EXPECT_EQ(r.half(animated + 0xBC + 2 * k), k % 4 == 0 ? 0x4000u : 0u) << k;
  }

  // The piece-spawning part under a placed and turned spawning attachment
  // (live: +644 = 2): it served its spawn request with one piece at its
  // world position. The piece's set-up, from the part's position (x, y, z),
  // its object (angle +256 = 0x2000, an eighth of a turn with the angle
  // factor pi and divisor 32768 the script stored; floor +208) and its
  // parent (+128): model 0x155 (the part's value B), life 90, angles
  // (0xC000, 0, (parent +128 & 0xFFF) + 2432), speed r = (y & 0x1F) + 128
  // along (-cos, sin) of the angle, rise (z & 0x1FF) + 256, spins
  // ((x & 0xFF) + 512, 0x100 - (x & 0x1F), 0); no parent (the object names
  // no candidate). Its handler then stepped it 90 times (spin, move, fall 46
  // a frame, the horizontal velocity divided by 64, and at the floor the
  // bounce: the rise reversed and quartered, the rest halved, the third
  // angle 0) and the 91st call marked it for release.
  const u32 spawning = record_with(r, 0x800539F4u, &n);
  ASSERT_NE(spawning, 0u);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(r.half(spawning + 108), 0u);
  const u32 object = record_at(s16(r.half(spawning + 96)));
  const u32 parent = record_at(s16(r.half(spawning + 98)));
  EXPECT_EQ(r.word(object), 0x80068508u);
  EXPECT_EQ(r.half(object + 644), 2u);
  EXPECT_EQ(r.half(object + 256), 0x2000u);
  EXPECT_EQ(r.half(object + 282) & 0x20u, 0u);
  EXPECT_LT(s16(r.half(object + 160)), 0);
  const s32 part_pos[3] = {r.sword(spawning + 128), r.sword(spawning + 132), r.sword(spawning + 136)};
  const s32 place[3] = {1037, -1993, 3115};
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(part_pos[k], place[k]) << k;
  const s32 speed = (part_pos[1] & 0x1F) + 128;
  const double turn = 0x2000 * 3.14159265358979 / 32768.0;
  s32 pos[3] = {part_pos[0], part_pos[1], part_pos[2]};
  s32 vel[3] = {s32(-std::cos(turn) * speed), (part_pos[2] & 0x1FF) + 256, s32(std::sin(turn) * speed)};
  s16 angle[3] = {s16(0xC000), 0, s16((r.sword(parent + 128) & 0xFFF) + 2432)};
  s16 spin[3] = {s16((part_pos[0] & 0xFF) + 512), s16(0x100 - (part_pos[0] & 0x1F)), 0};
  const s32 floor = r.sword(object + 208);
  u32 bounces = 0;
  for (u32 call = 0; call < 90; ++call) {
    for (u32 k = 0; k < 3; ++k) angle[k] = s16(angle[k] + spin[k]);
    for (u32 k = 0; k < 3; ++k) pos[k] += vel[k];
    vel[1] -= 46;
    vel[0] /= 64;
    vel[2] /= 64;
    if (!(floor < pos[1])) {
      ++bounces;
      vel[1] = -vel[1] / 4;
      vel[0] /= 2;
      vel[2] /= 2;
      for (s16& sp : spin) sp = s16(sp / 2);
      pos[1] = floor;
      angle[2] = 0;
    }
  }
  EXPECT_GT(bounces, 0u);
  const u32 piece = record_with(r, 0x80046574u, &n);
  EXPECT_EQ(piece, 0u);  // released
  u32 released = 0;
  n = 0;
  for (u32 i = 0; i < kPoolRecords; ++i)
    if (r.word(kPool + kPoolRecordSize * i) == 0x80046574u) released = kPool + kPoolRecordSize * i, ++n;
  ASSERT_NE(released, 0u);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(r.half(released + kFlags), 0xC000u);
  EXPECT_EQ(r.half(released + kKind), 4u);
  EXPECT_EQ(r.half(released + 12), (released - kPool) / kPoolRecordSize);
  for (u32 o : {14, 16, 18, 20}) EXPECT_EQ(r.half(released + o), 0u) << o;
  EXPECT_EQ(r.half(released + 24), 0xFFFFu);
  EXPECT_EQ(r.half(released + 26), 0x155u);
  EXPECT_EQ(r.half(released + 28), 0xFFFFu);  // 90 - 91
  EXPECT_EQ(r.sword(released + 60), floor);
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(s16(r.half(released + 30 + 2 * k)), angle[k]) << k;
    EXPECT_EQ(r.sword(released + 36 + 4 * k), pos[k]) << k;
    EXPECT_EQ(r.sword(released + 64 + 4 * k), vel[k]) << k;
    EXPECT_EQ(s16(r.half(released + 76 + 2 * k)), spin[k]) << k;
  }

  // The sounded objects: heads with the movement sound flag (0x800 of the
  // body's +258) on, whose spinning part (cue 0x9A) and spinning twins
  // (cue 0x9C) hand their positions to the sound parameters after each
  // draw. The parts stand still at their head's place, so from the second
  // call on the movement is 0: speed term k = 0, dot product 0, and (the
  // player record away from that place, the player vector's scale C2 = 1)
  // a distance above 0, so v = 0, r = C3 - 0, f = ((C4 / r) - C5) x C6 + C5
  // and g = float(k + 0x4000) x f, below C7 = 2^31: the value word (body
  // +216) is trunc(g); the stored position (body +204) is the part's.
  const float c3 = 2.0f, c4 = 3.0f, c5 = 0.5f, c6 = 0.25f;
  const float r3 = c3 - 0.0f;
  float f = c4 / r3;
  f = f - c5;
  f = f * c6;
  f = f + c5;
  const u32 value = u32(s32(float(0x4000) * f));
  const s32 sounded_place[3] = {1500, -700, 2500};
  for (u32 h : {0x800E9FE0u, 0x800EACE0u, 0x800EB8F8u}) {
    const u32 p = record_with(r, h, &n);
    ASSERT_NE(p, 0u) << std::hex << h;
    EXPECT_EQ(n, 1u);
    const u32 head = record_at(s16(r.half(p + kRoot)));
    EXPECT_EQ(r.word(head), 0x80068508u);
    EXPECT_EQ(r.half(head + 282) & 0x0800u, 0x0800u);
    EXPECT_EQ(r.word(head + 24 + 216), value) << std::hex << h;
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(r.sword(p + 0x80 + 4 * k), sounded_place[k]) << std::hex << h << " " << k;
      EXPECT_EQ(r.sword(head + 24 + 204 + 4 * k), sounded_place[k]) << std::hex << h << " " << k;
    }
    if (h == 0x800E9FE0u) {
      EXPECT_EQ(r.half(p + 0x0E), 1u);
      EXPECT_EQ(r.half(head + 0x84), 0x7AAu);  // the first call's spin rate
    }
  }
  const u32 player = 0x802F4060u + 1140 * r.word(0x802CEE28u);
  EXPECT_NE(r.sword(player + 8), sounded_place[2]);
  for (u32 routine : {0x800B4D28u, 0x800B4DACu}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // The path follower: the action start set the load request (bit 1 of its
  // flag word), so it loaded the path its table register names (kind 0, hold
  // 0; length 5,000 + 10 + 1, the action number's low bits keeping the
  // options non-zero) and cleared the request; its time then steps once a
  // frame. At time T inside the first key's interval (start 0) the straight
  // blend gives trunc((1 - t) A + t B) per axis with t = T / 5,000 (the
  // constants the script stored: smallest divisor 1, upper bound 1, whole
  // 1), the first key's code 5, the identity matrices and the position
  // copied to the object's.
  const u32 pf = record_with(r, 0x8007049Cu, &n);
  ASSERT_NE(pf, 0u);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(r.half(pf + 14), 1u);
  EXPECT_EQ(r.word(pf + 24) & 2u, 0u);
  const u32 table = r.word(pf + 112);
  EXPECT_EQ(r.word(table), 0u);
  EXPECT_EQ(r.word(pf + 636), table + 8);
  EXPECT_EQ(r.half(pf + 20), 0u);
  EXPECT_EQ(r.half(pf + 18), 0u);
  EXPECT_EQ(r.half(pf + 288), 5011u);
  EXPECT_EQ(r.half(pf + 644), 2u);
  EXPECT_EQ(r.sword(pf + 108), 0);
  const s32 time = s16(r.half(pf + 286));
  ASSERT_GT(time, 0);
  ASSERT_LT(time, 5000);
  const s32 key_a[3] = {1000, 2000, 3000}, key_b[3] = {1600, -1000, 4200};
  const float t = float(time) / 5000.0f;
  const float w = 1.0f - t;
  for (u32 k = 0; k < 3; ++k) {
    const float pa = w * float(key_a[k]), pb = t * float(key_b[k]);
    const s32 out = s32(pa + pb);
    EXPECT_EQ(r.sword(pf + 192 + 4 * k), out) << k;
    EXPECT_EQ(r.sword(pf + 204 + 4 * k), out) << k;
  }
  EXPECT_EQ(r.sword(pf + 84), 5);
  for (u32 k = 0; k < 9; ++k) {
    EXPECT_EQ(r.half(pf + 564 + 2 * k), k % 4 == 0 ? 0x4000u : 0u) << k;
    EXPECT_EQ(r.half(pf + 584 + 2 * k), k % 4 == 0 ? 0x4000u : 0u) << k;
  }
  for (u32 routine : {0x8006FC20u, 0x8006EF9Cu}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // The ground-aligned parts on heads placed at x 300,000 (range 3) and
  // 450,000 (range 4), z 5,000, turned by 0x1000: each call samples four
  // corners 25,600 around the head, heights by the range's corner rule
  // (the constants the script stored) raised by the rule's fixed amounts,
  // takes their Newell normal at length 16,384 as its y axis and the head's
  // row 2 as the reference of the basis, and stands at the range's centre
  // height.
  for (u32 range = 0; range < 2; ++range) {
    const s32 x = range ? 450000 : 300000, z = 5000;
    u32 part = 0;
    for (u32 i = 0; i < kPoolRecords; ++i) {
      const u32 rec = kPool + kPoolRecordSize * i;
      if (r.word(rec) == 0x800E33D0u && !(r.half(rec + kFlags) & kRelease) && r.sword(rec + 128) == x) part = rec;
    }
    ASSERT_NE(part, 0u) << range;
    const u32 head = record_at(s16(r.half(part + 96)));
    EXPECT_EQ(r.half(part + 14), 1u);
    EXPECT_GT(r.sword(part + 140), 0);  // counted calls
    const auto base = [&](s32 xi) {
      return range ? s32(float(xi) * 0.0078125f + 300.0f) : s32((float(xi) * 0.0078125f + 100.0f) - 50.0f);
    };
    const s32 cx[4] = {x + 25600, x + 25600, x - 25600, x - 25600},
              cz[4] = {z + 25600, z - 25600, z - 25600, z + 25600};
    const s32 raise[2][4] = {{10240, -8960, -8960, 10240}, {-2560, -2560, -2560, -2560}};
    s32 cy[4];
    for (u32 c = 0; c < 4; ++c) cy[c] = base(cx[c]) + raise[range][c];
    float nx = 0, ny = 0, nz = 0;
    for (u32 c = 0; c < 4; ++c) {
      const u32 d = (c + 1) % 4;
      const float tx = float(cy[c] - cy[d]) * float(cz[c] + cz[d]);
      const float ty = float(cz[c] - cz[d]) * float(cx[c] + cx[d]);
      const float tz = float(cx[c] - cx[d]) * float(cy[c] + cy[d]);
      nx = c ? nx + tx : tx;
      ny = c ? ny + ty : ty;
      nz = c ? nz + tz : tz;
    }
    float q = nx * nx;
    q = q + ny * ny;
    q = q + nz * nz;
    const float ns = 16384.0f / std::sqrt(q);
    const s32 u[3] = {s16(s32(nx * ns)), s16(s32(ny * ns)), s16(s32(nz * ns))};
    const s32 ref[3] = {s16(r.half(head + 596)), s16(r.half(head + 598)), s16(r.half(head + 600))};
    EXPECT_NE(ref[0], 0);  // the turn puts the head's row 2 off the z axis
    const s32 c0 = (u[1] * ref[2] - ref[1] * u[2]) >> 14, c1 = (u[2] * ref[0] - u[0] * ref[2]) >> 14,
              c2 = (u[0] * ref[1] - u[1] * ref[0]) >> 14;
    float l2 = float(c0) * float(c0);
    l2 = l2 + float(c1) * float(c1);
    l2 = l2 + float(c2) * float(c2);
    const float cs = 16384.0f / std::sqrt(l2);
    s32 m[9] = {s16(s32(float(c0) * cs)), s16(s32(float(c1) * cs)), s16(s32(float(c2) * cs)), u[0], u[1], u[2]};
    m[6] = s16((m[1] * m[5] - m[2] * m[4]) >> 14);
    m[7] = s16((m[2] * m[3] - m[0] * m[5]) >> 14);
    m[8] = s16((m[0] * m[4] - m[1] * m[3]) >> 14);
    for (u32 k = 0; k < 9; ++k) EXPECT_EQ(s16(r.half(part + 188 + 2 * k)), m[k]) << range << " " << k;
    const s32 centre = range ? s32(float(x) * 0.0078125f + 500.0f) : s32((float(x) * 0.0078125f + 200.0f) - 25.0f);
    EXPECT_EQ(r.sword(part + 132), centre) << range;
    EXPECT_EQ(r.sword(part + 136), z) << range;
  }
  for (u32 routine : {0x800E2F70u, 0x800E320Cu}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

// The third road's game, its lives lost to the time limit and the
// continue refused at the prompt's NO box, leads (credits left) to the
// overlay screen's first scene, whose routine the road's script replaced
// with the third demonstration play's start; the script also gave scene 25
// the play's step routine and the case entry that keeps its game state
// running, and copied the first play's two route nodes into the third
// play's, which the set leaves empty.
TEST(WholeThirdRoad, AfterTheGameTheAttractRunsTheThirdPlay) {
  const std::string inputs = five_coins() + pulls(3000, 5200, 8);
  const whole_run r = run_whole("third play", 7000, "VDL_PRESS=" + inputs + " VDL_AIM=0.5:0.5@0,0.79:0.48@2900");
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 11);
  // In the play's step, its game state running: the start set scene 25,
  // the step-started word and the two results 0; the step's frame count
  // stops at 256; text mode 0; the state's sound set 0; the state's timer
  // counts down from 7,200 once a call, and the panel strip (the set's
  // list, from -672 on side 0) moves by 2 a call; bit 27 of the flow flag
  // word follows the sound enable halfword.
  EXPECT_EQ(r.ram[kSceneByte & 0x3FFFFFu], 25u);
  EXPECT_EQ(r.word(0x802CF004u), 1u);
  EXPECT_EQ(r.word(0x802CE904u), 1u);
  EXPECT_EQ(r.sword(0x802CE8F8u), 0);
  EXPECT_EQ(r.sword(0x802CE8FCu), 0);
  const s32 counted = 7200 - r.sword(0x802CEE60u);
  ASSERT_GT(counted, 256);
  EXPECT_EQ(r.sword(0x802CE8F4u), 256);
  EXPECT_EQ(r.word(0x802CED28u), 0u);
  EXPECT_EQ(r.word(0x802CF01Cu), 0u);
  ASSERT_EQ(r.word(0x802F3FD4u), 0u);  // side 0
  EXPECT_EQ(r.word(0x802CE8E8u), 0x8022A860u);
  EXPECT_EQ(r.sword(0x802CE8E0u), -672 + 2 * counted);
  EXPECT_EQ(r.sword(0x802CE8ECu), 7);   // its entries: the gap, five printers' panels, the prompt
  EXPECT_EQ(r.sword(0x802CE8F0u), 27);  // their columns
  EXPECT_EQ((r.word(0x8033B1FCu) >> 27) & 1u, r.half(0x802CEFC4u) != 0 ? 1u : 0u);
  // The records: the own record from the node at 0x80149BA0 with play
  // flags 0x8000, the other from 0x80149BFC with 0x80008002 (side 0); the
  // copies lead on to the first play's nodes, which lead to each other, so
  // a record is on its copy or on one of those, the two on different nodes.
  constexpr u32 kThirdNodes[2] = {0x80149BA0u, 0x80149BFCu}, kFirstNodes[2] = {0x8014B638u, 0x8014B694u};
  for (u32 k = 0; k < 92; k += 4)
    for (u32 i = 0; i < 2; ++i) EXPECT_EQ(r.word(kThirdNodes[i] + k), r.word(kFirstNodes[i] + k)) << i << " " << k;
  const u32 own = 0x802F4060u, other = own + 1140;
  for (u32 i = 0; i < 2; ++i) {
    const u32 node = r.word((i ? other : own) + 856);
    EXPECT_TRUE(node == kThirdNodes[i] || node == kFirstNodes[0] || node == kFirstNodes[1]) << i << std::hex << node;
  }
  EXPECT_NE(r.word(own + 856), r.word(other + 856));
  EXPECT_EQ(r.word(own + 0x370) & 0x80008002u, 0x00008000u);
  EXPECT_EQ(r.word(other + 0x370) & 0x80008002u, 0x80008002u);
  // The play's start and step, its game state's start and frame routine,
  // the delayed fade in, and the 14-state machine's state 5 panel.
  for (u32 routine : {0x8001A994u, 0x8001AA80u, 0x8001E100u, 0x8001E228u, 0x80091674u, 0x8001C67Cu})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
