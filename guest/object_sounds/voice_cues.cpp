// The player characters' voice cues: a code picked from the character's
// voice table by its flag byte, requested at the player's position (with a
// delayed cue for this cabinet's player), at the view origin, or by index.
#include "guest/object_sounds/object_sounds.h"

using namespace object_sounds;

namespace {

// The character's voice table and flag byte by bit 1 of the player flags:
// the step's words from `first` to `last`.
struct character_step {
  gx::required<u32> first, last;
};
void character(u32 rec, u32* table, u32* flags, const character_step& s) {
  const bool second = (g::rd32(rec + PR_FLAGS) & player_record::kSecondSetBit) != 0;
  *table = second ? kVoices1 : kVoices0;
  *flags = g::rd8(second ? kCharFlags1 : kCharFlags0);
  gx::stretch(s.first, s.last);
}

// A negative code stops every sound first (its request then does nothing):
// the test from `first` up to the stop call's jal at `site`, which a code of
// 0 or more branches over. The caller's next stretch starts at site + 8.
struct stop_step {
  gx::required<u32> first, site;
};
[[nodiscard]] bool stop_if_negative(u32 c, const stop_step& s) {
  gx::stretch(s.first, s.site - 4);
  if (half(c) < 0) return g::call(kStopAll, s.site);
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
  gx::stretch(0x800B3EC8u, 0x800B3ED8u);  // the frame, s1 := a0
  g::pc(0x800B3EDCu);
  u32 c = 1;
  gx::stretch(0x800B3EDCu, 0x800B3EE4u);  // c := 1 and the counter's test
  if (g::rds16(rec + PR_SHOTS) != 0) {
    u32 table, flags;
    character(rec, &table, &flags, {.first = 0x800B3EE8u, .last = 0x800B3F20u});
    c = (flags & 0x04u) ? g::rd16(table + 4u) : (flags & 0x08u) ? g::rd16(table + 2u) : g::rd16(table);
    gx::stretch(0x800B3F24u, 0x800B3F4Cu);  // the entry by bits 0x04 and 0x08, the test of bit 0x10
    if ((flags & 0x10u) == 0) {
      if (!g::call(kRandomByte, 0x800B3F50u)) return;
      g::pc(0x800B3F58u);
      const u32 delay = 43u + (g::r(g::V0) & 15u);
      gx::stretch(0x800B3F58u, 0x800B3F5Cu);  // the delay from the draw
      // The side and switch tests up to the delayed cue's jal at 0x800B3F8C;
      // either failing leaves the step for step 8.
      gx::stretch(0x800B3F60u, 0x800B3F88u);
      if (player_record::is_local(g::rd32(rec + PR_FLAGS), g::rd32(player_record::kLocalIndex)) &&
          switch_of(kObjectSwitch) != 0) {
        // The delayed cue sounds at the player's position: the frame words
        // handed to the request are filled with it first.
        const u32 at = fr.sp() + 16u;
        for (u32 w = 0; w < 12; w += 4) g::wr32(at + w, g::rd32(rec + PR_OFFSET_POINT + w));
        g::r(g::A0, 3);
        g::r(g::A1, at);
        g::r(g::A2, delay);
        g::r(g::A3, 0);
        if (!g::call(kSoundRequest, 0x800B3F8Cu)) return;
        gx::stretch(0x800B3F94u, 0x800B3F94u);
      }
    }
  }
  g::pc(0x800B3F98u);
  const u32 p = rec + PR_OFFSET_POINT;
  g::r(g::S1, p);
  if (!stop_if_negative(c, {.first = 0x800B3F98u, .site = 0x800B3FA0u})) return;
  // The stop step's last word, then the request of step 9.
  const request_step request{
      .first = 0x800B3FA8u, .choice_site = 0x800B3FB8u, .request_site = 0x800B3FD0u, .last = 0x800B3FD8u};
  if (!request_at(request, c, p)) return;
  g::pc(0x800B3FDCu);
  fr.restore(g::S1, 36);
  fr.restore(g::S0, 32);
  fr.pop();
  gx::exit_stretch(0x800B3FDCu, 0x800B3FF0u);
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
  gx::stretch(0x800B3FF4u, 0x800B4004u);  // the frame, a1 := a0
  g::pc(0x800B4008u);
  gx::stretch(0x800B4008u, 0x800B4010u);  // the counter's test
  if (g::rds16(rec + PR_SHOTS) > 0) {
    u32 table, flags;
    character(rec, &table, &flags, {.first = 0x800B4014u, .last = 0x800B404Cu});
    const u32 c = (flags & 0x04u) ? g::rd16(table + 4u) : g::rd16(table + 6u);
    gx::stretch(0x800B4050u, 0x800B4068u);  // the entry by bit 0x04
    g::pc(0x800B406Cu);
    const u32 p = rec + PR_OFFSET_POINT;
    g::r(g::S1, p);
    if (!stop_if_negative(c, {.first = 0x800B406Cu, .site = 0x800B407Cu})) return;
    const request_step request{
        .first = 0x800B4084u, .choice_site = 0x800B4090u, .request_site = 0x800B40A4u, .last = 0x800B40A8u};
    if (!request_at(request, c, p)) return;
  }
  g::pc(0x800B40ACu);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  fr.pop();
  gx::exit_stretch(0x800B40ACu, 0x800B40C0u);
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
  // The frame and the code, the copied view origin, the request's
  // arguments up to its jal at 0x800B411C.
  gx::stretch(0x800B40C4u, 0x800B4118u);
  g::r(g::A0, u32(half(c)));
  g::r(g::A1, at);
  g::r(g::A2, 0);
  g::r(g::A3, 0);
  if (!g::call(kSoundRequest, 0x800B411Cu)) return;
  g::pc(0x800B4124u);
  fr.pop();
  gx::exit_stretch(0x800B4124u, 0x800B4134u);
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
  gx::stretch(0x800B4138u, 0x800B414Cu);  // the frame, s1 := a2
  g::pc(0x800B4150u);
  const u32 c = g::rd16((g::r(g::A0) == 0 ? kVoices0 : kVoices1) + 2u * g::r(g::A1));
  gx::stretch(0x800B4150u, 0x800B4178u);  // the entry of the chosen table
  if (!stop_if_negative(c, {.first = 0x800B417Cu, .site = 0x800B4184u})) return;
  const request_step request{
      .first = 0x800B418Cu, .choice_site = 0x800B41A0u, .request_site = 0x800B41B0u, .last = 0x800B41B8u};
  if (!request_at(request, c, p)) return;
  g::pc(0x800B41BCu);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  fr.pop();
  gx::exit_stretch(0x800B41BCu, 0x800B41D0u);
  g::ret();
}
