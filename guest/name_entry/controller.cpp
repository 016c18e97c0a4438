// The name-entry controller object: on its first frame it builds the
// screen's 41 objects (gun, panel, board, the 32 grid cells, the keys, name
// field, cursor, prompt, waiting message and timer); every frame it counts
// and runs the step of the current state, and at the end writes the names
// into the ranking row, saves the table and hands the game flow on.
#include "guest/name_entry/name_entry.h"

using namespace name_entry;

namespace {

// The steps in the order they lie, from the entry to the return. The
// description gives the first addresses of the state steps (wait, send,
// exchange, store, the return) and the range, not the words inside each
// stretch: the split inside a stretch is an estimate, and the steps' words
// fill each stretch, so the given addresses follow from the layout. An
// element: the allocation's pair, the result's test 2, the record's address
// and the handler 7 with the basic fields' 12 (init_object). A step that a
// helper charges for several callers charges at its caller's place, one
// place for each of its copies in the code.
constexpr int kAllocTest = 2, kElementWords = 7, kElement = 2 + kAllocTest + kElementWords + 12;
// The cell loop's pass: an element's words, the cell fields 50, the loop's
// count and branch 4.
constexpr int kCellFields = 50;
constexpr gx::step kSteps[] = {
    {.name = "entry", .words = 7},  // the frame and the set-up test
    {.name = "clears", .words = 6},
    {.name = "gun", .words = kElement},
    {.name = "panel", .words = kElement},
    {.name = "board", .words = kElement},
    {.name = "cell pass", .fixed = kElement + kCellFields + 4},
    {.name = "end key", .words = kElement},
    {.name = "name field", .words = kElement},
    {.name = "cursor", .words = kElement},
    {.name = "prompt", .words = kElement},
    {.name = "waiting", .words = kElement},
    {.name = "timer", .words = kElement},
    {.name = "set-up mark", .words = 3},
    {.name = "count test", .words = 3},  // the frame count's
    {.name = "count", .words = 3},
    {.name = "state test", .words = 6},
    {.name = "dispatch", .words = 6},
    // wait
    {.name = "wait test", .words = 4},
    {.name = "wait state", .words = 3},  // state 1 and the jump to the return
    // send
    {.name = "send call", .words = 1 + 2},  // its move and pair
    {.name = "send jump", .words = 2},      // to the return
    // exchange
    {.name = "exchange call", .words = 1 + 2},  // its move and pair
    {.name = "other taken test", .words = 3},   // the other's name
    {.name = "other state test", .words = 2},
    {.name = "exchange state", .words = 4},  // state 4 and the jump to the return
    {.name = "timeout test", .words = 3},
    {.name = "timeout state", .words = 2},  // state 4
    // store
    {.name = "reads", .words = 12},     // the reads and the table's test
    {.name = "one row", .words = 15},   // its address and the jump past the other
    {.name = "one name", .words = 14},  // a name: three mapped bytes and the 0 after them
    {.name = "two rows", .words = 30},  // their address and the side's choice
    {.name = "first name", .words = 14},
    {.name = "second name", .words = 14},
    {.name = "save call", .words = 1 + 2},  // its move and pair
    {.name = "mode", .words = 2},
    // the return
    {.name = "return", .words = 8},  // the reloads and the sp's move
    {.name = "return pair", .fixed = 2},
};
constexpr gx::layout kLaid = gx::lay_out({.first = 0x800230C0u, .last = 0x800237F0u}, kSteps);
constexpr gx::laid<kLaid> lay;
using step = gx::laid<kLaid>::id;
static_assert(lay.at("wait test") == kStepWait && lay.at("send call") == kStepSend &&
                  lay.at("exchange call") == kStepExchange && lay.at("reads") == kStepStore &&
                  lay.at("return") == kStepNone,
              "the state steps where the description puts them");

// Allocates one object, its call at `site`; its index (or -1 when the pool
// is full).
bool alloc(u32 site, s32* index, const g::place& at) {
  if (!g::call(kPoolAlloc, site)) return false;
  g::pc(site + 8);
  *index = object_pool::pool_index(g::rs(g::V0));  // a full pool (or an answer outside it): -1
  g::charge(kAllocTest, at);
  return true;
}

// The element's record initialised; false where the pool was full.
u32 element(s32 index, u32 handler, const g::place& at) {
  if (index < 0) return 0;
  g::charge(kElementWords, at);
  return init_object(index, handler, at);
}

bool make(step s, u32 handler, s32* index = nullptr, const g::place& at = g::place()) {
  s32 i = -1;
  if (!alloc(lay.site(s), &i, at)) return false;
  element(i, handler, at);
  if (index) *index = i;
  return true;
}

bool build_screen() {
  g::pc(lay.at("clears"));
  g::wr16(kFrames, 0);
  g::wr16(kTrigger, 0);
  g::wr16(kCount, 0);
  lay.run("clears");
  if (!make("gun", kGun)) return false;
  if (!make("panel", kPanel)) return false;
  s32 board = -1;
  if (!make("board", kBoard, &board)) return false;
  for (u32 i = 0; i < 32; ++i) {
    s32 idx = -1;
    if (!alloc(lay.site("cell pass"), &idx, g::place())) return false;
    const u32 rec = element(idx, i < 31 ? kCell : kDeleteKey, g::place());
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
    g::pc(lay.site("cell pass", kElement + kCellFields));  // the loop's count and branch
    g::loop(4);
  }
  // One line each: each element's words are a place of their own.
  if (!make("end key", kEndKey)) return false;
  if (!make("name field", kNameField)) return false;
  if (!make("cursor", kCursor)) return false;
  if (!make("prompt", kPrompt)) return false;
  if (!make("waiting", kWaiting)) return false;
  return make("timer", kTimer);
}

// The character byte of a code.
u8 mapped(u32 code_at) { return g::rd8(rankings::kCharMap + g::rd8(code_at)); }

// A name's three mapped bytes and the 0 after them.
void put_name(u32 row, u32 codes) {
  for (u32 i = 0; i < 3; ++i) g::wr8(row + i, mapped(codes + i));
  g::wr8(row + 3, 0);
}

// Send step: this cabinet's name as link command 0x72, its move before the
// jal, charged at the caller's place (one for each of its two copies).
bool send_name(step s, const g::place& at = g::place()) {
  return gx::call_args(kSendName, lay.site(s, 1), 1, kOwnName, 0, 0, 0, at);
}

}  // namespace

GUEST_ROUTINE(800230C0, 800237F0) {
  gx::frame fr(48, 40);
  const u32 rec = g::r(g::A0);
  lay.run("entry");
  if (g::rds16(rec + NAME_SET_UP) == 0) {
    if (!build_screen()) return;
    g::pc(lay.at("set-up mark"));
    g::wr16(rec + NAME_SET_UP, 1);
    lay.run("set-up mark");
  }
  g::pc(lay.at("count test"));
  lay.run("count test");
  if (g::rds16(kPause) == 0) {
    g::wr16(kFrames, u16(g::rd16(kFrames) + 1u));
    lay.run("count");
  }
  const u32 state = u32(s32(g::rds16(kState)));
  lay.run("state test");
  if (state < 5) {
    const u32 step = g::rd32(kStepTable + 4u * state);
    lay.run("dispatch");
    switch (step) {
      case kStepWait:
        g::pc(lay.at("wait test"));
        lay.run("wait test");
        if (g::rds16(kFrames) >= 40) {
          g::wr16(kState, 1);
          lay.run("wait state");
        }
        break;
      case kStepSend:
        g::pc(lay.at("send call"));
        if (!send_name("send call")) return;
        lay.run("send jump");
        break;
      case kStepExchange: {
        g::pc(lay.at("exchange call"));
        if (!send_name("exchange call")) return;
        g::pc(lay.at("other taken test"));
        lay.run("other taken test");
        bool done = false;
        if (g::rds16(kOtherTaken) != 0) {
          lay.run("other state test");
          done = g::rds16(kOtherState) >= 3;
        }
        if (done) {
          g::wr16(kState, 4);
          lay.run("exchange state");
          break;
        }
        g::pc(lay.at("timeout test"));
        lay.run("timeout test");
        if (g::rd32(kLinkTimeout) == 0) {
          g::wr16(kState, 4);
          lay.run("timeout state");
        }
        break;
      }
      case kStepStore: {
        g::pc(lay.at("reads"));
        const s32 p = g::rds32(kPlace);
        const s16 flag = g::rds16(kTableFlag);
        lay.run("reads");
        // A place outside 1-20 (a row that did not enter) names no row of the
        // table: writing there would overwrite the other table or what follows
        // it, so the names are dropped and only the save and the mode remain.
        if (p < 1 || p > s32(rankings::kRows)) {
        } else if (flag == 0) {
          g::pc(lay.at("one row"));
          lay.run("one row");
          put_name(0x802F4B0Cu + 20u * u32(p), kOwnName);
          lay.run("one name");
        } else {
          g::pc(lay.at("two rows"));
          const u32 row = 0x802F497Cu + 20u * u32(p);
          const bool side1 = g::rd8(kSideSetting) != 0;
          lay.run("two rows");
          put_name(row, side1 ? kOtherName : kOwnName);
          lay.run("first name");
          put_name(row + 4, side1 ? kOwnName : kOtherName);
          lay.run("second name");
        }
        if (!gx::call_args(rankings::kSave, lay.site("save call", 1), 1, u32(s32(flag)))) return;
        g::pc(lay.at("mode"));
        g::wr32(kTopMode, 17);
        lay.run("mode");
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
  g::pc(lay.at("return"));
  lay.run("return");
  fr.pop();
  g::ret();
}
