// More of the stage's third road on the demonstration set (a game started
// after five coins): objects whose roads the third road's first objects do
// not take. What their records hold afterwards is worked out from what
// their commands and the routines they reach do.
#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

constexpr u32 kFlags = 8, kRelease = 0x8000;
constexpr u32 kPlayers = 0x802F4060u, kPlayerBytes = 1140;
constexpr u32 kSineTable = 0x802D3090u;  // Q14 sine per 1/65536 turn
constexpr u32 kSeededBytes = 0x80135BE0u;

std::string five_coins() {
  std::string s;
  for (u32 k = 0; k < 5; ++k) s += press(kCoins, 600 + 30 * k, 6);
  return s + pulls(760, 860, 12);
}

u32 record_at(s16 index) { return kPool + kPoolRecordSize * u32(index); }
s32 q14(s32 a, s32 b) { return (a * b) >> 14; }

// The aim point of a player's pose block `pose` with offsets x, y and
// scale k: rows 0 and 1 of the Z, X, Y matrix of the pose's angles (over
// the sine table), in single precision in the routine's order.
void aim_point(const whole_run& r, u32 pose, s32 x, s32 y, float k, s32 (&out)[3]) {
  const auto sine = [&](u32 a) { return s32(s16(r.half(kSineTable + 2 * (a & 0xFFFFu)))); };
  const u32 ax = r.half(pose + 12), ay = r.half(pose + 14), az = r.half(pose + 16);
  const s32 cx = sine(ax + 0x4000), cy = sine(ay + 0x4000), cz = sine(az + 0x4000);
  const s32 sx = sine(ax), sy = sine(ay), sz = sine(az);
  const s32 u = q14(sx, sz), w = q14(sx, cz);
  const s32 m0[3] = {s16(q14(cy, cz) + q14(u, sy)), s16(q14(cx, sz)), s16(q14(u, cy) - q14(sy, cz))};
  const s32 m1[3] = {s16(q14(w, sy) - q14(cy, sz)), s16(q14(cx, cz)), s16(q14(sy, sz) + q14(w, cy))};
  for (u32 j = 0; j < 3; ++j) {
    const float uj = float(m0[j]) * k;
    const float vj = float(m1[j]) * k;
    float s = float(x) * uj;
    s = s + float(y) * vj;
    s = s + float(r.sword(pose + 4 * j));
    out[j] = s32(s);
  }
}

// The aimed decisions: two objects linked with the first player's object
// (their linked index +132 is that player's focus index +872), both target
// bits set by the target-bits command, calling the spot-or-player decision
// every frame. A player counts as a target on the frames it is open to
// shots (0x40) with 0x8000 and its own group bit; the decision then draws
// the outcome with the counter generator and files the aim point on the
// object's part (its hook, the empty routine, runs once and clears the
// request). The set's seeded bytes are all 0, so every aim point takes
// r1 = r2 = 0: x = -256 - mx, y = -128 - my. The first object's chance
// words are 0 then 0x7F: its first target (outcome 0) moved the code list
// to 0x7F, where it stays (the third word is negative), and every later
// draw is outcome 1 (chance 1 = 127 covers every a), the close point (mx
// 80, my 100, scale 2^-12), with event word 1. The second object's list is
// 0 alone: outcome 0 every time, and with no state slot (its own and its
// linked object's -1) the point near the player (mx 160, my 120, scale
// 2^-13) filed with action code 0 and event word 0.
TEST(WholeThirdRoadMore, AimedDecisionsFileAimPointsNearTheOpenPlayer) {
  const whole_run r = run_whole("third road aims", 2000, "VDL_PRESS=" + five_coins());
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);  // play
  for (u32 k = 0; k < 512; k += 4) ASSERT_EQ(r.word(kSeededBytes + k), 0u) << k;
  // Both records stand on the same pose, so the point does not depend on
  // which one a decision chose.
  const u32 p0 = kPlayers, p1 = kPlayers + kPlayerBytes;
  ASSERT_EQ(r.word(p0 + 92) & 1u, 1u);  // the pose block at +60
  const u32 pose = p0 + 60;
  for (u32 k = 0; k < 20; k += 4) ASSERT_EQ(r.word(pose + k), r.word(p1 + 60 + k)) << k;
  for (u32 p : {p0, p1}) EXPECT_EQ(s16(r.half(p + 872)), 0);  // the focus index: the stage object
  EXPECT_NE(r.word(p0 + 880) & 0x01000000u, 0u);
  EXPECT_NE(r.word(p1 + 880) & 0x02000000u, 0u);

  const float scales[2] = {1.0f / 4096.0f, 1.0f / 8192.0f};
  const s32 margins[2][2] = {{80, 100}, {160, 120}};
  const u32 codes_at[2] = {1, 0};
  u32 seen = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 part = kPool + kPoolRecordSize * i;
    if (r.word(part) != 0x800D729Cu || r.word(part + 88) != 0x800B5130u || (r.half(part + kFlags) & kRelease)) continue;
    const u32 head = record_at(s16(r.half(part + 96)));
    ASSERT_EQ(r.word(head), 0x800FE1C0u);  // the releasing head
    // The first object's list moved on, the second's did not.
    const u32 o = r.ram[(head + 364) & 0x3FFFFFu] == 1 ? 0 : 1;
    seen |= 1u << o;
    EXPECT_EQ(s16(r.half(head + 156)), 0);                                 // linked with the stage object
    EXPECT_EQ(r.half(head + 282) & 0xCu, 0xCu);                            // both target bits
    EXPECT_EQ(r.half(head + 350 + 2 * codes_at[o]), o == 0 ? 0x7Fu : 0u);  // the chance word in use
    EXPECT_EQ(r.half(part + 108), 0u);                                     // the request served
    EXPECT_EQ(r.word(part + 492), o == 0 ? 1u : 0u);                       // the event word
    s32 want[3];
    aim_point(r, pose, -256 - margins[o][0], -128 - margins[o][1], scales[o], want);
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(r.sword(part + 500 + 4 * j), want[j]) << o << " " << j;
  }
  EXPECT_EQ(seen, 3u);
  for (u32 routine : {0x800BEE8Cu, 0x800BE9C0u, 0x800BEBE0u, 0x800D0534u, 0x800C8594u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
