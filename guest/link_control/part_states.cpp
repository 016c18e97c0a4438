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

// The end of a mask pass: k's test, then (below 32) the count's; true when
// the loop goes round again.
bool pass_again(u32 k, u32 n) {
  g::charge(2);  // k's test
  if (k >= 32) {
    gx::skips(2);  // the count's test
    return false;
  }
  g::charge(2);
  return n < kMaxValues;
}

// Encoder: a1 = object block. v0 = the byte after the terminator.
//
// The split of the 267 words between the steps is an estimate: the frame,
// the block's loads and the eleven bytes of the opcode, the id and the masks
// 30; the lookup of the id 5; the first mask's test 2, the set-up 2 and its
// pass 74 (the bit's test 4, slot 0's test 2 and value 1, the part lookup
// 50, its answer's test 2 and the answer as the value 1, the part state's
// tests 4 and value 2, the value's two bytes 3 and count 1, the pass's end 4);
// the second mask's tests 4, the set-up 2 and its pass 69 (the bit's test 4,
// the lookup 50, its answer's test 2 and value 1, slot 0's test 2 and the
// halfword 2, the bytes 3, the count 1, the end 4); the terminator, v0 and
// the ra reload 6, the return 2. The 71 words these leave short of the range
// are charged with the message's head.
GUEST_ROUTINE(800B099C, 800B0DC4) {
  constexpr int kFirstBody = 2 + 1 + kLookupWords + 2 + 1 + 4 + 2 + 3 + 1;
  constexpr int kFirstPass = 4 + kFirstBody + 4;
  constexpr int kSecondBody = kLookupWords + 2 + 1 + 2 + 2 + 3 + 1;
  constexpr int kSecondPass = 4 + kSecondBody + 4;
  gx::frame fr(48, 40);
  writer out{g::r(g::A0)};
  const u32 d = g::r(g::A1);
  const u32 id = g::rd16(d + in_block(REC_ID)), first = g::rd32(d + in_block(OBJ_PRESET_PARTS)),
            second = g::rd32(d + in_block(OBJ_VALUE_PARTS));
  out.b(kOp);
  out.h(id);
  out.w(first);
  out.w(second);
  g::charge(30 + 71);
  if (!find(id, 0x800B0A30u)) return;
  const s32 i = s32(g::r(g::V0));
  u32 n = 0;
  g::charge(2);  // the first mask's test
  if (first != 0) {
    g::charge(2);  // k and the count
    for (u32 k = 0;; ++k) {
      g::charge(4);  // the bit's test
      if (first >> k & 1) {
        u32 v = kSelf;
        g::charge(2);  // slot 0's test
        if (k == 0) {
          g::charge(1);
          gx::skips(kLookupWords + 2 + 1 + 4 + 2);  // the lookup and the part's value
        } else {
          gx::skips(1);  // slot 0's value
          const s32 r = part_of(i, k);
          g::charge(2);  // the answer's test
          if (r < 0) {
            v = u32(r);
            g::charge(1);
            gx::skips(4 + 2);  // the part state's tests and value
          } else {
            gx::skips(1);  // the answer as the value
            const u32 st = g::rd16(record(r) + PART_PRESET);
            v = st - 1 < 15 ? st : 0xFFFFu;
            g::charge(4 + 1);
            gx::skips(1);  // the other of the two values
          }
        }
        out.h(v);
        ++n;
        g::charge(3 + 1);
      } else {
        gx::skips(kFirstBody);
      }
      if (!pass_again(k + 1, n)) {
        gx::pass_end(false, 0, kFirstPass);
        break;
      }
      gx::pass_end(true, 0, kFirstPass);
    }
  } else {
    gx::skips(2 + kFirstPass);  // the set-up and the pass
  }
  g::charge(2);  // the second mask's test
  if (second != 0)
    g::charge(2);  // the count's test
  else
    gx::skips(2);
  if (second != 0 && n < kMaxValues) {
    g::charge(2);  // k
    for (u32 k = 0;; ++k) {
      g::charge(4);  // the bit's test
      if (second >> k & 1) {
        const s32 r = part_of(i, k);
        g::charge(2);  // the answer's test
        u32 v;
        if (r < 0) {
          v = u32(r);
          g::charge(1);
          gx::skips(2 + 2);  // slot 0's test and the halfword
        } else {
          gx::skips(1);  // the answer as the value
          v = g::rd16(record(r) + (k == 0 ? OBJ_MODEL : PART_MODEL));
          g::charge(2 + 1);
          gx::skips(1);  // the other slot's halfword
        }
        out.h(v);
        ++n;
        g::charge(3 + 1);
      } else {
        gx::skips(kSecondBody);
      }
      if (!pass_again(k + 1, n)) {
        gx::pass_end(false, 0, kSecondPass);
        break;
      }
      gx::pass_end(true, 0, kSecondPass);
    }
  } else {
    gx::skips(2 + kSecondPass);  // the set-up and the pass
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
