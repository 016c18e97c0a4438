// Guest data of the carrier-placed objects: pool records carried by a parent
// object or by a kind-2 part record, placed in the carrier's frame each
// frame (world position, matrix and angles), detached when the carrier goes;
// the steps that the handlers of this family share, and their frame.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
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
  void leave() {
    for (int i = 0; i < 7; ++i) fr.restore(g::S0 + i, 24u + 4u * u32(i));
    g::f(20, g::rdf(fr.sp() + 56));
    g::f(22, g::rdf(fr.sp() + 60));
    g::charge(12);
    fr.pop();
    g::ret();
  }
};

}  // namespace carrier_placed_objects
