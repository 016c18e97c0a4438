// The value routines that menu rows name: each adds its step to one setting
// of the persistent record, brings it back into range, prints it at its row
// and stores it. Beside them the save action, which writes the record to
// backup RAM and shows a message for 40 frames through a pool object.
#include "guest/menus/menus.h"
#include "guest/object_pool/object_pool.h"

using namespace menus;

namespace {

u32 attribute() {
  g::charge(3);
  return g::r(g::A3) != 0 ? ATTR_CURSOR : ATTR_OFF;
}

// The two wrapping counters: -1, 0, ..., max, -1; a step that leaves the
// range lands on max (below) or on -1 (above).
// The split between the steps is an estimate: each bound takes a test of two
// words and a move of two.
void ring(u32 array, s32 max, u32 after_text, u32 site_dec, u32 site_after, u32 site_off) {
  const u32 n = gx::arg(4);
  gx::frame fr(32, 28, gx::charged);
  const s32 col = g::rs(g::A0), r = g::rs(g::A1);
  const u32 attr = attribute();
  const u32 at = array + 2u * n;
  s32 v = g::rds16(at) + g::rs(g::A2);
  g::charge(8 + 2);
  if (v < -1) {
    v = max;
    g::charge(2);
  } else {
    gx::skips(2);  // the move to the maximum
  }
  g::charge(2);
  if (v > max) {
    v = -1;
    g::charge(2);
  } else {
    gx::skips(2);  // the move to -1
  }
  g::charge(4);
  if (v >= 0) {
    if (!call5(kPrintDec, site_dec, u32(col), u32(r), u32(v), 2, attr)) return;
    if (!call4(kPrint, site_after, u32(col + 2), u32(r), after_text, attr)) return;
    g::charge(2);  // the jump over the other print
    gx::skips(6);  // the print of -1
  } else {
    gx::skips(7 + 6 + 2);  // the number's two prints and the jump after them
    if (!call4(kPrint, site_off, u32(col), u32(r), kTextOff, attr)) return;
  }
  g::wr16(at, u16(v));
  g::charge(6);
  fr.pop();
  g::ret();
}

}  // namespace

// Counter -1..5 of the array at 0x802D05D0; fifth argument the entry.
GUEST_ROUTINE(8002F6D8, 8002F7B0) {
  g::pc(0x8002F6D8u);
  ring(kSlotTableA, 5, kTextAfterA, 0x8002F74Cu, 0x8002F764u, 0x8002F780u);
}

// Toggle 0..1 of the array at 0x802D05E0; fifth argument the entry.
// The split between the steps is an estimate: each bound's move one word.
GUEST_ROUTINE(8002F7B4, 8002F840) {
  const u32 n = gx::arg(4);
  gx::frame fr(24, 20, gx::charged);
  g::pc(0x8002F7BCu);
  const s32 col = g::rs(g::A0), r = g::rs(g::A1);
  const u32 attr = attribute();
  const u32 at = kSlotTableB + 2u * n;
  s32 v = g::rds16(at) + g::rs(g::A2);
  g::charge(8 + 1);
  if (v < 0) {
    v = 1;
    g::charge(1);
  } else {
    gx::skips(1);  // the move to 1
  }
  if (v >= 2) {
    v = 0;
    g::charge(1);
  } else {
    gx::skips(1);  // the move to 0
  }
  g::charge(7);
  if (!call4(kPrint, 0x8002F820u, u32(col), u32(r), v != 0 ? kTextToggle1 : kTextToggle0, attr)) return;
  g::wr16(at, u16(v));
  g::charge(4);
  fr.pop();
  g::ret();
}

// Counter -1..10 of the array at 0x802D05F0; fifth argument the entry.
GUEST_ROUTINE(8002F844, 8002F91C) {
  g::pc(0x8002F844u);
  ring(kSlotTableC, 10, kTextAfterB, 0x8002F8B8u, 0x8002F8D0u, 0x8002F8ECu);
}

// Power-of-two step word: shifted by the step, kept within 1..0x8000, shown
// as four hexadecimal digits and an 'H'.
// The split between the steps is an estimate: the word's load takes the
// words the range holds beyond the others.
GUEST_ROUTINE(8002F920, 8002FA20) {
  gx::frame fr(32, 28, gx::charged);
  g::pc(0x8002F928u);
  const s32 col = g::rs(g::A0), r = g::rs(g::A1), step = g::rs(g::A2);
  const u32 attr = attribute();
  s32 w = g::rds32(kStepSize);
  g::charge(8 + 5);
  if (w <= 0) {
    w = 0x400;
    g::wr32(kStepSize, u32(w));
    g::charge(2);
  } else {
    gx::skips(2);  // the default's store
  }
  g::charge(2);
  if (step > 0) {
    w = s32(u32(w) << (u32(step) & 31));
    g::wr32(kStepSize, u32(w));
    g::charge(4 + 2);  // the shift's store and the jump over the other
    gx::skips(2 + 5);  // the right shift's test and store
  } else {
    gx::skips(4 + 2);  // the left shift's store and the jump after it
    g::charge(2);
    if (step < 0) {
      w = w >> (u32(-step) & 31);
      g::wr32(kStepSize, u32(w));
      g::charge(5);
    } else {
      gx::skips(5);  // the right shift's store
    }
  }
  g::charge(3);
  if (w < 2) {
    w = 1;
    g::wr32(kStepSize, 1);
    g::charge(2);
  } else {
    gx::skips(2);  // the store of 1
  }
  g::charge(3);
  if (w > 0x7FFF) {
    w = 0x8000;
    g::wr32(kStepSize, 0x8000);
    g::charge(2);
  } else {
    gx::skips(2);  // the store of 0x8000
  }
  if (!call5(kPrintHex, 0x8002F9E8u, u32(col), u32(r), u32(w), 4, attr)) return;
  if (!call4(kPutTile, 0x8002FA00u, u32(col + 4), u32(r), 'H', attr)) return;
  g::pc(0x8002FA08u);
  g::charge(4);
  fr.pop();
  g::ret();
}

// One 8-bit channel of the colour word (fifth argument: the channel's shift),
// stepped 16 times faster while input bit 0x0008 is held; the new colour
// goes to the colour registers and a one-frame transition every call.
// The split between the steps is an estimate: the channel's read and the
// end take the words the range holds beyond the others.
GUEST_ROUTINE(8002FA24, 8002FB28) {
  const u32 shift = gx::arg(4) & 31;
  gx::frame fr(32, 28, gx::charged);
  g::pc(0x8002FA2Cu);
  const s32 col = g::rs(g::A0), r = g::rs(g::A1);
  const u32 attr = attribute();
  u32 c = (g::rd32(kSceneColour) >> shift) & 0xFFu;
  s32 step = g::rs(g::A2);
  g::charge(10 + 1);
  if (g::rd16(kHeld) & kFastColour) {
    step *= 16;
    g::charge(1);
  } else {
    gx::skips(1);  // the step's shift
  }
  c += u32(step);
  g::charge(3);
  if (!call5(kPrintHex, 0x8002FA88u, u32(col), u32(r), c, 2, attr)) return;
  if (!call4(kPutTile, 0x8002FAA0u, u32(col + 2), u32(r), 'H', attr)) return;
  g::pc(0x8002FAA8u);
  const u32 keep = (0xFFu << shift) ^ 0x00FFFFFFu;
  const u32 colour = (g::rd32(kSceneColour) & keep) | ((c & 0xFFu) << shift);
  g::wr32(kSceneColour, colour);
  g::charge(10);
  if (!gx::call_args(kBackdrop, 0x8002FAD4u, 1, colour)) return;
  g::pc(0x8002FADCu);
  const u32 curve = g::rd8(kDepthCurve);
  const u32 entries = u32(s32(g::rds16(kDepthLength)));
  g::charge(2);
  if (!call4(kDepthFade, 0x8002FAF4u, curve, entries, colour, 1)) return;
  g::pc(0x8002FAFCu);
  g::charge(4 + 5);
  fr.pop();
  g::ret();
}

// Selection word: -1 ("none") up to the number of choices - 1, held at -1
// while the hold word is set; shown as a digit between two brackets.
// The split between the steps is an estimate: the sum's load and store and
// the end take the words the range holds beyond the others. The prints stand
// where these words lay them: the none print after both stores' words.
GUEST_ROUTINE(8002FB2C, 8002FC4C) {
  gx::frame fr(32, 28, gx::charged);
  g::pc(0x8002FB34u);
  const s32 col = g::rs(g::A0), r = g::rs(g::A1);
  const u32 attr = attribute();
  s32 s = g::rds32(kModelGroup) + g::rs(g::A2);
  g::wr32(kModelGroup, u32(s));
  g::charge(8 + 6);
  const bool held = g::rds32(kGroupResult) != 0;
  g::charge(3);
  if (s < 0 || held) {
    s = -1;
    g::wr32(kModelGroup, u32(s));
    g::charge(2);
  } else {
    gx::skips(2);  // the store of -1
  }
  const s32 last = g::rds32(kGroupCount) - 1;
  g::charge(4);
  if (s >= last) {
    s = last;
    g::wr32(kModelGroup, u32(s));
    g::charge(1);
  } else {
    gx::skips(1);  // the store of the last choice
  }
  g::charge(2);
  if (s < 0) {
    if (!call4(kPrint, 0x8002FBB8u, u32(col), u32(r), held ? kTextHeldNone : kTextNone, attr)) return;
    g::charge(3);              // the jump over the digit's prints and its delay slot's move
    gx::skips(1 + 6 + 7 + 6);  // the digit's three prints and the first one's column
  } else {
    gx::skips(6 + 3);  // the none print and the jump after it
    g::charge(1);      // the first print's column
    if (!call4(kPrint, 0x8002FBE0u, u32(col), u32(r), kTextBracket, attr)) return;
    if (!call5(kPrintHex, 0x8002FBFCu, u32(col + 2), u32(r), u32(s), 1, attr)) return;
    if (!call4(kPrint, 0x8002FC14u, u32(col + 3), u32(r), kTextBracket, attr)) return;
  }
  g::pc(0x8002FC1Cu);
  g::charge(4 + 6);
  fr.pop();
  g::ret();
}

// Save action: the persistent record to backup RAM, then a message object
// at (a0 + 5, a1) for 40 frames when the pool has a record free.
// The split between the steps is an estimate: the arguments' moves take the
// words the range holds beyond the others.
GUEST_ROUTINE(8002FC50, 8002FCE8) {
  gx::frame fr(32, 28, gx::charged);
  g::pc(0x8002FC58u);
  const s32 col = g::rs(g::A0), r = g::rs(g::A1);
  g::charge(4);
  if (!g::call(kRecordSave, 0x8002FC68u)) return;
  if (!g::call(kAlloc, 0x8002FC70u)) return;
  g::pc(0x8002FC78u);
  const s32 index = g::rs(g::V0);
  g::charge(3 + 4);
  if (object_pool::in_pool(index)) {  // else a full pool (or an answer outside it)
    const u32 rec = object_pool::record(index);
    g::wr16(rec + object_pool::REC_INDEX, u16(index));
    g::wr16(rec + object_pool::REC_FLAGS, 0);
    g::wr16(rec + object_pool::REC_KIND, 0);
    g::wr16(rec + SAVE_MSG_FRAMES, kMessageFrames);
    g::wr16(rec + SAVE_MSG_COLUMN, u16(col + s32(kMessageColumnOffset)));
    g::wr16(rec + SAVE_MSG_ROW, u16(r));
    g::wr16(rec + SAVE_MSG_SPARE, 0);
    g::wr32(rec + object_pool::REC_HANDLER, kMessageHandler);
    g::charge(16);
  } else {
    gx::skips(16);  // the message object's fields
  }
  g::pc(0x8002FCD4u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// The message object's handler: the message while frames are left, then
// the bracket text over it and the release mark.
// The split between the steps is an estimate: six words up to the test, two
// after the two sides meet.
GUEST_ROUTINE(8002FCEC, 8002FD64) {
  gx::frame fr(24, 20, gx::charged);
  g::pc(0x8002FCF4u);
  const u32 rec = g::r(g::A0);
  const u16 left = u16(g::rd16(rec + SAVE_MSG_FRAMES) - 1);
  g::wr16(rec + SAVE_MSG_FRAMES, left);
  const s32 col = g::rds16(rec + SAVE_MSG_COLUMN), r = g::rds16(rec + SAVE_MSG_ROW);
  g::charge(6);
  if (s16(left) < 0) {
    if (!call4(kPrint, 0x8002FD2Cu, u32(col), u32(r), kTextBracket, ATTR_MESSAGE)) return;
    g::pc(0x8002FD34u);
    const u32 f = rec + object_pool::REC_FLAGS;
    g::wr16(f, u16(g::rd16(f) | object_pool::RECF_RELEASE));
    g::charge(4 + 2);  // the mark and the jump over the other print
    gx::skips(6);      // the message's print
  } else {
    gx::skips(6 + 4 + 2);  // the closing print, the mark and the jump after them
    if (!call4(kPrint, 0x8002FD4Cu, u32(col), u32(r), kTextMessage, ATTR_MESSAGE)) return;
  }
  g::pc(0x8002FD54u);
  g::charge(2);
  fr.pop();
  g::ret();
}
