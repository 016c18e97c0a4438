// When a transfer begins, the ids of this cabinet's live objects are taken
// into a table; the passes then send each object's state (and, for moving
// kinds, its extra state) and one block of both players' data, a few link
// messages per frame, retrying whatever the full queue refused.
#include "guest/object_pool/object_pool.h"
#include "guest/object_transfers/object_transfers.h"

using namespace object_transfers;

namespace {

u32 rec(s32 i) { return object_pool::kPool + object_pool::kRecordSize * u32(i); }
bool live(s32 i) {
  const u16 f = g::rd16(rec(i) + 8);
  return (f & 1) && !(f & 0x8000);
}

// One queued transfer message; v0 is the id, negative when refused.
bool queue(u32 site, u32 encoder, u32 arg, s32* answer) {
  if (!gx::call_args(prog::kLinkQueue, site, 4, encoder, arg, 0, kQueueFlags)) return false;
  *answer = s32(g::r(g::V0));
  return true;
}

void finish_if_done(bool reset_pos) {
  if (s32(g::rd32(kIdPos)) >= s32(g::rd32(kIdCount))) {
    g::wr32(kSendState, g::rd32(kSendState) + 1);
    if (reset_pos) g::wr32(kIdPos, 0);
  }
}

}  // namespace

// Fills the id table with the live objects that are not held out, in list
// order, at most 128 (more prints the overflow message).
GUEST_ROUTINE(800C8DA8, 800C8F0C) {
  gx::frame fr(32, 24);
  g::wr16(kStartKeys, g::rd16(player_record::kRecords + PR_NODE_ID));
  g::wr16(kSaved35C1, g::rd16(player_record::kRecords + player_record::kRecordSize + PR_NODE_ID));
  g::wr32(kIdCount, 0);
  g::wr32(kIdPos, 0);
  g::wr32(kPassPause, 0);
  g::charge(12);
  s32 cur = -1;
  for (;;) {
    s32 i = cur < 0 ? object_pool::first_active() : object_pool::next_index(rec(cur));
    g::charge(5);
    while (i >= 0 && !live(i)) {
      i = object_pool::next_index(rec(i));
      g::loop(9);
    }
    if (i < 0) break;
    const u32 count = g::rd32(kIdCount);
    if (s32(count) >= s32(kIdCapacity)) {
      if (!gx::call_args(kWindowAttr, 0x800C8EBCu, 1, 0xD000)) return;
      if (!gx::call_args(kWindowPrint, 0x800C8EC8u, 2, kOverflowText)) return;
      if (!gx::call_args(kWindowAttr, 0x800C8ED0u, 1, 0xF000)) return;
      break;
    }
    if (s32(g::rd32(rec(i) + 0x18)) >= 0) {
      g::wr16(kIdTable + 2 * count, g::rd16(rec(i) + 0x9A));
      g::wr32(kIdCount, count + 1);
    }
    cur = i;
    g::loop(14);
  }
  g::charge(4);
  fr.pop();
  g::ret();
}

// Object state pass: after a pause call, up to four objects a call, one
// message each by its state class.
GUEST_ROUTINE(800C8F10, 800C90B8) {
  gx::frame fr(32, 28);
  const s32 pause = s32(g::rd32(kPassPause));
  g::charge(6);
  if (pause > 0) {
    g::wr32(kPassPause, u32(pause - 1));
    fr.pop();
    g::ret();
    return;
  }
  for (int n = 0; n < 4; ++n) {
    const s32 pos = s32(g::rd32(kIdPos));
    if (pos >= s32(g::rd32(kIdCount))) {
      g::wr32(kSendState, g::rd32(kSendState) + 1);
      g::wr32(kIdPos, 0);
      g::charge(8);
      fr.pop();
      g::ret();
      return;
    }
    const u32 id = u32(s32(s16(g::rd16(kIdTable + 2 * u32(pos)))));
    if (!gx::call_args(prog::kFindBody, 0x800C8F7Cu, 3, id)) return;
    const u32 b = g::r(g::V0);
    g::charge(10);
    if (b == 0xFFFFFFFFu) {
      g::wr32(kIdPos, g::rd32(kIdPos) + 1);
      g::loop(6);
      continue;
    }
    const u32 flags = g::rd32(b);
    s32 answer = 0;
    switch (state_class(flags)) {
      case 2:
        if (!queue(0x800C8FC8u, kEncClass2, b, &answer)) return;
        break;
      case 0:
        if (!queue(0x800C8FECu, kEncClass0, b, &answer)) return;
        break;
      case 1:
        if (!queue(0x800C9010u, kEncClass1, b, &answer)) return;
        break;
      default:
        if (!(flags & 0x00080000u) && !queue(0x800C9038u, kEncClass3, b, &answer)) return;
        break;
    }
    if (answer >= 0) {
      g::wr32(kIdPos, g::rd32(kIdPos) + 1);
      g::wr32(kPassPause, 1);
    }
    g::loop(16);
  }
  finish_if_done(true);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Player transfer block: both records' transfer fields (record 1's entry
// first) with this cabinet's +0x390 and +0x394, queued as one message.
GUEST_ROUTINE(800C90BC, 800C91B8) {
  gx::frame fr(80, 72);
  const u32 block = fr.sp() + 16;
  const u32 p = player_record::kRecords + player_record::kRecordSize * g::rd32(player_record::kLocalIndex);
  const u32 w390 = g::rd32(p + PR_TIME_A), w394 = g::rd32(p + PR_TIME_B);
  for (int k = 1; k >= 0; --k) {
    const u32 r = player_record::kRecords + player_record::kRecordSize * u32(k);
    const u32 e = block + 28 * u32(k);
    g::wr16(e + 0, g::rd16(r + PR_NODE_ID));
    g::wr16(e + 2, g::rd16(k ? kSaved35C1 : kStartKeys));
    g::wr32(e + 4, g::rd32(r + PR_FLAGS));
    g::wr16(e + 8, (g::rd32(r + PR_STATE) & kStateSegmentBit) ? u16(0xFFFE) : g::rd16(r + PR_TRACK_POS));
    g::wr16(e + 10, g::rd16(r + PR_MARK_A));
    g::wr16(e + 12, g::rd16(r + PR_MARK_B));
    g::wr8(e + 14, g::rd8(r + PR_PROGRESS));
    g::wr32(e + 16, w390);
    g::wr32(e + 20, w394);
    g::wr32(e + 24, g::rd32(r + PR_SEG_FRAMES));
    g::charge(24);
  }
  s32 answer = 0;
  if (!queue(0x800C9190u, kEncPlayers, block, &answer)) return;
  if (answer >= 0) g::wr32(kSendState, g::rd32(kSendState) + 1);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Extra-state pass: up to four objects a call; moving kinds (classes 1 and
// 2) with a non-zero +0x11C or +0x120 get one message.
GUEST_ROUTINE(800C91BC, 800C92DC) {
  gx::frame fr(32, 24);
  for (int n = 0; n < 4; ++n) {
    const s32 pos = s32(g::rd32(kIdPos));
    if (pos >= s32(g::rd32(kIdCount))) {
      g::wr32(kSendState, g::rd32(kSendState) + 1);
      g::charge(8);
      fr.pop();
      g::ret();
      return;
    }
    const u32 id = u32(s32(s16(g::rd16(kIdTable + 2 * u32(pos)))));
    if (!gx::call_args(prog::kFindBody, 0x800C9200u, 3, id)) return;
    const u32 b = g::r(g::V0);
    g::charge(10);
    bool advance = true;
    if (b != 0xFFFFFFFFu) {
      const int cls = state_class(g::rd32(b));
      if ((cls == 1 || cls == 2) && (g::rd32(b + 0x11C) != 0 || g::rd32(b + 0x120) != 0)) {
        s32 answer = 0;
        if (!queue(0x800C9270u, kEncExtra, b, &answer)) return;
        advance = answer >= 0;
      }
    }
    if (advance) g::wr32(kIdPos, g::rd32(kIdPos) + 1);
    g::loop(14);
  }
  finish_if_done(false);
  g::charge(8);
  fr.pop();
  g::ret();
}
