// Guest data of the record state stubs and the handlers they install: the
// stubs' and pickers' addresses, the blending viewer-facing handlers, the
// drifting model-sequence handlers and the follow marker. Record fields and
// the helpers shared with the other drawn-record handlers come from
// guest/drawn_records/drawn_records.h.
#pragma once
#include "guest/drawn_records/drawn_records.h"
#include "guest/program_addresses.h"

namespace sequence_handlers {

using namespace drawn_records;

// ---- routines of this topic ------------------------------------------------------------------
using prog::kPicker;
constexpr u32 kFirstStubs = 0x800881D8u;    // 27 stubs of 48 bytes: periods 1..9 of kViewSequence,
                                            // kFixedSequence, then kPicker
constexpr u32 kFacingBlend = 0x800886E8u;   // blends with the view matrix
constexpr u32 kFacingBlend2 = 0x80088A54u;  // blends with the facing matrix
constexpr u32 kDriftSequence = 0x8008900Cu;
constexpr u32 kDriftFixedSequence = 0x80089530u;
constexpr u32 kDriftPicker = 0x80089A70u;
constexpr u32 kSecondStubs = 0x80089AC8u;  // 9 stubs: periods 1..3 of the drifting pair, then kDriftPicker
using prog::kFollowMarker;
constexpr u32 kStubSize = 48;

// ---- program data ------------------------------------------------------------------------------
constexpr u32 kBlendScaleConst = 0x802C108Cu;   // factor of the scale word
constexpr u32 kBlendWeightConst = 0x802C1090u;  // the weight's full scale
constexpr u32 kFacing2Consts = 0x802C1094u;     // distance, direction, cross, row
constexpr u32 kBlend2ScaleConst = 0x802C10A4u;
constexpr u32 kBlend2WeightConst = 0x802C10A8u;
constexpr u32 kDriftScale = 0x802C10ACu;
constexpr u32 kDriftFixedScale = 0x802C10B0u;
constexpr u32 kMarkerScale = 0x802C10B4u;

// Screen centre of the projected point.
constexpr s32 kScreenHalfWidth = 320;
constexpr s32 kScreenHalfHeight = 240;

}  // namespace sequence_handlers
