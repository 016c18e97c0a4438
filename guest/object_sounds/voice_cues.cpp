// The player characters' voice cues: a code picked from the character's
// voice table by its flag byte, requested at the player's position (with a
// delayed cue for this cabinet's player), at the view origin, or by index.
#include "guest/object_sounds/object_sounds.h"

using namespace object_sounds;

namespace {

// The character's voice table and flag byte by bit 1 of the player flags.
void character(u32 rec, u32* table, u32* flags) {
  const bool second = (g::rd32(rec + PR_FLAGS) & player_record::kSecondSetBit) != 0;
  *table = second ? kVoices1 : kVoices0;
  *flags = g::rd8(second ? kCharFlags1 : kCharFlags0);
  g::charge(10);
}

// A negative code stops every sound first (its request then does nothing).
[[nodiscard]] bool stop_if_negative(u32 c, u32 site) {
  g::charge(3);
  if (half(c) < 0) return g::call(kStopAll, site);
  gx::skips(2);  // the stop's call
  return true;
}

}  // namespace

// a0 = player record: sound 1 while its cue counter is 0, else the
// character's cue, with a delayed cue 3 for this cabinet's player.
GUEST_ROUTINE(800B3EC8, 800B3FF0, 0x800B3FF0u) {
  if (gx::run_on(pc, 0x800B3FF0u, kVoiceCue2)) return;
  gx::frame fr(48, 40);
  fr.keep(g::S1, 36);
  fr.keep(g::S0, 32);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  g::pc(0x800B3EDCu);
  u32 c = 1;
  // The frame, the code 1 and the counter's test (the split between the
  // steps is an estimate).
  g::charge(9);
  if (g::rds16(rec + PR_SHOTS) == 0) {
    gx::skips(10 + 9 + 2 + 6 + 3 + 12);  // the table's code and the delayed cue
  } else {
    u32 table, flags;
    character(rec, &table, &flags);
    c = (flags & 0x04u) ? g::rd16(table + 4u) : (flags & 0x08u) ? g::rd16(table + 2u) : g::rd16(table);
    g::charge(9);
    if ((flags & 0x10u) != 0) {
      gx::skips(2 + 6 + 3 + 12);  // the random delay and the delayed cue
    } else {
      if (!g::call(kRandomByte, 0x800B3F50u)) return;
      g::pc(0x800B3F58u);
      const u32 delay = 43u + (g::r(g::V0) & 15u);
      g::charge(6);
      const bool local = player_record::is_local(g::rd32(rec + PR_FLAGS), g::rd32(player_record::kLocalIndex));
      if (!local) {
        gx::skips(3 + 12);  // the switch's read and the delayed cue
      } else if (sound_switch(kObjectSwitch) == 0) {
        gx::skips(12);  // the delayed cue
      } else {
        // The delayed cue sounds at the player's position: the frame words
        // handed to the request are filled with it first.
        const u32 at = fr.sp() + 16u;
        for (u32 w = 0; w < 12; w += 4) g::wr32(at + w, g::rd32(rec + PR_OFFSET_POINT + w));
        g::charge(6);
        if (!gx::call4(kSoundRequest, 0x800B3F8Cu, 3, at, delay, 0)) return;
      }
    }
  }
  g::pc(0x800B3F98u);
  const u32 p = rec + PR_OFFSET_POINT;
  g::r(g::S1, p);
  if (!stop_if_negative(c, 0x800B3FA0u)) return;
  if (!common_request(c, p, 0x800B3FB8u, 0x800B3FD0u)) return;
  g::pc(0x800B3FDCu);
  fr.restore(g::S1, 36);
  fr.restore(g::S0, 32);
  g::charge(5);
  fr.pop();
  g::ret();
}

// a0 = player record: while its cue counter is positive, the character's
// cue of entry 2 or 3.
GUEST_ROUTINE(800B3FF4, 800B40C0, 0x800B40C0u) {
  if (gx::run_on(pc, 0x800B40C0u, kViewVoice)) return;
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::A1, rec);
  g::pc(0x800B4008u);
  g::charge(8);  // the frame, a1 := a0 and the counter's test
  if (g::rds16(rec + PR_SHOTS) <= 0) {
    gx::skips(10 + 11 + 5 + 12);  // the cue's code and its request
  } else {
    u32 table, flags;
    character(rec, &table, &flags);
    const u32 c = (flags & 0x04u) ? g::rd16(table + 4u) : g::rd16(table + 6u);
    g::charge(11);  // the entry's choice (the split between the steps is an estimate)
    g::pc(0x800B406Cu);
    const u32 p = rec + PR_OFFSET_POINT;
    g::r(g::S1, p);
    if (!stop_if_negative(c, 0x800B407Cu)) return;
    if (!common_request(c, p, 0x800B4090u, 0x800B40A4u)) return;
  }
  g::pc(0x800B40ACu);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(4);  // ra, s1 and s0 back, the frame released; the return's pair charged by the call
  fr.pop();
  g::ret();
}

// Entry 1 of the side setting's voice table at the view origin; no switch
// test, no channel choice.
GUEST_ROUTINE(800B40C4, 800B4134, 0x800B4134u) {
  if (gx::run_on(pc, 0x800B4134u, kVoiceEntry)) return;
  gx::frame fr(40, 32);
  g::pc(0x800B40CCu);
  const u32 c = g::rd16(g::rd8(kSideSetting) != 0 ? kVoices1 + 2u : kVoices0 + 2u);
  const u32 at = fr.sp() + 16u;
  for (u32 w = 0; w < 12; w += 4) g::wr32(at + w, g::rd32(kCameraOrigin + w));
  g::charge(18);  // the frame, the code and the position (the split is an estimate)
  if (!gx::call4(kSoundRequest, 0x800B411Cu, u32(half(c)), at, 0, 0)) return;
  g::pc(0x800B4128u);
  g::charge(3);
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
  g::pc(0x800B4150u);
  const u32 c = g::rd16((g::r(g::A0) == 0 ? kVoices0 : kVoices1) + 2u * g::r(g::A1));
  g::charge(15);  // the frame and the code (the split between the steps is an estimate)
  if (!stop_if_negative(c, 0x800B4184u)) return;
  if (!common_request(c, p, 0x800B41A0u, 0x800B41B0u)) return;
  g::pc(0x800B41BCu);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}
