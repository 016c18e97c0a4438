// Link messages 0x3C-0x40 that object scripts queue: an object's binding to
// another object, values, part states and words of an object's parts, and
// a second object id. The receiver finds the object by its id and the part
// through the object's part walk.
#include "guest/linked_play/linked_play.h"
#include "guest/object_pool/part_search.h"

using namespace linked_play;

namespace {
constexpr object_pool::part_search kPartSearch{.kind = 4,
                                               .object = 0,
                                               .object_next = 0,
                                               .owner = 3,
                                               .owner_tested = 0,
                                               .owner_next = 0,
                                               .wrong = 0,
                                               .chain = 3,
                                               .outside_owner = object_pool::OUTSIDE_OWNER_ANSWERS_NONE,
                                               .walk = {.pass_pc = 0,
                                                        .pass = 0,
                                                        .pass_loop = 0,
                                                        .in_pool = 0,
                                                        .in_pool_loop = 0,
                                                        .kind = 6,
                                                        .not_object = 0,
                                                        .wrong = 0,
                                                        .part = 0,
                                                        .next_loop = 6,
                                                        .none = PART_NONE,
                                                        .wrong_kind = PART_KIND}};
// The part lookup's words in the decoders that run it.
int lookup_words() { return object_pool::search_words(kPartSearch); }
}  // namespace

s32 linked_play::part_lookup(s32 i, s32 slot) { return object_pool::find_part_number(i, slot, kPartSearch); }

namespace {

// The common start of the decoders: id lookup; -1 when no object has the id.
bool lookup(u32 id, u32 site, s32& i) {
  if (!gx::call_args(kFindIndex, site, 2, u32(s32(s16(u16(id)))))) return false;
  i = found_index();
  g::charge(3);
  return true;
}

// Encoder of 0x3D-0x3F: object id, part slot, value from the argument block.
void encode_part(u32 op) {
  const u32 a1 = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(op);
  out.h(g::rd16(a1));
  out.b(g::rd8(a1 + 2));
  out.h(g::rd16(a1 + 4));
  g::charge(17);
  give(out.p);
}

// The words of a decoder of 0x3C-0x40: its range, `head` before the lookup
// (the frame and the operands' reads), `applied` for the found object. The
// lookup and the return take 14 of the range. The lookup's call stands where
// that estimate lays it: after the head and its two argument moves.
struct decoder_words {
  int words, head, applied;
};

// Decoder frame of 0x3C-0x40: the operands are read, the object found, and
// `apply` runs on its pool index; v0 = the end of the operands.
template <class F>
void decode_object(u32 n, u32 at, const decoder_words& w, F apply) {
  g::pc(at);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, n)) {
    if (w.words) gx::skips(w.words - 2);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  fr.keep(g::S1, 16);
  g::r(g::S0, a0);
  g::charge(w.head);
  s32 i;
  if (!lookup(reader{a0}.h(), at + 4 * u32(w.head + 2), i)) return;
  if (i < 0) gx::skips(w.applied);  // the found object's part
  if (i >= 0 && !apply(i, g::r(g::S0))) return;
  g::r(g::V0, g::r(g::S0) + n);
  fr.restore(g::S0, 20);
  fr.restore(g::S1, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}

bool remote(s32 i) { return (g::rd32(pool_record(i) + 24) & 0x80000000u) != 0; }

}  // namespace

// Queued encoder of 0x3C: object id, bound id, binding value of the block a1.
GUEST_ROUTINE(800AE678, 800AE6C0) {
  g::pc(0x800AE678u);
  const u32 blk = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(0x3C);
  out.h(g::rd16(blk + in_block(REC_ID)));
  out.h(g::rd16(blk + in_block(OBJ_PARENT_ID)));
  out.b(g::rd8(blk + in_block(OBJ_PARENT_PART_NO) + 1));
  g::charge(17);
  give(out.p);
}

// Decoder of 0x3C: binds a remote object. The split between the steps is an
// estimate: the frame and the reads 27 words, the remote test 4; the
// binding's call is the last before the frame's closing 5 words.
GUEST_ROUTINE(800AE6C4, 800AE788) {
  constexpr u32 kBindSite = 0x800AE784u - 4 * (5 + 2);
  decode_object(5, 0x800AE6C4u, {.words = 50, .head = 27, .applied = 4 + 5}, [](s32 i, u32 a0) {
    g::charge(4);
    if (!remote(i)) {
      gx::skips(5);  // the binding's call with its moves
      return true;
    }
    reader in{a0 + 2};
    const u32 bound = u32(in.sh()), value = in.b();
    return gx::call_args(kBindById, kBindSite, 3, pool_record(i) + 24, bound, value);  // binds the object
  });
}

// Queued encoders of 0x3D, 0x3E and 0x3F.
GUEST_ROUTINE(800AE78C, 800AE7D4) { encode_part(0x3D); }
GUEST_ROUTINE(800AEA10, 800AEA58) { encode_part(0x3E); }
GUEST_ROUTINE(800AEC90, 800AECD8) { encode_part(0x3F); }

// Decoder of 0x3D: the value pair of a part (slot 0: the object's own pair
// at +640). The split between the steps is an estimate: the frame and the
// reads are the words the range holds beyond the others; the part lookup,
// the answer's test 4, the stores 4.
GUEST_ROUTINE(800AE7D8, 800AEA0C) {
  const int applied = lookup_words() + 4 + 4;
  decode_object(5, 0x800AE7D8u, {.words = 142, .head = 142 - 14 - applied, .applied = applied}, [](s32 i, u32 a0) {
    reader in{a0 + 2};
    const s32 slot = s32(in.b());
    const u32 v = in.h();
    const s32 r = part_lookup(i, slot);
    g::charge(4);
    if (r >= 0) {
      const u32 at = pool_record(r) + (slot == 0 ? OBJ_MODEL : PART_MODEL);
      g::wr16(at, u16(v));
      g::wr16(at + 2, u16(v));
      g::charge(4);
    } else {
      gx::skips(4);  // the stores
    }
    return true;
  });
}

// Decoder of 0x3E: a part takes part state 1-15 from the part state table.
// The split between the steps is an estimate: the frame and the reads are
// the words the range holds beyond the others; the slot's and the state's
// tests 6, the part lookup, the state's copy 20 (its second model's store 1).
GUEST_ROUTINE(800AEA5C, 800AEC8C) {
  const int applied = 6 + lookup_words() + 20;
  decode_object(5, 0x800AEA5Cu, {.words = 141, .head = 141 - 14 - applied, .applied = applied}, [](s32 i, u32 a0) {
    reader in{a0 + 2};
    const s32 slot = s32(in.b());
    const u32 v = in.h();
    g::charge(6);
    if (slot == 0 || u32(s32(s16(u16(v))) - 1) >= 15) {
      gx::skips(lookup_words() + 20);  // the lookup and the copy
      return true;
    }
    const s32 r = part_lookup(i, slot);
    if (r < 0) {
      gx::skips(20);  // the copy
      return true;
    }
    const u32 rec = pool_record(r);
    const u32 e = g::rd32(kPartStates + 4 * v);
    g::wr16(rec + PART_MODEL, g::rd16(e));
    g::wr16(rec + PART_MODEL_ALT, g::rd16(e));
    if (g::rds16(e + 2) >= 0) {
      g::wr16(rec + PART_MODEL_ALT, g::rd16(e + 2));
      g::charge(1);
    } else {
      gx::skips(1);  // the second model's store
    }
    g::wr32(rec + PART_ROUTINE, g::rd32(e + 16));
    g::wr32(rec + PART_POINT_TABLE, g::rd32(e + 20));
    g::wr16(rec + PART_PRESET, u16(v));
    g::charge(19);
    return true;
  });
}

// Decoder of 0x3F: a part of a remote object takes a word and the mark 2.
// The split between the steps is an estimate: the frame and the reads are
// the words the range holds beyond the others; the remote and slot tests 6,
// the part lookup, the stores 4.
GUEST_ROUTINE(800AECDC, 800AEED0) {
  const int applied = 6 + lookup_words() + 4;
  decode_object(5, 0x800AECDCu, {.words = 126, .head = 126 - 14 - applied, .applied = applied}, [](s32 i, u32 a0) {
    reader in{a0 + 2};
    const s32 slot = s32(in.b());
    const s32 v = in.sh();
    g::charge(6);
    if (!remote(i) || slot == 0) {
      gx::skips(lookup_words() + 4);  // the lookup and the stores
      return true;
    }
    const s32 r = part_lookup(i, slot);
    if (r >= 0) {
      g::wr16(pool_record(r) + PART_REQUESTS, 2);
      g::wr32(pool_record(r) + PART_SPAWN_MODEL, u32(v));
      g::charge(4);
    } else {
      gx::skips(4);  // the stores
    }
    return true;
  });
}

// Queued encoder of 0x40: object id and second id.
GUEST_ROUTINE(800AEED4, 800AEF10) {
  g::pc(0x800AEED4u);
  const u32 a1 = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(0x40);
  out.h(g::rd16(a1));
  out.h(g::rd16(a1 + 2));
  g::charge(14);
  give(out.p);
}

// Decoder of 0x40: a remote object's second id. The split between the steps
// is an estimate: the frame and the reads 19 words, the remote test 4, the
// store 5.
GUEST_ROUTINE(800AEF14, 800AEFB8) {
  decode_object(4, 0x800AEF14u, {.words = 42, .head = 19, .applied = 4 + 5}, [](s32 i, u32 a0) {
    g::charge(4);
    if (remote(i)) {
      g::wr16(pool_record(i) + OBJ_TARGET_ID, u16(reader{a0 + 2}.h()));
      g::charge(5);
    } else {
      gx::skips(5);  // the store
    }
    return true;
  });
}
