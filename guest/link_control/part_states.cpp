// The part state message: when linked play starts, each multi-part object's
// parts that carry a part state or a value pair are copied to the other
// cabinet's copy of the object, one message per object.
#include <algorithm>

#include "guest/link_control/link_control.h"

using namespace link_control;

namespace {

constexpr u32 kOp = 0x56;
constexpr u32 kEnd = 0xFFFE;    // ends the list
constexpr u32 kMaxValues = 24;  // the most a message carries
constexpr u32 kSelf = 0xFFFCu;  // value of the first mask's bit 0

u32 bits(u32 m) {
  u32 n = 0;
  for (; m; m &= m - 1) ++n;
  return n;
}

// The index of the object with id `id` (v0); false when an unwind passes.
bool find(u32 id, u32 site) {
  g::charge(2);
  return gx::call_args(kFindIndex, site, 1, u32(s32(s16(u16(id)))));
}

}  // namespace

// Encoder: a1 = object block. v0 = the byte after the terminator.
GUEST_ROUTINE(800B099C, 800B0DC4) {
  gx::frame fr(48, 40);
  writer out{g::r(g::A0)};
  const u32 d = g::r(g::A1);
  const u32 id = g::rd16(d + in_block(REC_ID)), first = g::rd32(d + in_block(OBJ_PRESET_PARTS)),
            second = g::rd32(d + in_block(OBJ_VALUE_PARTS));
  out.b(kOp);
  out.h(id);
  out.w(first);
  out.w(second);
  g::charge(30);
  if (!find(id, 0x800B0A30u)) return;
  const s32 i = s32(g::r(g::V0));
  u32 n = 0;
  if (first != 0) {
    for (u32 k = 0; k < 32 && n < kMaxValues; ++k) {
      g::loop(6);
      if (!(first >> k & 1)) continue;
      u32 v = kSelf;
      if (k != 0) {
        const s32 r = part_of(i, k);
        if (r < 0) {
          v = u32(r);
        } else {
          const u32 st = g::rd16(record(r) + PART_PRESET);
          v = st - 1 < 15 ? st : 0xFFFFu;
        }
      }
      out.h(v);
      ++n;
    }
  }
  if (second != 0 && n < kMaxValues) {
    for (u32 k = 0; k < 32 && n < kMaxValues; ++k) {
      g::loop(6);
      if (!(second >> k & 1)) continue;
      const s32 r = part_of(i, k);
      out.h(r < 0 ? u32(r) : g::rd16(record(r) + (k == 0 ? OBJ_MODEL : PART_MODEL)));
      ++n;
    }
  }
  out.h(kEnd);
  g::r(g::V0, out.p);
  g::charge(6);
  fr.pop();
  g::ret();
}

// Decoder: a0 = the first operand. v0 = the byte after the terminator.
//
// The list carries one value per set mask bit, at most 24, then the
// terminator. A value can itself be 0xFFFE (a slot without a part on the
// sender, or a value pair of 0xFFFE), so the decoder takes as many values as
// the masks announce and then the terminator, instead of ending the list at
// the first 0xFFFE. A list that does not end where the masks say (not
// written by a sender of this kind) is skipped to its terminator unapplied;
// nothing past the incoming stream is read.
GUEST_ROUTINE(800B0DC8, 800B1288) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 10)) return give(kInEnd);
  reader in{a0};
  const u32 id = in.h(), first = in.w(), second = in.w();
  g::charge(24);
  const u32 n = std::min(kMaxValues, bits(first) + bits(second));
  if (cut_off(in.p, 2 * n + 2)) return give(kInEnd);
  u16 list[kMaxValues];
  for (u32 k = 0; k < n; ++k) {
    list[k] = u16(in.h());
    g::loop(7);
  }
  bool whole = true;
  if (in.h() != kEnd) {
    // Not the list the masks announce: skip to the terminator.
    whole = false;
    for (;;) {
      if (cut_off(in.p, 2)) return give(kInEnd);
      g::loop(7);
      if (in.h() == kEnd) break;
    }
  }
  const u32 after = in.p;
  gx::frame fr(80, 72);
  if (!find(id, 0x800B0E90u)) return;
  const s32 i = s32(g::r(g::V0));
  g::charge(4);
  if (i >= 0 && whole && n > 0) {
    u32 c = 0;
    if (first != 0) {
      for (u32 k = 0; k < 32 && c < n; ++k) {
        g::loop(6);
        if (!(first >> k & 1)) continue;
        const u32 v = list[c++];
        if (k == 0 || v - 1 >= 15) continue;
        const s32 r = part_of(i, k);
        if (r < 0) continue;
        const u32 rec = record(r), e = g::rd32(kPartStates + 4 * v);
        const u32 h0 = g::rd16(e);
        g::wr16(rec + PART_MODEL, u16(h0));
        g::wr16(rec + PART_MODEL_ALT, u16(h0));
        const s16 h2 = s16(g::rd16(e + 2));
        if (h2 >= 0) g::wr16(rec + PART_MODEL_ALT, u16(h2));
        g::wr32(rec + PART_ROUTINE, g::rd32(e + 16));
        g::wr32(rec + PART_POINT_TABLE, g::rd32(e + 20));
        g::wr16(rec + PART_PRESET, u16(v));
        g::charge(16);
      }
    }
    if (second != 0 && c < n) {
      for (u32 k = 0; k < 32 && c < n; ++k) {
        g::loop(6);
        if (!(second >> k & 1)) continue;
        const u32 v = list[c++];
        const s32 r = part_of(i, k);
        if (r < 0) continue;
        const u32 rec = record(r);
        g::wr16(rec + (k == 0 ? OBJ_MODEL : PART_MODEL), u16(v));
        g::wr16(rec + (k == 0 ? OBJ_MODEL_LAST : PART_MODEL_ALT), u16(v));
        g::charge(6);
      }
    }
  }
  g::r(g::V0, after);
  g::charge(4);
  fr.pop();
  g::ret();
}
