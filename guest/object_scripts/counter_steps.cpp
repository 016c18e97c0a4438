// Script commands that step a counter of the object itself or of another
// object named by its key; a shared object first asks the other cabinet to
// make the same step on its copy.
#include <array>

#include "guest/object_scripts/object_scripts.h"
#include "guest/program_addresses.h"

using namespace object_scripts;

namespace {

constexpr u32 kEncode47 = 0x800AF5ECu, kEncode48 = 0x800AF614u;  // +1: halfword, byte counter
constexpr u32 kEncode49 = 0x800AF6FCu, kEncode4A = 0x800AF730u;  // +amount
using prog::kEmptyMessageIdText;
constexpr u32 kRefusedText = 0x802C3CFCu;

// The words of a member's steps (an estimate: the description gives only
// the range): the entry (the frame, the command's words and the key's
// tests) 10, 12 with the amount's shift and mask; the own counter's step 8;
// the shared test 4; the argument block and the encoder 8; the queue's four
// moves and its call; the queue's answer test 2; the refusal's report call
// (the amount form only: its two moves and pair); the search's move 1 and
// its call; the index's test 3; the target's step 8; the pointer's advance
// and the frame's close 5; the return's pair. The steps but the calls and
// the return hold the range's other words (53 of the 112, 58 of the 123) as
// their shares, in proportion to their own. The calls' places follow from
// these words.
constexpr std::array<gx::step, 13> counter_steps(bool by_amount) {
  return {{
      {.name = "entry", .words = by_amount ? 12 : 10},
      {.name = "own", .words = 8},
      {.name = "share", .words = 4},
      {.name = "block", .words = 8},
      {.name = "queue_call", .fixed = 4 + 2},
      {.name = "answer", .words = 2},
      {.name = "report_call", .fixed = by_amount ? 2 + 2 : 0},
      {.name = "find", .words = 1},
      {.name = "find_call", .fixed = 2},
      {.name = "index", .words = 3},
      {.name = "target", .words = 8},
      {.name = "end", .words = 5},
      {.name = "return_pair", .fixed = 2},
  }};
}
constexpr gx::layout kByOne = gx::lay_out({.first = 0x800B8398u, .last = 0x800B8554u}, counter_steps(false));
constexpr gx::layout kByAmount = gx::lay_out({.first = 0x800B8558u, .last = 0x800B8740u}, counter_steps(true));

// The shared step, laid out by `L`; `by_amount` selects the amount form
// (bits 16-23 of the command word, no waiting on a refused message).
template <const gx::layout& L>
void counter_step(bool by_amount) {
  constexpr gx::laid<L> lay;
  gx::frame fr(32, 28);
  const u32 b = g::r(g::A0);
  const u32 w0 = g::rd32(cmd(b)), key = g::rd32(cmd(b) + 4);
  const u32 select = (w0 >> 12) & 1u;
  const u32 amount = by_amount ? (w0 >> 16) & 0xFFu : 1u;
  lay.run("entry");
  if (key == 0xFFFFFFFFu || key == g::rd32(b + in_block(REC_DESCRIPTOR))) {
    step_counter(b, select, amount);
    lay.lead("own");              // the own step's share
    lay.skip("share", "target");  // the other object's steps 3-5
  } else {
    lay.skip("own");  // the own counter's step
    lay.run("share");
    if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
      const u32 arg = fr.sp() + 16;
      g::wr16(arg, g::rd16(key));
      if (by_amount) g::wr8(arg + 2, u8(amount));
      const u32 enc = by_amount ? (select ? kEncode4A : kEncode49) : (select ? kEncode48 : kEncode47);
      lay.run("block");
      if (!gx::call4(kLinkQueue, lay.site("queue_call", 4), enc, arg, 0, 0x01000020u)) return;
      lay.run("answer");
      if (g::rs(g::V0) < 0) {
        if (!by_amount) {
          // The whole command runs again next frame.
          lay.skip("find", "end");  // steps 4 to 6
          fr.pop();
          g::ret();
          return;
        }
        if (!gx::call2(kEmptyMessageIdText, lay.site("report_call", 2), u32(s32(g::rds16(b + in_block(REC_ID)))),
                       kRefusedText))
          return;
      } else {
        lay.skip("report_call");
      }
    } else {
      lay.skip("block", "report_call");  // the message's queueing
    }
    lay.lead("find");  // the find's share, before its move
    if (!gx::call1(kFindByKey, lay.site("find", 1), key)) return;
    const s16 i = s16(g::r(g::V0));
    lay.run("index");
    if (i >= 0) {
      step_counter(body_of(i), select, amount);
      lay.lead("target");  // the target's step's share
    } else {
      lay.skip("target");  // the target's step
    }
  }
  advance(b, 8);
  lay.run("end");
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800B8398, 800B8554) { counter_step<kByOne>(false); }
GUEST_ROUTINE(800B8558, 800B8740) { counter_step<kByAmount>(true); }
