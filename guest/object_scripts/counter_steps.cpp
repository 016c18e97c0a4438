// Script commands that step a counter of the object itself or of another
// object named by its key; a shared object first asks the other cabinet to
// make the same step on its copy.
#include "guest/object_scripts/object_scripts.h"
#include "guest/program_addresses.h"

using namespace object_scripts;

namespace {

constexpr u32 kEncode47 = 0x800AF5ECu, kEncode48 = 0x800AF614u;  // +1: halfword, byte counter
constexpr u32 kEncode49 = 0x800AF6FCu, kEncode4A = 0x800AF730u;  // +amount
using prog::kEmptyMessageIdText;
constexpr u32 kRefusedText = 0x802C3CFCu;

// The shared step; `by_amount` selects the amount form (bits 16-23 of the
// command word, no waiting on a refused message). `first` is what its
// member charges up to the key's test. The split between the steps is an
// estimate (no addresses inside): the words of the range beyond the steps
// charged below are charged with the first, from the entry. The calls'
// places are laid out from these estimates, word after word: the own step
// (8), the share's test (4), the block (8) and the queue's moves (4), its
// call; the answer's test (2), the report's moves (2) and call, the find's
// move and call.
void counter_step(u32 start, bool by_amount, int first) {
  gx::frame fr(32, 28);
  const u32 b = g::r(g::A0);
  const auto word = [start](int w) { return start + 4 * u32(w); };
  const u32 w0 = g::rd32(cmd(b)), key = g::rd32(cmd(b) + 4);
  const u32 select = (w0 >> 12) & 1u;
  const u32 amount = by_amount ? (w0 >> 16) & 0xFFu : 1u;
  const int report = by_amount ? 4 : 0;  // the refusal's report call
  g::charge(first);
  if (key == 0xFFFFFFFFu || key == g::rd32(b + in_block(REC_DESCRIPTOR))) {
    step_counter(b, select, amount);
    gx::skips(34 + report);  // the other object's steps 3-5
  } else {
    gx::skips(8);  // the own counter's step
    g::charge(4);
    if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
      const u32 arg = fr.sp() + 16;
      g::wr16(arg, g::rd16(key));
      if (by_amount) g::wr8(arg + 2, u8(amount));
      const u32 enc = by_amount ? (select ? kEncode4A : kEncode49) : (select ? kEncode48 : kEncode47);
      g::charge(8);
      if (!gx::call4(kLinkQueue, word(first + 24), enc, arg, 0, 0x01000020u)) return;
      g::charge(2);
      if (g::rs(g::V0) < 0) {
        if (!by_amount) {
          // The whole command runs again next frame.
          gx::skips(19);  // steps 4 to 6
          fr.pop();
          g::ret();
          return;
        }
        if (!gx::call2(kEmptyMessageIdText, word(first + 30), u32(s32(g::rds16(b + in_block(REC_ID)))), kRefusedText))
          return;
      } else {
        gx::skips(report);
      }
    } else {
      gx::skips(16 + report);  // the message's queueing
    }
    if (!gx::call1(kFindByKey, word(first + 29 + report), key)) return;
    const s16 i = s16(g::r(g::V0));
    g::charge(3);
    if (i >= 0)
      step_counter(body_of(i), select, amount);
    else
      gx::skips(8);  // the target's step
  }
  advance(b, 8);
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800B8398, 800B8554) { counter_step(0x800B8398u, false, 63); }
GUEST_ROUTINE(800B8558, 800B8740) { counter_step(0x800B8558u, true, 70); }
