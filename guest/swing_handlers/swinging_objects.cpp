// Swinging objects: a handler that starts its swing when a player's track
// reaches frame 15 and shares the swing's angle with its kind, and five
// handlers that wait for their bit of the module state word, set by four
// trigger routines. The swing itself is the shared object routine's.
#include "guest/player_record.h"
#include "guest/swing_handlers/swing_handlers.h"

using namespace swing_handlers;

namespace {

constexpr u32 kSwingSound = 0x4A;

// Sound 0x4A at the record's world position while the sound set allows it;
// false while an unwind passes.
bool swing_sound(u32 rec, u32 site) {
  g::charge(4);
  if (g::rd16(g::rd32(prog::kSoundSet) + 4) == 0) {
    gx::skips(3 + 6);  // the two sound calls
    return true;
  }
  if (!gx::call1(prog::kSoundCodePick, site, kSwingSound)) return false;  // a code for a free voice
  const u32 code = u32(s32(s16(g::r(g::V0))));
  return gx::call4(prog::kSoundRequest, site + 0x18u, code, rec + OBJ_WORLD_POS, 0, 0);
}
// The words of the start, from the state's store to the second sound call.
constexpr int kStartWords = 4 + 3 + 6;

struct member {
  u32 base, bit;
  bool has_start;
  u16 start, target, speed, frames;
  s32 direction;
};

// The split between the steps is an estimate: seven words up to the first
// run's test (the frame, the kept register and the record's move), six of the
// first run's step, three of the state's test, twelve of the waiting
// parameters and one or two of the start angle's store (a zero is stored
// from the zero register), three of the bit's test (two for 0x8000, which an
// andi tests), the start's words, six of the swing call's moves with the
// branches' joins, one after it (the return address's reload).
void event_swing(const member& k) {
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  g::pc(k.base + 0x0Cu);
  g::charge(7);
  if (g::rds16(rec + SWINGER_FIRST_RUN) == 0) {
    g::wr16(rec + SWINGER_FIRST_RUN, 1);
    g::wr32(kGameState, g::rd32(kGameState) & ~k.bit);
    g::charge(6);
  } else {
    gx::skips(6);  // the first run's step
  }
  g::charge(3);
  const int start_words = !k.has_start ? 0 : k.start == 0 ? 1 : 2;
  const int test_words = k.bit == 0x8000u ? 2 : 3;
  if (g::rds16(rec + OBJ_FRAME_STATE) == 0) {
    if (k.has_start) g::wr16(rec + OBJ_LOCAL_ANGLE_Y, k.start);
    g::wr16(rec + SWINGER_FIRST_RUN, k.target);
    g::wr16(rec + REC_WORK + 2, 0);
    g::wr16(rec + REC_WORK + 4, k.speed);
    g::wr16(rec + REC_WORK + 6, k.frames);
    g::charge(12 + start_words + test_words);
    if (g::rd32(kGameState) & k.bit) {
      g::wr16(rec + OBJ_FRAME_STATE, 2);
      if (!swing_sound(rec, k.base + 0x90u)) return;
    } else {
      gx::skips(kStartWords);  // the start
    }
  } else {
    gx::skips(12 + start_words + test_words + kStartWords);  // the waiting call's steps
  }
  g::charge(3);
  if (!gx::call3(kSwingObject, k.base + 0xC8u, u32(k.direction), 0, rec)) return;  // swing, place, draw
  g::charge(1);
  fr.pop();
  g::ret();
}

constexpr member kMembers[] = {
    {0x800D4840u, 0x40000u, false, 0, 0xAAAB, 0x180, 8, -1},
    {0x800D491Cu, 0x40000u, false, 0, 0x5555, 0x180, 8, 1},
    {0x800D49F8u, 0x20000u, true, 0, 0xAAAB, 0x280, 0x58, -1},
    {0x800D4AD8u, 0x10000u, true, 0x8000, 0xD555, 0x280, 0x58, 1},
    {0x800D4BBCu, 0x8000u, true, 0, 0xAAAB, 0x180, 8, -1},
};

// Its words run from `base` to `last` (the return's delay slot): a bit of
// the high half takes a lui and an or, 0x8000 a single ori.
void set_bit(u32 base, u32 last, u32 bit) {
  g::pc(base);
  g::wr32(kGameState, g::rd32(kGameState) | bit);
  gx::exit_stretch(base, last);
  g::ret();
}

// A player record qualifies for the trigger: it runs its segment
// (kStateSegmentBit) and its track has reached frame 15.
// Its words: the segment bit's test 4, the frame's 4 (each with its share of
// the swing routine's words that no step names).
bool reached(u32 player) {
  g::charge(4);
  if ((g::rd32(player + PR_STATE) & kStateSegmentBit) == 0) {
    gx::skips(4);  // the frame's test
    return false;
  }
  g::charge(4);
  return g::rds16(player + PR_TRACK_POS) >= 15;
}

}  // namespace

// Swing started by the players' tracks, a0 = the pool record.
// The split between the steps is an estimate: seven words up to the first
// run's test (the frame, the kept register and the record's move), five of
// the first run's clear, four of the trigger's test; a triggered call the
// state's test 2 and the follow 6; an untriggered call the state's test 2,
// the idle values 12, the frozen test 6, each player's test 6, the start's
// stores 4 and its sound; the swing call's 5, the angle's export 3, the
// return address's reload. The 24 words of the range that no step names are
// shared among the steps in proportion to their estimates (the frame 2, the
// clear, the trigger's test and each state's test 1, the follow 2, the idle
// values 3, the frozen test and each player's test 2, the start 5, the
// swing call and the export 1), each charged with its step; the calls stand
// where the steps with their shares put them.
GUEST_ROUTINE(800D327C, 800D3428) {
  constexpr int kFollow = 3 + 8, kStart = 9 + kStartWords, kIdle = 3 + 15 + 8 + 8 + 8 + kStart;
  gx::frame fr(24, 20, gx::charged);
  const u32 rec = g::r(g::A0);
  g::charge(7);
  if (g::rds16(rec + SWINGER_FIRST_RUN) == 0) {
    g::wr32(kGameState, g::rd32(kGameState) & ~kSwingTriggered);
    g::charge(6);
  } else {
    gx::skips(6);  // the first run's clear
  }
  g::charge(5);
  if (g::rd32(kGameState) & kSwingTriggered) {
    gx::skips(kIdle);  // the untriggered call's steps
    g::charge(3);
    if (g::rds16(rec + OBJ_FRAME_STATE) == 0) {
      // Another record of this kind started the swing: follow its angle.
      g::wr16(rec + OBJ_FRAME_STATE, 2);
      g::wr8(rec + OBJ_LOCAL_ANGLE_Y, g::rd8(kGameState));
      g::charge(8);
    } else {
      gx::skips(8);  // the follow
    }
  } else {
    gx::skips(kFollow);  // the triggered call's steps
    g::charge(3);
    if (g::rds16(rec + OBJ_FRAME_STATE) == 0) {
      g::wr16(rec + OBJ_LOCAL_ANGLE_Y, 0x4000);
      g::wr16(rec + SWINGER_FIRST_RUN, 0xE7AF);
      g::wr16(rec + REC_WORK + 2, 0);
      g::wr16(rec + REC_WORK + 4, 0x100);
      g::wr16(rec + REC_WORK + 6, 8);
      g::charge(15);
      const u32 p0 = player_record::record(0), p1 = player_record::record(1);
      const bool blocked = ((g::rd32(p0 + PR_FLAGS) | g::rd32(p1 + PR_FLAGS)) & kFrozenBit) != 0;
      g::charge(8);
      bool start = false;
      if (blocked) {
        gx::skips(8 + 8 + kStart);  // the players' tests, the start
      } else if (reached(p0)) {
        gx::skips(8);  // the second player's test
        start = true;
      } else {
        start = reached(p1);
      }
      if (start) {
        g::wr16(rec + OBJ_FRAME_STATE, 2);
        g::wr32(kGameState, g::rd32(kGameState) | kSwingTriggered);
        g::charge(9);
        if (!swing_sound(rec, 0x800D338Cu)) return;
      } else if (!blocked) {
        gx::skips(kStart);  // the start
      }
    } else {
      gx::skips(kIdle - 3);  // the idle values, the trigger's tests, the start
    }
  }
  g::charge(1);                                                            // the swing call's share
  if (!gx::call3(kSwingObject, 0x800D33BCu, 0xFFFFFFFFu, 0, rec)) return;  // swing, place, draw
  g::wr8(kGameState, g::rd8(rec + OBJ_LOCAL_ANGLE_Y));
  g::charge(3 + 1);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(800D4824, 800D483C) { set_bit(0x800D4824u, 0x800D483Cu, 0x40000u); }
GUEST_ROUTINE(800D4C98, 800D4CB0) { set_bit(0x800D4C98u, 0x800D4CB0u, 0x20000u); }
GUEST_ROUTINE(800D4CB4, 800D4CCC) { set_bit(0x800D4CB4u, 0x800D4CCCu, 0x10000u); }
GUEST_ROUTINE(800D4CD0, 800D4CE4) { set_bit(0x800D4CD0u, 0x800D4CE4u, 0x8000u); }

GUEST_ROUTINE(800D4840, 800D4918) { event_swing(kMembers[0]); }
GUEST_ROUTINE(800D491C, 800D49F4) { event_swing(kMembers[1]); }
GUEST_ROUTINE(800D49F8, 800D4AD4) { event_swing(kMembers[2]); }
GUEST_ROUTINE(800D4AD8, 800D4BB8) { event_swing(kMembers[3]); }
GUEST_ROUTINE(800D4BBC, 800D4C94) { event_swing(kMembers[4]); }
