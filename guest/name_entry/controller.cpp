// The name-entry controller object: on its first frame it builds the
// screen's 41 objects (gun, panel, board, the 32 grid cells, the keys, name
// field, cursor, prompt, waiting message and timer); every frame it counts
// and runs the step of the current state, and at the end writes the names
// into the ranking row, saves the table and hands the game flow on.
#include "guest/name_entry/name_entry.h"

using namespace name_entry;

namespace {

// Allocates one object; its index (or -1 when the pool is full).
bool alloc(u32 site, s32* index) {
  if (!g::call(kPoolAlloc, site)) return false;
  *index = object_pool::pool_index(g::rs(g::V0));  // a full pool (or an answer outside it): -1
  g::charge(2);
  return true;
}

bool make(u32 site, u32 handler, s32* index = nullptr) {
  s32 i = -1;
  if (!alloc(site, &i)) return false;
  if (i >= 0) init_object(i, handler);
  if (index) *index = i;
  return true;
}

bool build_screen() {
  g::pc(0x800230E0u);
  g::wr16(kFrames, 0);
  g::wr16(kTrigger, 0);
  g::wr16(kCount, 0);
  g::charge(4);
  if (!make(0x800230F0u, kGun)) return false;
  if (!make(0x80023140u, kPanel)) return false;
  s32 board = -1;
  if (!make(0x80023190u, kBoard, &board)) return false;
  for (u32 i = 0; i < 32; ++i) {
    s32 idx = -1;
    if (!alloc(0x800231E8u, &idx)) return false;
    g::pc(0x800231F0u);
    if (idx >= 0) {
      const u32 rec = init_object(idx, i < 31 ? kCell : kDeleteKey);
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
      g::charge(30);
    }
    g::loop(4);
  }
  static const u32 rest[] = {kEndKey, kNameField, kCursor, kPrompt, kWaiting, kTimer};
  for (u32 k = 0; k < 6; ++k)
    if (!make(0x800233A0u + 0x50u * k, rest[k])) return false;
  return true;
}

// The character byte of a code.
u8 mapped(u32 code_at) { return g::rd8(rankings::kCharMap + g::rd8(code_at)); }

void put_name(u32 row, u32 codes) {
  for (u32 i = 0; i < 3; ++i) g::wr8(row + i, mapped(codes + i));
  g::wr8(row + 3, 0);
  g::charge(14);
}

// Send step: this cabinet's name as link command 0x72.
bool send_name(u32 site) { return gx::call_args(kSendName, site, 1, kOwnName); }

}  // namespace

GUEST_ROUTINE(800230C0, 800237F0) {
  gx::frame fr(48, 40);
  const u32 rec = g::r(g::A0);
  // The frame and the set-up test (5), and 241 words more than the named
  // steps' own charges give, an estimate charged here.
  g::charge(5 + 241);
  if (g::rds16(rec + NAME_SET_UP) == 0) {
    if (!build_screen()) return;
    g::wr16(rec + NAME_SET_UP, 1);
    g::charge(2);
  }
  g::charge(4);
  if (g::rds16(kPause) == 0) g::wr16(kFrames, u16(g::rd16(kFrames) + 1u));
  const u32 state = u32(s32(g::rds16(kState)));
  g::charge(4);
  if (state < 5) {
    const u32 step = g::rd32(kStepTable + 4u * state);
    g::charge(4);
    switch (step) {
      case kStepWait:
        g::pc(kStepWait);
        g::charge(4);
        if (g::rds16(kFrames) >= 40) g::wr16(kState, 1);
        break;
      case kStepSend:
        g::pc(kStepSend);
        if (!send_name(0x800235D8u)) return;
        break;
      case kStepExchange:
        g::pc(kStepExchange);
        if (!send_name(0x800235ECu)) return;
        g::charge(6);
        if (g::rds16(kOtherTaken) != 0 && g::rds16(kOtherState) >= 3) {
          g::wr16(kState, 4);
        } else if (g::rd32(kLinkTimeout) == 0) {
          g::wr16(kState, 4);
        }
        break;
      case kStepStore: {
        g::pc(kStepStore);
        const s32 p = g::rds32(kPlace);
        const s16 flag = g::rds16(kTableFlag);
        g::charge(6);
        // A place outside 1-20 (a row that did not enter) names no row of the
        // table: writing there would overwrite the other table or what follows
        // it, so the names are dropped and only the save and the mode remain.
        if (p < 1 || p > s32(rankings::kRows)) {
        } else if (flag == 0) {
          put_name(0x802F4B0Cu + 20u * u32(p), kOwnName);
        } else {
          const u32 row = 0x802F497Cu + 20u * u32(p);
          const bool side1 = g::rd8(kSideSetting) != 0;
          put_name(row, side1 ? kOtherName : kOwnName);
          put_name(row + 4, side1 ? kOwnName : kOtherName);
        }
        if (!gx::call_args(rankings::kSave, 0x800236B8u, 1, u32(s32(flag)))) return;
        g::wr32(kTopMode, 17);
        g::charge(2);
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
  g::pc(kStepNone);
  g::charge(3);
  fr.pop();
  g::ret();
}
