// Guest data of the 3D library: the command queue that batches packets for
// the geometry chip K3P7, the per-frame protocol words, and the view,
// projection and light values that the frame start sends to the chip.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace render3d {

// ---- command queue ----------------------------------------------------------------------
constexpr u32 kQueueBuffer = 0x802CF1E0u;
constexpr u32 kQueueStart = (kQueueBuffer & 0xFFFFFFF0u) + 16;  // 0x802CF1F0
constexpr u32 kScratchPacket = 0x802CF9B0u;                     // packets built while the queue is inactive
constexpr u32 kWritePointer = 0x802CE768u;                      // 32-bit: just past the last committed packet
constexpr u32 kPacketCount = 0x802CE76Cu;                       // 16-bit
constexpr u32 kMatrixSlot = 0x802CE76Eu;                        // 16-bit: the model packets' matrix number
constexpr u32 kQueueMode = 0x802CE790u;                         // 16-bit: 0 idle, 1 frame open, 2 closed
constexpr u32 kModelSum = 0x802CE78Eu;                          // 16-bit per-frame model sum
constexpr u32 kSetupParam1 = 0x802CE78Au;                       // 16-bit, sent after the set-up word 0x4701
constexpr u32 kSetupParam2 = 0x802CE78Cu;                       // 16-bit, sent after the set-up word 0x4801
constexpr u32 kModelValues = 0xA8018000u;                       // data ROM: 16-bit value per model
constexpr u32 kBatchPackets = 31;                               // a batch goes out at its 31st packet ...
constexpr s32 kBatchBytes = 1601;                               // ... or once it ends this far past the start

// ---- per-frame protocol -------------------------------------------------------------------
constexpr u32 kParamMark = 0x802CE748u;       // 16-bit: frame starts left to convert the block
constexpr u32 kParamBlock = 0x802CE750u;      // 20 bytes: float scale, then 16-bit values
constexpr u32 kParamWords = 0x802CF120u;      // the chip words made from the block
constexpr u32 kParamLength = 0x802CE764u;     // 32-bit: their length in bytes
constexpr u32 kLightLength = 0x802CE770u;     // 16-bit Q14
constexpr u32 kLightMatrix = 0x802CE778u;     // nine Q14 halfwords
constexpr u32 kEndBlockSwitch = 0x802CED30u;  // 16-bit: frame end sends the end block

// ---- view ------------------------------------------------------------------------------------
using prog::kViewAngles;  // x, y, z, then the axis-order selector
using prog::kViewMatrix;
using prog::kCameraMatrix;               // of the negated angles
using prog::kCameraOrigin;               // x, y, z words
constexpr u32 kBuildersA = 0x8020317Cu;  // six rotation-matrix builders
constexpr u32 kBuildersB = 0x80203194u;

// ---- chip registers ------------------------------------------------------------------------
constexpr u32 kDmaSource = 0xA100001Cu;
constexpr u32 kDmaLength = 0xA1000020u;
constexpr u32 kDmaStart = 0xA1000024u;
using prog::kDmaStatus;
using prog::kK3p7CounterReset;
using prog::kK4f6Status;
using prog::kK4f6Flag;
constexpr u16 kPortReady = 0x008Eu;
using prog::kDipSwitches;

// Host helpers of the library's routines (the steps they share inline).
// Each returns false while an unwind passes through (the caller returns).
// The waits while the DMA status reads 0 mark their passes at `at` (by
// default the call's place), so that two waits in a row are two loops.
void wait_dma(const g::place& at = g::place());
[[nodiscard]] bool dma_transfer(u32 src, u32 length, u32 site, const g::place& at = g::place());
void port_handshake();
void setup_words();

}  // namespace render3d
