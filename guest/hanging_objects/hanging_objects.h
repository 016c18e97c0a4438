// Guest data of the objects that hang on a parent object or ride on a carrier
// part: the record fields their frame routines use, the constants of the two
// routines and the steps they share (update, placement, world angles).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace hanging_objects {

// ---- record fields -----------------------------------------------------------------------------
// The shared object and part layout (guest/object_pool/record_layout.h).
using namespace object_record;
constexpr s32 kDrawLimit = 128;

// The call sites and constants of one of the two routines. `consts` holds
// 26 singles: the parent path's factor and four angle triples (vertical
// heading, heading, pitch, roll), then the carrier path's.
struct routine_data {
  u32 consts;
  u32 update_site, matrix_site;
  u32 product_site[2];  // parent object, carrier
  u32 atan_site[2][4];  // vertical heading, heading, pitch, roll
};

enum class steps_end { place, ended, unwound };

// Steps 1-9 of the frame routines: bookkeeping and the common update, the
// local matrix, the placement through a parent, a carrier or nothing (or the
// detach), and the world angles.
steps_end frame_steps(u32 rec, const routine_data& d);

// The frame routine's registers: s0-s6 at sp + 16 .. 40, ra at 44, f20 and
// f22 at 48 and 52 of a 56-byte frame (also the layout of the tested one,
// with its scratch values below them).
struct saved {
  gx::frame fr;
  u32 base;
  saved(u32 size, u32 at) : fr(size, int(at + 28)), base(at) {
    for (int i = 0; i < 7; ++i) fr.keep(g::S0 + i, base + 4u * u32(i));
    g::wr32(fr.sp() + base + 32, g::f(20).bits);
    g::wr32(fr.sp() + base + 36, g::f(22).bits);
    g::charge(10);
  }
  void leave() {
    for (int i = 0; i < 7; ++i) fr.restore(g::S0 + i, base + 4u * u32(i));
    g::f(20, g::fs::of_bits(g::rd32(fr.sp() + base + 32)));
    g::f(22, g::fs::of_bits(g::rd32(fr.sp() + base + 36)));
    g::charge(11);
    fr.pop();
    g::ret();
  }
};

}  // namespace hanging_objects
