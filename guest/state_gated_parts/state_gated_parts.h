// Guest data of the part routines gated by the fields of the module state
// word: a set field releases the part, a clear one lets it run and draw its
// extra models or its randomly marked groups.
#pragma once
#include "guest/gx.h"
#include "guest/marked_parts/marked_parts.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/part_tracks/part_tracks.h"
#include "guest/program_addresses.h"

namespace state_gated_parts {

using marked_parts::kStateFields;
using marked_parts::kGameState;
using multipart_models::REC_FLAGS;
using multipart_models::PART_MATRIX;
using multipart_models::PART_MODEL;
using multipart_models::PART_POS;
using multipart_models::RECF_RELEASE;
using multipart_models::kFirstModel;

using prog::kPartRoutine;
constexpr u32 kModuleObject = 0x800F7784u;  // an object routine of the neighbouring module
using prog::kModelPacket;
using prog::kRandomMarking;
constexpr u32 kGroupBaseModel = 0xAAFu;  // group k draws models 0xAAF + 8k .. + 7

// The part routines with 32 further models, by group.
constexpr u32 kFurtherModelParts[4] = {0x800FC910u, 0x800FC9BCu, 0x800FCA68u, 0x800FCB14u};
// The part routines with four randomly marked groups, by group of four.
constexpr u32 kMarkedGroupParts[4] = {0x800FD370u, 0x800FD45Cu, 0x800FD554u, 0x800FD64Cu};

// The record's release bit, set by read, OR and write back.
inline void release(u32 rec) { g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE)); }

}  // namespace state_gated_parts
