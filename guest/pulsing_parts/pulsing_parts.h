// Guest data of the pulsing part records: camera-facing models placed at
// element offsets in their mount frame, turned by the mount's heading and
// drawn at a size that pulses over 64 frames; the constants and routines
// they use.
#pragma once
#include "guest/spinning_parts/spinning_parts.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace pulsing_parts {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using object_pool::REC_FLAGS;
using spinning_parts::PART_ANGLES;
using spinning_parts::PART_MATRIX;
using spinning_parts::PART_PARENT;
using spinning_parts::PART_OFFSET;
using spinning_parts::PART_POS;
using spinning_parts::PART_OWNER;

using object_record::PULSE_COUNTER;  // the pulse counter, 0..63
constexpr s32 kPulsePeriod = 64;

using prog::kPause;
using prog::kViewMatrix;
using prog::kArctan;
using prog::kModelPacketParam;

// The routines' own constants: heading multiplier, divisor, threshold of the
// unsigned conversion, then one placement scale per element.
struct pulse_consts {
  u32 mul, div, threshold;
};

}  // namespace pulsing_parts
