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
// restarts, and the current track is requested anew. The split of the 39
// words between the steps is an estimate (only the range is given), with no
// word left over: the frame 2, the record's flags 9 (the local index, the
// record's product as shifts and adds, the load), the byte's choice and load
// 6, the gauge's test 4, the gauge's move and pair, the track's load and the
// store of 0xFFFF 6, the music's move and pair, the end 4 and the return 2.
// The calls stand where that layout puts them.
constexpr gx::step kGameStateSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "record", .words = 9},     {.name = "choice", .words = 6},
    {.name = "gauge_test", .words = 4}, {.name = "gauge", .words = 1},  // its argument's move
    {.name = "gauge_call", .fixed = 2}, {.name = "track", .words = 6},
    {.name = "music", .words = 1},  // its argument's move
    {.name = "music_call", .fixed = 2}, {.name = "end", .words = 4},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kGameState = gx::lay_out({.first = 0x800C8C74u, .last = 0x800C8D0Cu}, kGameStateSteps);

GUEST_ROUTINE(800C8C74, 800C8D0C) {
  constexpr gx::laid<kGameState> lay;
  gx::frame fr(24, 16);
  lay.run("frame");
  const u32 r = g::rd32(local_record() + PR_FLAGS);
  lay.run("record");
  const u32 f = g::rd8((r & player_record::kSecondSetBit) ? kSideFlags2 : kSideFlags1);
  lay.run("choice");
  lay.run("gauge_test");
  if (f & 2) {
    lay.lead("gauge");
    if (!gx::call_args(kGaugeChange, lay.at("gauge_call"), 1, 2)) return;
  } else {
    lay.skip("gauge", "gauge_call");  // the gauge's call
  }
  const u32 t = u32(s32(s16(g::rd16(kMusicTrack))));
  g::wr16(kMusicTrack, 0xFFFF);
  lay.run("track");
  lay.lead("music");
  if (!gx::call_args(kSelectMusic, lay.at("music_call"), 1, t)) return;
  lay.run("end");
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
