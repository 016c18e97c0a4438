// The twenty-six model-draw builders through which the game puts every 3D
// model on the screen. Each is the common packet with its own small
// difference: how it takes position and rotation, the register words in front
// (texture offsets, model-pair weight, scale, register 6) and its model word.
#include "guest/model_draw/model_draw.h"

using namespace model_draw;

namespace {
constexpr placement kValues = placement::values_matrix;
constexpr placement kPointers = placement::pointers;
constexpr placement kAngles = placement::values_angles;
constexpr placement kViewSpace = placement::view_space;
}  // namespace

// ---- the basic three: model word 0x8003 ----------------------------------------------------
GUEST_ROUTINE(80004300, 80004538) {
  build({.start = 0x80004300u, .count = 143, .form = kValues, .pre = prefix::none, .model_word = 0x8003});
}
GUEST_ROUTINE(8000453C, 800047A4) {
  build({.start = 0x8000453Cu, .count = 155, .form = kPointers, .pre = prefix::none, .model_word = 0x8003});
}
GUEST_ROUTINE(800047A8, 80004A20) {
  build({.start = 0x800047A8u, .count = 159, .form = kAngles, .pre = prefix::none, .model_word = 0x8003});
}

// ---- texture offsets in registers 2 and 3, taken by model word 0x8203 ----------------------
GUEST_ROUTINE(80004A24, 80004C8C) {
  build({.start = 0x80004A24u, .count = 155, .form = kValues, .pre = prefix::offsets, .model_word = 0x8203});
}
GUEST_ROUTINE(80004C90, 80004F24) {
  build({.start = 0x80004C90u, .count = 166, .form = kPointers, .pre = prefix::offsets, .model_word = 0x8203});
}
GUEST_ROUTINE(80004F28, 800051E0) {
  build({.start = 0x80004F28u, .count = 175, .form = kAngles, .pre = prefix::offsets, .model_word = 0x8203});
}

// ---- model pairs: a1 the second model, blended by 0x4000 - the pair weight -----------------
GUEST_ROUTINE(800051E4, 80005460) {
  build({.start = 0x800051E4u, .count = 160, .form = kValues, .pre = prefix::pair, .model_word = 0x8104, .pair = true});
}
GUEST_ROUTINE(80005464, 8000570C) {
  build(
      {.start = 0x80005464u, .count = 171, .form = kPointers, .pre = prefix::pair, .model_word = 0x8104, .pair = true});
}
GUEST_ROUTINE(80005710, 800059D8) {
  build({.start = 0x80005710u, .count = 179, .form = kAngles, .pre = prefix::pair, .model_word = 0x8104, .pair = true});
}

// ---- scaled by register 4 (model word 0x8083) ---------------------------------------------------
GUEST_ROUTINE(800059DC, 80005C2C) {
  build({.start = 0x800059DCu, .count = 149, .form = kValues, .pre = prefix::scale, .model_word = 0x8083});
}
GUEST_ROUTINE(80006064, 800062E0) {
  build({.start = 0x80006064u, .count = 160, .form = kPointers, .pre = prefix::scale, .model_word = 0x8083});
}
GUEST_ROUTINE(800062E4, 8000657C) {
  build({.start = 0x800062E4u, .count = 167, .form = kAngles, .pre = prefix::scale, .model_word = 0x8083});
}

// ---- fixed to the camera: the short packet -------------------------------------------------------
// Scaled; the end-of-frame model and every camera-fixed screen element.
GUEST_ROUTINE(80005C30, 80005E50) {
  build({.start = 0x80005C30u, .count = 137, .form = kViewSpace, .pre = prefix::scale, .model_word = 0x8083});
}
// Reversed in depth (third matrix row negated); the 3D title.
GUEST_ROUTINE(80005E54, 80006060) {
  build({.start = 0x80005E54u,
         .count = 132,
         .form = kViewSpace,
         .pre = prefix::none,
         .model_word = 0x8003,
         .mirror = true});
}

// ---- texture offsets and register 6 (model word 0x8C03) ---------------------------------------
GUEST_ROUTINE(80006580, 80006800) {
  build({.start = 0x80006580u, .count = 161, .form = kValues, .pre = prefix::offsets_reg6, .model_word = 0x8C03});
}
GUEST_ROUTINE(80006804, 80006AB0) {
  build({.start = 0x80006804u, .count = 172, .form = kPointers, .pre = prefix::offsets_reg6, .model_word = 0x8C03});
}
GUEST_ROUTINE(80006AB4, 80006D84) {
  build({.start = 0x80006AB4u, .count = 181, .form = kAngles, .pre = prefix::offsets_reg6, .model_word = 0x8C03});
}

// ---- register 6 alone (model word 0x8803), operand 0x007E, then 0x007D ----------------------
GUEST_ROUTINE(80006D88, 80006FD8) {
  build(
      {.start = 0x80006D88u, .count = 149, .form = kValues, .pre = prefix::reg6, .model_word = 0x8803, .reg6 = 0x007E});
}
GUEST_ROUTINE(80006FDC, 8000725C) {
  build({.start = 0x80006FDCu,
         .count = 161,
         .form = kPointers,
         .pre = prefix::reg6,
         .model_word = 0x8803,
         .reg6 = 0x007E});
}
GUEST_ROUTINE(80007260, 800074F0) {
  build(
      {.start = 0x80007260u, .count = 165, .form = kAngles, .pre = prefix::reg6, .model_word = 0x8803, .reg6 = 0x007E});
}
GUEST_ROUTINE(800074F4, 80007744) {
  build(
      {.start = 0x800074F4u, .count = 149, .form = kValues, .pre = prefix::reg6, .model_word = 0x8803, .reg6 = 0x007D});
}
GUEST_ROUTINE(80007748, 800079C8) {
  build({.start = 0x80007748u,
         .count = 161,
         .form = kPointers,
         .pre = prefix::reg6,
         .model_word = 0x8803,
         .reg6 = 0x007D});
}
GUEST_ROUTINE(800079CC, 80007C5C) {
  build(
      {.start = 0x800079CCu, .count = 165, .form = kAngles, .pre = prefix::reg6, .model_word = 0x8803, .reg6 = 0x007D});
}

// ---- a model list under one transform, closed by two flush words ------------------------------
GUEST_ROUTINE(80007C60, 80007ED4) {
  build({.start = 0x80007C60u, .count = 158, .form = kValues, .pre = prefix::none, .model_word = 0x8003, .list = true});
}
GUEST_ROUTINE(80007ED8, 8000817C) {
  build(
      {.start = 0x80007ED8u, .count = 170, .form = kPointers, .pre = prefix::none, .model_word = 0x8003, .list = true});
}
GUEST_ROUTINE(80008180, 80008434) {
  build({.start = 0x80008180u, .count = 174, .form = kAngles, .pre = prefix::none, .model_word = 0x8003, .list = true});
}
