// Device-test page, test 3: five steps that each send a command block to the
// K3P7 by DMA, let it work for a moment and show the K4F6 status read after
// it, marked good when it reads 0x008E; the first step sets two K3P7
// registers through the PIO port first, the last adds the line of DIP bit 8.
#include <initializer_list>

#include "guest/system_drivers/system_drivers.h"
#include "guest/program_addresses.h"

using namespace system_drivers;

namespace {

using prog::kMatchAttrs;
constexpr u32 kBadAttr = 0x802BDB58u;
constexpr u32 kDipTexts = 0x802BDB64u;  // string addresses: DIP bit 8 clear, set
constexpr s32 kStatusColumn = 28;

struct step {
  u32 block, bytes, labels, label_count;
  s32 row;
  u32 base;  // the routine's first address
};
constexpr step kSteps[] = {
    {0x802BD3A0u, 22, 0x802BDAF4u, 1, 5, 0x80112D88u},   {0x802BD3B8u, 54, 0x802BDB04u, 1, 7, 0x80112E38u},
    {0x802BD3F0u, 54, 0x802BDB14u, 1, 9, 0x80112EBCu},   {0x802BD428u, 802, 0x802BDB24u, 1, 11, 0x80112F40u},
    {0x802BD7B8u, 180, 0x802BDB34u, 2, 13, 0x80112FC4u},
};

// The block, the pause, the status read, the label and the status line.
// `at` is the address of the block's DMA call; the other calls follow from
// the steps' words after it.
bool block_and_status(const step& s, u32 at) {
  if (!gx::call_args(kSendBlock, at, 2, s.block, s.bytes)) return false;
  g::pc(at + 8);
  g::charge(1);
  gx::delay_loop(0x2000, 4);  // the counter from 0x1FFF down to -1
  const u16 status = gx::io_rd16(kK4f6Status);
  g::charge(2);
  if (!gx::call_args(kPrintRecords, at + 0x2C, 2, s.label_count, s.labels)) return false;
  const u32 attr = g::rd32(status == kK4f6Idle ? kMatchAttrs : kBadAttr);
  g::charge(6);
  return gx::call4(kPrintHex4, at + 0x5C, kStatusColumn, s.row, attr, status);
}

// The common frame of steps 2-4. Each of them fills the 33 words up to the
// next step's start and runs them straight but for the busy loop: 29 words
// once and the loop's 4 on each pass, so its close after the last call is
// the ra reload and the frame's release around the return.
bool plain_step(const step& s) {
  gx::frame fr(24, 20);
  g::charge(2);
  if (!block_and_status(s, s.base + 0x10)) return false;
  g::charge(2);
  fr.pop();
  g::ret();
  return true;
}

}  // namespace

// Step 1: the K4F6 flag read, registers 0 and 1 through the PIO port, then
// the first block and its status on row 5.
GUEST_ROUTINE(80112D88, 80112E34) {
  gx::frame fr(24, 20);
  (void)gx::io_rd16(kK4f6Flag);
  // The split between the steps is an estimate: the description gives only
  // the range.
  g::charge(4);  // the frame, the flag's address and read
  for (u32 w : {0x4001u, 0x2000u, 0x4101u, 0x0006u}) {
    gx::io_wr16(kK4f6Status, w);
    g::charge(2);
  }
  if (!block_and_status(kSteps[0], 0x80112DC0u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Steps 2-4: their block and status on rows 7, 9 and 11.
GUEST_ROUTINE(80112E38, 80112EB8) { (void)plain_step(kSteps[1]); }
GUEST_ROUTINE(80112EBC, 80112F3C) { (void)plain_step(kSteps[2]); }
GUEST_ROUTINE(80112F40, 80112FC0) { (void)plain_step(kSteps[3]); }

// Step 5: its block and status on row 13, then on row 14 the text of DIP bit
// 8 (the first in the good attribute when clear, the second in the other
// when set).
GUEST_ROUTINE(80112FC4, 8011308C) {
  gx::frame fr(24, 20);
  g::charge(2);
  if (!block_and_status(kSteps[4], 0x80112FD4u)) return;
  const u32 b = (u32(gx::io_rd16(kDipSwitches)) >> 6) & 4u;
  // The split between the steps is an estimate: the description gives only
  // the range.
  g::charge(5);  // the DIP read, its shift and mask, the tables' base
  const u32 attr = g::rd32(kMatchAttrs + b);
  const u32 text = g::rd32(kDipTexts + b);
  g::charge(6);
  if (!gx::call4(kPrintString, 0x80113074u, kStatusColumn, 14, attr, text)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
