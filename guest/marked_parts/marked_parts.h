// Guest data of the marked-part objects: the sixteen variant bytes whose bits
// mark the parts of a model shot so far, the module state word whose two-bit
// fields end a whole group of four variants, and the routines around them.
#pragma once
#include "guest/gx.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/record_layout.h"
#include "guest/pose_maths/pose_maths.h"

namespace marked_parts {

using namespace object_record;  // the object record's shared layout
using object_record::OBJ_WORLD_POS;
using object_record::OBJ_DRAW_FLAGS;
using object_record::OBJ_WORLD_MATRIX;

using g::fr;
using g::fs;

// ---- the module's shared state -------------------------------------------------------------
using prog::kGameState;
using prog::kStateFields;
inline u32 variant_byte(u32 k) { return kGameState + k; }
// The two-bit field of group g (variants 4g .. 4g + 3): bits 26-27, 24-25, 22-23, 20-21.
inline u32 group_shift(u32 g) { return 26u - 2u * g; }
inline u32 group_mask(u32 g) { return 3u << group_shift(g); }

// ---- attached part-state object (an object record) ------------------------------------------
using object_record::OBJ_STATE_FLAGS;
using object_record::REC_DESCRIPTOR;  // 0 = no per-frame update
using object_record::OBJ_PARENT_INDEX;
using object_record::OBJ_PARENT_PART;
using object_record::OBJ_LOCAL_POS;
using object_record::OBJ_LOCAL_ANGLES;
using object_record::OBJ_WORLD_ANGLES;
using object_record::OBJ_LOCAL_MATRIX;
using object_record::OBJ_HIT_TEST;  // called by the shot test
using object_record::OBJ_MODEL;     // base model, part n draws model + n
using object_record::OBJ_SKIP_UPDATE;
using object_record::MARKED_COUNTER;
using object_record::MARKED_EVENTS;
using object_record::OBJF_REMOVE;
using object_record::OBJF_NO_DRAW;
using object_record::DRAWF_ALT_BUILDER;
constexpr u32 kStateKeepMask = 0xFFFEFFFFu;  // bit 16 cleared on every unpaused call

// ---- routines of this topic -------------------------------------------------------------------
constexpr u32 kAttachedObject = 0x800FB104u;  // (record, variant byte): v0 = byte | events
constexpr u32 kFirstVariantEntry = 0x800FC350u, kVariantEntryStep = 0x5Cu;
constexpr u32 kFirstHitCallback = 0x800FAE44u, kHitCallbackStep = 0x2Cu;
constexpr u32 kEventBitSetter = 0x800FAE28u;
constexpr u32 kFieldSetters[4] = {0x800FA7A0u, 0x800FA7D4u, 0x800FA808u, 0x800FA83Cu};
constexpr u32 kMarkCounters[4] = {0x800FAAC8u, 0x800FABA0u, 0x800FAC78u, 0x800FAD50u};

// ---- part points and the effect records left at them ---------------------------------------
using prog::kPartPointTable;
constexpr u32 kPointEntrySize = 28;  // key byte (0xFF ends), then triples A, B, C of 24-bit values
using prog::kUnpackVector;
using prog::kFollower;
constexpr u32 kEffectParams = 0x8014E4E8u;  // its parameter record
constexpr u32 kEffectSound = 0xFC;
constexpr u32 kEffectKind = 5;
// The effect record: a kind-5 sequence record (SEQ_*).
constexpr u32 kAttachedPointScale = 0x802C1F0Cu;  // single: matrix element scale of the event spawn
constexpr u32 kRandomPointScale = 0x802C1F10u;    // single: the same for the random marking

// The first entry of a part point list whose key is `part`, or 0 when the
// list ends first (one tick per entry passed over).
u32 find_part_point(u32 list, u32 part);
// Unpacks the entry's triples A, B and C into the three-word areas at `a`,
// `b` and `c` (calls at `site`, `site` + 12, `site` + 24, each with its
// second argument's move in the delay slot) and forms the point
// p = A + (B + C) / 2, halved toward zero, into three s32; false while an
// unwind passes.
[[nodiscard]] bool unpack_point(u32 entry, u32 a, u32 b, u32 c, u32 site, s32 p[3]);
// The fields of a new effect record at `rec` with pool index `index`,
// following `parent`, at point `p` under `matrix`, in the program's order.
void init_effect(u32 rec, u32 index, u16 parent, const s32 p[3], u32 matrix);
// Word `j` of the world position of point `p` turned by the Q14 matrix at
// `matrix` (elements scaled by k) and moved by the position words at `pos`.
s32 place_axis(const s32 p[3], u32 matrix, fs k, u32 pos, u32 j);

// ---- world angles ------------------------------------------------------------------------------
// The constants of the world angles: per angle the multiplier, divisor and
// split point of the unsigned conversion.
struct angle_consts {
  u32 y_flat, y, x, z;  // addresses of the three floats of each angle
};
// The world angles (+254/+256/+258) from the world matrix (+584) of the
// record; `at` is the guest pc of the step. False while an unwind passes.
// Its charges, and its words with its every way (what a path that does not
// run it declares left out).
[[nodiscard]] bool world_angles(u32 rec, const angle_consts& k, u32 at);
constexpr pose_maths::world_angle_charges kWorldAngleCharges{.entry = 6,
                                                             .pole = 0,
                                                             .pole_tail = 0,
                                                             .y_args = 0,
                                                             .upright_test = 6,
                                                             .upright_second = 0,
                                                             .upright = 0,
                                                             .x_args = 12,
                                                             .z_vectors = 40,
                                                             .z_second = 14,
                                                             .z_args = 6,
                                                             .z_tail = 0,
                                                             .conv = 8,
                                                             .conv_high = 0};
constexpr int kWorldAngleWords = pose_maths::world_angle_words(kWorldAngleCharges).total;
// The step's two copies in 0x800FB104, after a parent object and after a
// parent part, and the conversion tails in the part's copy that both copies
// jump to (the pole's y and z end there).
constexpr gx::laid_range kObjectAngleRange = {.first = 0x800FB3C8u, .last = 0x800FB710u};
constexpr gx::laid_range kPartAngleRange = {.first = 0x800FB9F4u, .last = 0x800FBD8Cu};
constexpr gx::laid_range kPoleTailRange = {.first = 0x800FBA80u, .last = 0x800FBAA8u};
constexpr gx::laid_range kZTailRange = {.first = 0x800FBD64u, .last = 0x800FBD8Cu};
constexpr int kAngleTailWords =
    gx::words(kPoleTailRange.first, kPoleTailRange.last) + gx::words(kZTailRange.first, kZTailRange.last);
enum angle_copy { OBJECT_COPY, PART_COPY };
// The step in that copy, laid out by its parts (parent_pose.cpp).
[[nodiscard]] bool world_angles(u32 rec, const angle_consts& k, angle_copy copy);
// The world position words (+204) from the local ones (+192) under the
// parent's Q14 matrix (elements scaled by the float at `scale`) and position;
// its words, three axes of 22.
void follow_position(u32 rec, u32 matrix, u32 pos, u32 scale);
constexpr int kFollowAxisWords = 22, kFollowWords = 3 * kFollowAxisWords;
// The same in a copy of `axis_words` words an axis.
void follow_position(u32 rec, u32 matrix, u32 pos, u32 scale, int axis_words);
// Position words, angle halfwords and matrix of the record copied from one
// pose to the other (standing alone: local to world; detach: back), in
// kCopyPoseWords.
void copy_pose(u32 rec, u32 pos_from, u32 pos_to, u32 angle_from, u32 angle_to, u32 mat_from, u32 mat_to);
constexpr int kCopyPoseWords = 30;

}  // namespace marked_parts
