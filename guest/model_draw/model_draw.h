// Guest data of the model-draw layer: the cells every model-draw packet
// depends on (the draw queue's own cells are the 3D library's), the program
// data the graphics start-up and the direct drawing read, and the host
// helpers that the builder routines share.
#pragma once
#include "guest/render3d/render3d.h"
#include "guest/program_addresses.h"

namespace model_draw {

// ---- draw queue and packet cells ---------------------------------------------------------
using render3d::kMatrixSlot;    // 16-bit: matrix and vector slot S of the next packet
using render3d::kModelSum;      // 16-bit per-frame model cost total
using render3d::kModelValues;   // data ROM: 16-bit cost per model
using render3d::kCameraOrigin;  // x, y, z words, subtracted from positions

// Geometry-chip slots every packet names.
constexpr u16 kModelMatrix = 83;     // the model's rotation, per packet
constexpr u16 kViewMatrix = 84;      // the view rotation, loaded by the view set-up
constexpr u16 kRelativeVector = 61;  // the position relative to the view origin, per packet
constexpr u16 kLightVector = 63;     // the light direction in world space, loaded by the frame start
constexpr u16 kLightRegister = 0x8000;

// ---- routines of other libraries -----------------------------------------------------------
constexpr u32 kCommit = 0x8000327Cu;  // queue commit: a0 = the packet's end
using prog::kSelectedRotation;
using prog::kRotationSelect;  // axis order of kSelectedRotation
using prog::kRowTimes;
using prog::kViewRotation;
constexpr u32 kDirectDraw = 0x8000871Cu;  // four direct entries from three points

// ---- graphics start-up ---------------------------------------------------------------------
constexpr u32 kSetupBlock = 0x802022C0u;  // program data: K3P7 command words sent by DMA
constexpr u32 kSetupBlockLength = 0x40Cu;
constexpr u32 kStartScale = 0x802BF854u;                  // float: the projection block's first field
constexpr u32 kAxesScale = 0x802BF858u;                   // the same, set by the axes indicator
constexpr u32 kLightBuilder = render3d::kBuildersB + 16;  // word: routine that builds the light matrix
constexpr u32 kK7b3Table = 0xA8020000u;                   // data ROM: 0x18000 halfwords for K7B3 memory
using prog::kK8w2AddressHigh;

// ---- direct entries --------------------------------------------------------------------------
constexpr u32 kDirectTemplate = 0x8011A0A8u;  // program data: 28 halfwords
constexpr u32 kDirectWords = 28;
using prog::kK3p7IrqAck;
constexpr u32 kDirectPort = 0xAD00000Cu;

// The fixed perspective of the direct drawing: eye at z = 2000, focal length 2000.
constexpr s32 kEyeDistance = 2000;

// ---- host helpers ------------------------------------------------------------------------------
// How a builder is given the model's placement.
enum class placement : u8 {
  values_matrix,  // position as three values, matrix by pointer
  pointers,       // position and matrix by pointer
  values_angles,  // position as three values, rotation as three angles
  view_space,     // view-space position values (depth negated), three angles; short packet
};

// The register words a builder puts in front of its packet.
enum class prefix : u8 {
  none,
  offsets,       // 0x4201 op0, 0x4301 op1
  pair,          // 0x4401 weight, 0x4501 0x4000 - weight
  scale,         // 0x4401 op0
  offsets_reg6,  // 0x4201 op0, 0x4301 op1, 0x4601 0x007F
  reg6,          // 0x4601 reg6
};

// One member of the builder family: what it differs in from the others.
struct builder {
  u32 start;  // first instruction
  u32 count;  // instructions of the routine
  placement form;
  prefix pre;
  u16 model_word;
  u16 reg6 = 0;         // operand of 0x4601 for prefix::reg6
  bool pair = false;    // a1 is the second model, written after the first
  bool list = false;    // a0 points to a model list ended by a negative halfword
  bool mirror = false;  // view space: the third matrix row negated
};

// Writes the builder's packet at the queue's next place, advances the
// scratch slot counter and the model cost total and commits the packet.
// Entered as the routine itself: it returns to the routine's caller.
void build(const builder& b);

// x' = 2000 * v / d, the product wrapped to 32 bits and the division
// followed by the guest's checks (break 7 for d = 0, break 6 for
// -2^31 / -1); `at` is the division's address.
s32 perspective(u32 v, u32 d, u32 at);

}  // namespace model_draw
