// Graphics start-up, run before the frame loop and again after the system
// layer's test pages: the priority chip and its table, the geometry chip's
// register words and set-up block, projection, light, view rotation, view
// origin and a closed draw queue. Also the table upload alone and the send of
// one ready direct entry.
#include "guest/model_draw/model_draw.h"
#include "guest/program_addresses.h"

using namespace model_draw;

namespace {

// K7B3 routines of the priority-chip driver.
using prog::kK7b3Init;
using prog::kRampLoad;
using prog::kFlagClear;
using prog::kIsMode0;
using prog::kBankMode0;
using prog::kBankMode2;
using prog::kK7b3Upload;
using prog::kWaitBlankEnd;

constexpr u16 kQ14One = 0x4000;
constexpr u16 kLightPower = 320;
constexpr u16 kAmbient = 64;

// The upload's middle: bank register set-up when it reads 0, the table from
// `src`, then bit 1 of the bank register. `site` is the first call's address.
bool upload_table(u32 src, u32 site) {
  g::charge(2);
  if (!g::call(kIsMode0, site)) return false;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    if (!g::call(kBankMode0, site + 0x10)) return false;
    if (!g::call(kWaitBlankEnd, site + 0x18)) return false;
  } else {
    gx::skips(4);  // the bank set-up's two calls
  }
  g::r(g::A0, src);
  g::charge(1);
  if (!g::call(kK7b3Upload, site + 0x24)) return false;  // past the source's move
  return g::call(kBankMode2, site + 0x2C);
}

// Reads the K4F6 status until it is ready; no time-out. A pass of 4 words:
// the read, the test and the branch back with its slot.
void wait_port_ready() {
  for (;;) {
    const bool busy = gx::io_rd16(render3d::kK4f6Status) != render3d::kPortReady;
    gx::pass_end(busy, 4, 4);
    if (!busy) return;
  }
}

}  // namespace

// Graphics start-up; no arguments.
GUEST_ROUTINE(80008488, 800086CC) {
  gx::frame fr(24, 16);
  g::charge(3);
  if (!g::call(kK7b3Init, 0x80008494u)) return;
  if (!g::call(kRampLoad, 0x8000849Cu)) return;
  if (!g::call(kFlagClear, 0x800084A4u)) return;
  if (!upload_table(kK7b3Table, 0x800084B4u)) return;
  if (!g::call(kBankMode2, 0x800084E8u)) return;
  if (!g::call(kWaitBlankEnd, 0x800084F0u)) return;

  gx::io_wr16(kK8w2AddressHigh, 0x0300);
  g::charge(3);
  render3d::port_handshake();  // flag read, command reset, ready or 6 vertical blanks
  render3d::setup_words();

  gx::io_wr32(render3d::kDmaSource, kSetupBlock);
  gx::io_wr32(render3d::kDmaLength, kSetupBlockLength);
  gx::io_wr32(render3d::kDmaStart, 1);
  g::charge(8);
  render3d::wait_dma();
  wait_port_ready();

  g::r(g::A0, 0);
  g::charge(1);
  if (!g::call(kRotationSelect, 0x800085D4u)) return;

  // Projection parameters, converted by the frame start in the next two frames.
  g::wr32(render3d::kParamBlock, g::rd32(kStartScale));
  g::wr16(render3d::kParamBlock + 4, 320);
  g::wr16(render3d::kParamBlock + 6, 240);
  g::wr16(render3d::kParamBlock + 8, 0);
  g::wr16(render3d::kParamBlock + 10, 0);
  g::wr16(render3d::kParamBlock + 12, 0);
  g::wr16(render3d::kParamMark, 2);
  g::wr16(render3d::kParamBlock + 14, 0);
  g::wr16(render3d::kParamBlock + 16, 0);
  g::wr16(render3d::kParamBlock + 18, 0);
  g::wr16(render3d::kParamMark, 2);
  g::charge(16);

  // Light: the matrix of angles (0, 0, 0), direction (0, 1.0, 0), power and ambient.
  const u32 light = g::rd32(kLightBuilder);
  g::r(g::A0, 0);
  g::r(g::A1, 0);
  g::r(g::A2, 0);
  g::r(g::A3, render3d::kLightMatrix);
  g::charge(6);
  g::pc(0x80008634u);  // the jalr: an estimate past the words before it (no address is given)
  if (!g::call_ptr(light)) return;
  g::wr16(render3d::kLightLength, kQ14One);
  g::wr16(render3d::kSetupParam2, kAmbient);
  g::wr16(render3d::kSetupParam1, kLightPower);
  g::charge(6);

  g::r(g::A0, 0);
  g::r(g::A1, 0);
  g::r(g::A2, 0);
  g::r(g::A3, 4);
  g::charge(4);
  if (!g::call(kViewRotation, 0x80008664u)) return;

  g::wr32(kCameraOrigin + 0, 0);
  g::wr32(kCameraOrigin + 4, 0);
  g::wr32(kCameraOrigin + 8, 0);
  g::wr16(render3d::kQueueMode, 0);
  // The split of the 146 words between the steps is an estimate: the steps'
  // charges leave 6 words, charged here with the frame's close.
  g::charge(6 + 6);
  fr.pop();
  g::ret();
}

// The K7B3 table upload from a0.
GUEST_ROUTINE(80008438, 80008484) {
  const u32 src = g::r(g::A0);
  gx::frame fr(24, 20);
  if (!upload_table(src, 0x80008440u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// One direct entry: the 28 halfwords at a0 to the direct control port,
// between the two acknowledges. Its words (an estimate, from the loop's
// start and end): 7 before the loop, a pass of 7 (the halfword's read and
// write, the two steps, the count's test and the branch back with its slot),
// the second acknowledge and the return (5).
GUEST_ROUTINE(800086D0, 80008718) {
  const u32 src = g::r(g::A0);
  gx::io_wr16(kK3p7IrqAck, 6);
  g::charge(7);
  for (u32 i = 0; i < kDirectWords; ++i) {
    gx::io_wr16(kDirectPort, g::rd16(src + 2 * i));
    gx::counted_pass(i, kDirectWords, 7);
  }
  gx::io_wr16(kK3p7IrqAck, 8);
  g::charge(3);
  g::ret();
}
