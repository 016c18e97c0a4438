// A piece record (kind 4) as the shared piece fill leaves it, over the
// leftovers of the record the pool hands out: every field the fill stores,
// zeros included. A free piece names no anchor; an anchored piece names
// its anchor, runs the attached routine and holds its offset from the
// anchor's point.
#pragma once
#include <array>

#include "guest/testing/stale_records.h"

namespace piece_image {

struct piece {
  u32 handler;  // the free piece's routine
  s32 index;
  u16 model;
  s32 floor;
  std::array<s32, 3> pos;
  std::array<u16, 3> angles;
  std::array<s32, 3> vel;
  std::array<u16, 3> spin;
};

inline void free_piece(fixture::record_image& w, const piece& p) {
  using namespace object_record;
  w.w32(REC_HANDLER, p.handler).w16(REC_FLAGS, 0x4000).w16(REC_KIND, 4).w16(REC_INDEX, u16(p.index));
  for (u32 k = 0; k < 4; ++k) w.w16(REC_WORK + 2 * k, 0);
  w.w16(PIECE_ANCHOR, 0xFFFF).w16(PIECE_MODEL, p.model).w16(PIECE_LIFE, 90).w32(PIECE_FLOOR, u32(p.floor));
  for (u32 k = 0; k < 3; ++k) {
    w.w32(PIECE_POS + 4 * k, u32(p.pos[k])).w16(PIECE_ANGLES + 2 * k, p.angles[k]);
    w.w32(PIECE_VEL + 4 * k, u32(p.vel[k])).w16(PIECE_SPIN + 2 * k, p.spin[k]);
  }
}

inline void anchored(fixture::record_image& w, s32 anchor, u32 handler, const std::array<s32, 3>& offset) {
  using namespace object_record;
  w.w16(PIECE_ANCHOR, u16(anchor)).w32(REC_HANDLER, handler);
  for (u32 k = 0; k < 3; ++k) w.w32(PIECE_OFFSET + 4 * k, u32(offset[k]));
}

}  // namespace piece_image
