// One-word script commands mirrored on both linked cabinets: a timed screen
// flash and a timed per-frame routine of the player record, each with the
// receiving routine that the other cabinet runs for the link message.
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

// A one-word command whose value (bits 16 and up, under `value_mask`) is mirrored
// through `encoder` and acted on here through `act`.
template <class Act>
void one_word_mirrored(u32 at, u32 encoder, u32 value_mask, Act act) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 w = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  const u32 v = (w >> 16) & value_mask;
  const u32 mask = selection_mask(w);
  // The split between the steps is an estimate: the frame, the command word,
  // the value (a masked value takes one word more) and the mask 24 words,
  // from the entry; the places of the steps after them are laid out from
  // the estimates, word after word: the link test (5), the other record's
  // test (15), the block (1) and the queue's moves (4), its call; the local
  // step's call after the value's table read (5) and its two moves.
  const int head = value_mask == 0xFFu ? 24 : 23;
  g::charge(head);
  const u32 site = at + 4 * u32(head + 5 + 15 + 1 + 4);
  auto fill = [&](u32 a) {
    g::wr32(a, v);
    g::charge(1);
  };
  auto local = [&]() { return act(v, site + 0x64); };
  if (!mirrored_command(blk, mask, encoder, fr.sp() + kArg, site, 4, fill, local, 1, 5 + 4)) return;
  fr.pop();
  g::charge(3);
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
GUEST_ROUTINE(800C7BD8, 800C7D28) { one_word_mirrored(0x800C7BD8u, kFlashEncoder, 0xFFu, start_flash); }

// The per-frame routine that the other cabinet sends.
GUEST_ROUTINE(800C7D2C, 800C7D60) { received(0x800C7D2Cu, start_routine); }

// The per-frame-routine command.
GUEST_ROUTINE(800C7D64, 800C7EB0) { one_word_mirrored(0x800C7D64u, kRoutineEncoder, 0xFFFFu, start_routine); }
