// Replays what the other cabinet's transferred blocks stand for once the link
// decoder has copied them in place: the gauge climb and the music of the
// game-state block, and the view and colour transition of the view block.
// Every value read here lies in a copied link payload; each is used only
// within bounds that its width already fixes (a 4-bit colour index into the
// 16-word colour table, a 4-bit curve number, an 8-bit entry count that the
// transition clamps, a track number the music selection takes whole).
#include "guest/object_transfers/object_transfers.h"

using namespace object_transfers;

// After the 52-byte game-state block: a climbing gauge of this cabinet's side
// restarts, and the current track is requested anew. The split between the
// steps is an estimate: twenty-one words up to the gauge's test (the record's
// product and the byte's choice as shifts and adds), three of the gauge's
// call, the rest around the music's call.
GUEST_ROUTINE(800C8C74, 800C8D0C) {
  gx::frame fr(24, 16);
  const u32 r = g::rd32(local_record() + PR_FLAGS);
  const u32 f = g::rd8((r & player_record::kSecondSetBit) ? kSideFlags2 : kSideFlags1);
  g::charge(21);
  if (f & 2) {
    if (!gx::call_args(kGaugeChange, 0x800C8CCCu, 1, 2)) return;
  } else {
    gx::skips(3);  // the gauge's call
  }
  const u32 t = u32(s32(s16(g::rd16(kMusicTrack))));
  g::wr16(kMusicTrack, 0xFFFF);
  g::charge(6);
  if (!gx::call_args(kSelectMusic, 0x800C8CF0u, 1, t)) return;
  g::charge(4);
  fr.pop();
  g::ret();
}

// After the view and colour block: restore the view, start the colour
// transition of this cabinet's side, release the local player record. The
// record's product and the pair's choice run as shifts and adds; the split
// of the words between the calls is an estimate, the frame's opening 2 of
// them at the entry, and so are the calls' places laid out from it.
GUEST_ROUTINE(800C8D10, 800C8DA4) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!gx::call_args(kRestoreView, 0x800C8D20u, 2, kViewBlock)) return;
  const u32 q = (g::rd32(local_record() + PR_FLAGS) & player_record::kSecondSetBit) ? kColourPair2 : kColourPair1;
  const u32 b0 = g::rd8(q), b1 = g::rd8(q + 1);
  const u32 colour = g::rd32(kColourTable + 4 * (b0 >> 4));
  g::charge(20);
  if (!gx::call_args(prog::kDepthFade, 0x800C8D88u, 4, b0 & 0x0F, b1, colour, 0)) return;
  g::wr32(kHoldFlag, 0);
  g::charge(4);
  fr.pop();
  g::ret();
}
