// The action request: files an action (code, point, event word) on the first
// part record behind the running object that takes requests, and tells the
// other cabinet the same action by a table-coded link message; and the pick
// of one action at random from a caller's table.
#include "guest/script_aiming/script_aiming.h"
#include "guest/object_pool/part_search.h"
#include "guest/program_addresses.h"

using namespace script_aiming;

namespace {

constexpr u32 kBadCodeText = 0x802C3D3Cu;
using prog::kNoEntriesText;
constexpr u32 kCodes = 47;

}  // namespace

namespace script_aiming {

s32 request_part() {
  using namespace object_pool;
  const u32 cur = g::rd32(kCurrentObject);
  g::charge(4);
  if ((g::rd16(cur + REC_FLAGS) & RECF_FINDABLE) == 0) {
    gx::skips(kRequestPartWords - 4);  // the first index and the walk
    return -1;
  }
  const s32 i = next_index(cur);
  g::charge(2);
  const s32 r = walk_part_chain(i, part_with_routine(), kPartChainWalk);
  gx::pass_end(false, 0, kPartChainPass);  // the walk's leaving pass, charged in the walk
  return r;
}

bool file_action(u32 b, u32 pt, u32 er, u32 em, u32 x, u32 y, u32 args, u32 site) {
  using namespace object_pool;
  const s32 r = request_part();
  if (r >= 0) {
    const u32 q = record(r);
    g::wr16(q + PART_REQUESTS, 1);
    g::wr32(q + PART_ORDER_CODE, er);
    for (u32 k = 0; k < 3; ++k) g::wr32(q + PART_ORDER_POINT + 4 * k, g::rd32(pt + 4 * k));
    g::wr32(q + PART_ORDER_WORD, g::rd32(kRequestRoutines + 4 * x));
    g::charge(16);
  } else {
    gx::skips(16);  // the request's stores
  }
  g::wr32(args, em);
  for (u32 k = 0; k < 3; ++k) g::wr32(args + 4 + 4 * k, g::rd32(pt + 4 * k));
  g::wr16(args + 16, u16(y));
  g::wr16(args + 18, g::rd16(b + in_block(REC_ID)));
  g::charge(12);
  return gx::call4(kLinkQueue, site, kEncodeAction, args, 0, kActionFlags);
}

}  // namespace script_aiming

// The split of the 116 words between the steps is an estimate: the frame and
// the script flags' test 5, the code's test 3, the bad code's two calls with
// their arguments and the jump to the return 9, the part search, the
// request's stores 16, the argument block 12 and the queue's call 6. The 45
// words of the range that no step names are shared among them in proportion
// to their estimates: the frame 3, the code's test 2, the bad code 6, the
// filing 34, each charged where its step begins.
GUEST_ROUTINE(800BE7F0, 800BE9BC) {
  using namespace object_pool;
  constexpr int kFrameShare = 3, kFiledShare = 34;
  constexpr int kCodeTest = 3 + 2, kBadCode = 6 + 4 + 3 + 2, kFiled = kFiledShare + kFiledWords;
  gx::frame fr(48, 40);
  const u32 b = g::r(g::A0);
  const u32 pt = g::r(g::A1);
  const u32 c = g::r(g::A2) & 0xFFFFu;
  const u32 ev = g::r(g::A3);
  g::charge(5 + kFrameShare);
  if (s32(g::rd32(b + in_block(OBJ_STATE_FLAGS))) < 0) {
    gx::skips(kCodeTest + kBadCode + kFiled);  // the rest
    fr.pop();
    g::ret();
    return;
  }
  g::charge(kCodeTest);
  if (c >= kCodes) {                  // no such code: reported in the text window, dropped
    gx::skips(kFiled);                // the action's filing
    g::charge(kBadCode - 4 - 3 - 2);  // the report's share
    if (!gx::call2(kWindowHex, 0x800BE8CCu, u32(s32(s16(c))), 4)) return;
    if (!gx::call1(kEmptyMessage, 0x800BE8D8u, kBadCodeText)) return;
    g::charge(2);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kBadCode);  // the bad code's report
  g::charge(kFiledShare);
  if (!file_action(b, pt, ev, ev, c, c, fr.sp() + 16, 0x800BE9A8u)) return;
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(800BEE00, 800BEE88) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  const u32 b = g::r(g::A0);
  const u32 table = g::r(g::A1);
  const s32 n = s32(g::r(g::A2));
  g::r(g::S0, b);
  g::r(g::S1, table);
  g::r(g::S2, u32(n));
  // The split between the steps is an estimate, laid in their order: the
  // frame's five words and the arguments kept 9; the draw's pair; the index
  // and the count's test 6; the empty table's call 3 and its jump to the
  // close 2; the entry's address 1 and its request 6; the close 4. The calls
  // stand where these words put them.
  g::charge(9);
  if (!g::call(prog::kRandomByte, 0x800BEE24u)) return;
  g::mult(g::r(g::V0), u32(n));
  const s32 prod = s32(g::lo());
  const s32 k = (prod + (prod < 0 ? 255 : 0)) >> 8;
  g::charge(9);
  if (n <= 0) {
    gx::skips(1 + 6);  // the entry's request
    if (!gx::call1(kEmptyDecision, 0x800BEE48u, kNoEntriesText)) return;
    g::charge(2);  // the jump to the close
  } else {
    gx::skips(3 + 2);  // the empty table's call
    const u32 e = table + 16u * u32(k);
    g::charge(1);
    if (!gx::call4(kActionRequest, 0x800BEE6Cu, b, e, u32(s32(g::rds16(e + 14))), 0)) return;
  }
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  g::charge(4);
  fr.pop();
  g::ret();
}
