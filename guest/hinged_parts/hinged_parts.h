// Guest data of the parts hung on a multi-part object's root: the placement
// and drawing every part runs, the hinged parts that swing open and shut on
// the bits of the part command word, their fixed-pose neighbours and the
// command routines. The steps the part handlers of this module share.
#pragma once
#include "guest/gx.h"
#include "guest/hinged_paths/hinged_paths.h"
#include "guest/jointed_part_poses/jointed_part_poses.h"
#include "guest/linked_parts/linked_parts.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace hinged_parts {

using namespace object_record;  // the object record's shared layout
using g::fr;
using g::fs;

// ---- part record fields beyond the shared layout ----------------------------------------------
using linked_parts::PART_MODEL_ALT;  // s16: second model number
using linked_parts::PART_ANGLES;     // three s16: local angles about x, y, z
using linked_parts::PART_OFFSET;     // three s32: local offset in the parent's frame
// The part's swing state (HINGE_SWING, HINGE_RATE), its second point (PART_POINT) and that
// point's world position (PART_POINT_POS): the object record's layout.
// Bits of HINGE_SWING and its four states.
enum : u32 {
  SWING_SET_UP = 0x001,
  SWING_OPEN_SIDE = 0x010,
  SWING_MOVING = 0x100,
  SWING_CLOSED = 0x001,  // closed at rest
  SWING_OPENING = 0x111,
  SWING_OPEN = 0x011,  // open at rest
  SWING_CLOSING = 0x101,
};
constexpr s32 kOpenLimit = 0x4C00;  // the open angle of the hinges

// ---- root (owner) record fields beyond the shared layout: ROOT_LEAN, and the two bytes
// of OBJ_TRACK_FRAME: ROOT_MOTION_LENGTH, ROOT_MOTION_FRAME.

// ---- the part command word ----------------------------------------------------------------------
using prog::kPartCommandWord;
using prog::kGameState;  // 0x802F4000: the block's base, left in v0 by some setters

// ---- player records (the follow command) -------------------------------------------------------
using player_record::kFlags0;   // player 1's flags word; bit 24 picks the first record
using player_record::kRecord1;  // the second record
using player_record::kRecords;  // the first record
using player_record::PR_STATE;
using player_record::kStateSegmentBit;
using player_record::PR_TRACK_LEN;
using player_record::PR_TRACK_POS;
using player_record::kPlayer1Bit;  // in player 1's flags word: the hinge follows the first record

// ---- program data ---------------------------------------------------------------------------------
constexpr u32 kPlaceScale = 0x802C2430u;  // single: Q14 element to a factor (placement)
constexpr u32 kPointScale = 0x802C2434u;  // single: the same for the second point
constexpr u32 kOpenGain = 0x802C2438u;    // single: gain of the hinge that opens toward + angles
constexpr u32 kMirrorGain = 0x802C243Cu;  // single: gain of the hinge that opens toward - angles
constexpr u32 kFollowGain = 0x802C2440u;  // single: gain of the hinge with the follow command

// ---- routines of this topic -------------------------------------------------------------------
using prog::kAttachedPartStep;
constexpr u32 kSecondPoint = 0x8010C83Cu;  // (part): world position of the second point
constexpr u32 kSwingOpen = 0x8010CA28u;    // (part, command): hinge toward + angles
constexpr u32 kSwingMirror = 0x8010CC10u;  // (part, command): hinge toward - angles
constexpr u32 kSwingFollow = 0x8010CDF8u;  // (part, command 0/1/2)

// ---- routines of other topics -----------------------------------------------------------------
using prog::kAngleMatrix;       // (x, y, z, out): Q14 Rz.Rx.Ry
using prog::kMatrixProduct;     // (P, R, out): out := R x P, Q14
using prog::kModelPacket;       // (model, &position words, &Q14 matrix)
using prog::kModelPacketAlt;    // the same, second packet form
using prog::kModelPacketThird;  // the same with a3 and the word at sp + 16
using prog::kPause;
using prog::kRandomByte;
using prog::kRotYXZ;         // (x, y, z, out): Q14 Ry.Rx.Rz
using prog::kSoundCodePick;  // (code): v0 = the code to request
using prog::kSoundRequest;   // (code, &position words, delay, owner)
using prog::kSoundSet;       // word: the sound set's switches; +4 these sounds
using prog::kBlendPacket;

// ---- shared steps -------------------------------------------------------------------------------
using jointed_part_poses::links;
using jointed_part_poses::pose;
using sine_table::cosine;
using sine_table::sine;
using linked_parts::half;  // a halfword sign-extended to a register

// The part's root and parent, and the flags it takes over from them (its
// own bits stored first). False when the part stops here: it took the
// release bit, or a link names no pool record.
bool take_over(u32 part, links& l);
// The frame the part hangs in: the root's world pose when the parent is the
// root, else the parent part's.
inline pose parent_frame(const links& l) { return jointed_part_poses::parent_pose(l); }
// World position words at `out`: the three words at `local` as a row vector
// through the matrix of `f` scaled by the single at `scale`, plus its position.
inline void place(u32 out, u32 local, const pose& f, u32 scale) {
  hinged_paths::frame_position(out, local, f.matrix, f.pos, scale);
}
// The part's world orientation: the rotation of its local angles built by
// `rotation` into the nine halfwords at `local`, then multiplied onto the
// frame's matrix into +0xBC; the two calls at `site` and `product_site`
// (`site + 0x18` where not given). False while an unwind passes.
bool orient(u32 part, const pose& f, u32 rotation, u32 local, u32 site, u32 product_site);
inline bool orient(u32 part, const pose& f, u32 rotation, u32 local, u32 site) {
  return orient(part, f, rotation, local, site, site + 0x18u);
}
// The draw of the part's model (+0x64, from 0 on) at its world pose through
// the builder the root's flags choose: the second form when the root's
// draw flags or `linked` have bit 9, the third (a3 = 15, 0x060E at sp + 16)
// when the root's OBJ_TRACK_SELECT has bit 12, else the plain one. The calls at
// `site`. False while an unwind passes.
bool draw_chosen(u32 part, u32 root, u32 linked, u32 site);

// The frame of the part routines that place a part and draw its model with
// the plain builder: 64 bytes, ra at sp + 56, s3-s0 at sp + 52..40 (s0 the
// part), the local rotation at sp + 16.
struct placement_frame {
  gx::frame fr{64, 56};
  explicit placement_frame(u32 part) {
    fr.keep(g::S3, 52);
    fr.keep(g::S2, 48);
    fr.keep(g::S1, 44);
    fr.keep(g::S0, 40);
    g::r(g::S0, part);
    g::charge(7);
  }
  void leave() const {
    fr.restore(g::S3, 52);
    fr.restore(g::S2, 48);
    fr.restore(g::S1, 44);
    fr.restore(g::S0, 40);
    g::charge(5);
    fr.pop();
    g::ret();
  }
};
// Their last steps: s3 := the matrix of the frame the part hangs in, the
// part's world position from its offset in that frame with the single at
// `scale` (3 x 30 words and the caller's `position_share` of its range's
// words no step names), its orientation by `rotation` (the calls at
// `orient_site` and the 5 words after it: the three moves of the product's
// call stand before its jal), and the draw of its model, when 0 or more, at
// `draw_site`. False while an unwind passes.
struct placement_step {
  u32 scale, rotation;
  int position_share;
  u32 orient_site, draw_site;
};
bool place_model(u32 part, const links& l, u32 sp, const placement_step& s);

}  // namespace hinged_parts
