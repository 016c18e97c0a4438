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
// The split of the 116 words is an estimate (only the range is given): the
// frame 2 (sp, ra), the command's words 6 (the pointer and the two words'
// loads), the mask 6, the side set 18, the link test 5, the message 16 (the
// block 8, the queue's moves 4 and its pair, the answer's test 2), each
// side's pair 5, this cabinet's test 14, the transition 14 (the colour 8,
// its moves 4 and its pair), the script's step 4, the close 3 and the
// return's pair. The 16 words the steps leave of the range are shared out
// over them by their words, so that a path charges only the shares of the
// steps it runs. The call sites stand where that layout puts them.
constexpr gx::step kDepthSteps[] = {
    {.name = "frame", .fixed = 2},
    {.name = "words", .words = 6},
    {.name = "mask", .words = 6},
    {.name = "side_set", .words = 18},
    {.name = "send_test", .words = 5},
    {.name = "message", .words = 8 + 4},  // the block, the queue's moves
    {.name = "message_call", .fixed = 2},
    {.name = "answer_test", .words = 2},
    {.name = "side1", .words = 5},
    {.name = "side2", .words = 5},
    {.name = "local_test", .words = 14},
    {.name = "transition", .words = 8 + 4},  // the colour, the moves
    {.name = "transition_call", .fixed = 2},
    {.name = "step", .words = 4},
    {.name = "close", .words = 3},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kDepth = gx::lay_out({.first = 0x800C70E4u, .last = 0x800C72B0u}, kDepthSteps);

GUEST_ROUTINE(800C70E4, 800C72B0) {
  constexpr gx::laid<kDepth> lay;
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  lay.run("frame");
  const u32 p = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
  const u32 w0 = g::rd32(p), w1 = g::rd32(p + 4);
  lay.run("words");
  const u32 mask = selection_mask(w0);
  lay.run("mask");
  lay.lead("side_set");  // its share; the side set charges its own words
  const u32 s = side_set(w0);
  if (s == 0) lay.skip("send_test", "transition_call");  // the sides' part
  if (s != 0) {
    lay.lead("send_test");
    if (!link_send_ok(blk)) {
      lay.skip("message", "answer_test");
    } else {
      const u32 arg = fr.sp() + kArg;
      g::wr32(arg, s - 1);
      g::wr8(arg + 4, u8(w1));
      g::wr8(arg + 5, u8(w1 >> 16));
      g::wr8(arg + 6, u8(w0 >> 16));
      lay.lead("message", 8);
      if (!queue_message(kDepthEncoder, arg, lay.at("message_call"))) return;
      g::pc(lay.at("answer_test"));
      lay.run("answer_test");
      if (s32(g::r(g::V0)) < 0) {
        lay.skip("side1", "step");  // the pairs, the local step, the pointer's step
        fr.pop();
        lay.run("close");
        g::ret();
        return;
      }
    }
    if (s & 1u) {
      g::wr8(kSidePair1, u8(w1));
      g::wr8(kSidePair1 + 1, u8(w1 >> 16));
      lay.run("side1");
    } else {
      lay.skip("side1");
    }
    if (s & 2u) {
      g::wr8(kSidePair2, u8(w1));
      g::wr8(kSidePair2 + 1, u8(w1 >> 16));
      lay.run("side2");
    } else {
      lay.skip("side2");
    }
    lay.lead("local_test");  // its share; the record's word charges its own words
    if (local_flags() & mask) {
      const u32 colour = g::rd32(kColourTable + 4u * ((w1 >> 4) & 0xFu));
      lay.lead("transition", 8);
      if (!gx::call4(prog::kDepthFade, lay.at("transition_call"), w1 & 0xFu, (w1 >> 16) & 0xFFu, colour,
                     (w0 >> 16) & 0xFFu))
        return;
    } else {
      lay.skip("transition", "transition_call");
    }
  }
  g::pc(lay.at("step"));
  lay.lead("step");  // its share; the step charges its own words
  advance_script(blk, 8);
  fr.pop();
  lay.run("close");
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
