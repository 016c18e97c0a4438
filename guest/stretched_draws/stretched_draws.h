// Guest data of the models drawn between records found by id: the scaled
// draw about the view origin that they share, the two entries of the
// stretched draw and their suppress bits in the game-state word.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace stretched_draws {

using g::fr;
using g::fs;

// ---- record fields -------------------------------------------------------------------------------
enum : u32 {
  SD_FIRST_RUN = object_pool::REC_WORK,  // s16: 0 until the record's first run
};

// ---- game-state word and its suppress bits ---------------------------------------------------------
constexpr u32 kStateBlock = 0x802F4000u;
constexpr u32 kStateLevel = 0x802F4014u;
constexpr u32 kSuppress3400 = 0x00400000u;  // holds back the entry with draw word 0x3400
constexpr u32 kSuppress3600 = 0x00200000u;  // holds back the entry with draw word 0x3600

// ---- program data -----------------------------------------------------------------------------------
constexpr u32 kDrawDivisor = 0x802C1D00u;  // single: the draw word over it pulls the point from the view origin
constexpr s32 kUnitScale = 0x4000;

// ---- routines ---------------------------------------------------------------------------------------
constexpr u32 kScaledDraw = 0x800F255Cu;     // (model, &pos, &matrix, word; sx, sz, columns)
constexpr u32 kStretchedDraw = 0x800F27D8u;  // (record, draw word)
using prog::kCameraOrigin;
using prog::kModelPacketParam;

}  // namespace stretched_draws
