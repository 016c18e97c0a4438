// The draws' road on the demonstration set: in a game started after exactly
// nine coins the handlers' road's gate brings in, in place of its own
// objects, a blinking object, a viewer-facing part and a message object,
// objects whose routines a table of the set names (the object timer step,
// the found-record point draw) and a target that shows its points.
// What each routine leaves in the records, in the text layer's words and
// in the chip's log is worked out from what the routines do with the
// fields the set gives them.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

// The frames of the chip log's lines for register-6 words with `operand`
// ("[UNK4] f<frame> 4601 <operand>").
std::vector<u32> register6_frames(const std::string& log, const char* operand) {
  std::vector<u32> frames;
  const std::string tail = std::string(" 4601 ") + operand;
  for (size_t at = log.find("[UNK4] f"); at != std::string::npos; at = log.find("[UNK4] f", at + 1)) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      frames.push_back(u32(std::stoul(line.substr(8))));
  }
  return frames;
}

// Nine coins, then the mode chosen by a shot.
std::string nine_coins() {
  std::string coins;
  for (u32 i = 0; i < 9; ++i) coins += press(kCoins, 520 + 30 * i, 6);
  return "VDL_PRESS=" + coins + pulls(820, 900, 12);
}

// The message object of the road's list (its handler and id), live or not;
// 0 when there is none.
u32 message_record(const whole_run& r) {
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) == 0x8010400Cu && r.half(rec + 154) == 555) return rec;
  }
  return 0;
}

constexpr u32 kLinkTimeout = 0x802F3FD8u;  // positive while the cabinet link is up
constexpr u32 kWaitHere = 0xFFFF0002u;     // the branch always to itself

// Whether the RAM holds the halfwords `head` of a draw packet followed, 15
// halfwords on, by the model word `word` and the model `model`.
bool packet_in_ram(const whole_run& r, const std::vector<u16>& head, u16 word, u16 model) {
  for (size_t at = 0; at + 2 * (head.size() + 17) <= r.ram.size(); at += 2) {
    bool same = true;
    for (size_t k = 0; k < head.size() && same; ++k) same = r.half(0x80000000u + u32(at + 2 * k)) == head[k];
    const u32 tail = 0x80000000u + u32(at + 2 * (head.size() + 15));
    if (same && r.half(tail) == word && r.half(tail + 2) == model) return true;
  }
  return false;
}

TEST(WholeDrawsRoad, NineCoinsBringInTheFlaggedDrawsTheMessageScreensCloseTheActionStartAndTheStatusCalls) {
  const whole_run r = run_whole("draws_road", 2100, "VDL_UNKLOG=1 " + nine_coins());
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);     // play
  EXPECT_EQ(r.word(0x802F3D24u), 9u);  // the bookkeeping's coins
  // The handlers' road is not taken: none of its objects lives.
  EXPECT_EQ(live_record_of(r, 0x800A9C28u, 530), 0u);
  EXPECT_FALSE(entered(r, 0x800A9C28u));

  // The blinking object (type and id 553): free, its threshold T = 10
  // (register 0, +84) and its level L = 100 (register 5, +104). L >= T > 0,
  // so the blink runs (+14 = 1, the level seen +16 = 100) and its period
  // +20 falls from 20 to 13 x 9 / 99 + 7 = 8. The count then runs 8 .. 0,
  // -1 (the marker model drawn, the blink-phase bit 0x1000 of +290 set),
  // -2 reloaded to 8: one pass in every 10 (in play each pass of the main
  // loop takes one frame here). In each such pass the object's own model
  // (0x1A8, drawn from 128) goes to the builder with the offsets and
  // register 6, whose register-6 word 0x4601 0x007F the chip drops with a
  // log line.
  const u32 blink = live_record_of(r, 0x80041480u, 553);
  ASSERT_NE(blink, 0u);
  EXPECT_EQ(r.sword(blink + 84), 10);
  EXPECT_EQ(r.sword(blink + 104), 100);
  EXPECT_EQ(r.half(blink + 14), 1u);
  EXPECT_EQ(r.half(blink + 16), 100u);
  EXPECT_EQ(r.half(blink + 20), 8u);
  const s16 count = s16(r.half(blink + 18));
  EXPECT_TRUE(count >= -1 && count <= 8) << count;
  EXPECT_EQ(s16(r.half(blink + 640)), 0x1A8);
  // Free (no parent): its world position is its relative position, which
  // its script set.
  ASSERT_LT(s16(r.half(blink + 160)), 0);
  const s32 place[3] = {1500, -800, 6000};
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(blink + 204 + 4 * k), place[k]) << k;
  const std::vector<u32> blinks = register6_frames(r.log, "007F");
  ASSERT_GE(blinks.size(), 20u);
  for (size_t i = 1; i < blinks.size(); ++i) EXPECT_EQ(blinks[i] - blinks[i - 1], 10u) << i;
  EXPECT_TRUE(entered(r, 0x80006804u));
  // Its script then draws an action from the list of entry 2 of its table
  // every frame: entries 0x0000 (empty, its slot taken by the next),
  // 0x0123 | 0x10000 (odd), then the end word. One candidate, so whatever
  // the random byte the selected action (block +268, the record's +292) is
  // 0x0123 and, the candidate's bit 16 being set, bit 3 of the flags word
  // (+24) is set.
  EXPECT_EQ(r.half(blink + 292), 0x0123u);
  EXPECT_NE(r.word(blink + 24) & 8u, 0u);
  EXPECT_TRUE(entered(r, 0x800BBB50u));

  // The viewer-facing part (type and id 554): it hangs from its head, whose
  // pose it takes over every frame (position +128.. from the head's
  // +204.., matrix +188.. from the head's +584..), its local offset and
  // angles cleared, its call counter +14 saturated at 16; its model 0x1A9
  // is drawn from 128 up, by the builder with the offset operands (the
  // angle under which the part is seen, and 0).
  const u32 head = live_record_of(r, 0x8003A9F8u, 554);
  ASSERT_NE(head, 0u);
  const u32 part = kPool + kPoolRecordSize * u32(s16(r.half(head + 6)));
  ASSERT_EQ(r.word(part), 0x800FA870u);
  EXPECT_EQ(r.half(part + 14), 16u);
  EXPECT_EQ(s16(r.half(part + 100)), 0x1A9);
  const s32 at[3] = {-2500, -1200, 7000};  // the head's place, from its script
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(r.sword(head + 204 + 4 * k), at[k]) << k;
    EXPECT_EQ(r.sword(part + 128 + 4 * k), at[k]) << k;
    EXPECT_EQ(r.sword(part + 116 + 4 * k), 0) << k;
    EXPECT_EQ(r.half(part + 110 + 2 * k), 0u) << k;
  }
  for (u32 e = 0; e < 9; ++e) EXPECT_EQ(r.half(part + 188 + 2 * e), r.half(head + 584 + 2 * e)) << e;
  EXPECT_TRUE(entered(r, 0x80004C90u));

  // The message object (type and id 555): one command set its action
  // halfword +290 to 0 and its message number (+286) to 4 before it
  // activated. Its start selected screen 4's text mode (9, a mode with the
  // bottom line); it was ended after its frames: the release bit 0x8000 of
  // +8 set, and, the message number being 2 or more, the message screen
  // left: the line was on, so the text mode went back to 2, and no message
  // is current (-1).
  const u32 message = message_record(r);
  ASSERT_NE(message, 0u);
  EXPECT_NE(r.half(message + 8) & 0x8000u, 0u);
  EXPECT_EQ(r.half(message + 286), 4u);
  EXPECT_EQ(r.half(message + 290), 0u);
  EXPECT_EQ(r.half(message + 14), 1u);  // it started
  // Its posted byte 0x85 (message 5, bit 7: the record's colour +0xC0,
  // 0x654321 from its script) was passed, its number not below the
  // threshold of the message number's entry.
  ASSERT_LE(r.sword(0x80240290u + 4 * 4), 5);
  EXPECT_EQ(r.half(message + 0x10), 0x85u);
  EXPECT_EQ(r.word(message + 0xC0), 0x00654321u);
  EXPECT_EQ(r.sword(0x802CE79Cu), -1);
  EXPECT_EQ(r.sword(0x802CED28u), 2);
  for (u32 routine : {0x8010400Cu, 0x80009E3Cu, 0x80009ED0u, 0x800C82C0u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // The action starter (id 620, S = 620, window W = 0): the action command
  // set +312, +314, +316 of its block (the record's +336, +338, +340) to S,
  // 0x2000 and S; W <= 0 closed the window (bit 0x1000 of +258, the record's
  // +282); the start set the action state +260 (the record's +284) to 1.
  // At the next call the end test (frame +262 >= count +264 - 1, the
  // record's +286 and +288) held: bit 0x800 of the flags word, set at the
  // start since S is not 0x2000, is clear again.
  const u32 starter = live_record_of(r, 0x80030DA0u, 620);
  ASSERT_NE(starter, 0u);
  EXPECT_EQ(r.half(starter + 336), 620u);
  EXPECT_EQ(r.half(starter + 338), 0x2000u);
  EXPECT_EQ(r.half(starter + 340), 620u);
  EXPECT_NE(r.half(starter + 282) & 0x1000u, 0u);
  EXPECT_EQ(r.half(starter + 284), 1u);
  ASSERT_GE(s16(r.half(starter + 286)), s16(r.half(starter + 288)) - 1);
  EXPECT_EQ(r.word(starter + 24) & 0x800u, 0u);
  EXPECT_TRUE(entered(r, 0x800BB91Cu));

  // The status callers: the particle launcher (id 621), the particle pass
  // (id 622) and the gauge predicate (id 623), each called by the routine
  // call command, which holds its script until the routine answers non-zero.
  // The launcher and the pass give no result, so whether their callers went
  // on is not theirs to say. The predicate answers 1 only while the gauge
  // step is positive or, with the step 0, while the gauge is not 0: the
  // gauge and its step are 0, so its object still waits on the call and has
  // not set its mark (+286 := 7).
  for (u32 id : {621u, 622u}) EXPECT_NE(live_record_of(r, 0x80030DA0u, u16(id)), 0u) << id;
  const u32 waiting = live_record_of(r, 0x80030DA0u, 623);
  ASSERT_NE(waiting, 0u);
  ASSERT_EQ(r.half(0x802CEC32u), 0u);
  ASSERT_EQ(r.half(0x802CEC34u), 0u);
  EXPECT_NE(r.half(waiting + 286), 7u);
  // Still on the call: the command pointer (+12 of the block, the record's
  // +36) is the command whose continuation word (+16, the record's +40) each
  // call set to the command's address + 16.
  EXPECT_EQ(r.word(waiting + 36) + 16, r.word(waiting + 40));
  for (u32 routine : {0x800CD82Cu, 0x800CD918u, 0x800CF5F0u}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // Each particle record, launched from (-680, -864, -4080) with the
  // set's random bytes (its 512-byte table is all 0: every byte 0), has
  // spin rates 0xB00 and 0x200, speed 16, vertical speed 32 and heading
  // -0x3000, and after a passes: vertical speed 32 - 4a, y = -864 + 32a -
  // 2a(a - 1), x and z moved a times by 16 sin and 16 cos of the heading /
  // 16384 (truncated: -14 and 6), the angles +16 = 2816a - 8a(a - 1) and
  // +20 = 512a - 8a(a - 1) (the rates falling by 16 a pass), +18 still 0. A
  // pass that takes y below -1024 frees the record: a = 21 at the most.
  for (u32 i = 0; i < 512; ++i) ASSERT_EQ(r.ram[(0x80135BE0u & 0x3FFFFFu) + i], 0u) << i;
  const double turn = 3.14159265358979 / 32768.0;
  const s32 dx = s32(std::trunc(16.0 * std::round(16384.0 * std::sin(-0x3000 * turn)) / 16384.0));
  const s32 dz = s32(std::trunc(16.0 * std::round(16384.0 * std::cos(-0x3000 * turn)) / 16384.0));
  ASSERT_EQ(dx, -14);
  ASSERT_EQ(dz, 6);
  u32 launched = 0;
  for (u32 k = 0; k < 8; ++k) {
    const u32 p = 0x8033B3C0u + 40 * k;
    if (r.word(p + 28) == 0) continue;  // never launched
    ++launched;
    EXPECT_EQ(r.sword(p + 28), 16) << k;
    EXPECT_EQ(r.half(p + 36), 0xD000u) << k;
    const s32 vy = r.sword(p + 32);
    ASSERT_EQ((32 - vy) % 4, 0) << k;
    const s32 a = (32 - vy) / 4;
    EXPECT_TRUE(a >= 0 && a <= 21) << k << " " << a;
    EXPECT_EQ(s16(r.half(p)), a == 21 ? 0 : 1) << k;
    EXPECT_EQ(r.sword(p + 4), -680 + a * dx) << k;
    EXPECT_EQ(r.sword(p + 8), -864 + 32 * a - 2 * a * (a - 1)) << k;
    EXPECT_EQ(r.sword(p + 12), -4080 + a * dz) << k;
    EXPECT_EQ(r.half(p + 16), u16(2816 * a - 8 * a * (a - 1))) << k;
    EXPECT_EQ(r.half(p + 18), 0u) << k;
    EXPECT_EQ(r.half(p + 20), u16(512 * a - 8 * a * (a - 1))) << k;
    EXPECT_EQ(s16(r.half(p + 22)), 2816 - 16 * a) << k;
    EXPECT_EQ(s16(r.half(p + 26)), 512 - 16 * a) << k;
  }
  EXPECT_GE(launched, 1u);

  // The timer objects (ids 624 and 625): local objects (flag bits 0x30 =
  // 0x10, bit 23 clear) fail the sending test, so each of their three shared
  // routine commands of code 0x70 ran the object timer step of the set's
  // shared routine table with a0 = the script block. Unlinked (the link
  // timeout word is not positive) the step's age is 0: the action frame
  // +262 (the record's +286) counts down by one a call and never below 1:
  // 10 -> 9 -> 8 -> 7, and 2 -> 1 -> 1 (0 is raised to 1) -> 1. Each call
  // answered the age 0, not negative, so each command went on: the command
  // pointer (+12, the record's +36) stands on the wait after the third.
  ASSERT_LE(r.sword(kLinkTimeout), 0);
  const std::pair<u16, s16> timers[] = {{624, 7}, {625, 1}};
  for (const auto& [id, frame] : timers) {
    const u32 rec = live_record_of(r, 0x80030DA0u, id);
    ASSERT_NE(rec, 0u) << id;
    EXPECT_EQ(r.word(rec + 24) & 0x00800030u, 0x10u) << id;
    EXPECT_EQ(s16(r.half(rec + 286)), frame) << id;
    const u32 at = r.word(rec + 36);
    EXPECT_EQ(r.word(at), kWaitHere) << id;
    for (u32 k = 1; k <= 3; ++k) EXPECT_EQ(r.word(at - 4 * k) >> 16, 0x0070u) << id << " " << k;
  }
  EXPECT_TRUE(entered(r, 0x800BD65Cu));
  EXPECT_TRUE(entered(r, 0x800B2AC4u));
}

// The same game with the gun fired at the picture's centre out of cover,
// a pull every ten frames from frame 1,540. The road's point-showing
// target (type and id 557), placed at (-286, 41, 2,549), about 3,000 units
// ahead of the firing spot, sets its point value 2,000 and runs the point
// award and the point display command every frame. Each answered shot
// sets its head's point enable bit, and the next display projects the
// object's own point (part 0) for this cabinet's player, the eye at
// (192, -192, -512) with the angles (0, 0x400, 0). The eye projection's
// matrix of the negated angles is Ry(-0x400): the sine table's entries
// 0xFC00 and 0x3C00 give m00 = m22 = 16,305, m02 = 1,605, m20 = -1,605,
// m11 = 16,384; with the set's scale -1/16,384 the difference (-478, 233,
// 3,061) becomes the view point (775, -233, -2,999), and with the factor
// 773 X = 775 x 773 / -2,999 = -199.76 and Y = 60.06: the screen point
// (121, 180), inside the limit 320, which the command turns into (-199,
// 60) about the centre, y upwards. The popup creator takes the amount
// 2,000 (2 x 1,000, not above 10,000): a record of kind 13 with its own
// index, the model 0x9F9 + 2, the positive popup's routine, 40 frames, the
// depth -773, x -199 and, x lying outside -160..160, the x target 0.0.
// Each run since (n of them) moved y up by (frames left) / 16 (2 a run
// from 40 down to 32 frames left, then 1 down to 16), took the depth down
// by one and counted the frames down; x took the float x the run before
// left, truncated, and the spring pulled the float x toward 0 with the
// set's divisors 4 and 2: t = (0 - x) / 4 - v / 2, v := v + t, x := x + v,
// from x = -199.0 and v = 0.0: x -149.25 (v 49.75), -87.0625, -34.203125,
// 0.77734375, 18.0732421875, 22.202880859375, ... so that the truncated x
// of run n is kPopupX[n - 1] (0 from run 16 on).
constexpr s32 kPopupX[15] = {-199, -149, -87, -34, 0, 18, 22, 18, 12, 6, 1, -1, -2, -2, -1};
s32 popup_rise(s32 runs) {
  s32 y = 0;
  for (s32 left = 40; left > 40 - runs; --left) y += left / 16;
  return y;
}

TEST(WholeDrawsRoad, OutOfCoverAShotTargetShowsItsPointsAndTheFoundPointIsDrawnScaled) {
  const whole_run r =
      run_whole("draws_road_popups", 1690,
                nine_coins() + press(kPedal, 1500, 600) + pulls(1540, 1690, 10) + " VDL_AIM=0.5:0.5@1500");
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);
  const u32 target = live_record_of(r, 0x8003A9F8u, 557);
  ASSERT_NE(target, 0u);
  constexpr s32 place[3] = {-286, 41, 2549};
  for (u32 k = 0; k < 3; ++k) ASSERT_EQ(r.sword(target + 204 + 4 * k), place[k]) << k;
  EXPECT_EQ(s16(r.half(target + 24 + 332)), 2000);
  ASSERT_EQ(r.word(0x802CEE28u), 0u);
  const u32 eye = 0x802F4060u;
  constexpr s32 eye_at[3] = {192, -192, -512};
  for (u32 k = 0; k < 3; ++k) ASSERT_EQ(r.sword(eye + 4 * k), eye_at[k]) << k;
  ASSERT_EQ(r.half(eye + 12), 0u);
  ASSERT_EQ(r.half(eye + 14), 0x0400u);
  ASSERT_EQ(r.half(eye + 16), 0u);
  ASSERT_EQ(s16(r.half(0x802D3090u + 2 * 0xFC00)), -1605);
  ASSERT_EQ(s16(r.half(0x802D3090u + 2 * 0x3C00)), 16305);
  u32 live = 0, moving = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) != 0x801052BCu || (r.half(rec + 8) & 0x8000u)) continue;
    ++live;
    const s32 left = s16(r.half(rec + 0x14));
    ASSERT_TRUE(left >= 1 && left <= 39) << left;
    const s32 runs = 40 - left;
    EXPECT_EQ(s16(r.half(rec + 0x0A)), 13) << i;
    EXPECT_EQ(s16(r.half(rec + 0x0C)), s16(i)) << i;
    EXPECT_EQ(r.half(rec + 0x64), 0x9FBu) << i;
    EXPECT_EQ(r.sword(rec + 0x74), runs <= 15 ? kPopupX[runs - 1] : 0) << i << " " << runs;
    EXPECT_EQ(r.sword(rec + 0x78), 60 + popup_rise(runs)) << i << " " << runs;
    EXPECT_EQ(r.sword(rec + 0x7C), -773 - runs) << i;
    EXPECT_EQ(r.word(rec + 0x24), 0u) << i;  // the x target 0.0
    if (runs <= 15) ++moving;
  }
  // Shots come every ten frames while the gun has rounds: more than one
  // popup of the last 40 frames still runs, one of them within its first
  // 15 runs, while its x still moves.
  EXPECT_GE(live, 2u);
  EXPECT_GE(moving, 1u);

  // The found-point object (type and id 552): a posed head and two parts on
  // it. Part 1's handler is the found-record point draw; its id block asks
  // for part number 2 with the y -1,000,000,000. The search from part 1
  // (kind 2) walks from the record after its head: part 1 (tag 1), then
  // part 2 (tag 2), found. Part 2 sits on the root, at the head's place x =
  // 148,236: e = 148,236 - 147,536 = 700 > 0, so F3 = 0x4000 - 8 x 700 =
  // 10,784 (0x2A20), and with the set's m = 48,000, n = 7 and a =
  // 900,000,000 the point's x is trunc(10,784.0 x m / n + a) in singles:
  // 517,632,000 (exact), / 7 = 73,947,432 (73,947,428.57 to a multiple of
  // 8), + a = 973,947,456 (973,947,432 to a multiple of 64). The draw
  // copies point 1 into points 2 and 3, so the three points are all
  // (973,947,456, -1,000,000,000, -731,392); its z is always -731,392.
  const u32 points[3] = {0x802CEF20u, 0x802CEEC0u, 0x802CEF00u};
  for (u32 p : points) {
    EXPECT_EQ(r.sword(p), 973947456) << std::hex << p;
    EXPECT_EQ(r.sword(p + 4), -1000000000) << std::hex << p;
    EXPECT_EQ(r.sword(p + 8), -731392) << std::hex << p;
  }
  const u32 found_head = live_record_of(r, 0x8003A9F8u, 552);
  ASSERT_NE(found_head, 0u);
  const u32 draw = kPool + kPoolRecordSize * u32(s16(r.half(found_head + 6)));
  ASSERT_EQ(r.word(draw), 0x800F4458u);
  const u32 found = kPool + kPoolRecordSize * u32(s16(r.half(draw + 6)));
  ASSERT_EQ(r.half(found + 288), 2u);
  EXPECT_EQ(r.sword(found + 128), 148236);
  // The tripled sums of x and y wrap in 32 bits: 2,921,842,368 is
  // -1,373,124,928, a third of it (toward zero) -457,708,309; -3,000,000,000
  // is 1,294,967,296, a third 431,655,765; z's -2,194,176 does not wrap. G =
  // (-457,708,309, 431,655,765, -731,392), and every point's offset from it
  // is d = (1,431,655,765, -1,431,655,765, 0). Its square in 32 bits, 2 x
  // 1,431,655,765^2 wrapped, is 1,908,874,354, the single 1,908,874,368,
  // whose root L = 43,690.668 passes the set's T = 39,000. The stretch s =
  // trunc(L x U / T) with U = 21,000: 917,504,000 / 39,000 = 23,525.74, s =
  // 23,525, under 0x7FFF. Again in singles: each of dx and dy is
  // 1,431,655,808 in size, l = 2,024,667,136; with V = 0.75 the unit n = d x
  // V / l = (0.53033, -0.53033, 0), c = s - 0x4000 = 7,141, c nx nx =
  // 2,008.406 (c nx ny its negative): S = (2,008 + W, -2,008, 0 / -2,008,
  // 2,008 + W, 0 / 0, 0, W) with the set's W = 15,000, truncated: 17,008,
  // -2,008 and 15,000. The drawn matrix R x S, with R = (0x238E, 0, 0x3536 /
  // 0, 0x4000, 0 / -0x3536, 0, 0x238E), each sum >> 14 (to minus infinity):
  // row 0 (9,102 x 17,008, 9,102 x -2,008, 13,622 x 15,000) = (9,448, -1,116,
  // 12,471), row 1 (-2,008, 17,008, 0), row 2 (-13,622 x 17,008, -13,622 x
  // -2,008, 9,102 x 15,000) = (-14,141, 1,669, 8,333). The scaled draw gets
  // the factors 0x4000 and F3 with the rows' form: row 0 as it is, row 2
  // times 10,784 >> 14: (-9,308, 1,098, 5,484). It moves G along the line
  // from the view origin O = (192, -192, -512) by the draw word 0x3CE0 over
  // the set's divisor 31,168.0, a factor of 0.5: G - O = (-457,708,501,
  // 431,655,957, -730,880), in singles (-457,708,512, 431,655,968, -730,880),
  // becomes (-228,854,256, 215,827,984, -365,440), and O + that =
  // (-228,854,064, 215,827,792, -365,952) = G'; the builder writes the prefix
  // 0x4401 with the draw word, the matrix, G' - O and the model 0x1AA.
  constexpr s32 origin[3] = {192, -192, -512};
  for (u32 k = 0; k < 3; ++k) ASSERT_EQ(r.sword(0x802CED80u + 4 * k), origin[k]) << k;
  const std::vector<u16> packet = {0x4401, 0x3CE0, 0x004A, 0x0053, 0x24E8, 0xFBA4, 0x30B7,
                                   0xF828, 0x4270, 0x0000, 0xDBA4, 0x044A, 0x156C, 0x0057,
                                   0x003D, 0xF25B, 0xF610, 0x0CDD, 0x4610, 0xFFFA, 0x6C80};
  EXPECT_TRUE(packet_in_ram(r, packet, 0x8083, 0x01AA));
  for (u32 routine : {0x800BDFB0u, 0x800329BCu, 0x80105AB4u, 0x801052BCu, 0x800F4458u, 0x800F255Cu, 0x80006064u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

// The same game ended while the message object is up (the road's objects
// come in near frame 1,521; the message ends 43 frames after its start):
// its start selected screen 4's text mode 9 and turned the line on, and the
// posted byte 0x85 (message 5, not below the threshold) is on the line, in
// mode 9 (within 9..21); the object is not ended.
TEST(WholeDrawsRoad, WhileTheMessageObjectIsUpItsScreenShowsItsMessage) {
  const whole_run r = run_whole("draws_road_message", 1545, nine_coins());
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);
  const u32 message = message_record(r);
  ASSERT_NE(message, 0u);
  ASSERT_EQ(r.word(0x8011A2D0u + 4 * 4), 9u);  // screen 4's text mode
  EXPECT_EQ(r.half(message + 8) & 0x8000u, 0u);
  EXPECT_EQ(r.half(message + 14), 1u);
  EXPECT_EQ(r.half(message + 0x10), 0x85u);
  EXPECT_EQ(r.sword(0x802CED28u), 9);
  EXPECT_EQ(r.sword(0x802CE79Cu), 5);
}

}  // namespace
