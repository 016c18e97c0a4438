// Two-word script commands that start colour effects for the selected
// players on both linked cabinets: the timed depth-table colour transition
// (which also records the side's curve and count) and the four screen fades.
#include <array>

#include "guest/action_commands/action_commands.h"
#include "guest/program_addresses.h"

using namespace action_commands;

namespace {

constexpr u32 kDepthEncoder = 0x800B20C0u;
using prog::kColourTable;
constexpr u32 kSidePair1 = 0x8033A768u, kSidePair2 = 0x8033A76Au;
constexpr u32 kFrameSize = 32, kRaSlot = 24, kArg = 16;

// The fade commands' steps are estimates (only the ranges are given), in
// their order: the frame 2 (sp, ra), the command's words 6 (the pointer and
// the two words' loads), the mask 6, the values 2 (the frames; with a limit
// 5: the colour's mask and the limit too), the link test 5, the other
// record's test 15, the message 9 (the block 5, the queue's moves 4) and its
// call's pair, the answer's test 2, this cabinet's test 14, the fade's moves
// 2 (3 with a limit) and its pair, the script's step 4, the close 3 and the
// return's pair. The words each range holds beyond them are shared out over
// the steps by their words, so that a path charges only the shares of the
// steps it runs; the calls stand where that layout puts them.
constexpr std::array<gx::step, 15> fade_steps(bool limited) {
  return {{
      {.name = "frame", .fixed = 2},
      {.name = "words", .words = 6},
      {.name = "mask", .words = 6},
      {.name = "values", .words = limited ? 5 : 2},
      {.name = "send_test", .words = 5},
      {.name = "other_test", .words = 15},
      {.name = "message", .words = 5 + 4},
      {.name = "message_call", .fixed = 2},
      {.name = "answer_test", .words = 2},
      {.name = "local_test", .words = 14},
      {.name = "local", .words = limited ? 3 : 2},
      {.name = "local_call", .fixed = 2},
      {.name = "step", .words = 4},
      {.name = "close", .words = 3},
      {.name = "return", .fixed = 2},
  }};
}
constexpr gx::layout kFadeDown = gx::lay_out({.first = 0x800C7610u, .last = 0x800C7760u}, fade_steps(false));
constexpr gx::layout kFadeUp = gx::lay_out({.first = 0x800C7764u, .last = 0x800C78B4u}, fade_steps(false));
constexpr gx::layout kLimitedDown = gx::lay_out({.first = 0x800C78B8u, .last = 0x800C7A28u}, fade_steps(true));
constexpr gx::layout kLimitedUp = gx::lay_out({.first = 0x800C7A2Cu, .last = 0x800C7B9Cu}, fade_steps(true));
static_assert(gx::same_steps(kFadeDown, kLimitedDown));
using fade_lay = gx::laid_member<kFadeDown>;

// One fade command: its layout, encoder and fade routine, and whether the
// colour word carries a strength limit in its top byte.
struct fade_form {
  const gx::layout& layout;
  u32 encoder, fade;
  bool limited;
};

void fade_command(const fade_form& form) {
  const fade_lay lay{form.layout};
  const u32 blk = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  lay.run("frame");
  const u32 p = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
  const u32 w0 = g::rd32(p), w1 = g::rd32(p + 4);
  lay.run("words");
  const u32 mask = selection_mask(w0);
  lay.run("mask");
  const u32 frames = (w0 >> 16) & 0xFFu;
  const u32 colour = form.limited ? (w1 & 0x00FFFFFFu) : w1;
  const u32 limit = w1 >> 24;
  lay.run("values");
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
  auto local = [&](u32 site) {
    return form.limited ? gx::call3(form.fade, site, colour, frames, limit)
                        : gx::call2(form.fade, site, colour, frames);
  };
  if (!mirrored_command(lay, blk, mask, form.encoder, arg, 8, fill, local)) return;
  g::pc(lay.at("close"));
  fr.pop();
  lay.run("close");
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
GUEST_ROUTINE(800C7610, 800C7760) {
  fade_command({.layout = kFadeDown, .encoder = 0x800B1DA0u, .fade = prog::kFadeDown, .limited = false});
}
// Fade from the picture up to the colour.
GUEST_ROUTINE(800C7764, 800C78B4) {
  fade_command({.layout = kFadeUp, .encoder = 0x800B1E5Cu, .fade = prog::kFadeUp, .limited = false});
}
// Downward fade with a strength limit.
GUEST_ROUTINE(800C78B8, 800C7A28) {
  fade_command({.layout = kLimitedDown, .encoder = 0x800B1F18u, .fade = 0x800917E0u, .limited = true});
}
// Upward fade with a strength limit.
GUEST_ROUTINE(800C7A2C, 800C7B9C) {
  fade_command({.layout = kLimitedUp, .encoder = 0x800B1FECu, .fade = 0x8009186Cu, .limited = true});
}
