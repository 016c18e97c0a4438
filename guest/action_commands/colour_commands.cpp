// Two-word script commands that start colour effects for the selected
// players on both linked cabinets: the timed depth-table colour transition
// (which also records the side's curve and count) and the four screen fades.
#include "guest/action_commands/action_commands.h"
#include "guest/program_addresses.h"

using namespace action_commands;

namespace {

constexpr u32 kDepthEncoder = 0x800B20C0u;
using prog::kColourTable;
constexpr u32 kSidePair1 = 0x8033A768u, kSidePair2 = 0x8033A76Au;
constexpr u32 kFrameSize = 32, kRaSlot = 24, kArg = 16;

// One fade command: its encoder and fade routine, and whether the colour
// word carries a strength limit in its top byte.
struct fade_form {
  u32 at, encoder, fade;
  bool limited;
};

void fade_command(const fade_form& form) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 p = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
  const u32 w0 = g::rd32(p), w1 = g::rd32(p + 4);
  const u32 mask = selection_mask(w0);
  const u32 frames = (w0 >> 16) & 0xFFu;
  const u32 colour = form.limited ? (w1 & 0x00FFFFFFu) : w1;
  const u32 limit = w1 >> 24;
  // The split between the steps is an estimate: the frame, the command's
  // words, the mask, the frames and the colour 25 words (32 with a limit),
  // from the entry; the places of the steps after them are laid out from
  // the estimates, word after word: the link test, the other record's test
  // (15), the block (5) and the queue's moves (4), its call.
  const int head = form.limited ? 32 : 25;
  g::charge(head);
  const u32 site = form.at + 4 * u32(head + 5 + 15 + 5 + 4);
  const u32 arg = fr.sp() + kArg;
  auto fill = [&](u32 a) {
    g::wr32(a, colour);
    if (form.limited) {
      g::wr8(a + 4, u8(limit));
      g::wr8(a + 5, u8(frames));
    } else {
      g::wr8(a + 4, u8(frames));
    }
    g::charge(5);
  };
  auto local = [&]() {
    return form.limited ? gx::call3(form.fade, site + 0x54, colour, frames, limit)
                        : gx::call2(form.fade, site + 0x50, colour, frames);
  };
  if (!mirrored_command(blk, mask, form.encoder, arg, site, 8, fill, local, 5, form.limited ? 5 : 4)) return;
  fr.pop();
  g::charge(3);
  g::ret();
}

}  // namespace

// The depth-table colour transition: sent whenever a player is selected,
// with the side set; the side byte pairs recorded; started here for this
// cabinet's selected player.
GUEST_ROUTINE(800C70E4, 800C72B0) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 p = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
  const u32 w0 = g::rd32(p), w1 = g::rd32(p + 4);
  const u32 mask = selection_mask(w0);
  // The split between the steps is an estimate: the frame, the command's
  // words and the mask 30 words; the sides' part 59 (the link test 5, the
  // message 16, each side's pair 5, this cabinet's test 14, the colour and
  // the transition's call 14), the side set's 18 words between them; the
  // places of the steps are laid out from these estimates, word after word.
  g::charge(30);
  const u32 s = side_set(w0);
  if (s == 0) gx::skips(59);  // the sides' part
  if (s != 0) {
    if (!link_send_ok(blk)) {
      gx::skips(16);  // the message
    } else {
      const u32 arg = fr.sp() + kArg;
      g::wr32(arg, s - 1);
      g::wr8(arg + 4, u8(w1));
      g::wr8(arg + 5, u8(w1 >> 16));
      g::wr8(arg + 6, u8(w0 >> 16));
      g::charge(8);
      if (!queue_message(kDepthEncoder, arg, 0x800C71E8u)) return;
      g::pc(0x800C71F0u);
      g::charge(2);
      if (s32(g::r(g::V0)) < 0) {
        gx::skips(5 + 5 + 14 + 14 + 4);  // the pairs, the local step, the pointer's step
        fr.pop();
        g::charge(3);
        g::ret();
        return;
      }
    }
    if (s & 1u) {
      g::wr8(kSidePair1, u8(w1));
      g::wr8(kSidePair1 + 1, u8(w1 >> 16));
      g::charge(5);
    } else {
      gx::skips(5);  // side 1's pair
    }
    if (s & 2u) {
      g::wr8(kSidePair2, u8(w1));
      g::wr8(kSidePair2 + 1, u8(w1 >> 16));
      g::charge(5);
    } else {
      gx::skips(5);  // side 2's pair
    }
    if (local_flags() & mask) {
      const u32 colour = g::rd32(kColourTable + 4u * ((w1 >> 4) & 0xFu));
      g::charge(8);
      if (!gx::call4(prog::kDepthFade, 0x800C7288u, w1 & 0xFu, (w1 >> 16) & 0xFFu, colour, (w0 >> 16) & 0xFFu)) return;
    } else {
      gx::skips(14);  // the colour and the transition's call
    }
  }
  g::pc(0x800C7290u);
  advance_script(blk, 8);
  fr.pop();
  g::charge(3);
  g::ret();
}

// Fade from the colour down to the picture.
GUEST_ROUTINE(800C7610, 800C7760) { fade_command({0x800C7610u, 0x800B1DA0u, prog::kFadeDown, false}); }
// Fade from the picture up to the colour.
GUEST_ROUTINE(800C7764, 800C78B4) { fade_command({0x800C7764u, 0x800B1E5Cu, prog::kFadeUp, false}); }
// Downward fade with a strength limit.
GUEST_ROUTINE(800C78B8, 800C7A28) { fade_command({0x800C78B8u, 0x800B1F18u, 0x800917E0u, true}); }
// Upward fade with a strength limit.
GUEST_ROUTINE(800C7A2C, 800C7B9C) { fade_command({0x800C7A2Cu, 0x800B1FECu, 0x8009186Cu, true}); }
