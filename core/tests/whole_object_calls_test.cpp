// The object calls' road on the demonstration set: in a game started after
// exactly twenty-one coins the handlers' gate brings in objects that run the
// spare-object command and call, through the scripts' long routine call
// (a0 = the object body, a1 and a2 the command's words 2 and 3), the pool's,
// the effects' and the multi-part objects' routines that only code addresses
// of the program's data name, and a multi-part object whose parts run the
// count-down marker routine and the tracked model part.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/testing/whole_run.h"
#include "guest/object_pool/record_layout.h"

namespace {

using namespace whole_test;
using object_record::OBJ_AGE;
using object_record::OBJ_NAME;
using object_record::OBJ_SCRIPT2_PC;
using object_record::OBJ_SCRIPT_CONT;
using object_record::OBJ_SCRIPT_PC;
using object_record::OBJ_STATE_FLAGS;
using object_record::REC_BLOCK;
using object_record::REC_DESCRIPTOR;

constexpr u32 kPool = 0x802F4DB0u, kRecordSize = 696;
constexpr u32 kEnded = 0x08000000u, kWaiting = 0x00000100u;
constexpr u32 kMarker = 0x0B1EC7A1u;
constexpr u16 kSparedId = 932;
constexpr u32 kPosedHead = 0x8003A9F8u;

u32 record(u32 i) { return kPool + kRecordSize * i; }
bool pool_live(const whole_run& r, u32 rec) { return (r.half(rec + 8) & 0x8001u) == 0x0001u; }

// The live record with id `id` whose script holds `word` at its word +`at`
// (the script's start is the record's key): the road's objects of one id
// told apart by their scripts. 0 when there is none.
u32 record_by_script(const whole_run& r, u16 id, u32 at, u32 word) {
  for (u32 i = 0; i < 400; ++i) {
    const u32 rec = record(i);
    if (pool_live(r, rec) && r.half(rec + 10) == 1 && r.half(rec + 154) == id &&
        r.word(r.word(rec + REC_DESCRIPTOR) + at) == word)
      return rec;
  }
  return 0;
}

// The live records of kind 5 whose handler is `handler`.
std::vector<u32> effect_records(const whole_run& r, u32 handler) {
  std::vector<u32> found;
  for (u32 i = 0; i < 400; ++i) {
    const u32 rec = record(i);
    if (r.word(rec) == handler && r.half(rec + 10) == 5 && !(r.half(rec + 8) & 0x8000u)) found.push_back(rec);
  }
  return found;
}

TEST(WholeObjectCalls, TwentyOneCoinsBringInTheSpareCommandThePoolEffectAndMultiPartCalls) {
  const std::string coins = gate_coins(21);
  const whole_run r = run_whole("object_calls", 2100, "VDL_PRESS=" + coins + pulls(900, 1000, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);  // play

  // The spare-object command (the controller, id 930, 300 frames after it
  // brought the others in) ended every live object but the running one and
  // those of id 932 whose flags have neither 0x800000 nor 0x2000: the
  // victim (id 931), the ten fillers (id 933) and the handlers' gate (id
  // 519, which waits for good after its count); the two marked objects of
  // id 932 and the controller go on, and the controller's script went on
  // past the command's 8 bytes to load its marker. The victim and the
  // spared had stored their marks before.
  const u32 controller = live_record_of(r, kAnyHandler, 930), victim = live_record_of(r, kAnyHandler, 931),
            gate = live_record_of(r, kAnyHandler, 519);
  ASSERT_NE(controller, 0u);
  ASSERT_NE(victim, 0u);
  ASSERT_NE(gate, 0u);
  EXPECT_EQ(r.word(controller + OBJ_STATE_FLAGS) & kEnded, 0u);
  EXPECT_EQ(script_register(r, controller, 0), kMarker);
  const u32 at = r.word(controller + OBJ_SCRIPT_PC);
  EXPECT_EQ(r.half(r.word(at - 20)), kSparedId);  // the command's word P, before the marker's load and the list
  EXPECT_NE(r.word(victim + OBJ_STATE_FLAGS) & kEnded, 0u);
  EXPECT_EQ(r.word(gate + OBJ_STATE_FLAGS) & 0x802000u, 0u);
  EXPECT_NE(r.word(gate + OBJ_STATE_FLAGS) & kEnded, 0u);
  const u32 victim_marks = r.word(r.word(victim + REC_DESCRIPTOR) + 12);
  EXPECT_EQ(r.word(victim_marks), 931u);
  for (u32 mark : {932u, 932u + 0x10000u}) {
    const u32 spared = record_by_script(r, kSparedId, 8, mark);
    ASSERT_NE(spared, 0u) << mark;
    EXPECT_EQ(r.word(spared + OBJ_STATE_FLAGS) & kEnded, 0u) << mark;
    EXPECT_EQ(r.word(r.word(r.word(spared + REC_DESCRIPTOR) + 12)), mark);
  }
  u32 fillers = 0;
  for (u32 i = 0; i < 400; ++i)
    if (pool_live(r, record(i)) && r.half(record(i) + 154) == 933) {
      ++fillers;
      EXPECT_NE(r.word(record(i) + OBJ_STATE_FLAGS) & kEnded, 0u) << i;
    }
  EXPECT_EQ(fillers, 10u);

  // The effect spawn that no trigger calls (id 932, calling every 20
  // frames), its body the effect source: position = the body's first three
  // words (its state flags as they were at the call, after its wait, so
  // without the wait bit; its name; its key), source kind = the body's +24,
  // the second script context's pointer, -1: no sound. Each call made a
  // record (the answer 1 took the script on to its marker): kind 5, flags
  // 0x4000, its own index, the sequence-drawing handler 0x80085500 on the
  // sequence 0x8014CCD8, within the sequence's 60 frames, and the matrix of
  // the angles (0, a random angle, 0) that the rotation builder of the word
  // 0x8011B520 builds: a turn about y (the set's random bytes are 0: the
  // random angle 0, the identity).
  const u32 spawner = record_by_script(r, kSparedId, 8, 0x8007C6D0u);
  ASSERT_NE(spawner, 0u);
  EXPECT_EQ(r.word(spawner + OBJ_SCRIPT2_PC), 0xFFFFFFFFu);
  EXPECT_EQ(script_register(r, spawner, 0), kMarker);
  ASSERT_NE(r.word(spawner + OBJ_STATE_FLAGS) & kWaiting, 0u);
  const std::vector<u32> spawned = effect_records(r, 0x80085500u);
  ASSERT_FALSE(spawned.empty());
  for (u32 rec : spawned) {
    EXPECT_EQ(r.half(rec + 8), 0x4000u);
    EXPECT_EQ(r.half(rec + 12), (rec - kPool) / kRecordSize);
    EXPECT_EQ(r.word(rec + 28), 0x8014CCD8u);
    EXPECT_LT(s16(r.half(rec + 26)), 60);
    EXPECT_EQ(r.word(rec + 48), r.word(spawner + OBJ_STATE_FLAGS) & ~kWaiting);
    EXPECT_EQ(r.word(rec + 52), r.word(spawner + OBJ_NAME));
    EXPECT_EQ(r.word(rec + 56), r.word(spawner + REC_DESCRIPTOR));
    auto m = [&](u32 i, u32 j) { return s16(r.half(rec + 76 + 6 * i + 2 * j)); };
    EXPECT_EQ(m(1, 1), 0x4000);
    EXPECT_EQ(m(0, 1), 0);
    EXPECT_EQ(m(1, 0), 0);
    EXPECT_EQ(m(1, 2), 0);
    EXPECT_EQ(m(2, 1), 0);
    EXPECT_EQ(m(0, 0), m(2, 2));
    EXPECT_EQ(m(0, 2), -m(2, 0));
  }

  // The screen-point effect (id 932, every 20 frames) with x = the body's
  // address and y = 1000: records of kind 5, flags 0x4000, handler
  // 0x80085A50, the sequence of entry 70 of the table 0x8014FFC4 (the side
  // byte 0x802CEE03 is 0), position (x - 320, 240 - y, -772), angles 0 and
  // parameter 16.
  const u32 pointer = record_by_script(r, kSparedId, 8, 0x8007D118u);
  ASSERT_NE(pointer, 0u);
  ASSERT_EQ(r.word(0x802CEE00u) & 0xFFu, 0u);
  const std::vector<u32> points = effect_records(r, 0x80085A50u);
  ASSERT_FALSE(points.empty());
  for (u32 rec : points) {
    EXPECT_EQ(r.half(rec + 8), 0x4000u);
    EXPECT_EQ(r.half(rec + 12), (rec - kPool) / kRecordSize);
    EXPECT_EQ(r.word(rec + 28), r.word(0x801501F4u));
    EXPECT_EQ(r.word(rec + 48), pointer + REC_BLOCK - 320);
    EXPECT_EQ(r.sword(rec + 52), 240 - 1000);
    EXPECT_EQ(r.sword(rec + 56), -772);
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.half(rec + 116 + 2 * k), 0u) << k;
    EXPECT_EQ(r.sword(rec + 32), 16);
  }

  // The pool's insertion after the record a0 (the body's address, negative)
  // answers -1 and changes nothing; the release of a counted run with count
  // 0 answers -1 having written nothing: each answer took the script on to
  // its marker (R0, then R1).
  const u32 pool = record_by_script(r, kSparedId, 8, 0x80030608u);
  ASSERT_NE(pool, 0u);
  EXPECT_EQ(script_register(r, pool, 0), kMarker);
  EXPECT_EQ(script_register(r, pool, 1), kMarker);

  // The view-cone test on the body's point (its state flags, its name word,
  // the script's second word, and its key, a guest address of the script:
  // about -2.14e9 as a signed number) with the band 1e9-4e9 and the
  // smallest cosine 0.9 that the road places, against this cabinet's player
  // (at the world's origin but for some hundreds of units, facing along -z
  // within a few degrees): a point with a name word below 0x10000 lies
  // straight ahead, about 2.14e9 away: inside band and cone, the event is
  // raised and the answer 2 took its script on to the marker, both for the
  // caller brought in with the others and for one brought in after the
  // spare-object command; the point of the caller whose name word is
  // 0x7FFF0000 lies as far above the player as ahead, about 3.03e9 away,
  // 45 degrees off the facing direction (cosine about 0.71): the answer 0
  // holds its script on the call, every frame.
  const u32 player = 0x802F4060u + 1140 * r.word(0x802CEE28u);
  ASSERT_EQ(r.half(player + 12), 0u);
  ASSERT_LT(std::abs(s32(s16(r.half(player + 14)))), 0x800);
  for (u32 k3 = 0; k3 < 3; ++k3) ASSERT_LT(std::abs(r.sword(player + 4 * k3)), 0x10000) << k3;
  u32 ahead = 0, above = 0;
  for (u32 i = 0; i < 400; ++i) {
    const u32 rec = record(i);
    if (!pool_live(r, rec) || r.half(rec + 154) != kSparedId ||
        r.word(r.word(rec + REC_DESCRIPTOR) + 12) != 0x800DF0D0u)
      continue;
    ASSERT_GE(s32(r.word(rec + REC_DESCRIPTOR)), -0x7FFFFFFF);
    ASSERT_LT(s32(r.word(rec + REC_DESCRIPTOR)), -0x7F000000);
    if (r.word(rec + OBJ_NAME) < 0x10000u) {
      ++ahead;
      EXPECT_EQ(script_register(r, rec, 0), kMarker) << i;
    } else {
      ++above;
      ASSERT_EQ(r.word(rec + OBJ_NAME), 0x7FFF0000u);
      const u32 pc = r.word(rec + OBJ_SCRIPT_PC);
      EXPECT_EQ(r.word(pc + 4), 0x800DF0D0u);
      EXPECT_EQ(r.word(rec + OBJ_SCRIPT_CONT), pc + 16);
      EXPECT_NE(script_register(r, rec, 0), kMarker);
    }
  }
  EXPECT_EQ(ahead, 2u);
  EXPECT_EQ(above, 1u);
  EXPECT_TRUE(entered(r, 0x80026E00u));  // the player-record event

  // The multi-part object (id 932, type 558): its body's low half is
  // 0x8000 or more, so a0 as an object selector names the running object.
  // The projection with part selector 7 finds no such part among its parts
  // 1-3: -2, its block of two words left as the set wrote it, and the
  // answer took the script on to its marker. Taking itself out of the
  // interaction pass cleared bits 0x0002 and 0x0004 of the head (its contact
  // word 0x8007FB98 gave it bit 0x0004 and +628 = 0 at its attachment) and
  // of its three parts (the contact word 0x8007D204, copied to +80, gave
  // them bit 0x0002); the answer 0 holds the script on the call.
  const u32 head = live_record_of(r, kPosedHead, kSparedId);
  ASSERT_NE(head, 0u);
  ASSERT_GE(u16(head + REC_BLOCK), 0x8000u);
  EXPECT_EQ(script_register(r, head, 0), kMarker);
  const u32 call = r.word(head + OBJ_SCRIPT_PC);
  ASSERT_EQ(r.word(call + 4), 0x80032334u);
  EXPECT_EQ(r.word(head + OBJ_SCRIPT_CONT), call + 16);
  const u32 block = r.word(call - 8 - 4);  // the projection's word 3, before the marker's load
  ASSERT_EQ(r.word(call - 8 - 12), 0x800326D4u);
  EXPECT_EQ(r.word(block), 0x13572468u);
  EXPECT_EQ(r.word(block + 4), 0x13572468u);
  EXPECT_EQ(r.half(head + 8) & 0x0006u, 0u);
  EXPECT_EQ(r.half(head + 10), 1u);
  EXPECT_EQ(r.word(head + 628), 0u);
  const u32 head_index = (head - kPool) / kRecordSize;
  u32 parts[4] = {};
  for (u32 i = 0; i < 400; ++i) {
    const u32 rec = record(i);
    if (r.half(rec + 10) != 2 || r.half(rec + 96) != head_index || (r.half(rec + 8) & 0x8000u)) continue;
    const u16 number = r.half(rec + 288);
    ASSERT_GE(number, 1u);
    ASSERT_LE(number, 3u);
    parts[number] = rec;
    EXPECT_EQ(r.half(rec + 8) & 0x0006u, 0u) << number;
    EXPECT_EQ(r.word(rec + 80), 0x8007D204u) << number;
  }
  for (u32 k = 1; k <= 3; ++k) ASSERT_NE(parts[k], 0u) << k;

  // The first part runs the count-down marker routine: its record's first word
  // (the routine's address 0x800B6910) has bit 16 set, so every run puts the
  // count 0x802CF030 back to 30 (the game-state byte's bit 3 is clear) and
  // counts it down to 29; the projection of part 3 of the object being run, the
  // part itself, fails (a part's flag bit 0x0001 is clear), so the drawing step
  // works on the point it left: x := x - 320 and y := 2 + 240 - y (the link
  // state is not 0). From (0, 0), after k runs: x = -320 k and y = 242 for k
  // odd, 0 for k even; one run a frame since the object's activation, k is the
  // object's age within a frame.
  ASSERT_EQ(r.word(0x802F3FFCu) & 0x08000000u, 0u);
  ASSERT_NE(r.word(0x802F3FD0u), 0u);
  EXPECT_EQ(r.sword(0x802CF030u), 29);
  const s32 x = r.sword(0x802CF028u), y = r.sword(0x802CF02Cu);
  ASSERT_LT(x, 0);
  EXPECT_EQ(x % 320, 0);
  const s32 k = -x / 320, age = s16(r.half(head + OBJ_AGE));
  EXPECT_EQ(y, (k & 1) ? 242 : 0);
  EXPECT_GE(k, age - 1);
  EXPECT_LE(k, age + 1);

  // The second part runs the tracked model part: the head's phase halfword +644
  // is 0, so every run puts the part back: local offset and world position 0,
  // the draw matrix the identity (its reset), while the third part, the rigid
  // part, sits at the head's position (2400, -900, 5200).
  ASSERT_EQ(r.half(head + 644), 0u);
  const s32 head_position[3] = {2400, -900, 5200};
  for (u32 k3 = 0; k3 < 3; ++k3) {
    EXPECT_EQ(r.sword(head + 204 + 4 * k3), head_position[k3]) << k3;
    EXPECT_EQ(r.sword(parts[3] + 128 + 4 * k3), head_position[k3]) << k3;
    EXPECT_EQ(r.sword(parts[2] + 116 + 4 * k3), 0) << k3;
    EXPECT_EQ(r.sword(parts[2] + 128 + 4 * k3), 0) << k3;
  }
  for (u32 e = 0; e < 9; ++e) EXPECT_EQ(r.half(parts[2] + 188 + 2 * e), e % 4 == 0 ? 0x4000u : 0u) << e;

  for (u32 routine : {0x800B9F38u, 0x8007C6D0u, 0x8007D118u, 0x80030608u, 0x80030790u, 0x800326D4u, 0x80032334u,
                      0x800B6910u, 0x800DD828u, 0x800DF0D0u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
