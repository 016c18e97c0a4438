// Guest data of the track-posed part records: parts that take their pose from
// a key-framed track of their object's bank, place themselves in the parent's
// frame and draw one model (scaled when they carry scale factors); and the
// handler that leaves three effects once the part has come down far enough.
#pragma once
#include "guest/gx.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace track_posed_parts {

using g::fr;
using g::fs;
using namespace multipart_models;  // the part and object fields

using object_record::TRACK_POSED_SCALE;  // word: address of three Q14 scale halfwords, or 0

// Routines of this topic.
constexpr u32 kTrackPart = 0x800FD744u;    // (part, draw mode bit 0)
constexpr u32 kPartPlain = 0x800FDE54u;    // runs it in draw mode 0
constexpr u32 kPartSecond = 0x800FDE74u;   // runs it in draw mode 1
constexpr u32 kPartLanding = 0x800FDE94u;  // draw mode 0 until it lands, then the effects

// Guest data.
constexpr u32 kOffsetScale = 0x802C1F14u;    // single: Q14 element to a factor of the offset
constexpr u32 kLandingHeight = 0x802C1F18u;  // single: world y at or below which the part lands
using prog::kViewAngleY;

// Routines of other topics.
constexpr u32 kPacketSecond = 0x80007748u;  // as the model packet, second prefix form
using prog::kModelPacket;
using prog::kModelPacketParam;
using prog::kRotXYZ;
using prog::kRandomByte;

// The effects the landing leaves, in order.
using prog::kDriftingDraw;
struct landing_effect {
  u32 data;  // address of the data word (an entry of the kind table)
  u32 key;
};
constexpr landing_effect kLandingEffects[3] = {{0x80150D0Cu, 0x8F5}, {0x80150344u, 0x1147}, {0x80150D04u, 0x2E1}};

}  // namespace track_posed_parts
