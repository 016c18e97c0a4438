// The 3D command queue: drawing routines build their K3P7 packets in RAM and
// commit them here; a full batch goes to the chip by one DMA transfer and the
// frame end sends the rest. Also the chip-port routines of the same library:
// the status handshake, the set-up words and two register writes.
#include "guest/render3d/render3d.h"

#include "guest/interrupts/interrupts.h"

namespace render3d {

// A pass is four words (the register's address, its read, the branch back and
// its delay slot), the leaving pass too.
void wait_dma(const g::place& at) {
  for (;;) {
    const bool busy = gx::io_rd32(kDmaStatus) == 0;
    gx::pass_end(busy, 4, 4, at);
    if (!busy) return;
  }
}

bool dma_transfer(u32 src, u32 length, u32 site, const g::place& at) {
  g::r(g::A0, src);
  g::r(g::A1, length);
  g::charge(2);
  if (!g::call(0x80000470u, site)) return false;  // data-cache write-back over the block
  gx::io_wr32(kDmaSource, src);
  gx::io_wr32(kDmaLength, length);
  gx::io_wr32(kDmaStart, 1);
  g::charge(6);
  wait_dma(at);
  return true;
}

// Until the port reads ready, at most until the vblank counter reaches 6.
// The split of the 23 words is an estimate: four of the flag's read and the
// counter's reset, six of the first status test; in a pass five of the vblank
// counter's test and six of the status test and the branch back; the return.
void port_handshake() {
  constexpr int kPass = 5 + 6;
  (void)gx::io_rd16(kK4f6Flag);
  gx::io_wr32(kK3p7CounterReset, 0);
  g::charge(4 + 6);
  if (gx::io_rd16(kK4f6Status) == kPortReady) {
    gx::skips(kPass);  // the wait
    return;
  }
  for (;;) {
    g::charge(5);
    if (g::rds32(interrupts::kVblankCounter) >= 6) {
      gx::skips(6);  // the status test
      gx::pass_end(false, 0, kPass);
      return;
    }
    g::charge(6);
    const bool ready = gx::io_rd16(kK4f6Status) == kPortReady;
    gx::pass_end(!ready, 0, kPass);
    if (ready) return;
  }
}

// The split is an estimate: 24 words on the path that sends 0x2000, one
// more that the other path runs for its value's move.
void setup_words() {
  gx::io_wr16(kK4f6Status, 0x4001);
  const bool set = gx::io_rd16(kDipSwitches) & 0x0008;
  gx::io_wr16(kK4f6Status, set ? 0x3103 : 0x2000);
  if (set)
    g::charge(1);
  else
    gx::skips(1);  // the move of 0x3103
  gx::io_wr16(kK4f6Status, 0x4101);
  gx::io_wr16(kK4f6Status, 0x0006);
  gx::io_wr16(kK4f6Status, 0x4701);
  gx::io_wr16(kK4f6Status, g::rd16(kSetupParam1));
  gx::io_wr16(kK4f6Status, 0x4801);
  gx::io_wr16(kK4f6Status, g::rd16(kSetupParam2));
  g::charge(24);
}

}  // namespace render3d

using namespace render3d;

// Adds model a0's value from the data-ROM table to the per-frame model sum.
GUEST_ROUTINE(80003258, 80003278) {
  g::pc(0x80003258u);
  const u16 value = g::rd16(kModelValues + 2 * g::r(g::A0));
  g::wr16(kModelSum, u16(g::rd16(kModelSum) + value));
  g::charge(7);
  g::ret();
}

// Commit: a0 = the address just past the packet just written.
// The steps are an estimate (only the range is given), in their order from
// the entry: the frame 1, the mode's test 4, the count's update and the
// batch test 8; on the sending path a wait's pass 4, the transfer (its
// moves 2, its pair, the registers 6), the second wait's pass 4, the queue
// emptied 4 and the return's pair; after them the two early returns, each
// a0's store 2 and its return's pair. The words of the range no step names
// are shared out over the steps, each charged where its step runs, so the
// transfer's call stands where they lay it.
namespace {
constexpr gx::step kCommitSteps[] = {
    {.name = "frame", .fixed = 1},  // sp
    {.name = "mode_test", .words = 4},   {.name = "count", .words = 8},
    {.name = "wait", .fixed = 4},        {.name = "transfer", .words = 2 + 2 + 6},
    {.name = "wait_again", .fixed = 4},  {.name = "emptied", .words = 4},
    {.name = "return_pair", .fixed = 2}, {.name = "idle_store", .words = 2},
    {.name = "idle_return", .fixed = 2}, {.name = "kept_store", .words = 2},
    {.name = "kept_return", .fixed = 2},
};
constexpr gx::layout kCommit = gx::lay_out({.first = 0x8000327Cu, .last = 0x800033A8u}, kCommitSteps);
constexpr gx::laid<kCommit> commit;

// Send: the frame 1, the mode's and the pointer's test 5; on the sending
// path a wait's pass 4, the transfer (its moves 2, its pair, the registers
// 6) and the second wait's pass 4; the queue emptied 4, the last wait's pass
// 4 and the return's pair (an estimate; the words no step names shared out
// as above).
constexpr gx::step kSendSteps[] = {
    {.name = "frame", .fixed = 1},  // sp
    {.name = "test", .words = 5},        {.name = "wait", .fixed = 4},    {.name = "transfer", .words = 2 + 2 + 6},
    {.name = "wait_again", .fixed = 4},  {.name = "emptied", .words = 4}, {.name = "last_wait", .fixed = 4},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kSend = gx::lay_out({.first = 0x800033ACu, .last = 0x800034CCu}, kSendSteps);
constexpr gx::laid<kSend> send;
}  // namespace

GUEST_ROUTINE(8000327C, 800033A8) {
  gx::frame fr(24);
  commit.run("frame");
  const u32 end = g::r(g::A0);
  commit.run("mode_test");
  if (g::rds16(kQueueMode) != 1) {
    commit.skip("count", "return_pair");  // the count and the send
    g::pc(commit.at("idle_store"));
    g::wr32(kWritePointer, end);
    commit.run("idle_store");
    commit.skip("kept_store", "kept_return");  // the other return
    fr.pop();
    g::ret();
    return;
  }
  const u16 count = u16(g::rd16(kPacketCount) + 1);
  g::wr16(kPacketCount, count);
  commit.run("count");
  if (count < kBatchPackets && s32(end - kQueueStart) < kBatchBytes) {
    commit.skip("wait", "idle_return");  // the send and the first return
    g::pc(commit.at("kept_store"));
    g::wr32(kWritePointer, end);
    commit.run("kept_store");
    fr.pop();
    g::ret();
    return;
  }
  // The batch is full: everything queued so far, this packet included.
  commit.skip("idle_store", "kept_return");  // the two early returns
  wait_dma();
  commit.lead("transfer");
  if (!dma_transfer(kQueueStart, end - kQueueStart, commit.site("transfer", 2))) return;
  g::pc(commit.at("emptied"));
  g::wr32(kWritePointer, kQueueStart);
  g::wr16(kPacketCount, 0);
  commit.run("emptied");
  fr.pop();
  g::ret();
}

// Send: whatever the queue holds goes to the chip; the queue is emptied.
GUEST_ROUTINE(800033AC, 800034CC) {
  gx::frame fr(24);
  send.run("frame");
  const u32 wp = g::rd32(kWritePointer);
  send.run("test");
  if (g::rds16(kQueueMode) == 1 && wp != kQueueStart) {
    wait_dma();
    send.lead("transfer");
    if (!dma_transfer(kQueueStart, wp - kQueueStart, send.site("transfer", 2))) return;
  } else {
    send.skip("wait", "wait_again");  // the transfer
  }
  g::pc(send.at("emptied"));
  g::wr32(kWritePointer, kQueueStart);
  g::wr16(kPacketCount, 0);
  send.run("emptied");
  wait_dma();
  fr.pop();
  g::ret();
}

// The address for the next packet: the write pointer while the queue is
// active, else the scratch packet address.
GUEST_ROUTINE(800034D0, 800034F8) {
  g::pc(0x800034D0u);
  const bool active = g::rds16(kQueueMode) == 1;
  g::r(g::V0, active ? g::rd32(kWritePointer) : kScratchPacket);
  // The split is an estimate: 6 words of the mode's test and the chosen
  // address on either path, 3 of the other path's address and its own
  // return.
  g::charge(6);
  gx::skips(3);  // the other choice and its return
  g::ret();
}

GUEST_ROUTINE(800034FC, 8000351C) {
  g::pc(0x800034FCu);
  gx::io_wr32(0xA100000Cu, 1);
  gx::io_wr32(kK3p7CounterReset, 0);
  // The second term: words that no charge held (the count is the range's,
  // their place an estimate).
  g::charge(6 + 1);
  g::ret();
}

// Status handshake: the port must read 0x008E; gives up after 6 vertical blanks.
GUEST_ROUTINE(80003520, 80003578) {
  g::pc(0x80003520u);
  port_handshake();
  g::ret();
}

// The eight set-up words through the K3P7 port.
GUEST_ROUTINE(8000357C, 800035E4) {
  g::pc(0x8000357Cu);
  setup_words();
  g::ret();
}

// K8W2 address, high half.
GUEST_ROUTINE(80003240, 80003254) {
  g::pc(0x80003240u);
  gx::io_wr16(0xAC400004u, 0x0300);
  // The second term: words that no charge held (the count is the range's,
  // their place an estimate).
  g::charge(3 + 1);
  g::ret();
}
