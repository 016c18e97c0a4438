// Guest data of the part routines that pose a part on its parent and draw one
// of two models, then serve the part's hook and spawn requests, run a height
// state machine that sets off bursts, or let the part follow its parent.
#pragma once
#include "guest/gx.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace requested_part_draws {

using object_record::OBJ_TRACK_SELECT;  // the owner's track number in TRACKSEL_NUMBER
using object_record::TRACKSEL_NUMBER;

using g::fs;
using namespace multipart_models;

// ---- routines of this topic ------------------------------------------------------------------
constexpr u32 kRequestPart = 0x800E1B24u;  // hook and spawn requests after the draw
constexpr u32 kHeightPart = 0x800E2184u;   // height state machine after the draw
constexpr u32 kFollowPart = 0x800E2850u;   // follows its parent while hidden

// ---- part record fields beyond multipart_models': HEIGHT_PART_STATE (a view of the layout) ----
// and the PARTREQ_* bits of PART_REQUESTS. The height part's states:
enum : s32 { HEIGHT_START = 0, HEIGHT_ARMED = 1, HEIGHT_TRACKED = 2, HEIGHT_DONE = 100 };
constexpr u32 kHeightTrack = 562;  // owner track that moves an armed part on
constexpr s32 kPoseOnly = -2;      // owner display: posed, not drawn

// ---- owner record fields: OBJ_DRAW_FLAGS (DRAWF_ALT_BUILDER the second packet builder) and
// OBJ_DRAW_SELECT (the display) ----

// ---- constants and routines of other topics ----------------------------------------------------
constexpr u32 kPartRestMatrix = 0x802C41BCu;  // nine Q14 halfwords
constexpr u32 kRequestScale = 0x802C1A94u;
constexpr u32 kHeightScale = 0x802C1A98u;
constexpr u32 kLowHeight = 0x802C1A9Cu;  // single: below it the alternative model
constexpr u32 kArmHeight = 0x802C1AA0u;  // single: at or above it the machine arms
constexpr u32 kFollowScale = 0x802C1AA4u;
using prog::kLoosePart;
using prog::kViewTurnedPair;
using prog::kViewTurnedSingle;

// ---- the frame the members keep --------------------------------------------------------------
enum : u32 { FRAME_SIZE = 40, SLOT_COUNT = 16, SLOT_S0 = 20, SLOT_S1 = 24, SLOT_S2 = 28, SLOT_RA = 32 };

layout member_layout(u32 start, u32 last, u32 scale);

// Steps up to the track evaluation: records, flag merge (FINISH when
// released), reset (FINISH) or the track open.
flow begin_pose(const layout& L, records& rec, u32 sp);
// The base pose of the part: the owner's or the parent part's.
parent_frame base_of(const records& rec);
// The draw of one model: the alternative when `low` (the member's height
// test, of `low_words` words), the builder by the owner's flag; nothing while
// the owner's display is negative or, with `model_test`, for a model number
// below 128. False while an unwind passes.
[[nodiscard]] bool draw_part(const layout& L, const records& rec, bool low, int low_words, bool model_test);
// The draw's words (its places laid from L.visible on).
int draw_words(int low_words, bool model_test);

}  // namespace requested_part_draws
