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
// Its 7 words (with the move in the jal's delay slot and the pair) hold
// their share of the words the two routines' named steps leave (2 of 5).
bool find(u32 id, u32 site) {
  g::charge(4);
  return gx::call_args(kFindIndex, site, 1, u32(s32(s16(u16(id)))));
}

}  // namespace

// The end of a mask pass: k's test, then (below 32) the count's against
// `limit`, `words` each; true when the loop goes round again.
bool pass_again(u32 k, u32 n, u32 limit, int words) {
  g::charge(words);  // k's test
  if (k >= 32) {
    gx::skips(words);  // the count's test
    return false;
  }
  g::charge(words);
  return n < limit;
}

// One mask's loop over its bits (`pass` words a pass): a set bit's value,
// which `value` reads and charges, its two bytes and the count; a clear
// bit's `body` declared left out; then the pass's end.
// The bit's test 5, the bytes and the count 5 and the end's tests 3 each
// hold their share of the encoder's words that its named steps leave.
template <class Value>
void mask_values(u32 mask, u32& n, writer& out, int body, int pass, Value value) {
  for (u32 k = 0;; ++k) {
    g::charge(5);  // the bit's test
    if (mask >> k & 1) {
      out.h(value(k));
      ++n;
      g::charge(5);
    } else {
      gx::skips(body);
    }
    if (!pass_again(k + 1, n, kMaxValues, 3)) {
      gx::pass_end(false, 0, pass);
      break;
    }
    gx::pass_end(true, 0, pass);
  }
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
// the ra reload 6, the return 2. The estimates below hold, in proportion to
// their own words, their share of the 71 words these leave short of the
// range: the head 41, the lookup 7, the first mask's test 3 and set-up 3,
// its pass 101 (the bit's test 5, slot 0's test 3 and value 1, the part
// lookup 68 with its share of 18, the answer's test 3 and value 1, the part
// state's tests 7 and value 2, the bytes and count 5, the pass's end 6), the
// second mask's tests 5 and set-up 3, its pass 94 (the bit's test 5, the
// lookup 68, the answer's test 3 and value 1, slot 0's test 4 and the
// halfword 2, the bytes and count 5, the end 6), the tail 8.
GUEST_ROUTINE(800B099C, 800B0DC4) {
  constexpr int kLookupShare = 18;
  constexpr int kFirstBody = 3 + 1 + kLookupWords + kLookupShare + 3 + 1 + 7 + 2 + 5;
  constexpr int kFirstPass = 5 + kFirstBody + 6;
  constexpr int kSecondBody = kLookupWords + kLookupShare + 3 + 1 + 4 + 2 + 5;
  constexpr int kSecondPass = 5 + kSecondBody + 6;
  static_assert(41 + 7 + 3 + 3 + kFirstPass + 5 + 3 + kSecondPass + 8 + 2 == 267);
  gx::frame fr(48, 40);
  writer out{g::r(g::A0)};
  const u32 d = g::r(g::A1);
  const u32 id = g::rd16(d + in_block(REC_ID)), first = g::rd32(d + in_block(OBJ_PRESET_PARTS)),
            second = g::rd32(d + in_block(OBJ_VALUE_PARTS));
  out.b(kOp);
  out.h(id);
  out.w(first);
  out.w(second);
  g::charge(41);
  if (!find(id, 0x800B099Cu + 4u * (41u + 4u + 1u))) return;
  const s32 i = s32(g::r(g::V0));
  u32 n = 0;
  g::charge(3);  // the first mask's test
  if (first != 0) {
    g::charge(3);  // k and the count
    mask_values(first, n, out, kFirstBody, kFirstPass, [&](u32 k) {
      u32 v = kSelf;
      g::charge(3);  // slot 0's test
      if (k == 0) {
        g::charge(1);
        gx::skips(kLookupWords + kLookupShare + 3 + 1 + 7 + 2);  // the lookup and the part's value
      } else {
        gx::skips(1);  // slot 0's value
        const s32 r = part_of(i, k);
        g::charge(kLookupShare + 3);  // the lookup's share, the answer's test
        if (r < 0) {
          v = u32(r);
          g::charge(1);
          gx::skips(7 + 2);  // the part state's tests and value
        } else {
          gx::skips(1);  // the answer as the value
          const u32 st = g::rd16(record(r) + PART_PRESET);
          v = st - 1 < 15 ? st : 0xFFFFu;
          g::charge(7 + 1);
          gx::skips(1);  // the other of the two values
        }
      }
      return v;
    });
  } else {
    gx::skips(3 + kFirstPass);  // the set-up and the pass
  }
  g::charge(3);  // the second mask's test
  if (second != 0)
    g::charge(2);  // the count's test
  else
    gx::skips(2);
  if (second != 0 && n < kMaxValues) {
    g::charge(3);  // k
    mask_values(second, n, out, kSecondBody, kSecondPass, [&](u32 k) {
      const s32 r = part_of(i, k);
      g::charge(kLookupShare + 3);  // the lookup's share, the answer's test
      u32 v;
      if (r < 0) {
        v = u32(r);
        g::charge(1);
        gx::skips(4 + 2);  // slot 0's test and the halfword
      } else {
        gx::skips(1);  // the answer as the value
        v = g::rd16(record(r) + (k == 0 ? OBJ_MODEL : PART_MODEL));
        g::charge(4 + 1);
        gx::skips(1);  // the other slot's halfword
      }
      return v;
    });
  } else {
    gx::skips(3 + kSecondPass);  // the set-up and the pass
  }
  out.h(kEnd);
  g::r(g::V0, out.p);
  g::charge(8);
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
//
// The split of the 305 words between the steps is an estimate: the id's and
// the masks' ten bytes 24; the list's set-up 2 and its pass 11 (the value's
// two bytes 4, the terminator's test 3, the value's store and the cursor 2,
// the branch back 2); the frame 2, the lookup of the id 5 and the tests of
// its answer and of the list 4; the first mask's test 2, the set-up 2 and
// its pass 83 (the bit's test 4, the value taken 2, slot 0's test 2, the
// state's range test 3, the part lookup 50, its answer's test 2, the entry
// applied 16, the pass's end 4); the second mask's tests 4, the set-up 2 and
// its pass 68 (the bit 4, the value 2, the lookup 50, its answer's test 2,
// the two halfwords 6 with slot 0's test, the end 4); v0 and the reloads 4,
// the return 2. The estimates below hold, in proportion to their own words,
// their share of the 90 words these leave short of the range: the bytes 34;
// the list's set-up 3 and its pass 15 (the bytes 6, the terminator's test 4,
// the store and the cursor 3, the branch back 2); the frame 3, the lookup 7,
// the tests 3 each; the first mask's test 3, the set-up 3 and its pass 118
// (the bit 6, the value 3, slot 0's test 3, the range test 4, the part
// lookup 70 with its share of 20, the answer's test 3, the entry 23, the end
// 6); the second mask's tests 3 each, the set-up 3 and its pass 97 (the bit
// 6, the value 3, the lookup 70, the answer's test 3, the halfwords 9 with
// slot 0's test, the end 6); v0 and the reloads 5.
GUEST_ROUTINE(800B0DC8, 800B1288) {
  constexpr int kRange = 305;
  constexpr int kListPass = 6 + 4 + 3 + 2;
  constexpr int kApply = 23;
  constexpr int kLookupShare = 20;
  constexpr int kFirstBody = 3 + 3 + 4 + kLookupWords + kLookupShare + 3 + kApply;
  constexpr int kFirstPass = 6 + kFirstBody + 6;
  constexpr int kSecondBody = 3 + kLookupWords + kLookupShare + 3 + 9;
  constexpr int kSecondPass = 6 + kSecondBody + 6;
  constexpr int kMasks = 3 + 3 + kFirstPass + 6 + 3 + kSecondPass;
  constexpr int kAfterList = 3 + 7 + 6 + kMasks + 5;
  static_assert(34 + 3 + kListPass + kAfterList + 2 == kRange);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 10, kRange)) return give(kInEnd);
  reader in{a0};
  const u32 id = in.h(), first = in.w(), second = in.w();
  g::charge(34);
  const u32 n = std::min(kMaxValues, bits(first) + bits(second));
  // The list: n values, then the terminator; a list that goes on past them
  // is read on to its terminator.
  u16 list[kMaxValues];
  bool whole = true;
  g::charge(3);  // the list's set-up
  for (u32 c = 0;; ++c) {
    if (cut_off(in.p, 2)) {
      gx::skips(kListPass + kAfterList);  // the rest of the message
      return give(kInEnd);
    }
    const u32 v = in.h();
    g::charge(6 + 4);  // the two bytes, the terminator's test
    if (c >= n) {
      if (v == kEnd) {
        gx::skips(3 + 2);  // the store, the cursor, the branch back
        break;
      }
      whole = false;
    } else {
      list[c] = u16(v);
    }
    gx::loop_pass(3 + 2, kListPass);
  }
  const u32 after = in.p;
  gx::frame fr(80, 72);
  g::charge(3);  // the sp move and the ra store
  if (!find(id, 0x800B0DC8u + 4u * u32(34 + 3 + kListPass + 3 + 4 + 1))) return;
  const s32 i = s32(g::r(g::V0));
  g::charge(3);  // the answer's test
  if (i < 0) {
    gx::skips(3 + kMasks);  // the list's test and the two masks
  } else {
    g::charge(3);  // the list's test
    if (!whole || n == 0) gx::skips(kMasks);
  }
  if (i >= 0 && whole && n > 0) {
    u32 c = 0;
    g::charge(3);  // the first mask's test
    if (first != 0) {
      g::charge(3);  // k and the cursor
      for (u32 k = 0;; ++k) {
        g::charge(6);  // the bit's test
        if (first >> k & 1) {
          const u32 v = list[c++];
          g::charge(3 + 3);  // the value taken, slot 0's test
          if (k == 0) {
            gx::skips(4 + kLookupWords + kLookupShare + 3 + kApply);  // the range test, the lookup, the entry
          } else {
            g::charge(4);  // the state's range test
            if (v - 1 >= 15) {
              gx::skips(kLookupWords + kLookupShare + 3 + kApply);  // the lookup and the entry
            } else {
              const s32 r = part_of(i, k);
              g::charge(kLookupShare + 3);  // the lookup's share, the answer's test
              if (r < 0) {
                gx::skips(kApply);
              } else {
                const u32 rec = record(r), e = g::rd32(kPartStates + 4 * v);
                const u32 h0 = g::rd16(e);
                g::wr16(rec + PART_MODEL, u16(h0));
                g::wr16(rec + PART_MODEL_ALT, u16(h0));
                const s16 h2 = s16(g::rd16(e + 2));
                g::charge(kApply - 1);
                if (h2 >= 0) {
                  g::wr16(rec + PART_MODEL_ALT, u16(h2));
                  g::charge(1);
                } else {
                  gx::skips(1);  // the second halfword's store
                }
                g::wr32(rec + PART_ROUTINE, g::rd32(e + 16));
                g::wr32(rec + PART_POINT_TABLE, g::rd32(e + 20));
                g::wr16(rec + PART_PRESET, u16(v));
              }
            }
          }
        } else {
          gx::skips(kFirstBody);
        }
        if (!pass_again(k + 1, c, n, 3)) {
          gx::pass_end(false, 0, kFirstPass);
          break;
        }
        gx::pass_end(true, 0, kFirstPass);
      }
    } else {
      gx::skips(3 + kFirstPass);  // the set-up and the pass
    }
    g::charge(3);  // the second mask's test
    if (second != 0) {
      g::charge(3);  // the cursor's test
    } else {
      gx::skips(3);
    }
    if (second != 0 && c < n) {
      g::charge(3);  // k
      for (u32 k = 0;; ++k) {
        g::charge(6);  // the bit's test
        if (second >> k & 1) {
          const u32 v = list[c++];
          const s32 r = part_of(i, k);
          g::charge(3 + kLookupShare + 3);  // the value taken, the lookup's share, the answer's test
          if (r < 0) {
            gx::skips(9);  // the two halfwords
          } else {
            const u32 rec = record(r);
            g::wr16(rec + (k == 0 ? OBJ_MODEL : PART_MODEL), u16(v));
            g::wr16(rec + (k == 0 ? OBJ_MODEL_LAST : PART_MODEL_ALT), u16(v));
            g::charge(3 + 3);  // slot 0's test, the two stores
            gx::skips(3);      // the other slot's stores
          }
        } else {
          gx::skips(kSecondBody);
        }
        if (!pass_again(k + 1, c, n, 3)) {
          gx::pass_end(false, 0, kSecondPass);
          break;
        }
        gx::pass_end(true, 0, kSecondPass);
      }
    } else {
      gx::skips(3 + kSecondPass);  // the set-up and the pass
    }
  }
  g::r(g::V0, after);
  g::charge(5);
  fr.pop();
  g::ret();
}
