// Script commands that play a sound at an object's position (here, when the
// sound set allows, and on the other cabinet through a link message), stop
// a sound, request a music track or give a value to the channel settings.
#include "guest/action_commands/action_commands.h"
#include "guest/program_addresses.h"

using namespace action_commands;

namespace {

using prog::kStopAll;
using prog::kCancelRequest;
using prog::kMusicSelect;
using prog::kNumberedSound;
constexpr u32 kSoundEncoder = 0x800AE46Cu;
constexpr u32 kChannelEncoder = 0x800B2250u;
constexpr u32 kSoundMessage = 0x00030003u;    // priority 3, three frames, not acknowledged
constexpr u32 kChannelMessage = 0x00010008u;  // priority 1, eight frames, not acknowledged
constexpr u32 kPosition = 0xB4;               // three words: the object's position
constexpr u32 kFrameSize = 64, kRaSlot = 56, kArg = 16, kLocal = 40;

// The sound set lets this cabinet request sounds and channel settings.
bool sounds_on() {
  g::charge(3);
  return g::rds16(g::rd32(prog::kSoundSet) + 4) != 0;
}

// The part the sound commands share: stop all sounds for a number with bit
// 15 (when `stop_all`), the local request when the sound set allows it, then
// the message for the other cabinet unless the object fails the link-send
// test. `at` is the address of its first word; false while an unwind passes.
// The split between the steps is an estimate: the number's test 3 words and
// the stop's pair 2 (neither where there is no stop-all step), the local
// request 11 after the sound set's test (3), the message 18 after the link
// test (5); the calls' places are laid out from these estimates, word after
// word.
bool play_sound(u32 blk, u32 n, u32 d, u32 pos, u32 arg, bool stop_all, u32 at) {
  const auto word = [at, stop_all](u32 w) { return at + 4 * ((stop_all ? 5 : 0) + w); };
  if (stop_all) {
    g::charge(3);
    if (n & 0x8000u) {
      if (!g::call(kStopAll, at + 12)) return false;
    } else {
      gx::skips(2);  // the stop's pair
    }
  }
  if (sounds_on()) {
    if (!gx::call1(prog::kSoundCodePick, word(4), u32(s32(s16(n))))) return false;
    const u32 c = u32(s32(s16(g::r(g::V0))));
    g::charge(2);
    if (!gx::call4(prog::kSoundRequest, word(12), c, pos, d, 0)) return false;
  } else {
    gx::skips(11);  // the local request
  }
  g::pc(word(14));
  if (!link_send_ok(blk)) {
    gx::skips(18);  // the message
  } else {
    g::wr16(arg, u16(n));
    g::wr32(arg + 4, g::rd32(pos));
    g::wr32(arg + 8, g::rd32(pos + 4));
    g::wr32(arg + 12, g::rd32(pos + 8));
    g::wr16(arg + 16, u16(d));
    g::wr32(arg + 20, 0);
    g::charge(12);
    if (!gx::call4(kLinkQueue, word(35), kSoundEncoder, arg, 0, kSoundMessage)) return false;
  }
  return true;
}

// The delay byte of a command: 0xFF reads as 0 (one word, left out for
// another byte).
u32 delay_of(u32 w) {
  const u32 d = (w >> 8) & 0xFFu;
  if (d != 0xFFu) {
    gx::skips(1);  // the 0 for 0xFF
    return d;
  }
  g::charge(1);
  return 0;
}
// What play_sound runs on its longest path, with and without the stop-all
// step.
constexpr int kPlayWords = 3 + 2 + 3 + 11 + 5 + 18, kPlayWordsNoStop = kPlayWords - 5;

// Ends a command run: the script moves on by `size`.
void finish(const gx::frame& fr, u32 blk, u32 size, u32 at) {
  g::pc(at);
  advance_script(blk, size);
  fr.pop();
  g::charge(3);
  g::ret();
}

}  // namespace

// A sound at the object's position: number and delay from the command.
GUEST_ROUTINE(800C85D0, 800C86E4) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  // The split between the steps is an estimate: the frame and the flag's
  // test 10 words, the command's number and delay 8 and 1; the sound's and
  // the end's places laid out from them.
  g::charge(10);
  if (s32(g::rd32(blk + in_block(OBJ_STATE_FLAGS))) >= 0) {
    const u32 w = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
    g::charge(8);
    if (!play_sound(blk, w >> 16, delay_of(w), blk + kPosition, fr.sp() + kArg, true, 0x800C861Cu)) return;
  } else {
    gx::skips(8 + 1 + kPlayWords);  // the command's sound
  }
  finish(fr, blk, 4, 0x800C86C4u);
}

// A sound at the command's own position (copied to the stack first).
GUEST_ROUTINE(800C86E8, 800C8820) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  // The split between the steps is an estimate: the frame and the flag's
  // test 11 words, the command's number, position copy and delay 16 and 1;
  // the sound's and the end's places laid out from them.
  g::charge(11);
  if (s32(g::rd32(blk + in_block(OBJ_STATE_FLAGS))) >= 0) {
    const u32 cmd = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
    const u32 w = g::rd32(cmd);
    const u32 pos = fr.sp() + kLocal;
    for (u32 i = 0; i < 12; i += 4) g::wr32(pos + i, g::rd32(cmd + 4 + i));
    g::charge(16);
    if (!play_sound(blk, w >> 16, delay_of(w), pos, fr.sp() + kArg, true, 0x800C8758u)) return;
  } else {
    gx::skips(16 + 1 + kPlayWords);  // the command's sound
  }
  finish(fr, blk, 16, 0x800C8800u);
}

// The fixed sound 0x22 at the object's position, without delay.
GUEST_ROUTINE(800C8824, 800C88FC) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  // The split between the steps is an estimate: the frame and the flag's
  // test 9 words; the sound's and the end's places laid out from them.
  g::charge(9);
  if (s32(g::rd32(blk + in_block(OBJ_STATE_FLAGS))) >= 0) {
    if (!play_sound(blk, 0x22, 0, blk + kPosition, fr.sp() + kArg, false, 0x800C8848u)) return;
  } else {
    gx::skips(kPlayWordsNoStop);  // the sound
  }
  finish(fr, blk, 4, 0x800C88DCu);
}

// One of up to three sounds, chosen at random, at the object's position.
// The split of the 108 words is an estimate (only the range is given): the
// frame 2 (sp, ra), the flag's test 4, the sounds' copy 12; the choice (one
// sound 2; two: the random byte's pair and 6; three: its pair and 8); the
// delay 6, the sound 42 (the shared part), the end 7 and the return's pair.
// The 13 words the steps leave of the range are shared out over them by
// their words, so that a path charges only the shares of the steps it runs.
// The call sites stand where that layout puts them.
constexpr gx::step kChoiceSteps[] = {
    {.name = "frame", .fixed = 2},      {.name = "flag_test", .words = 4},
    {.name = "copy", .words = 12},      {.name = "one", .words = 2},
    {.name = "two_call", .fixed = 2},   {.name = "two", .words = 6},
    {.name = "three_call", .fixed = 2}, {.name = "three", .words = 8},
    {.name = "delay", .words = 5 + 1},  {.name = "sound", .words = kPlayWords},
    {.name = "end", .words = 7},        {.name = "return", .fixed = 2},
};
constexpr gx::layout kChoice = gx::lay_out({.first = 0x800C8900u, .last = 0x800C8AACu}, kChoiceSteps);

GUEST_ROUTINE(800C8900, 800C8AAC) {
  constexpr gx::laid<kChoice> lay;
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  lay.run("frame");
  lay.run("flag_test");
  if (s32(g::rd32(blk + in_block(OBJ_STATE_FLAGS))) < 0) {
    lay.skip("copy", "sound");  // the sounds
    lay.lead("end");            // its share; the end charges its own words
    finish(fr, blk, 8, lay.site("end"));
    return;
  }
  const u32 cmd = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
  const u32 sounds = fr.sp() + kLocal;
  const s16 s0 = g::rds16(cmd), s1 = g::rds16(cmd + 4), s2 = g::rds16(cmd + 6);
  g::wr16(sounds, u16(s0));
  g::wr16(sounds + 2, u16(s1));
  g::wr16(sounds + 4, u16(s2));
  lay.run("copy");
  if (s0 == -1) lay.skip("one", "sound");  // the sound
  if (s0 != -1) {
    u32 n;
    if (s1 == -1) {
      n = u16(s0);
      lay.run("one");
      lay.skip("two_call", "three");  // the two- and three-sound choices
    } else if (s2 == -1) {
      lay.skip("one");
      if (!g::call(prog::kRandomByte, lay.at("two_call"))) return;
      const u32 r = g::r(g::V0) & 0xFFu;
      n = r < 128 ? u16(s0) : u16(s1);
      lay.run("two");
      lay.skip("three_call", "three");
    } else {
      lay.skip("one", "two");
      if (!g::call(prog::kRandomByte, lay.at("three_call"))) return;
      const u32 k = (3u * (g::r(g::V0) & 0xFFu)) >> 8;
      n = g::rd16(sounds + 2 * k);
      lay.run("three");
    }
    g::pc(lay.at("delay"));
    const u32 d = delay_of(g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC))));
    lay.lead("delay", 5);
    lay.lead("sound");  // its share; the shared part charges its own words
    if (!play_sound(blk, n, d, blk + kPosition, fr.sp() + kArg, true, lay.site("sound"))) return;
  }
  lay.lead("end");
  finish(fr, blk, 8, lay.site("end"));
}

// Stops the first active request of the command's sound code.
GUEST_ROUTINE(800C8B0C, 800C8B48) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(24, 16);
  // The split between the steps is an estimate: the frame and the code 3
  // words, then the call's moves; its place laid out from them.
  const s32 v = g::rds16(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  g::charge(3);
  if (!gx::call2(kCancelRequest, 0x800C8B20u, u32(v), 0)) return;
  finish(fr, blk, 4, 0x800C8B28u);
}

// Requests the command's music track unless the object is held out.
GUEST_ROUTINE(800C8B4C, 800C8B9C) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(24, 16);
  // The split between the steps is an estimate: the frame and the flag's
  // test 7 words, the track's request 5; the end's place laid out from them.
  g::charge(7);
  if (s32(g::rd32(blk + in_block(OBJ_STATE_FLAGS))) >= 0) {
    const s32 v = g::rds16(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
    g::charge(2);
    if (!gx::call1(kMusicSelect, 0x800C8B74u, u32(v))) return;
  } else {
    gx::skips(5);  // the track's request
  }
  finish(fr, blk, 4, 0x800C8B7Cu);
}

// The command's value to the channel settings, here when the sound set
// allows it and on the other cabinet through message 0x3B.
GUEST_ROUTINE(800C8BA0, 800C8C2C) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(32, 24);
  const s32 v = g::rds16(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  // The split between the steps is an estimate: the frame and the value 8
  // words, the sound set's test 3 and the local call 3, the link test 5 and
  // the message 8; the places laid out from them, word after word.
  g::charge(8);
  if (sounds_on()) {
    if (!gx::call1(kNumberedSound, 0x800C8BD0u, u32(v))) return;
  } else {
    gx::skips(3);  // the local call
  }
  g::pc(0x800C8BD8u);
  if (!link_send_ok(blk)) {
    gx::skips(8);  // the message
  } else {
    const u32 arg = fr.sp() + 16;
    g::wr16(arg, u16(v));
    g::charge(2);
    if (!gx::call4(kLinkQueue, 0x800C8C04u, kChannelEncoder, arg, 0, kChannelMessage)) return;
  }
  finish(fr, blk, 4, 0x800C8C0Cu);
}
