// Guest data of the fixed-point matrix library: Q14 3x3 matrices (nine
// signed halfwords, row-major, element (i, j) at byte 6i + 2j, 0x4000 = 1.0),
// vectors of three signed words, the rotation builders that read the sine
// table, and the table through which a builder is selected.
#pragma once
#include "guest/gx.h"
#include "guest/sine_table/sine_table.h"
#include "guest/program_addresses.h"

namespace matrices {

// ---- routines ------------------------------------------------------------------------------
using prog::kMatrixProduct;  // (B, A, P): P := A x B
using prog::kRowTimes;
using prog::kRowTimesFull;
using prog::kPointTransform;                 // (M, v, t, w): w := v x M + t
constexpr u32 kTransformFull = 0x8008F528u;  // (M, v, t, w): the same at full precision
using prog::kAdjugate;
using prog::kRotXYZ;
using prog::kRotXZY;
using prog::kRotYXZ;
constexpr u32 kRotYZX = 0x8008FBECu;
using prog::kAngleMatrix;
constexpr u32 kRotZYX = 0x8008FEDCu;
using prog::kSelectedRotation;
using prog::kRotationSelect;  // a0 -> kBuilderIndex

// ---- data ----------------------------------------------------------------------------------
constexpr u32 kBuilderTable = 0x80230DB0u;  // code addresses, one word per entry
constexpr u32 kBuilderIndex = 0x802CEF3Cu;  // s32: the selected entry
// The builders read the sine table through its uncached alias.
constexpr u32 kSine = sine_table::kSineTable;

// ---- Q14 arithmetic --------------------------------------------------------------------------
// The 32-bit product (wrapping), shifted arithmetically right by 14.
inline s32 q(s32 a, s32 b) { return s32(u32(a) * u32(b)) >> 14; }
// The 32-bit product negated, then shifted: one less than -q(a, b) unless
// the product is a multiple of 16384.
inline s32 qn(s32 a, s32 b) { return s32(0u - u32(a) * u32(b)) >> 14; }
// Element (i, j) of the matrix at m, sign-extended.
inline s32 el(u32 m, int i, int j) { return g::rds16(m + u32(6 * i + 2 * j)); }
inline void set_el(u32 m, int i, int j, s32 v) { g::wr16(m + u32(6 * i + 2 * j), u16(u32(v))); }

}  // namespace matrices
