// Guest data of the models drawn between records found by id: the scaled
// draw about the view origin that they share, the two entries of the
// stretched draw and their suppress bits in the game-state word.
#pragma once
#include <initializer_list>

#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/state_mailboxes/state_mailboxes.h"
#include "guest/object_pool/record_layout.h"

namespace stretched_draws {

// The part records' shared fields the draws read (PART_NO is the tag the
// search compares, PART_ANGLE_Y the base matrix's angle of the first record
// found), and the owner's heights.
using object_record::PART_OWNER;
using object_record::PART_PARENT;
using object_record::PART_MODEL;
using object_record::PART_ANGLE_Y;
using object_record::PART_POS;
using object_record::PART_NO;
using object_record::OBJ_ALT_HEIGHT;

using object_record::OBJ_DRAW_FLAGS;
using object_record::OBJ_WORLD_POS;
using object_record::DRAWF_ALT_HEIGHT;
using object_record::DRAWF_NO_PART_DRAW;
using object_record::STRETCHED_FIRST_RUN;
using object_record::STRETCHED_IDS;

using g::fr;
using g::fs;

// ---- record fields: STRETCHED_FIRST_RUN and STRETCHED_IDS, views of the layout --------------------

// ---- game-state word and its suppress bits ---------------------------------------------------------
using prog::kGameState;
using prog::kPartCommandWord;
constexpr u32 kSuppress3400 = 0x00400000u;  // holds back the entry with draw word 0x3400
constexpr u32 kSuppress3600 = 0x00200000u;  // holds back the entry with draw word 0x3600
using state_mailboxes::kStopBit;            // retires the spanned models until their next first run

// ---- program data -----------------------------------------------------------------------------------
constexpr u32 kDrawDivisor = 0x802C1D00u;  // single: the draw word over it pulls the point from the view origin
constexpr s32 kUnitScale = 0x4000;

// ---- records found by id --------------------------------------------------------------------------------
enum : u32 {
  IDB_Y = 0,      // s32: the common y when not 0
  IDB_FIRST = 4,  // s16 ids of the three records to find
  IDB_SECOND = 6,
  IDB_THIRD = 8,
};
// The owner's y is its OBJ_WORLD_POS + 4; its OBJ_DRAW_FLAGS take the y from
// OBJ_ALT_HEIGHT while DRAWF_ALT_HEIGHT is set and leave the draw out while
// DRAWF_NO_PART_DRAW is.

// The search of the active list for the record whose tag is `id`, from the
// start record `start`: its index, -2 when the walk ends, -3 at a record of
// another kind. Id 0 names the start record (kind 1) or its +96 (kind 2).
// A walk index outside the pool ends the walk like the list's end does.
s32 find_by_id(s32 id, s32 start);
// The words of the search, each path's left out ones declared by it.
int find_by_id_words();
// The same words as a constant, for the layouts worked out when the program
// is compiled (the search's own count is formed from its steps at run time;
// the id search's tests hold the two equal).
constexpr int kFindByIdWords = 22;

// The stretch of a base matrix along an offset whose length `len` exceeds
// the threshold: the stretch factor trunc(len * U / T) clamped to +-0x7FFF,
// the offset's direction scaled by V over its length, the symmetric matrix
// with W added on its diagonal, then base x stretch in Q14, written at `out`
// (a column at a time). The four singles are read at the given addresses.
struct stretch_constants {
  u32 t, u, v, w;
};
void stretch_matrix(const stretch_constants& k, fs len, u32 offset, u32 base, u32 out);
// Its words (an estimate: the factor and the length 40 with the two clamps'
// and the root's single words, the symmetric matrix 60, a column's pass 40
// with its nine multiplies), what a draw that does not stretch leaves out.
constexpr int kStretchColumn = 40;
constexpr int kStretchWords = 40 + 60 + kStretchColumn;
// "Longer than the threshold": not when the compare fails, a NaN included.
inline bool longer_than(fs len, fs t) { return g::lt(t, len); }

// Point globals: three points of three words.
constexpr u32 kPoint1 = 0x802CEF20u, kPoint2 = 0x802CEEC0u, kPoint3 = 0x802CEF00u;

// The centroid of the point globals (at `centroid`), the offsets of points
// 2, 3 and 1 from it (at `off2`, `off3`, `chosen`) and their squared
// lengths; the farthest offset (ties to point 2, then 3) ends up at
// `chosen`. Returns its squared length. Its words (an estimate): the
// centroid 36, each offset 24, the first compare 3, each second compare 3
// (one of them run), the copy of a farther offset 8.
fs centroid_and_farthest(u32 centroid, u32 off2, u32 off3, u32 chosen);
constexpr int kFarthestWords = 36 + 3 * 24 + 3 + 3 + 3 + 8;

// A signed division by 3 as the compiler emits it: the high word of the
// product with 0x55555556 minus the sign.
inline s32 div3(s32 sum) {
  gx::host_multiplies(1);  // the multiply-high: its 3 cycles beyond the instruction charged here
  g::charge(3);
  return s32((s64(sum) * 0x55555556LL) >> 32) - (sum >> 31);
}

// The common y of the three point globals: the owner's alternative y while
// its draw flags have DRAWF_ALT_HEIGHT, else the id block's y word when it is not 0,
// else the owner's y; the source is read again for each point. Each point
// (an estimate of its words): the flag's test 3, the alternative y 2, the
// word's test 3 (the word taken when it is not 0), the owner's y 1, the
// store 1, each way leaving out the others' words.
constexpr int kCommonYFlag = 3, kCommonYAlt = 2, kCommonYWord = 3, kCommonYOwn = 1, kCommonYStore = 1;
constexpr int kCommonYWords = 3 * (kCommonYFlag + kCommonYAlt + kCommonYWord + kCommonYOwn + kCommonYStore);
inline void common_y(u32 rec, u32 owner) {
  for (u32 pt : {kPoint1, kPoint2, kPoint3}) {
    u32 y;
    g::charge(kCommonYFlag);
    if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
      y = g::rd32(owner + OBJ_ALT_HEIGHT);
      g::charge(kCommonYAlt);
      gx::skips(kCommonYWord + kCommonYOwn);  // the id block's word and the owner's y
    } else if (const u32 w = g::rd32(g::rd32(rec + STRETCHED_IDS) + IDB_Y); w != 0) {
      y = w;
      g::charge(kCommonYWord);
      gx::skips(kCommonYAlt + kCommonYOwn);  // the alternative and the owner's y
    } else {
      y = g::rd32(owner + OBJ_WORLD_POS + 4);
      g::charge(kCommonYWord + kCommonYOwn);
      gx::skips(kCommonYAlt);  // the alternative y
    }
    g::wr32(pt + 4, y);
    g::charge(kCommonYStore);
  }
}

// ---- steps the draws between found records share ------------------------------------------------------
// The draw record's owner and parent, its flags merged with theirs, and its
// id block (24 and 3 instructions): TAKE_TAKEN when the routine goes on, else
// the way it leaves here, the record hanging on nothing, released or without
// an id block.
enum take_flow { TAKE_LEFT_ALONE, TAKE_RELEASED, TAKE_NO_IDS, TAKE_TAKEN };
take_flow take_record(u32 rec, u32& owner, u32& parent);
// The model the record draws (3 instructions for its number's test, 3 for
// the owner's flag): MODEL_DRAWN, else MODEL_LOW when its number is below
// 128 or MODEL_HIDDEN when the owner's draw flags have DRAWF_NO_PART_DRAW,
// and nothing is drawn.
enum model_flow { MODEL_LOW, MODEL_HIDDEN, MODEL_DRAWN };
model_flow drawn_model(u32 rec, u32 owner, s32& model);
// The base turn by the first found record's PART_ANGLE_Y about the second
// axis, nine Q14 halfwords from the sine table at `out`: (c, 0, -s),
// (0, 0x4000, 0), (s, 0, c); 24 instructions.
void base_turn(u32 first, u32 out);
// The matrix drawn: the length of the farthest offset is the square root of
// q (0 when q is below 0); longer than the threshold, the base at `base`
// stretched along the offset at `offset` into `stretch`, else the base
// itself. `charge` for the length and its test (the root's word among them),
// the stretch's words declared left out when it does not stretch. Returns
// the matrix's address.
u32 drawn_matrix(const stretch_constants& k, fs q, u32 offset, u32 base, u32 stretch, int charge);

// ---- routines ---------------------------------------------------------------------------------------
constexpr u32 kScaledDraw = 0x800F255Cu;     // (model, &pos, &matrix, word; sx, sz, columns)
constexpr u32 kStretchedDraw = 0x800F27D8u;  // (record, draw word)
constexpr u32 kLimitSquashDraw =
    0x800F3624u;                        // (record, draw word, x limit, x dir; z limit, z dir): v0 = 1 both squashed
constexpr u32 kSpanDraw = 0x800474DCu;  // (&Q14 matrix, model): the model spanned by the three point globals
using prog::kCameraOrigin;
using prog::kSineTable;
using prog::kModelPacketParam;

}  // namespace stretched_draws
