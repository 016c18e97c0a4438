// The seams of a game: the display reset a new screen starts from, the start
// of a new game's play record and of a continuation record, the game end that
// files the game in the statistics, the game set-up that switches play on, and
// the game step that runs one frame of a running game in its fixed order.
#include <initializer_list>

#include "core/board_hooks.h"
#include "guest/game_setup/game_setup.h"

using namespace game_setup;

namespace {

// The instructions that set each call's arguments in one copy of the display
// reset (the two stores of the projection's fifth and sixth arguments among
// its own); a move in a jal's delay slot is in the call's charge.
struct reset_moves {
  int window, attr, set_window, projection, projection2, rotation, origin, select, colour;
};

// The ten calls of the display reset; `at` is the address of the first call,
// the others follow at the offsets the code puts them.
bool display_reset_calls(u32 at, const reset_moves& m) {
  if (!gx::call_args(kSetWindow, at + 0x00, m.window, 20, 2, 19, 8)) return false;  // first text window
  if (!gx::call_args(kWindowAttr, at + 0x08, m.attr, 0xF000)) return false;
  if (!g::call(kBufClear, at + 0x10)) return false;
  if (!gx::call_args(kBufSetWindow, at + 0x1C, m.set_window, 17, 12, 16, 12)) return false;
  g::pc(at + 0x24);
  g::wr32(g::r(g::SP) + 16, 0);  // fifth and sixth arguments
  g::wr32(g::r(g::SP) + 20, 0);
  if (!gx::call_args(kProjection, at + 0x3C, m.projection, 0x5A0, 320, 240, 0)) return false;
  if (!gx::call_args(kProjection2, at + 0x4C, m.projection2, 0, 0, 0)) return false;
  if (!gx::call_args(kViewRotation, at + 0x5C, m.rotation, 0, 0, 0, 4)) return false;
  if (!gx::call_args(kSetViewOrigin, at + 0x68, m.origin, 0, 0, 0)) return false;
  if (!gx::call_args(kRotationSelect, at + 0x70, m.select, 2)) return false;
  return gx::call_args(kLightColour, at + 0x7C, m.colour, 0xFFFFFF);  // K5M1 colour white
}

// The new-game record: kind 3 when forced, 2 when linked, else 1; link kind 2
// while the link is live, else from the peer's frame type; game words cleared.
// 37 words, its return's pair among them, through four decisions. Only the
// range is given: the words of each step are an estimate. Every path runs
// the frames' store and the argument's test (4), the kind's store (1), the
// timeout's test (3), the link kind's store and the five clears (6) and the
// return (2); a zero argument the link state's test (4) and the kind 2 (2)
// or 1 (1); a timeout the link kind 2 (2); no timeout the peer byte's tests
// (7) and the link kind 1 or 2 (2 each) or 0 (1). Each path leaves out the
// others' words. The game set-up's copy (`own_copy`) has no argument: it
// runs the frames' store (2) and the zero argument's steps, with no test.
void new_game_record(bool forced, u32 at, bool own_copy = false) {
  g::pc(at);
  g::wr32(kRecFrames, 0);
  u32 kind = 3;
  g::charge(own_copy ? 2 : 4);
  if (!forced) {
    kind = g::rd32(kLinkMode) == 2 ? 2u : 1u;
    g::charge(kind == 2 ? 4 + 2 : 4 + 1);
    gx::skips(kind == 2 ? 1 : 2);
  } else {
    gx::skips(4 + 2 + 1);
  }
  g::wr32(kRecKind, kind);
  g::charge(1 + 3);
  u32 link = 2;
  if (g::rds32(kLinkTimeout) > 0) {
    g::charge(2);
    gx::skips(7 + 2 + 2 + 1);
  } else {
    link = peer_link_kind(g::rd8(kPeerFrameType));
    g::charge(link == 0 ? 7 + 1 : 7 + 2);
    gx::skips(link == 0 ? 2 + 2 + 2 : 2 + 2 + 1);
  }
  g::wr32(kRecLinkKind, link);
  for (u32 a : {kRecGameFrames, kRecContinues, kRecRatioCount, kRecRatioBase, kRecEndPos}) g::wr32(a, 0);
  g::charge(6);
}

}  // namespace

// Display reset: text windows, 3D view and colour back to a new screen's state.
GUEST_ROUTINE(80012AF0, 80012BA0) {
  gx::frame fr(32, 24);
  g::charge(2);
  // The words between the calls: 0x80012AF8-0x80012B08, 0x80012B24,
  // 0x80012B30-0x80012B44, 0x80012B50-0x80012B54, 0x80012B60-0x80012B64,
  // 0x80012B70 and 0x80012B84.
  const reset_moves moves{.window = 5,
                          .attr = 0,
                          .set_window = 1,
                          .projection = 6,
                          .projection2 = 2,
                          .rotation = 2,
                          .origin = 1,
                          .select = 0,
                          .colour = 1};
  if (!display_reset_calls(0x80012B0Cu, moves)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Continuation record: kind 4, link kind from the peer's frame type only,
// one more continuation; the game words run on.
GUEST_ROUTINE(80012BA4, 80012BF0) {
  g::pc(0x80012BA4u);
  g::wr32(kRecFrames, 0);
  g::wr32(kRecKind, 4);
  g::wr32(kRecLinkKind, peer_link_kind(g::rd8(kPeerFrameType)));
  g::wr32(kRecContinues, g::rd32(kRecContinues) + 1u);
  g::charge(18);
  g::ret();
}

// Game end: the end position (a0), then the statistics filing.
GUEST_ROUTINE(80012BF4, 80012C18) {
  gx::frame fr(24, 16);
  g::charge(1);  // the frame's move of sp
  g::pc(0x80012BF8u);
  g::wr32(kRecEndPos, g::r(g::A0));
  g::charge(3);
  if (!g::call(kFileGame, 0x80012C04u)) return;  // files the game and saves the bookkeeping
  g::charge(2);
  fr.pop();
  g::ret();
}

// New-game record start; a0 non-zero selects kind 3.
GUEST_ROUTINE(80012C1C, 80012CAC) {
  new_game_record(g::r(g::A0) != 0, 0x80012C1Cu);
  g::ret();
}

// Game set-up: link messages, coordination bit, play record, display, view,
// object pool and game state reset, both players, play globals, mode 6 and
// the first game step.
// Only the range and the route word's load at 0x80012E8C are given: the
// other addresses follow from the steps' estimates, each call's site right
// after the words its step runs. The link state's test 3 words and its
// move 1, the timeout's test 3, the flag bit's load 2 and each side's
// change and store 2, the new record's 33, the display reset's moves as
// the display reset has them; the 3 words before the route word's load (the
// upper half of its address among them, the rest the range's words no
// step names), the mode word's store 3, the ra reload and 1 word before the
// return.
GUEST_ROUTINE(80012CB0, 80012EE0) {
  gx::frame fr(32, 24, gx::charged);
  g::pc(0x80012CB8u);
  const u32 on = g::rd32(kLinkMode) == 2 ? 1u : 0u;
  g::charge(3);
  if (!gx::call_args(kSetSendSwitch, 0x80012CC8u, 1, on)) return;  // link message switch

  g::pc(0x80012CD0u);
  g::charge(3);
  if (g::rds32(kLinkTimeout) > 0) {
    const u8 flags = g::rd8(kGameFlags);
    const bool side0 = g::rd32(kSide) == 0;
    g::wr8(kGameFlags, side0 ? u8(flags | kCoordinatorBit) : u8(flags & ~kCoordinatorBit));
    g::charge(2 + 2);
    gx::skips(2);  // the other side's change and store
  } else {
    gx::skips(6);  // the flag bit's change
  }
  new_game_record(false, 0x80012CF4u, true);

  if (!g::call(kSeedRandom, 0x80012D78u)) return;                            // random seeds
  if (!gx::call_args(kDisplayBits, 0x80012D88u, 2, 1, 1)) return;            // K5M1 on/off bits
  if (!gx::call_args(kRasterSplit, 0x80012D98u, 2, 0xFFFFFFFFu, 0)) return;  // raster line -1
  if (!gx::call_args(kBackdrop, 0x80012DA4u, 1, 0)) return;                  // colour black
  if (!gx::call_args(kFadeDown, 0x80012DB4u, 2, 0x2000000u, 30)) return;     // 30-frame fade
  if (!g::call(kClearPage, 0x80012DBCu)) return;                             // text page cleared
  if (!gx::call_args(kSetTextMode, 0x80012DC8u, 1, 2)) return;               // text mode 2
  const reset_moves moves{.window = 5,
                          .attr = 0,
                          .set_window = 1,
                          .projection = 6,
                          .projection2 = 2,
                          .rotation = 2,
                          .origin = 1,
                          .select = 0,
                          .colour = 1};
  if (!display_reset_calls(0x80012DE4u, moves)) return;
  if (!g::call(kInit, 0x80012E68u)) return;            // object pool
  if (!g::call(kResetGameState, 0x80012E70u)) return;  // game-state block
  if (!g::call(kLinkTrackReset, 0x80012E78u)) return;  // link change tracking
  g::charge(3);

  // The right-hand cabinet takes the second route before the word is loaded.
  g::pc(0x80012E8Cu);
  if (vdl_board.cabinet_prepare_player) vdl_board.cabinet_prepare_player();
  g::r(g::A0, g::rd32(kSide));  // loaded straight into a0
  g::charge(1);
  if (!g::call(kPlayerInit, 0x80012E90u)) return;  // both player records

  if (!g::call(kCountersReset, 0x80012E98u)) return;  // five game words
  if (!g::call(kEmptyRoutine, 0x80012EA0u)) return;
  if (!g::call(kStatusReset, 0x80012EA8u)) return;  // status display
  if (!g::call(kPlayGlobals, 0x80012EB0u)) return;  // play globals
  if (!g::call(kCoinDisarm, 0x80012EB8u)) return;   // game-flow halfword
  g::pc(0x80012EC0u);
  g::wr32(kTopMode, kPlayMode);
  g::charge(3);
  if (!g::call(kGameStep, 0x80012ECCu)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Game step: one frame of a running game.
GUEST_ROUTINE(80012EE4, 80012F7C) {
  gx::frame fr(24, 16, gx::charged);
  if (!g::call(kLinkReceive, 0x80012EECu)) return;  // other cabinet's frame, timeout count
  g::pc(0x80012EF4u);
  g::charge(3);
  if (g::rd32(kLinkTimeout) == 0) {
    g::wr8(kGameFlags, u8(g::rd8(kGameFlags) | kCoordinatorBit));
    g::charge(3);
  } else {
    gx::skips(3);  // the flag bit's set
  }
  if (!g::call(kLocalFrame, 0x80012F0Cu)) return;             // this cabinet's play work
  if (!g::call(kRecordDriver, 0x80012F14u)) return;           // this cabinet's player-record driver
  if (!g::call(kShots, 0x80012F1Cu)) return;                  // this cabinet's shots
  if (!g::call(kHookCaller, 0x80012F24u)) return;             // player-record hooks
  if (!g::call(kRecordsUpdate, 0x80012F2Cu)) return;          // both player records
  if (!g::call(kObjectPass, 0x80012F34u)) return;             // every active object
  if (!g::call(kFrameEnd3d, 0x80012F3Cu)) return;             // end of the 3D frame
  if (!g::call(kShotHit, 0x80012F44u)) return;                // second shot step
  if (!g::call(kLinkSend, 0x80012F4Cu)) return;               // outgoing link frame
  if (!gx::call1_in_slot(kCoinStep, 0x80012F54u, 0)) return;  // game flow, its a0 in the delay slot
  // With the 3 words of the range after the last call that no step names
  // (an estimate).
  g::charge(3 + 3);
  fr.pop();
  g::ret();
}
