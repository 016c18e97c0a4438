// Guest data of the carrier-placed objects: pool records carried by a parent
// object or by a kind-2 part record, placed in the carrier's frame each
// frame (world position, matrix and angles), detached when the carrier goes;
// the steps that the handlers of this family share, and their frame.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/program_addresses.h"

namespace carrier_placed_objects {

using namespace object_record;

// ---- routines ---------------------------------------------------------------------------------------
constexpr u32 kChainSpawner = 0x801066E4u;  // spawns a chain of followers once
constexpr u32 kVariantModel = 0x801074D8u;  // drawn with one of three consecutive models

// ---- record fields particular to these handlers ------------------------------------------------------
// The parent is OBJ_PARENT_INDEX; OBJ_PARENT_PART names a part record (kind
// 2) that carries the object instead when it is set and differs from it.
// The chain spawner's CHAIN_SPAWN_DONE and CHAIN_EXTRA, the variant drawer's
// VARIANT_MODEL_STEP and the world position at the start of the frame,
// PLACED_PREV_POS: views of the layout.

// ---- the words of the family's stages ---------------------------------------------------------------
// Every member of the family (these two handlers, and the swinging and the
// aiming carried object) runs the same stages, laid out alike; their words
// follow from each member's stage addresses. What differs between members:
struct stage_words {
  int range;         // the routine's words
  int head;          // the frame's set-up and the pause test
  int prev_pos;      // the previous position's save, 0 where the member has none
  int swing;         // the swing motion call after the update, 0 where it has none
  int parent_place;  // the position transform with the parent (its aim-control read included)
  int link_place;    // the position transform with the link record and its product (the same)
  int tail;          // the epilogue
  bool moved_row;    // each angle copy moves the world matrix's address once more
};
// The stages every member has alike, by their words.
enum : int {
  kUpdateWords = 23,        // the update and the removal test
  kLocalWords = 5,          // the local matrix
  kChoiceWords = 8,         // the choice of the carrier
  kParentTestWords = 16,    // the parent's removal test
  kProductWords = 5,        // the matrix product with the parent
  kFirstAnglesWords = 210,  // the first angle copy (one more with moved_row)
  kLinkTestWords = 29,      // the parent's removal test and the link record's kind
  kDetachWords = 33,
  kSecondAnglesWords = 230,  // the second angle copy (one more with moved_row)
  kSharedTailWords = 22,     // in it, the last stores that both copies run
  kFreeWords = 30,
};
// The update and the removal test of an unpaused frame (the call at
// `site`), declaring the words a path leaves out; a removed record's path
// declares everything up to the epilogue left out.
pose_maths::stage_flow update_stage(u32 rec, u32 pc, u32 site, const stage_words& w);
// The local matrix, the call at `site` (one argument's move in its delay
// slot). False while an unwind passes.
[[nodiscard]] bool local_matrix(u32 rec, u32 site);
// The carrier's choice with the free pose and the let-go (the pcs of
// pose_maths::choose_carrier), declaring the stages the way leaves out.
pose_maths::carrier_path carrier_stage(u32 rec, const stage_words& w, const u32 (&pcs)[5], u32* parent, u32* part);
// The charges of the angle copies (`second`: the copy of the link path,
// which holds the last stores of both).
pose_maths::world_angle_charges angle_charges(bool second, bool moved_row);

// ---- one handler's addresses ------------------------------------------------------------------------
// The placement steps are the same in every handler of the family; each has
// its own code addresses and its own 26 singles: the parent path's position
// scale and four angle triples (multiplier, divisor, unsigned limit) for the
// gimbal heading, heading, pitch and roll, then the same for the part path.
struct handler_data {
  u32 consts;
  u32 update_site, matrix_site;
  u32 product_site[2];  // parent, part
  u32 atan_site[2][4];  // gimbal heading, heading, pitch, roll
  // Where the steps start: update and removal test, local matrix, path
  // choice, parent test, parent path, part test, detach, part path, no
  // carrier, and the angle steps of the parent and the part path.
  u32 at_update, at_local, at_choice, at_parent_test, at_parent, at_part_test, at_detach, at_part, at_none;
  u32 at_angles[2];
  // The registers that point into the world matrix during the angle steps:
  // the ones that hold its rows 0, 1 and 2.
  int row_reg[3];
  stage_words words;
};

enum class placed { done, removed, unwound };

// The family's steps after the prologue (which read the pause halfword): the
// update and removal test (not while paused), the local matrix, and the world position, matrix and angles
// from the carrier, or the detach, or the local values when there is none.
// `removed`: the record was marked for release and nothing more is done;
// `unwound`: a call unwinds, return at once.
placed place(u32 rec, bool paused, const handler_data& d);

// The family's frame: ra at +52, s6 down to s0 at +48 .. +24, f22 at +60 and
// f20 at +56 of 64 bytes.
struct handler_frame {
  gx::frame fr;
  handler_frame() : fr(64, 52) {
    for (int i = 0; i < 7; ++i) fr.keep(g::S0 + i, 24u + 4u * u32(i));
    g::wrf(fr.sp() + 56, g::f(20));
    g::wrf(fr.sp() + 60, g::f(22));
    g::charge(12);
  }
  // The epilogue's 13 words, its return pair charged by the call.
  void leave() {
    for (int i = 0; i < 7; ++i) fr.restore(g::S0 + i, 24u + 4u * u32(i));
    g::f(20, g::rdf(fr.sp() + 56));
    g::f(22, g::rdf(fr.sp() + 60));
    g::charge(11);
    fr.pop();
    g::ret();
  }
};

}  // namespace carrier_placed_objects
