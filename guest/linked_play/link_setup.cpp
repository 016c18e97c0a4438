// The set-up phase before linked play: the frames that carry this cabinet's
// stamp, side, setting and set-up block, the two set-up receive steps, the
// decoder of set-up message 2, the decision whether to play linked and the
// reset that starts a set-up phase.
#include <array>

#include "guest/linked_play/linked_play.h"

using namespace linked_play;

namespace {

// Builds the set-up message `op` at the set-up frame pointer, ends the
// stream and closes the frame as type `op`. The split between the steps is
// an estimate: the frame, the stamp and the side byte taken as 25 words;
// the close's call stands where those words lay it.
void build_setup(u32 op, u32 base) {
  const u32 close_site = base + 4 * u32(25 + (op == 2 ? 6 : 0) + 6 + 5 + 1);
  gx::frame fr(24, 16);
  writer out{g::rd32(kSetupPtr)};
  out.b(op);
  out.w(g::rd32(kOwnStamp));
  out.b(u32(g::rd8(kLinkSetting) & 7) << 1 | (g::rd32(kSide) & 1));
  g::charge(25);
  if (op == 2) {
    out.h(g::rd16(kMusicState));
    g::charge(6);
  }
  for (u32 k = 0; k < kBlockSize; ++k) {
    out.b(g::rd8(kOwnBlock + k));
    gx::counted_pass(k, kBlockSize, 6);
  }
  out.b(0);
  g::wr32(kStreamPtr, out.p);
  g::charge(5);
  if (!gx::call_args(kCloseFrame, close_site, 1, op)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// The set-up receive step of stage `stage` (1 or 2). The split of each
// member's range is an estimate (only the ranges are given): the frame 3,
// the two loads 4 and the timeout's test 2; the frame type's tests 8, the
// set-up table 1, the first stage's play-table case 10, the count-down 2;
// the first stage's re-arm, its test 3 and its store 7; the interpreter's
// call 3 (its move and pair), the stream pointer's and the stage's stores 8,
// the play frame's state 5, the peer's state and the busy flag 6, the pause
// step's pair 2, the end 2 and the return. The 6 words the steps leave of
// each range are shared out over them by their words, so that an expired
// timeout charges only the shares of the steps it runs.
constexpr std::array<gx::step, 16> receive_steps(bool first) {
  return {{
      {.name = "frame", .fixed = 3},  // sp, ra, s0
      {.name = "loads", .words = 4},
      {.name = "timeout_test", .words = 2},
      {.name = "type_tests", .words = 8},
      {.name = "setup_table", .words = 1},
      {.name = "play_case", .words = first ? 10 : 0},
      {.name = "countdown", .words = 2},
      {.name = "rearm_test", .words = first ? 3 : 0},
      {.name = "rearm", .words = first ? 7 : 0},
      {.name = "interpret", .words = 3},
      {.name = "stores", .words = 8},
      {.name = "play_state", .words = 5},
      {.name = "peer_state", .words = 6},
      {.name = "pause", .fixed = 2},
      {.name = "end", .words = 2},
      {.name = "return", .fixed = 2},
  }};
}
constexpr gx::layout kReceive1 = gx::lay_out({.first = 0x800B2D20u, .last = 0x800B2E44u}, receive_steps(true));
constexpr gx::layout kReceive2 = gx::lay_out({.first = 0x800B2E48u, .last = 0x800B2F1Cu}, receive_steps(false));
static_assert(gx::same_steps(kReceive1, kReceive2));

void receive_setup(u32 stage, const gx::layout& layout) {
  const gx::laid_member<kReceive1> lay{layout};
  gx::frame fr(24, 16);
  lay.run("frame");
  const s32 t = g::rds32(kSetupTimeout);
  const u32 type = g::rd8(kPeerType);
  u32 table = 0;
  lay.run("loads");
  lay.run("timeout_test");
  if (t > 0) {
    lay.skip("rearm_test", "rearm");  // the re-arm
    lay.run("type_tests");
    if (type == TYPE_SETUP1 || type == TYPE_SETUP2) {
      table = kSetupTable;
      lay.run("setup_table");
      lay.skip("play_case", "countdown");  // the play-table case and the count-down
    } else if (type == TYPE_PLAY && stage == 1) {
      if (g::rd32(kLinkedLatch) != 0) table = kLinkHandlers;
      lay.skip("setup_table");
      lay.run("play_case");
      lay.skip("countdown");
    } else if (type == TYPE_NONE) {
      g::wr32(kSetupTimeout, u32(t - 1));
      lay.skip("setup_table", "play_case");  // the set-up table and the play-table case
      lay.run("countdown");
    } else {
      lay.skip("setup_table", "countdown");  // the three cases
    }
  } else {
    lay.skip("type_tests", "countdown");  // the armed timeout's cases
    if (stage == 1) {
      lay.run("rearm_test");
      if (type != TYPE_NONE) {
        g::wr32(kSetupTimeout, u32(kTimeoutFrames));
        lay.run("rearm");
      } else {
        lay.skip("rearm");  // the re-arm's store
      }
    }
  }
  lay.lead("interpret");
  if (!gx::call_args(kInterpret, lay.site("interpret", 1), 1, table)) return;
  g::wr32(kSetupPtr, g::rd32(kStreamPtr));
  g::wr8(kOwnBlock, u8(stage));
  u32 peer = g::rd8(kPeerType);
  lay.run("stores");
  if (peer == TYPE_PLAY) {
    peer = (g::rd8(kPeerFlags) & FLAG_BUSY) ? 3 : 4;
    lay.run("play_state");
  } else {
    lay.skip("play_state");  // the play frame's state
  }
  g::wr8(kPeerBlock, u8(peer));
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & ~FLAG_BUSY));
  lay.run("peer_state");
  if (!g::call(kPauseSwitch, lay.at("pause"))) return;  // pause switch step
  lay.run("end");
  fr.pop();
  g::ret();
}

}  // namespace

// Set-up frame with message 1, closed as type 1.
GUEST_ROUTINE(800B2B10, 800B2BB8) { build_setup(1, 0x800B2B10u); }

// Set-up frame with message 2, closed as type 2.
GUEST_ROUTINE(800B2BBC, 800B2C7C) { build_setup(2, 0x800B2BBCu); }

namespace {

// Decodes a set-up message (n operand bytes; message 2 also carries the
// music state): the other cabinet's stamp, side, setting and set-up block.
// A message cut off by the end of the incoming stream is not applied. The
// split between the steps is an estimate: the stamp and the side byte taken
// as 25 words, the music state as 7.
void take_setup(u32 n) {
  g::pc(n == kSetup2Size ? 0x800B2C80u : 0x800B307Cu);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, n)) {
    gx::skips(n == kSetup2Size ? 38 : 31);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  reader in{a0};
  g::wr32(kPeerStamp, in.w());
  const u32 sb = in.b();
  g::wr32(kPeerSide, sb & 1);
  g::wr32(kPeerSetting, (sb >> 1) & 7);
  g::charge(25);
  if (n == kSetup2Size) {
    g::wr16(kPeerMusicState, u16(in.h()));
    g::charge(7);
  }
  for (u32 k = 0; k < kBlockSize; ++k) {
    g::wr8(kPeerBlock + k, u8(in.b()));
    gx::counted_pass(k, kBlockSize, 5);
  }
  g::charge(1);
  give(in.p);
}

}  // namespace

// Decoder of set-up message 2.
GUEST_ROUTINE(800B2C80, 800B2D1C) { take_setup(kSetup2Size); }

// Set-up receive step of the first stage.
GUEST_ROUTINE(800B2D20, 800B2E44) { receive_setup(1, kReceive1); }

// Set-up receive step of the second stage.
GUEST_ROUTINE(800B2E48, 800B2F1C) { receive_setup(2, kReceive2); }

// Link decision: a0 = requested mode (0 alone, 1 linked without reception
// yet, 2 linked); the link needs equal stamps and different sides. The split
// between the steps is an estimate: the stamps' test 5 words and its clear
// 1, the sides' test 7 and its clear 1, the mode's tests 5, the arms of
// modes 0 and 1 10 each (their jumps to the end among them), of mode 2 8.
GUEST_ROUTINE(800B2F20, 800B2FF0) {
  constexpr int kArm = 10, kLastArm = 8;
  g::pc(0x800B2F20u);
  u32 mode = g::r(g::A0);
  g::charge(5);
  if (g::rd32(kOwnStamp) != g::rd32(kPeerStamp)) {
    mode = 0;
    g::charge(1);
  } else {
    gx::skips(1);  // the clear
  }
  g::charge(7);
  if (g::rd32(kSide) + g::rd32(kPeerSide) != 1) {
    mode = 0;
    g::charge(1);
  } else {
    gx::skips(1);  // the clear
  }
  g::charge(5);
  const u32 own = g::rd8(kGameFlags);
  if (mode == 0 || mode == 1) {
    g::wr32(kLinkMode, mode == 0 ? u32(LINK_ALONE) : u32(LINK_PLAY));
    g::wr32(kLinkTimeout, 0);
    g::wr8(kGameFlags, u8(own | FLAG_STARTED));
    g::charge(kArm);
    gx::skips(kArm + kLastArm);  // the other two arms
  } else if (mode == 2) {
    g::wr32(kLinkMode, u32(LINK_PLAY));
    g::wr32(kLinkTimeout, u32(kTimeoutFrames));
    g::wr8(kGameFlags, u8(own & ~FLAG_STARTED));
    g::charge(kLastArm);
    gx::skips(2 * kArm);  // the other two arms
  } else {
    gx::skips(2 * kArm + kLastArm);  // the three arms
  }
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & ~FLAG_BUSY));
  g::charge(4);
  g::ret();
}

// Reset of the link and set-up state at the start of a set-up phase.
GUEST_ROUTINE(800B2FF4, 800B3078) {
  gx::frame fr(24, 16);
  g::wr32(kLinkMode, 0);
  g::wr32(kSide, u32(g::rd8(kSideSetting)));
  g::wr32(kLinkTimeout, 0);
  g::wr8(kGameFlags, 0);
  g::wr8(kPeerFlags, 0);
  g::wr8(kEcho, 0);
  g::charge(10);
  if (!g::call(kCopyRefs, 0x800B301Cu)) return;  // copies the gun offsets
  g::pc(0x800B3024u);
  g::wr32(kFlowFlags, 0);
  g::wr32(kSetupTimeout, 0);
  for (u32 a : kStateFlags) g::wr32(a, 0);
  g::charge(7);
  if (!g::call(kInitQueue, 0x800B3040u)) return;  // empty queue, fresh received-id table
  // a0 := 0 in the delay slot of the jal at 0x800B3048; the table addresses
  // at 0x800B3058-0x800B305C and in the slot of the jal at 0x800B3060.
  if (!gx::call_args(kSetSendSwitch, 0x800B3048u, 0, 0)) return;  // queue off
  if (!g::call(kSelectEntry0, 0x800B3050u)) return;               // selection entry 0 to the game state
  if (!gx::call_args(kPackRanking, 0x800B3060u, 2, kRankingTable, kOwnRanking)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Decoder of set-up message 1.
GUEST_ROUTINE(800B307C, 800B30FC) { take_setup(kSetup1Size); }
