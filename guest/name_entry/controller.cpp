// The name-entry controller object: on its first frame it builds the
// screen's 41 objects (gun, panel, board, the 32 grid cells, the keys, name
// field, cursor, prompt, waiting message and timer); every frame it counts
// and runs the step of the current state, and at the end writes the names
// into the ranking row, saves the table and hands the game flow on.
#include "guest/flow_steps/flow_steps.h"
#include "guest/name_entry/name_entry.h"

using namespace name_entry;

namespace {

// The description gives the steps' first addresses (wait 0x800235B8, send
// 0x800235D4, exchange 0x800235E8, store 0x8002362C, the return 0x800237CC)
// and the range, not the words inside each stretch: the split inside a
// stretch is an estimate, and the estimates hold their share of the
// stretch's words that no step names (in proportion to each step's own).
// The cursor lays the steps in order, each call's jal after its moves. A
// step that a helper charges for several callers charges at its caller's
// place, one place for each of its copies in the code.
using flow_steps::cursor;

// The words of the stretch up to the wait step (318): the entry 7, the
// build (the clears 6, nine single elements of 23, the cell loop's pass 77,
// the set-up mark 3), the frame count 6, the state's test 6 and the
// dispatch 6.
constexpr int kEntry = 7, kClears = 6, kSetUpMark = 3, kCountWords = 6, kStateTest = 6, kDispatch = 6;
// An element: the allocation's pair, the result's test 2, the record's
// address and the handler 7 with the basic fields' 12 (init_object).
constexpr int kAllocTest = 2, kElementWords = 7, kElement = 2 + kAllocTest + kElementWords + 12;
// The cell loop's pass: an element's words, the cell fields 50, the loop's
// count and branch 4.
constexpr int kCellFields = 50, kCellPass = kElement + kCellFields + 4;
constexpr u32 kCountAt = 0x800230C0u + 4u * u32(kEntry + kClears + 9 * kElement + kCellPass + kSetUpMark);
static_assert(kCountAt + 4u * u32(kCountWords + kStateTest + kDispatch) == kStepWait);

// Allocates one object; its index (or -1 when the pool is full).
bool alloc(cursor& c, s32* index, const g::place& at) {
  if (!g::call(kPoolAlloc, c.site())) return false;
  c.at();
  *index = object_pool::pool_index(g::rs(g::V0));  // a full pool (or an answer outside it): -1
  c.run(kAllocTest, at);
  return true;
}

// The element's record initialised; false where the pool was full.
u32 element(cursor& c, s32 index, u32 handler, const g::place& at) {
  if (index < 0) {
    c.over(kElementWords + 12);
    return 0;
  }
  g::charge(kElementWords, at);
  const u32 rec = init_object(index, handler, at);
  c.over(kElementWords + 12);
  return rec;
}

bool make(cursor& c, u32 handler, s32* index = nullptr, const g::place& at = g::place()) {
  s32 i = -1;
  if (!alloc(c, &i, at)) return false;
  element(c, i, handler, at);
  if (index) *index = i;
  return true;
}

bool build_screen(cursor& c) {
  c.at();
  g::wr16(kFrames, 0);
  g::wr16(kTrigger, 0);
  g::wr16(kCount, 0);
  c.run(kClears);
  if (!make(c, kGun)) return false;
  if (!make(c, kPanel)) return false;
  s32 board = -1;
  if (!make(c, kBoard, &board)) return false;
  const u32 pass_at = c.a;
  for (u32 i = 0; i < 32; ++i) {
    c.a = pass_at;
    s32 idx = -1;
    if (!alloc(c, &idx, g::place())) return false;
    const u32 rec = element(c, idx, i < 31 ? kCell : kDeleteKey, g::place());
    if (rec != 0) {
      g::wr16(rec + REC_KIND, 2);
      g::wr16(rec + NAME_CODE, u16(i));
      g::wr16(rec + PART_PARENT, u16(board));
      g::wr16(rec + PART_MODEL, g::rd16(kCellModels + 2u * i));
      g::wr16(rec + NAME_FADE, 0x4000);
      for (u32 k = 0; k < 3; ++k) g::wr16(rec + PART_ANGLES + 2u * k, 0);
      g::wr32(rec + PART_OFFSET, u32(s32(i % 8) * 64 - 224));
      g::wr32(rec + PART_OFFSET + 4, u32(136 - 48 * s32(i / 8)));
      g::wr32(rec + PART_OFFSET + 8, 0);
      for (u32 k = 0; k < 3; ++k) g::wr32(rec + NAME_AXIS + 4u * k, 0);
      g::charge(kCellFields);
    }
    c.over(kCellFields);
    c.at();
    g::loop(4);
    c.over(4);
  }
  // One line each: each element's words are a place of their own.
  if (!make(c, kEndKey)) return false;
  if (!make(c, kNameField)) return false;
  if (!make(c, kCursor)) return false;
  if (!make(c, kPrompt)) return false;
  if (!make(c, kWaiting)) return false;
  return make(c, kTimer);
}

// The character byte of a code.
u8 mapped(u32 code_at) { return g::rd8(rankings::kCharMap + g::rd8(code_at)); }

// A name's three mapped bytes and the 0 after them: 14 words.
void put_name(cursor& c, u32 row, u32 codes, const g::place& at = g::place()) {
  for (u32 i = 0; i < 3; ++i) g::wr8(row + i, mapped(codes + i));
  g::wr8(row + 3, 0);
  c.run(14, at);
}

// Send step: this cabinet's name as link command 0x72, its move before the
// jal.
bool send_name(cursor& c, const g::place& at = g::place()) {
  return gx::call_args(kSendName, c.site(1), 1, kOwnName, 0, 0, 0, at);
}

}  // namespace

GUEST_ROUTINE(800230C0, 800237F0) {
  gx::frame fr(48, 40);
  const u32 rec = g::r(g::A0);
  cursor c{0x800230C0u};
  // The frame and the set-up test.
  c.run(kEntry);
  if (g::rds16(rec + NAME_SET_UP) == 0) {
    if (!build_screen(c)) return;
    c.at();
    g::wr16(rec + NAME_SET_UP, 1);
    c.run(kSetUpMark);
  }
  // The frame count: its test 3, the count 3.
  c.a = kCountAt;
  c.at();
  c.run(3);
  if (g::rds16(kPause) == 0) {
    g::wr16(kFrames, u16(g::rd16(kFrames) + 1u));
    c.run(3);
  } else {
    c.over(3);
  }
  const u32 state = u32(s32(g::rds16(kState)));
  c.run(kStateTest);
  if (state < 5) {
    const u32 step = g::rd32(kStepTable + 4u * state);
    c.run(kDispatch);
    switch (step) {
      case kStepWait:
        // The test 4; state 1 and the jump to the return 3.
        c.a = kStepWait;
        c.at();
        c.run(4);
        if (g::rds16(kFrames) >= 40) {
          g::wr16(kState, 1);
          c.run(3);
        }
        break;
      case kStepSend:
        // The call and the jump to the return 2.
        c.a = kStepSend;
        c.at();
        if (!send_name(c)) return;
        c.run(2);
        break;
      case kStepExchange: {
        // The call, the tests of the other's name 3 and state 2, their
        // state 4 with the jump to the return 4, the timeout's test 3 and
        // its state 4 2.
        c.a = kStepExchange;
        c.at();
        if (!send_name(c)) return;
        c.at();
        c.run(3);
        bool done = false;
        if (g::rds16(kOtherTaken) != 0) {
          c.run(2);
          done = g::rds16(kOtherState) >= 3;
        } else {
          c.over(2);
        }
        if (done) {
          g::wr16(kState, 4);
          c.run(4);
          break;
        }
        c.over(4);
        c.at();
        c.run(3);
        if (g::rd32(kLinkTimeout) == 0) {
          g::wr16(kState, 4);
          c.run(2);
        }
        break;
      }
      case kStepStore: {
        // The reads and the table's test 12, the one-name row 29 (its
        // address and the jump past the other 15, the name 14), the
        // two-name row 58 (its address and the side's choice 30, the names
        // 14 each), the save's call and the mode 2.
        c.a = kStepStore;
        c.at();
        const s32 p = g::rds32(kPlace);
        const s16 flag = g::rds16(kTableFlag);
        c.run(12);
        const u32 one_row = c.a, two_rows = one_row + 4u * 29u, save = two_rows + 4u * 58u;
        // A place outside 1-20 (a row that did not enter) names no row of the
        // table: writing there would overwrite the other table or what follows
        // it, so the names are dropped and only the save and the mode remain.
        if (p < 1 || p > s32(rankings::kRows)) {
        } else if (flag == 0) {
          c.a = one_row;
          c.at();
          c.run(15);
          put_name(c, 0x802F4B0Cu + 20u * u32(p), kOwnName);
        } else {
          c.a = two_rows;
          c.at();
          const u32 row = 0x802F497Cu + 20u * u32(p);
          const bool side1 = g::rd8(kSideSetting) != 0;
          c.run(30);
          put_name(c, row, side1 ? kOtherName : kOwnName);
          put_name(c, row + 4, side1 ? kOwnName : kOtherName);
        }
        c.a = save;
        if (!gx::call_args(rankings::kSave, c.site(1), 1, u32(s32(flag)))) return;
        c.at();
        g::wr32(kTopMode, 17);
        c.run(2);
        break;
      }
      case kStepNone:
        break;
      default:
        fr.pop();
        g::jump(step);
        return;
    }
  }
  // The return: the reloads and the sp's move.
  c.a = kStepNone;
  c.at();
  c.run(8);
  fr.pop();
  g::ret();
}
