// Effect spawn and trigger routines: a spawn routine requests the event's
// sound and makes a pool record that draws a model sequence, turned by one
// random angle; its trigger routine first checks whether the event hit near
// this cabinet's player, and then registers the six-frame callback that
// shakes the player's position, before it calls the spawn routine.
#include "guest/effect_spawns/effect_spawns.h"

using namespace effect_spawns;

namespace {

struct spawn_member {
  u32 start;
  u32 sequence;
  u32 sound;
  u32 builder;  // word holding the rotation routine's address
  u32 angle0, angle2;
};

// The members' steps, laid out as offsets from a member's first instruction
// (each member's range holds 94 words). The split is an estimate (only the
// ranges are given): the frame 3 and the arrival block's move 1, the random
// byte's pair 2, the angle and the kind's read and test for 9 6, that exit's
// own words 2, the test for -1 2, the code's choice and the sound set's test
// 8 with each code's own word 1, the sound's calls (the pick's move and pair
// 3, its result 2, the request's moves and pair 6), the allocation's pair 2
// and its test 2, the full pool's exit 2, the record's header 12 and its
// fill 16, the builder's arguments 6 and its pair 2, the result and the
// close 4 and the return. The 9 words the steps leave of the range are
// shared out over them by their words, so that an exit on kind 9 charges
// only the shares of the steps it runs.
constexpr gx::step kSpawnSteps[] = {
    {.name = "frame", .fixed = 3},  // sp, ra, s0
    {.name = "source", .words = 1},      {.name = "random", .fixed = 2},     {.name = "kind", .words = 6},
    {.name = "kind9_exit", .words = 2},  {.name = "minus_test", .words = 2}, {.name = "choice", .words = 8},
    {.name = "code_word", .words = 1},   {.name = "other_code", .words = 1}, {.name = "pick", .words = 3},
    {.name = "pick_result", .words = 2}, {.name = "request", .words = 6},    {.name = "alloc", .fixed = 2},
    {.name = "alloc_test", .words = 2},  {.name = "full_exit", .words = 2},  {.name = "header", .fixed = 12},
    {.name = "fill", .words = 16},       {.name = "builder", .words = 6},    {.name = "builder_call", .fixed = 2},
    {.name = "close", .words = 4},       {.name = "return", .fixed = 2},
};
constexpr gx::layout kSpawnOffsets = gx::lay_out({.first = 0u, .last = 0x8007B110u - 0x8007AF9Cu}, kSpawnSteps);

void spawn(const spawn_member& m) {
  constexpr gx::laid<kSpawnOffsets> lay;
  const u32 src = g::r(g::A0);
  gx::frame fr(32, 28);
  lay.run("frame");
  lay.run("source");
  if (!g::call(kRandomByte, m.start + lay.at("random"))) return;
  g::pc(m.start + lay.end("random"));
  const s32 angle = s16(u16(g::r(g::V0) << 8));
  const s32 kind = g::rds32(src + ARRIVAL_KIND);
  lay.run("kind");
  if (kind == 9) {
    g::r(g::V0, 0);
    lay.run("kind9_exit");
    lay.skip("minus_test", "close");  // the sound, the record and its orientation
    fr.pop();
    g::ret();
    return;
  }
  lay.skip("kind9_exit");  // the exit on kind 9
  lay.run("minus_test");
  if (kind != -1) {
    const u32 code = (kind == 7 || kind == 8) ? 0x30u : m.sound;
    const u32 set = g::rd32(prog::kSoundSet);
    lay.run("choice");
    lay.run("code_word");
    lay.skip("other_code");  // the other code's word
    if (g::rds16(set + 4) != 0) {
      lay.lead("pick");
      if (!gx::call1(kSoundCodePick, m.start + lay.site("pick", 1), code)) return;
      g::pc(m.start + lay.end("pick"));
      const u32 v = u32(s32(s16(g::r(g::V0))));
      lay.run("pick_result");
      lay.lead("request");
      if (!gx::call4(kSoundRequest, m.start + lay.site("request", 4), v, src, 0, 0)) return;
    } else {
      lay.skip("pick", "request");  // the sound's calls
    }
  } else {
    lay.skip("choice", "request");  // the code's choice, the sound set's test and the sound's calls
  }
  if (!g::call(kAlloc, m.start + lay.at("alloc"))) return;
  g::pc(m.start + lay.end("alloc"));
  const s32 index = g::rs(g::V0);
  lay.run("alloc_test");
  if (!object_pool::in_pool(index)) {  // a full pool (or an answer outside it)
    g::r(g::V0, 0);
    lay.run("full_exit");
    lay.skip("header", "close");  // the record's fill, its orientation and the result
    fr.pop();
    g::ret();
    return;
  }
  lay.skip("full_exit");  // the full pool's exit
  const u32 r = effect_header(index, kEffectKind);
  g::wr32(r + object_pool::REC_HANDLER, kSequenceDraw);
  g::wr16(r + SEQ_FRAME, 0);
  g::wr32(r + SEQ_TABLE, m.sequence);
  for (u32 i = 0; i < 3; ++i) g::wr32(r + SEQ_POS + 4 * i, g::rd32(src + ARRIVAL_POS + 4 * i));
  lay.run("fill");
  g::r(g::A0, m.angle0);
  g::r(g::A1, u32(angle));
  g::r(g::A2, m.angle2);
  g::r(g::A3, r + SEQ_MATRIX);
  const u32 builder = g::rd32(m.builder);
  lay.run("builder");
  g::pc(m.start + lay.at("builder_call"));
  if (!g::call_ptr(builder)) return;
  g::pc(m.start + lay.end("builder_call"));
  g::r(g::V0, 1);
  lay.run("close");
  fr.pop();
  g::ret();
}

struct trigger_member {
  u32 start;
  s32 test_kind;
  u32 near_limit;
  u32 spawn;
};

enum : u32 { TR_REGISTER = 0xEC, TR_SPAWN = 0xF8 };  // after the steps' words below

// The split between the steps is an estimate: the frame and the kind's test
// 9 words, the player's test 5, the record and its first bit's test 5, the
// second bit's test 3, the distance test 35, the callback's call 4, the
// spawn's call and the close 10.
void trigger(const trigger_member& m) {
  const u32 src = g::r(g::A0);
  gx::frame fr(24, 20);
  g::charge(9);
  bool near = false;
  if (g::rds32(src + ARRIVAL_KIND) != m.test_kind) {
    gx::skips(52);  // the player's, the record's and the distance tests, the callback
  } else {
    const u32 p = g::rd32(src + ARRIVAL_PLAYER);
    g::charge(5);
    if (p != g::rd32(player_record::kLocalIndex)) {
      gx::skips(47);  // the record's and the distance tests, the callback
    } else {
      const u32 rec = player_record::record(p);
      g::charge(5);
      const bool in_play = (g::rd32(rec + player_record::PR_STATE) & player_record::kStateSegmentBit) != 0;
      if (!in_play) {
        gx::skips(42);  // the second bit's and the distance tests, the callback
      } else {
        g::charge(3);
      }
      if (in_play && (g::rd32(rec + player_record::PR_FLAGS) & player_record::kOpenToShotsBit) != 0)
        gx::skips(39);  // the distance test and the callback
      if (in_play && (g::rd32(rec + player_record::PR_FLAGS) & player_record::kOpenToShotsBit) == 0) {
        const u32 ix = g::rd32(src) - g::rd32(rec + player_record::PR_POS);
        const u32 iy = g::rd32(src + 4) - g::rd32(rec + player_record::PR_POS + 4);
        const u32 iz = g::rd32(src + 8) - g::rd32(rec + player_record::PR_POS + 8);
        const fs dx = fs::cvt(s32(ix));
        const fs dy = fs::cvt(s32(iy));
        const fs dz = fs::cvt(s32(iz));
        fs s = dx * dx;
        const fs t = dy * dy;
        s = s + t;
        const fs u = dz * dz;
        s = s + u;
        near = g::lt(s, g::rdf(m.near_limit));
        g::charge(35);
        if (!near) gx::skips(4);  // the callback
      }
    }
  }
  if (near && !gx::call2(kRegisterCallback, m.start + TR_REGISTER, kFiveStepShake, 6)) return;
  if (!gx::call1(m.spawn, m.start + TR_SPAWN, src)) return;
  g::pc(m.start + TR_SPAWN + 8);
  g::charge(5);
  fr.pop();
  g::ret();
}

constexpr u32 kSeqA = 0x8014CCACu, kSeqB = 0x8014CCD8u;
constexpr u32 kBuildA = 0x8011B510u, kBuildB = 0x8011B518u, kBuildC = 0x8011B520u;
constexpr u32 kPlus = 0x00004000u, kMinus = 0xFFFFC000u;

constexpr spawn_member kSpawns[] = {
    {0x8007AF9Cu, kSeqA, 0x41, kBuildA, 0, kMinus}, {0x8007B230u, kSeqA, 0x41, kBuildA, 0, kPlus},
    {0x8007B4C4u, kSeqA, 0x41, kBuildB, kPlus, 0},  {0x8007B758u, kSeqA, 0x41, kBuildB, kMinus, 0},
    {0x8007B9ECu, kSeqB, 0x3C, kBuildC, 0, 0},      {0x8007BC80u, kSeqB, 0x3C, kBuildA, 0, kMinus},
    {0x8007BF14u, kSeqB, 0x3C, kBuildA, 0, kPlus},  {0x8007C1A8u, kSeqB, 0x3C, kBuildB, kPlus, 0},
    {0x8007C43Cu, kSeqB, 0x3C, kBuildB, kMinus, 0}, {0x8007C6D0u, kSeqB, 0x3C, kBuildC, 0, 0},
};

constexpr trigger_member kTriggers[] = {
    {0x8007B114u, 6, 0x802C0E60u, 0x8007AF9Cu}, {0x8007B3A8u, 6, 0x802C0E64u, 0x8007B230u},
    {0x8007B63Cu, 6, 0x802C0E68u, 0x8007B4C4u}, {0x8007B8D0u, 6, 0x802C0E6Cu, 0x8007B758u},
    {0x8007BB64u, 6, 0x802C0E70u, 0x8007B9ECu}, {0x8007BDF8u, 6, 0x802C0E74u, 0x8007BC80u},
    {0x8007C08Cu, 6, 0x802C0E78u, 0x8007BF14u}, {0x8007C320u, 6, 0x802C0E7Cu, 0x8007C1A8u},
    {0x8007C5B4u, 6, 0x802C0E80u, 0x8007C43Cu}, {0x8007CC80u, 11, 0x802C0E9Cu, kBallisticSpawn},
};

}  // namespace

// Spawn routines: a0 = arrival block; v0 = 1 when a record was made.
GUEST_ROUTINE(8007AF9C, 8007B110) { spawn(kSpawns[0]); }
GUEST_ROUTINE(8007B230, 8007B3A4) { spawn(kSpawns[1]); }
GUEST_ROUTINE(8007B4C4, 8007B638) { spawn(kSpawns[2]); }
GUEST_ROUTINE(8007B758, 8007B8CC) { spawn(kSpawns[3]); }
GUEST_ROUTINE(8007B9EC, 8007BB60) { spawn(kSpawns[4]); }
GUEST_ROUTINE(8007BC80, 8007BDF4) { spawn(kSpawns[5]); }
GUEST_ROUTINE(8007BF14, 8007C088) { spawn(kSpawns[6]); }
GUEST_ROUTINE(8007C1A8, 8007C31C) { spawn(kSpawns[7]); }
GUEST_ROUTINE(8007C43C, 8007C5B0) { spawn(kSpawns[8]); }
GUEST_ROUTINE(8007C6D0, 8007C844) { spawn(kSpawns[9]); }

// Trigger routines: a0 = arrival block; v0 = what the spawn routine gave.
GUEST_ROUTINE(8007B114, 8007B22C) { trigger(kTriggers[0]); }
GUEST_ROUTINE(8007B3A8, 8007B4C0) { trigger(kTriggers[1]); }
GUEST_ROUTINE(8007B63C, 8007B754) { trigger(kTriggers[2]); }
GUEST_ROUTINE(8007B8D0, 8007B9E8) { trigger(kTriggers[3]); }
GUEST_ROUTINE(8007BB64, 8007BC7C) { trigger(kTriggers[4]); }
GUEST_ROUTINE(8007BDF8, 8007BF10) { trigger(kTriggers[5]); }
GUEST_ROUTINE(8007C08C, 8007C1A4) { trigger(kTriggers[6]); }
GUEST_ROUTINE(8007C320, 8007C438) { trigger(kTriggers[7]); }
GUEST_ROUTINE(8007C5B4, 8007C6CC) { trigger(kTriggers[8]); }
GUEST_ROUTINE(8007CC80, 8007CD98) { trigger(kTriggers[9]); }
