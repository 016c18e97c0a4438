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

// The words of a member's steps, each with its share of the range's words
// that no step names (an estimate: the description gives only the range).
// `entry` the frame, the command's words and the key's tests; `own` the own
// counter's step; `share` the shared test; `block` the argument block and
// the encoder (the queue's four moves apart); `answer` the queue's answer
// test; `find` the search's move; `index` the index's test; `target` the
// target's step; `end` the pointer's advance and the frame's close.
struct counter_words {
  int entry, own, share, block, answer, find, index, target, end;
};

// The shared step; `by_amount` selects the amount form (bits 16-23 of the
// command word, no waiting on a refused message). The calls' places are laid
// out from the estimates, word after word in the steps' order: the entry,
// the own step, the share's test, the block, the queue's moves and call, the
// answer's test, the report's moves and call, the find's move and call, the
// index's test, the target's step, the end.
void counter_step(u32 start, bool by_amount, const counter_words& k) {
  gx::frame fr(32, 28);
  const u32 b = g::r(g::A0);
  const u32 w0 = g::rd32(cmd(b)), key = g::rd32(cmd(b) + 4);
  const u32 select = (w0 >> 12) & 1u;
  const u32 amount = by_amount ? (w0 >> 16) & 0xFFu : 1u;
  const int report = by_amount ? 4 : 0;                          // the refusal's report call
  const int own_share = k.own - 8, target_share = k.target - 8;  // beyond the counter step's own 8
  const int other = k.share + k.block + 4 + 2 + k.answer + report + k.find + 2 + k.index + k.target;
  const u32 queue_site = start + 4u * u32(k.entry + k.own + k.share + k.block + 4);
  const u32 report_site = queue_site + 4u * u32(2 + k.answer + 2);
  const u32 find_site = queue_site + 4u * u32(2 + k.answer + report + k.find);
  g::charge(k.entry);
  if (key == 0xFFFFFFFFu || key == g::rd32(b + in_block(REC_DESCRIPTOR))) {
    step_counter(b, select, amount);
    g::charge(own_share);  // the own step's share
    gx::skips(other);      // the other object's steps 3-5
  } else {
    gx::skips(k.own);  // the own counter's step
    g::charge(k.share);
    if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
      const u32 arg = fr.sp() + 16;
      g::wr16(arg, g::rd16(key));
      if (by_amount) g::wr8(arg + 2, u8(amount));
      const u32 enc = by_amount ? (select ? kEncode4A : kEncode49) : (select ? kEncode48 : kEncode47);
      g::charge(k.block);
      if (!gx::call4(kLinkQueue, queue_site, enc, arg, 0, 0x01000020u)) return;
      g::charge(k.answer);
      if (g::rs(g::V0) < 0) {
        if (!by_amount) {
          // The whole command runs again next frame.
          gx::skips(k.find + 2 + k.index + k.target + k.end);  // steps 4 to 6
          fr.pop();
          g::ret();
          return;
        }
        if (!gx::call2(kEmptyMessageIdText, report_site, u32(s32(g::rds16(b + in_block(REC_ID)))), kRefusedText))
          return;
      } else {
        gx::skips(report);
      }
    } else {
      gx::skips(k.block + 4 + 2 + k.answer + report);  // the message's queueing
    }
    g::charge(k.find - 1);  // the find's share, before its move
    if (!gx::call1(kFindByKey, find_site, key)) return;
    const s16 i = s16(g::r(g::V0));
    g::charge(k.index);
    if (i >= 0) {
      step_counter(body_of(i), select, amount);
      g::charge(target_share);  // the target's step's share
    } else {
      gx::skips(k.target);  // the target's step
    }
  }
  advance(b, 8);
  g::charge(k.end);
  fr.pop();
  g::ret();
}

}  // namespace

// The steps' own words: the entry 10 (12 with the amount's shift and mask),
// the counter steps 8 each, the shared test 4, the block 8, the answer's
// test 2, the find's move 1, the index's test 3, the end 5. The steps hold
// the range's other words (53 of the 112, 58 of the 123) as their shares,
// in proportion to their own.
GUEST_ROUTINE(800B8398, 800B8554) {
  counter_step(0x800B8398u, false,
               {.entry = 10 + 11,
                .own = 8 + 9,
                .share = 4 + 4,
                .block = 8 + 9,
                .answer = 2 + 2,
                .find = 1 + 1,
                .index = 3 + 3,
                .target = 8 + 9,
                .end = 5 + 5});
}
GUEST_ROUTINE(800B8558, 800B8740) {
  counter_step(0x800B8558u, true,
               {.entry = 12 + 14,
                .own = 8 + 9,
                .share = 4 + 5,
                .block = 8 + 9,
                .answer = 2 + 2,
                .find = 1 + 1,
                .index = 3 + 3,
                .target = 8 + 9,
                .end = 5 + 6});
}
