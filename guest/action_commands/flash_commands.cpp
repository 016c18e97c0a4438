// One-word script commands mirrored on both linked cabinets: a timed screen
// flash and a timed per-frame routine of the player record, each with the
// receiving routine that the other cabinet runs for the link message.
#include <array>

#include "guest/action_commands/action_commands.h"
#include "guest/program_addresses.h"

using namespace action_commands;

namespace {

constexpr u32 kFlashColours = 0x80240C90u;   // four colour words
constexpr u32 kFrameRoutines = 0x80240CE8u;  // four routine addresses
constexpr u32 kFlashEncoder = 0x800B19DCu;
constexpr u32 kRoutineEncoder = 0x800B1A2Cu;
using prog::kRegisterCallback;
constexpr u32 kFrameSize = 32, kRaSlot = 24, kArg = 16;

// The flash of a flash byte: colour index in bits 6-7, frames in bits 0-5.
bool start_flash(u32 f, u32 site) {
  const u32 colour = g::rd32(kFlashColours + ((f >> 4) & 0xCu));
  g::charge(5);
  return gx::call2(prog::kTimedFlash, site, colour, f & 0x3Fu);
}
// The per-frame routine of a routine value: index in bits 14-15, frames in bits 0-13.
bool start_routine(u32 v, u32 site) {
  const u32 routine = g::rd32(kFrameRoutines + ((v >> 12) & 0xCu));
  g::charge(5);
  return gx::call2(kRegisterCallback, site, routine, v & 0x3FFFu);
}

// The one-word commands' steps are estimates (only the ranges are given),
// in their order: the frame 2 (sp, ra), the command word 4 (the pointer's
// and the word's loads), the value 2 (a value of 16 bits needs no mask: 1),
// the mask 6, the link test 5, the other record's test 15, the message 5
// (the block 1, the queue's moves 4) and its call's pair, the answer's test
// 2, this cabinet's test 14, the local step 7 (the value's table read 5, the
// call's moves 2) and its pair, the script's step 4, the close 3 and the
// return's pair. The words each range holds beyond them are shared out over
// the steps by their words, so that a path charges only the shares of the
// steps it runs; the calls stand where that layout puts them.
constexpr std::array<gx::step, 15> one_word_steps(int value_words) {
  return {{
      {.name = "frame", .fixed = 2},
      {.name = "word", .words = 4},
      {.name = "value", .words = value_words},
      {.name = "mask", .words = 6},
      {.name = "send_test", .words = 5},
      {.name = "other_test", .words = 15},
      {.name = "message", .words = 1 + 4},
      {.name = "message_call", .fixed = 2},
      {.name = "answer_test", .words = 2},
      {.name = "local_test", .words = 14},
      {.name = "local", .words = 5 + 2},
      {.name = "local_call", .fixed = 2},
      {.name = "step", .words = 4},
      {.name = "close", .words = 3},
      {.name = "return", .fixed = 2},
  }};
}
constexpr gx::layout kFlash = gx::lay_out({.first = 0x800C7BD8u, .last = 0x800C7D28u}, one_word_steps(2));
constexpr gx::layout kRoutine = gx::lay_out({.first = 0x800C7D64u, .last = 0x800C7EB0u}, one_word_steps(1));
static_assert(gx::same_steps(kFlash, kRoutine));
using one_word_lay = gx::laid_member<kFlash>;

// A one-word command whose value (bits 16 and up, under `value_mask`) is mirrored
// through `encoder` and acted on here through `act`.
template <class Act>
void one_word_mirrored(const gx::layout& member, u32 encoder, u32 value_mask, Act act) {
  const one_word_lay lay{member};
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  lay.run("frame");
  const u32 w = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  lay.run("word");
  const u32 v = (w >> 16) & value_mask;
  lay.run("value");
  const u32 mask = selection_mask(w);
  lay.run("mask");
  auto fill = [&](u32 a) {
    g::wr32(a, v);
    g::charge(1);
  };
  auto local = [&](u32 site) { return act(v, site); };
  if (!mirrored_command(lay, blk, mask, encoder, fr.sp() + kArg, 4, fill, local)) return;
  g::pc(lay.at("close"));
  fr.pop();
  lay.run("close");
  g::ret();
}

// A receiving routine: acts on the value without a player test. Its frame
// (2 words), the act from +8 with its call at +0x24, the ra's reload (1):
// an estimate, and the places laid out from it.
template <class Act>
void received(u32 at, Act act) {
  const u32 v = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(2);
  g::pc(at + 8);
  if (!act(v, at + 0x24)) return;
  fr.pop();
  g::charge(1);
  g::ret();
}

}  // namespace

// The flash that the other cabinet sends.
GUEST_ROUTINE(800C7BA0, 800C7BD4) { received(0x800C7BA0u, start_flash); }

// The flash command.
GUEST_ROUTINE(800C7BD8, 800C7D28) { one_word_mirrored(kFlash, kFlashEncoder, 0xFFu, start_flash); }

// The per-frame routine that the other cabinet sends.
GUEST_ROUTINE(800C7D2C, 800C7D60) { received(0x800C7D2Cu, start_routine); }

// The per-frame-routine command.
GUEST_ROUTINE(800C7D64, 800C7EB0) { one_word_mirrored(kRoutine, kRoutineEncoder, 0xFFFFu, start_routine); }
