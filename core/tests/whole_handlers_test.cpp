// The handlers' road on the demonstration set: in a game started after
// six coins the stage's third road brings in, through its gate object,
// objects of one-record types whose handlers only a type's record entry
// names. What each handler leaves in its record and in the records it
// serves is worked out from what the handler does with the fields the set
// gives it.
#include <cmath>
#include <cstring>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

float single(const whole_run& r, u32 addr) {
  const u32 w = r.word(addr);
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

u8 byte_at(const whole_run& r, u32 addr) { return r.ram[addr & 0x3FFFFFu]; }

// A 16-bit angle (0x10000 a turn) of an angle in radians, as the light's
// conversions take it (truncated).
s32 angle16(double radians) { return s32(radians * 32768.0 / 3.14159265358979); }

TEST(WholeHandlers, SixCoinsBringInTheHandlersRoadAndEachHandlerDidItsWork) {
  const std::string coins = press(kCoins, 600, 6) + press(kCoins, 640, 6) + press(kCoins, 680, 6) +
                            press(kCoins, 720, 6) + press(kCoins, 760, 6) + press(kCoins, 780, 6);
  const whole_run r = run_whole("handlers", 2100, "VDL_PRESS=" + coins + pulls(800, 900, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);     // play
  EXPECT_EQ(r.word(0x802F3D24u), 6u);  // the bookkeeping's coins
  EXPECT_EQ(r.word(0x802CEE28u), 0u);  // this cabinet's index

  // The mark-tracking light (type and id 530), colour 0x304060, with the
  // mover's position T = 157,600: the nearest mark is the third (153,600),
  // Y = 4,000, inside the marks' range, so no overshoot (g = 0).
  //  - Heading: atan2(-X, -Z) = atan2(3000, 4000); its angle +0x10 moves a
  //    quarter of the way each frame and settles within 3 units of it.
  //  - Elevation: atan2(4000, |(X, Z)| = 5000) plus a quarter turn; +0x0E
  //    climbs by |d| / 20 and stops less than 20 below it.
  //  - The light angle +0x34E is +0x0E (g = 0).
  //  - Weight: u = 4000 / 16000 = 0.25, w = -0.25 above the cut-off -10;
  //    8192 x (1 + w + ... + w^6/6!) = 6379.94, so I = 6379 - 512 = 5867.
  //  - Colour: each byte v + 5867 (target - v) / 6144 toward (0xD0, 0xFF,
  //    0xFF): red 0x30 + 152 = 0xC8, green 0x40 + 182 = 0xF6, blue 0x60 +
  //    151 = 0xF7.
  const u32 light = live_record_of(r, 0x800A9C28u, 530);
  ASSERT_NE(light, 0u);
  EXPECT_EQ(r.word(light + 0xB0), 0x00304060u);
  EXPECT_NE(r.word(light + 0x18) & 0x00100000u, 0u);
  const s32 heading = angle16(std::atan2(3000.0, 4000.0));
  const s32 elevation = angle16(std::atan2(4000.0, 5000.0)) + 0x4000;
  const s32 turned = s16(r.half(light + 0x10));
  EXPECT_LE(std::abs(turned - heading), 3) << turned << " " << heading;
  const s32 raised = r.half(light + 0x0E);
  EXPECT_TRUE(raised <= elevation && raised > elevation - 20) << raised << " " << elevation;
  const u32 player = 0x802F4060u;
  EXPECT_EQ(r.half(player + 0x34E), u16(raised));
  EXPECT_EQ(byte_at(r, player + 0x352), 0xC8u);
  EXPECT_EQ(byte_at(r, player + 0x353), 0xF6u);
  EXPECT_EQ(byte_at(r, player + 0x354), 0xF7u);
  for (u32 routine : {0x800A9C28u, 0x800A97F4u}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // Before the colour, the light's script turned its relative angle y
  // (block +226) from 30,000 toward -30,000 in five steps: the difference
  // is taken as +5,536, so the start word holds 30,000, the end word
  // 35,536, the angle ends on 0x8AD0 exactly, the count at 0 and the
  // step-under-way bit 8 of the block's flags clear again. The colour set
  // after it shows that the call answered done.
  const u32 body = light + 24;
  EXPECT_EQ(r.sword(body + 92), 30000);
  EXPECT_EQ(r.sword(body + 96), 35536);
  EXPECT_EQ(r.half(body + 226), 0x8AD0u);
  EXPECT_EQ(r.half(body + 146), 0u);
  EXPECT_EQ(r.word(body) & 0x100u, 0u);
  EXPECT_EQ(r.half(body + 224), 0x1234u);
  EXPECT_EQ(r.half(body + 228), 0x0567u);

  // The status caption (type and id 531): its first run set the
  // centre-panel selector to the area index and its phase to 1; a later
  // run found bit 0 of this cabinet's player word +0x5C set (the player
  // runs on a track) and took the caption down: selector -1, phase -1, a
  // phase only phase 1 leads to.
  const u32 caption = live_record_of(r, 0x8010518Cu, 531);
  ASSERT_NE(caption, 0u);
  ASSERT_NE(r.word(player + 0x5C) & 1, 0u);
  EXPECT_EQ(s16(r.half(caption + 0x0E)), -1);
  EXPECT_EQ(s16(r.half(0x802CEC4Au)), -1);
  // The view-carried object (type and id 532), selection 1: player 0's
  // record has player bit 0x01000000 and is active, player 1's has not, and
  // the object is bound to nothing, so player 0's view pose carries it.
  //  - Local matrix: the rotation of its local angles (0x800, 0x1800,
  //    0x400), row 2 (sin y cos x, -sin x, cos y cos x).
  //  - World position: the offset (300, -200, 1000) as a row vector times
  //    the rotation of the view angles, plus the view position.
  //  - The view turns about y alone, so the world matrix, the local matrix
  //    times that turn, has the local angles with the view's y added.
  const u32 v = live_record_of(r, 0x8003D4BCu, 532);
  ASSERT_NE(v, 0u);
  EXPECT_EQ(s16(r.half(v + 156)), -1);
  EXPECT_EQ(r.half(v + 282) & 0xC, 0x4u);
  EXPECT_EQ(r.word(player + 880) & 0x01008000u, 0x01008000u);
  EXPECT_EQ(r.word(player + 1140 + 880) & 0x01000000u, 0u);
  const double turn = 3.14159265358979 / 32768.0;
  const double lx = 0x800 * turn, ly = 0x1800 * turn;
  const double row2[3] = {std::sin(ly) * std::cos(lx), -std::sin(lx), std::cos(ly) * std::cos(lx)};
  for (u32 k = 0; k < 3; ++k) EXPECT_NEAR(s16(r.half(v + 564 + 12 + 2 * k)), 16384.0 * row2[k], 2.0) << k;
  ASSERT_EQ(r.half(player + 12), 0u);
  ASSERT_EQ(r.half(player + 16), 0u);
  const u16 view_y = r.half(player + 14);
  const double b = view_y * turn;
  const double offset[3] = {300, -200, 1000};
  const double world[3] = {offset[0] * std::cos(b) + offset[2] * std::sin(b), offset[1],
                           -offset[0] * std::sin(b) + offset[2] * std::cos(b)};
  for (u32 k = 0; k < 3; ++k) EXPECT_NEAR(r.sword(v + 204 + 4 * k), world[k] + r.sword(player + 4 * k), 1.0) << k;
  const s32 angles[3] = {0x800, 0x1800 + view_y, 0x400};
  for (u32 k = 0; k < 3; ++k) EXPECT_NEAR(r.half(v + 254 + 2 * k), angles[k], 2.0) << k;
  // The tumbling debris (types and ids 533 and 534): each object's part,
  // on its head's root, ran its hook stub once when the object filed its
  // action (event word 0), and the stub had one debris record made: kind
  // 12, flags 0x4002, the kind-12 sphere test and its data, the part's
  // word +0x1F0 as its identifier, no zone routine and no target (mode 0),
  // at the part's world position (the head's), forward velocity 3.0 and
  // spin rate 2.0 from the set-up's singles, and vertical velocity 0.0 or
  // 255 + 2 x a random byte (the set's random table is empty: 255.0).
  // Each call since: z += 3; v -= 0.25 (gravity) and y := trunc(y + v), far
  // above the floor; the angle about x += 2.0 x 0.5 and the drawing angle
  // += 2.0 x 1.0. The calls are counted by z.
  for (u32 i = 0; i < 2; ++i) {
    const u32 head = live_record_of(r, 0x8003A9F8u, u16(533 + i));
    ASSERT_NE(head, 0u) << i;
    const u32 part = kPool + kPoolRecordSize * u32(s16(r.half(head + 6)));
    EXPECT_EQ(r.word(part), 0x800D729Cu) << i;
    const s32 origin[3] = {i ? -1000 : 1000, i ? 100000 : 500000, i ? 3000 : 2000};
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(part + 0x80 + 4 * k), origin[k]) << i;
    u32 d = 0;
    for (u32 n = 0; n < kPoolRecords && !d; ++n) {
      const u32 c = kPool + kPoolRecordSize * n;
      if (r.word(c) == 0x800D4F80u && r.sword(c + 0x78) == origin[0]) d = c;
    }
    ASSERT_NE(d, 0u) << i;
    EXPECT_EQ(r.half(d + 8), 0x4002u) << i;
    EXPECT_EQ(r.half(d + 10), 12u) << i;
    EXPECT_EQ(r.word(d + 0x1C), 0x80080F08u) << i;
    EXPECT_EQ(r.word(d + 0x20), 0x802C41ACu) << i;
    EXPECT_EQ(r.word(d + 0x28), r.word(part + 0x1F0)) << i;
    EXPECT_EQ(r.word(d + 0x18), 0u) << i;
    EXPECT_EQ(r.word(d + 0x24), 0u) << i;
    EXPECT_EQ(r.word(d + 0x2C), 0u) << i;
    EXPECT_EQ(single(r, d + 0x68), 3.0f) << i;
    EXPECT_EQ(single(r, d + 0x54), 2.0f) << i;
    EXPECT_EQ(r.word(d + 0x5C), 0u) << i;
    const s32 calls = (r.sword(d + 0x80) - origin[2]) / 3;
    EXPECT_GT(calls, 100) << i;
    EXPECT_EQ(r.sword(d + 0x80), origin[2] + 3 * calls) << i;
    float v = i ? 255.0f : 0.0f;
    s32 y = origin[1];
    for (s32 c = 0; c < calls; ++c) {
      v = v - 0.25f;
      const float h = float(y) + v;
      y = s32(h);
    }
    EXPECT_EQ(single(r, d + 0x64), v) << i;
    EXPECT_EQ(r.sword(d + 0x7C), y) << i;
    EXPECT_EQ(r.half(d + 0x90), u16(calls)) << i;
    EXPECT_EQ(r.half(d + 0x92), 0u) << i;
    EXPECT_EQ(r.half(d + 0x94), 0u) << i;
    EXPECT_EQ(r.half(d + 0x14), u16(2 * calls)) << i;
  }
  // The caption faces the view-carried object: no binding (reference -1),
  // so the target's world position less the caption's relative position
  // (2000, -1000, 5000) gives d; yaw atan2(-dx, -dz), pitch atan2(|(dx, dz)|,
  // -dy), roll 0, as 16-bit angles.
  EXPECT_EQ(s16(r.half(caption + 162)), -1);
  const double dx = r.sword(v + 204) - 2000.0, dy = r.sword(v + 208) + 1000.0, dz = r.sword(v + 212) - 5000.0;
  EXPECT_NEAR(r.half(caption + 250), angle16(std::atan2(-dx, -dz)) & 0xFFFF, 1.0);
  EXPECT_NEAR(r.half(caption + 248), angle16(std::atan2(std::sqrt(dx * dx + dz * dz), -dy)) & 0xFFFF, 1.0);
  EXPECT_EQ(r.half(caption + 252), 0u);
  // The caption's script set the player selector byte with player number
  // 7 (none: 0), which answered done (1), and then with 2: player 2.
  EXPECT_EQ(byte_at(r, 0x802CECC8u), 2u);
  // The bottom-line message object (type and id 535): its first run
  // selected the message screen of its message number (not 3, 6 or 9: no
  // centred panel), whose text mode the set's table gives as 9, and turned
  // the bottom line on (shown 0); the posted byte 0x85 then differed from
  // the last one passed and its number 5 is not below the threshold, so
  // message 5 went to the bottom line (text mode 9 lies in 9..21), in the
  // record's colour since bit 7 is set, and the byte was kept as the last
  // one passed.
  const u32 line = live_record_of(r, 0x8010400Cu, 535);
  ASSERT_NE(line, 0u);
  const s16 message = s16(r.half(line + 0x11E));
  EXPECT_TRUE(message != 3 && message != 6 && message != 9) << message;
  EXPECT_EQ(r.word(0x8011A2D0u + 4 * u32(message & 15)), 9u);
  EXPECT_LE(r.sword(0x80240290u + 4 * u32(message & 15)), 5);
  EXPECT_EQ(r.half(line + 0x0E), 1u);
  EXPECT_EQ(r.half(line + 0x10), 0x85u);
  EXPECT_EQ(s16(r.half(line + 0x12)), -1);
  EXPECT_EQ(r.half(line + 0x14), 0u);
  EXPECT_EQ(r.word(line + 0xC0), 0x00123456u);
  EXPECT_EQ(byte_at(r, 0x802F404Eu), 0x85u);
  EXPECT_EQ(r.sword(0x802CED28u), 9);
  EXPECT_EQ(r.sword(0x802CE79Cu), 5);
  // The track followers (types and ids 536 and 537), brought in 380 frames
  // after the road's other objects: the first entry takes side 0 (bit 1 of
  // player 0's word +880 clear), the second side 1 (bit 1 of player 1's
  // set). Each set-up took its side's start position and angles, built the
  // matrix of the angles (row 1: -sin z cos x, cos z cos x, sin x), found
  // bank number 1,023 (not below 825) and so opened no track, left its
  // side slot at -1 and went idle (call state 0); the timer has not ended
  // it yet.
  EXPECT_EQ(r.word(player + 880) & 2, 0u);
  EXPECT_NE(r.word(player + 1140 + 880) & 2, 0u);
  const s32 start_pos[2][3] = {{100, 200, 300}, {-400, 500, -600}};
  const u16 start_ang[2][3] = {{0x0400, 0x0800, 0x0C00}, {0x1000, 0x2000, 0x3000}};
  for (u32 p = 0; p < 2; ++p) {
    const u32 f = live_record_of(r, p ? 0x80044B54u : 0x80044B28u, u16(536 + p));
    ASSERT_NE(f, 0u) << p;
    EXPECT_EQ(r.half(f + 14), 1u) << p;
    EXPECT_NE(r.half(f + 282) & 0x1000, 0u) << p;
    EXPECT_EQ(r.half(f + 8) & 0x0006, 0u) << p;
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(r.sword(f + 192 + 4 * k), start_pos[p][k]) << p << " " << k;
      EXPECT_EQ(r.half(f + 248 + 2 * k), start_ang[p][k]) << p << " " << k;
    }
    const double ax = start_ang[p][0] * turn, az = start_ang[p][2] * turn;
    const double row1[3] = {-std::sin(az) * std::cos(ax), std::cos(az) * std::cos(ax), std::sin(ax)};
    for (u32 k = 0; k < 3; ++k) EXPECT_NEAR(s16(r.half(f + 570 + 2 * k)), 16384.0 * row1[k], 2.0) << p << " " << k;
    EXPECT_EQ(r.half(f + 286), 0u) << p;
    EXPECT_EQ(r.half(f + 288), 0u) << p;
    EXPECT_EQ(r.word(f + 368), 0u) << p;
    EXPECT_EQ(r.half(f + 644), 0u) << p;
    EXPECT_EQ(r.sword(0x802CEEB0u + 4 * p), -1) << p;
    EXPECT_LT(s16(r.half(f + 16)), 201) << p;
  }
  // The selector parts (type and id 582): the posed head, then its three
  // parts (kind 2, owner the head, numbers 1-3) with the player events by
  // the part's selector and the pool's empty handler. No order was filed
  // on them, so their selector word (+492) holds 0, which names neither
  // player: the events ran every frame and raised none (each player
  // record's event latch, bit 0 of +890, clear).
  {
    const u32 head = live_record_of(r, 0x8003A9F8u, 582);
    ASSERT_NE(head, 0u);
    const s32 head_index = s32((head - kPool) / kPoolRecordSize);
    u32 part = head;
    const u32 handlers[3] = {0x800E9F58u, 0x800F4D00u, 0x80030D90u};
    for (u32 k = 1; k <= 3; ++k) {
      ASSERT_GE(s16(r.half(part + 6)), 0) << k;
      part = kPool + kPoolRecordSize * u32(s16(r.half(part + 6)));
      EXPECT_EQ(r.word(part), handlers[k - 1]) << k;
      EXPECT_EQ(r.half(part + 10), 2u) << k;
      EXPECT_EQ(s16(r.half(part + 96)), head_index) << k;
      EXPECT_EQ(r.half(part + 288), k) << k;
      EXPECT_EQ(r.sword(part + 492), 0) << k;
    }
    for (u32 p = 0; p < 2; ++p) EXPECT_EQ(r.half(0x802F4060u + 1140 * p + 890) & 1u, 0u) << p;
    for (u32 routine : handlers) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  }
  // The slot followers (types and ids 497 and 498, one record each, with
  // the follower pair as handlers): not shared objects (bits 21 and 23 of
  // their state flags, +24, clear), so each run returned at once: no set-up
  // (+14 still 0) and no place hook in either slot (0x802CEF30, 0x802CEF34).
  for (u32 p = 0; p < 2; ++p) {
    const u32 rec = live_record_of(r, p ? 0x800E44F8u : 0x800E4248u, u16(497 + p));
    ASSERT_NE(rec, 0u) << p;
    EXPECT_EQ(r.word(rec + 24) & 0x00A00000u, 0u) << p;
    EXPECT_EQ(r.half(rec + 14), 0u) << p;
    EXPECT_EQ(r.word(0x802CEF30u + 4 * p), 0u) << p;
    EXPECT_TRUE(entered(r, p ? 0x800E44F8u : 0x800E4248u)) << p;
  }
  for (u32 routine :
       {0x800F868Cu, 0x8010518Cu, 0x800CF6B4u, 0x8003D4BCu, 0x800D5C5Cu, 0x800D5C7Cu, 0x800D5AECu, 0x800D4F80u,
        0x800D30D0u, 0x8010400Cu, 0x80009E3Cu, 0x80009C00u, 0x800C83B8u, 0x80044B28u, 0x80044B54u, 0x80043AE4u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
