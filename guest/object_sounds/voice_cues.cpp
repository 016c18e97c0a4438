// The player characters' voice cues: a code picked from the character's
// voice table by its flag byte, requested at the player's position (with a
// delayed cue for this cabinet's player), at the view origin, or by index.
#include "guest/object_sounds/object_sounds.h"

using namespace object_sounds;

namespace {

// Step 3 of the two player cues: the character's voice table and flag byte
// by bit 1 of the player flags (its 15 words).
void character(u32 rec, u32* table, u32* flags) {
  const bool second = (g::rd32(rec + PR_FLAGS) & player_record::kSecondSetBit) != 0;
  *table = second ? kVoices1 : kVoices0;
  *flags = g::rd8(second ? kCharFlags1 : kCharFlags0);
  g::charge(15);
}

// A negative code stops every sound first (its request then does nothing):
// the test's `test` words, the stop's call at `site`.
[[nodiscard]] bool stop_if_negative(u32 c, u32 site, int test) {
  g::charge(test);
  if (half(c) < 0) return g::call(kStopAll, site);
  gx::skips(2);  // the stop's call
  return true;
}

}  // namespace

// a0 = player record: sound 1 while its cue counter is 0, else the
// character's cue, with a delayed cue 3 for this cabinet's player. Each
// step charges the words its addresses give; the split within a step is an
// estimate (step 8: s1 and the code's test 3 before the stop's call; step 7
// laid out below).
// Step 7: the side test 5, the switch 3, the request's four moves and its
// jal pair, which ends the step.
constexpr gx::step kDelayedCueSteps[] = {{.name = "side_test", .words = 5},
                                         {.name = "switch_test", .words = 3},
                                         {.name = "arguments", .words = 4},
                                         {.name = "request", .fixed = 2}};
constexpr gx::layout kDelayedCue = gx::lay_out({.first = 0x800B3F60u, .last = 0x800B3F94u}, kDelayedCueSteps);

GUEST_ROUTINE(800B3EC8, 800B3FF0, 0x800B3FF0u) {
  if (gx::run_on(pc, 0x800B3FF0u, kVoiceCue2)) return;
  constexpr gx::laid<kDelayedCue> cue;
  gx::frame fr(48, 40);
  fr.keep(g::S1, 36);
  fr.keep(g::S0, 32);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  g::charge(gx::words(0x800B3EC8u, 0x800B3ED8u));  // step 1: the frame, s1 := a0
  g::pc(0x800B3EDCu);
  u32 c = 1;
  g::charge(gx::words(0x800B3EDCu, 0x800B3EE4u));  // step 2: c := 1, the counter's test
  if (g::rds16(rec + PR_SHOTS) == 0) {
    gx::skips(gx::words(0x800B3EE8u, 0x800B3F94u));  // steps 3 to 7: the table's code and the delayed cue
  } else {
    u32 table, flags;
    g::pc(0x800B3EE8u);
    character(rec, &table, &flags);
    g::pc(0x800B3F24u);
    c = (flags & 0x04u) ? g::rd16(table + 4u) : (flags & 0x08u) ? g::rd16(table + 2u) : g::rd16(table);
    g::charge(gx::words(0x800B3F24u, 0x800B3F44u));  // step 4: the entry
    g::pc(0x800B3F48u);
    g::charge(gx::words(0x800B3F48u, 0x800B3F4Cu));  // step 5: bit 0x10's test
    if ((flags & 0x10u) != 0) {
      gx::skips(gx::words(0x800B3F50u, 0x800B3F94u));  // steps 6 and 7: the random delay and the delayed cue
    } else {
      if (!g::call(kRandomByte, 0x800B3F50u)) return;
      const u32 delay = 43u + (g::r(g::V0) & 15u);
      g::charge(2);  // the delay
      g::pc(cue.at("side_test"));
      const bool local = player_record::is_local(g::rd32(rec + PR_FLAGS), g::rd32(player_record::kLocalIndex));
      cue.run("side_test");
      if (!local) {
        cue.skip("switch_test", "request");           // the switch's read and the delayed cue
      } else if (sound_switch(kObjectSwitch) == 0) {  // its test's words charged by the read
        cue.skip("arguments", "request");             // the delayed cue
      } else {
        // The delayed cue sounds at the player's position: the frame words
        // handed to the request are filled with it first.
        const u32 at = fr.sp() + 16u;
        for (u32 w = 0; w < 12; w += 4) g::wr32(at + w, g::rd32(rec + PR_OFFSET_POINT + w));
        if (!gx::call4(kSoundRequest, cue.at("request"), 3, at, delay, 0)) return;
      }
    }
  }
  g::pc(0x800B3F98u);
  const u32 p = rec + PR_OFFSET_POINT;
  g::r(g::S1, p);
  if (!stop_if_negative(c, 0x800B3FA4u, 3)) return;
  g::pc(0x800B3FACu);
  if (!common_request(c, p, 0x800B3FBCu, 0x800B3FD4u)) return;
  g::pc(0x800B3FDCu);
  fr.restore(g::S1, 36);
  fr.restore(g::S0, 32);
  g::charge(4);  // step 10 up to the return: ra, s1 and s0 back
  fr.pop();
  g::ret();
}

// a0 = player record: while its cue counter is positive, the character's
// cue of entry 2 or 3. Each step charges the words its addresses give (step
// 5: s1 := the position in the stop's delay slot).
GUEST_ROUTINE(800B3FF4, 800B40C0, 0x800B40C0u) {
  if (gx::run_on(pc, 0x800B40C0u, kViewVoice)) return;
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::A1, rec);
  g::charge(gx::words(0x800B3FF4u, 0x800B4004u));  // step 1: the frame, a1 := a0
  g::pc(0x800B4008u);
  g::charge(gx::words(0x800B4008u, 0x800B4010u));  // step 2: the counter's test
  if (g::rds16(rec + PR_SHOTS) <= 0) {
    gx::skips(gx::words(0x800B4014u, 0x800B40A8u));  // steps 3 to 5: the cue's code and its request
  } else {
    u32 table, flags;
    g::pc(0x800B4014u);
    character(rec, &table, &flags);
    g::pc(0x800B4050u);
    const u32 c = (flags & 0x04u) ? g::rd16(table + 4u) : g::rd16(table + 6u);
    g::charge(gx::words(0x800B4050u, 0x800B4068u));  // step 4: the entry
    g::pc(0x800B406Cu);
    const u32 p = rec + PR_OFFSET_POINT;
    g::r(g::S1, p);
    if (!stop_if_negative(c, 0x800B4074u, 2)) return;
    if (!common_request(c, p, 0x800B408Cu, 0x800B40A4u)) return;
  }
  g::pc(0x800B40ACu);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(4);  // step 6 up to the return: ra, s1 and s0 back
  fr.pop();
  g::ret();
}

// Entry 1 of the side setting's voice table at the view origin; no switch
// test, no channel choice.
GUEST_ROUTINE(800B40C4, 800B4134, 0x800B4134u) {
  if (gx::run_on(pc, 0x800B4134u, kVoiceEntry)) return;
  gx::frame fr(40, 32);
  const u32 c = g::rd16(g::rd8(kSideSetting) != 0 ? kVoices1 + 2u : kVoices0 + 2u);
  g::charge(gx::words(0x800B40C4u, 0x800B40F0u));  // step 1: the frame and the code
  g::pc(0x800B40F4u);
  const u32 at = fr.sp() + 16u;
  for (u32 w = 0; w < 12; w += 4) g::wr32(at + w, g::rd32(kCameraOrigin + w));
  g::charge(gx::words(0x800B40F4u, 0x800B410Cu));  // step 2: the position
  g::pc(0x800B4110u);
  if (!gx::call4(kSoundRequest, 0x800B4120u, u32(half(c)), at, 0, 0)) return;
  g::pc(0x800B4128u);
  g::charge(2);  // step 4 up to the return: ra back
  fr.pop();
  g::ret();
}

// a0 = table (0 or not), a1 = entry (unchecked), a2 = position.
GUEST_ROUTINE(800B4138, 800B41D0, 0x800B41D0u) {
  if (gx::run_on(pc, 0x800B41D0u, kViewSoundD2)) return;
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 p = g::r(g::A2);
  g::r(g::S1, p);
  g::charge(gx::words(0x800B4138u, 0x800B414Cu));  // step 1: the frame, s1 := a2
  g::pc(0x800B4150u);
  const u32 c = g::rd16((g::r(g::A0) == 0 ? kVoices0 : kVoices1) + 2u * g::r(g::A1));
  g::charge(gx::words(0x800B4150u, 0x800B4178u));  // step 2: the code
  g::pc(0x800B417Cu);
  if (!stop_if_negative(c, 0x800B4184u, 2)) return;
  g::pc(0x800B418Cu);
  if (!common_request(c, p, 0x800B419Cu, 0x800B41B4u)) return;
  g::pc(0x800B41BCu);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(4);  // step 5 up to the return: ra, s1 and s0 back
  fr.pop();
  g::ret();
}
