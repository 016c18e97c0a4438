// The six flight creators: entered through code pointers with a caller
// record, each makes a flight record at one of the caller's points (aimed at
// the caller's destination, with its drift vector, target-player code,
// positioned sound and the caller's linked record as its carrying parent)
// and a kind-5 record beside it, turned by a random angle and, for some
// selectors, scaled by its distance from the view.
#include "guest/flights/flights.h"
#include "guest/object_pool/player_selection.h"

namespace flights {

namespace {

// The words of the steps. Where the description gives the addresses of a
// stretch, its words follow from them (gx::words); the split inside a stretch
// between its steps is an estimate: the first check 3 and the selector's
// test 5 and its jump 5; the players' values 2 (no bound) or 4 (the two
// records read); the point cycle's two clamps 1 each; the second check 3; a
// scaling block's flags 5, its distance 32 and its scale 17 (18 in the
// creators of one block), its loop's pass 13 and its jump 2; the choice of
// three blocks 15, 3 and 3, the scaling test of one block 14; the linked
// index 12.
enum : int {
  kCheck = 3,
  kSelectorTest = 5,
  kSelectorJump = 5,
  kUnbound = 2,
  kBound = 4,
  kClamp = 1,
  kFlags = 5,
  kDistance = 32,
  kPassWords = 13,
  kPasses = 9,
  kBlockJump = 2,
  kChoice = 15,
  kChoiceMore = 3,
  kOneTest = 14,
  kLinkedIndex = 12,
};
int scale_words(const creator& c) { return c.three_blocks ? 17 : 18; }
int block_words(const creator& c) { return kFlags + kDistance + scale_words(c) + kPassWords; }
// The words of the block of selector w - 2 (0 .. 2): the first two of three
// end by a jump to the common end.
int block_of(const creator& c, int n) { return block_words(c) + (c.three_blocks && n < 2 ? kBlockJump : 0); }
int linked_words(const creator& c) { return c.link_at_end ? kLinkedIndex : 0; }
// Where the block of selector w - 2 begins: past the choice (or the one
// test) and the blocks before it.
u32 block_at(const creator& c, int n) {
  int words = c.three_blocks ? kChoice + 2 * kChoiceMore : kOneTest;
  for (int i = 0; i < n; ++i) words += block_of(c, i);
  return c.tail_at + 4u * u32(words);
}
// Everything from the choice of the scaling block to the exit.
int tail_words(const creator& c) {
  if (!c.three_blocks) return kOneTest + block_of(c, 0) + linked_words(c);
  return kChoice + 2 * kChoiceMore + block_of(c, 0) + block_of(c, 1) + block_of(c, 2) + linked_words(c);
}

// The target-player code of a flight from its linked record and both player
// records: -1 none, 0 first player, 1 second player, 2 both. `rest` words
// of the stretch besides the players' values are charged with it.
s32 target_code(u32 l, int rest) {
  const u32 cls = object_pool::selection_mask(g::rd16(l + OBJ_DRAW_FLAGS));
  const s32 bound = g::rds16(l + OBJ_BOUND_INDEX);
  g::charge(rest);
  if (bound != object_pool::kAnyBound) {
    g::charge(kBound);    // the two records' PR_POOL_INDEX read
    gx::skips(kUnbound);  // the values of no bound
  } else {
    g::charge(kUnbound);
    gx::skips(kBound);  // the two records' values
  }
  return s32(object_pool::selected_players(cls, bound)) - 1;
}

// Own index, flags, kind and the cleared work halfwords of a new record.
void record_head(u32 rec, s32 index, u16 kind) {
  g::wr16(rec + REC_INDEX, u16(index));
  g::wr16(rec + REC_FLAGS, 0x4000);
  g::wr16(rec + REC_KIND, kind);
  for (u32 k = 0; k < 4; ++k) g::wr16(rec + REC_WORK + 2 * k, 0);
}

// The offset point of the new record into `at`, from the caller's point
// table (the cycling creator's current entry, advanced). Charges nothing
// but the cycle's clamps, which store only when they apply.
void offset_point(const creator& c, u32 caller, u32 at) {
  u32 n = 0;
  if (c.point == POINT_CYCLE) {
    if (g::rds32(caller + PART_POINT_ENTRY) < 0) {
      g::wr32(caller + PART_POINT_ENTRY, 0);
      g::charge(kClamp);
    } else {
      gx::skips(kClamp);  // the first clamp's store
    }
    if (g::rds32(caller + PART_POINT_ENTRY) >= 6) {
      g::wr32(caller + PART_POINT_ENTRY, 0);
      g::charge(kClamp);
    } else {
      gx::skips(kClamp);  // the second clamp's store
    }
  }
  const u32 t = g::rd32(caller + PART_POINT_TABLE);
  for (u32 k = 0; k < 3; ++k) {
    if (c.point == POINT_CYCLE) n = g::rd32(caller + PART_POINT_ENTRY);
    g::wr32(at + 4 * k, u32(s32(g::rds16(t + 6 * n + 2 * k))));
  }
  if (c.point == POINT_CYCLE) g::wr32(caller + PART_POINT_ENTRY, g::rd32(caller + PART_POINT_ENTRY) + 1);
}

// The kind-5 record's matrix: the caller's turned by the angle (c, s); the
// rows built in place charge `rows`, the local matrix charges `local` before
// the product's call.
bool turn_matrix(const creator& k, u32 caller, u32 b, u32 sp, s32 c, s32 s, int words) {
  if (k.turn == TURN_ROWS) {
    s32 m[9];
    for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(caller + PART_MATRIX + 2 * i);
    for (u32 j = 0; j < 3; ++j) g::wr16(b + SEQ_MATRIX + 2 * j, u16(q14(mul(m[j], c) + mul(m[6 + j], s))));
    for (u32 j = 0; j < 3; ++j) g::wr16(b + SEQ_MATRIX + 6 + 2 * j, u16(q14(mul(m[6 + j], c) - mul(m[j], s))));
    for (u32 j = 0; j < 3; ++j) g::wr16(b + SEQ_MATRIX + 12 + 2 * j, u16(-m[3 + j]));
    g::charge(words);
    return true;
  }
  const bool mirrored = k.turn == TURN_PRODUCT_MIRRORED;
  const u32 l = sp + k.turn_at;
  const s32 local[9] = {c, mirrored ? -s : s, 0, -s, mirrored ? -c : c, 0, 0, 0, mirrored ? -0x4000 : 0x4000};
  for (u32 i = 0; i < 9; ++i) g::wr16(l + 2 * i, u16(local[i]));
  g::charge(words - 3);
  return gx::call3(kMatrixProduct, k.product_site, caller + PART_MATRIX, l, b + SEQ_MATRIX);  // local x caller matrix
}

// The scaling block: the matrix scaled by the distance from the view, when
// far enough, between the two bounds. Its flags are charged by the caller;
// `n` the block's number. The block's jump to the common end (or the end
// the last block runs on into) is where it leaves.
void scale_matrix(const creator& c, u32 b, u32 k, int n) {
  fs dx = cvt(s32(g::rd32(b + SEQ_POS) - g::rd32(kCameraOrigin)));
  fs p = dx * dx;
  fs dy = cvt(s32(g::rd32(b + SEQ_POS + 4) - g::rd32(kCameraOrigin + 4)));
  fs q = dy * dy;
  p = p + q;
  fs dz = cvt(s32(g::rd32(b + SEQ_POS + 8) - g::rd32(kCameraOrigin + 8)));
  q = dz * dz;
  p = p + q;
  const fs d = c.sqrt_guard ? sqrt0(p) : fs::sqrt(p);
  g::charge(kDistance);
  if (g::le(d, g::rdf(k))) {
    gx::skips(block_of(c, n) - kFlags - kDistance);  // the scale, its loop and the block's jump
    return;
  }
  fs f = d * g::rdf(k + 4);
  f = f + g::rdf(k + 8);
  g::charge(scale_words(c));
  if (g::le(g::rdf(k), f)) f = g::rdf(k);
  if (g::le(f, g::rdf(k + 12))) f = g::rdf(k + 12);
  for (u32 i = 0; i < 9; ++i) {
    const u32 h = b + SEQ_MATRIX + 2 * i;
    g::wr16(h, u16(fs::trunc(cvt(g::rds16(h)) * f)));
    gx::counted_pass(i, kPasses, kPassWords);
  }
  g::charge(block_of(c, n) - block_words(c));
}

}  // namespace

void create(const creator& c) {
  const u32 caller = g::r(g::A0);
  gx::frame fr(c.frame, int(c.ra_slot));
  for (int s = 0; s < 4; ++s)
    if (c.s_slots[s]) fr.keep(g::S0 + s, c.s_slots[s]);
  const u32 sp = fr.sp();
  g::charge(gx::words(c.start, c.alloc_site - 4));
  auto leave = [&] {
    g::pc(c.exit_at);
    for (int s = 0; s < 4; ++s)
      if (c.s_slots[s]) fr.restore(g::S0 + s, c.s_slots[s]);
    g::charge(gx::words(c.exit_at, c.last - 4) - 1);
    fr.pop();
    g::ret();
  };
  auto linked = [&] { return object_pool::record(g::rds16(caller + PART_OWNER)); };

  // A caller whose owner lies outside the pool names no record to aim from,
  // tag or follow: nothing is made, and the creator answers as for a full
  // pool (none, doubled).
  if (!object_pool::in_pool(g::rds16(caller + PART_OWNER))) {
    g::r(g::V0, u32(object_pool::kNone) << 1);
    gx::skips(gx::words(c.alloc_site, c.exit_at - 4));  // the whole creation
    return leave();
  }
  if (!g::call(object_pool::kAlloc, c.alloc_site)) return;  // a new pool record
  g::pc(c.alloc_site + 8);
  const s32 i = g::rs(g::V0);
  g::charge(kCheck);
  if (!object_pool::in_pool(i)) {  // a full pool (or an answer outside it)
    g::r(g::V0, u32(i) << 1);
    gx::skips(gx::words(c.alloc_site + 8, c.exit_at - 4) - kCheck);  // the creation
    return leave();
  }
  const u32 f = object_pool::record(i);
  record_head(f, i, c.kind);
  g::wr32(f + FLIGHT_DRIFT, kStillDrift);
  g::wr16(f + FLIGHT_MODEL, kModelPlain);
  g::charge(gx::words(c.alloc_site + 8, c.first_player - 4) - kCheck - kSelectorTest - kSelectorJump);

  // Drift vector by the selector, through the routine's table.
  const int first_block = gx::words(c.first_player, c.second_player - 4);
  const int second_block = gx::words(c.second_player, c.join - 4);
  const s32 m = g::rds32(caller + PART_ORDER_CODE);
  g::charge(kSelectorTest);
  if (u32(m - 3) < 6) {
    const u32 word = g::rd32(c.table + 4 * u32(m - 3)) & ~1u;
    g::charge(kSelectorJump);
    if (word == c.first_player) {
      g::wr32(f + FLIGHT_DRIFT, player_record::record(0) + PR_OFFSET_STEP);
      g::charge(first_block);
      gx::skips(second_block);  // the second player's block
    } else if (word == c.second_player) {
      g::wr32(f + FLIGHT_DRIFT, player_record::record(1) + PR_OFFSET_STEP);
      gx::skips(first_block);  // the first player's block
      g::charge(second_block);
    } else if (word == c.join) {
      gx::skips(first_block + second_block);  // the players' blocks
    } else {
      g::jump(word);  // any other table word: the core's computed jump
      return;
    }
  } else {
    gx::skips(kSelectorJump + first_block + second_block);  // the jump and the players' blocks
  }
  for (u32 k = 0; k < 3; ++k) g::wr32(f + FLIGHT_DEST + 4 * k, g::rd32(caller + PART_ORDER_POINT + 4 * k));
  // The stretch up to the transform's call, but for the players' values, the
  // point cycle's clamps and the call's four moves.
  const int clamps = c.point == POINT_CYCLE ? 2 * kClamp : 0;
  g::wr32(f + FLIGHT_TARGET,
          u32(target_code(linked(), gx::words(c.join, c.transform_site - 4) - kBound - kUnbound - clamps - 4)));
  g::wr32(f + FLIGHT_ARRIVAL, g::rd32(caller + PART_ORDER_WORD));
  if (c.launcher) g::wr16(f + FLIGHT_LAUNCHER, g::rd16(caller + REC_INDEX));

  // The offset point carried into the world.
  const u32 point = c.point == POINT_RECORD ? f + FLIGHT_LAUNCH_POINT : sp + 16;
  offset_point(c, caller, point);
  if (!gx::call4(kPointTransform, c.transform_site, caller + PART_MATRIX, point, caller + PART_POS, f + FLIGHT_POS))
    return;  // the point through the caller's pose
  g::pc(c.transform_site + 8);
  const u32 owner = c.owner_linked ? u32(s32(g::rds16(linked() + REC_ID))) : 0x00010000u;
  const u32 set = g::rd32(prog::kSoundSet);
  g::charge(gx::words(c.transform_site + 8, c.voice_site - 4) - 1);
  if (g::rds16(set + 4) != 0) {
    if (!gx::call1(kSoundCodePick, c.voice_site, c.cue)) return;  // the cue's sound code
    g::charge(gx::words(c.voice_site + 8, c.request_site - 4) - 4);
    if (!gx::call4(prog::kSoundRequest, c.request_site, u32(s32(s16(g::r(g::V0)))), f + FLIGHT_POS, 0, owner))
      return;  // the positioned sound
  } else {
    gx::skips(gx::words(c.voice_site - 4, c.request_site + 4));  // the sound's two calls
  }
  g::pc(c.request_site + 8);
  g::wr16(f + FLIGHT_COUNTDOWN, 3);
  g::wr16(f + FLIGHT_DRAW_DELAY, 3);
  g::wr16(f + FLIGHT_PARENT, g::rd16(caller + PART_OWNER));
  g::charge(gx::words(c.request_site + 8, c.parent_site - 4) - 2);
  if (!gx::call2(kParentFrame, c.parent_site, object_pool::record(g::rds16(f + FLIGHT_PARENT)), f))
    return;  // the position into the parent's frame
  g::wr32(f + REC_HANDLER, kCarriedLaunch);
  g::charge(gx::words(c.parent_site + 8, c.alloc2_site - 4));
  if (!g::call(object_pool::kAlloc, c.alloc2_site)) return;  // the kind-5 record
  g::pc(c.alloc2_site + 8);
  const s32 j = g::rs(g::V0);
  g::charge(kCheck);
  if (!object_pool::in_pool(j)) {  // a full pool (or an answer outside it)
    g::r(g::V0, u32(j) << 1);
    gx::skips(gx::words(c.alloc2_site + 8, c.exit_at - 4) - kCheck);  // the rest of the creation
    return leave();
  }

  const u32 b = object_pool::record(j);
  record_head(b, j, 5);
  g::wr32(b + REC_HANDLER, kAttach2);
  g::wr16(b + SEQ_PARENT, g::rd16(c.link_first ? linked() + REC_INDEX : caller + REC_INDEX));
  g::wr16(b + SEQ_FRAME, 1);
  g::wr32(b + SEQ_TABLE, kDescriptorPlain);
  for (u32 k = 0; k < 3; ++k) g::wr32(b + SEQ_POS + 4 * k, u32(fs::trunc(g::rdf(f + FLIGHT_FPOS + 4 * k))));
  g::charge(gx::words(c.alloc2_site + 8, c.random_site - 4) - kCheck);

  // A random turn of at most an eighth of a turn either way.
  if (!g::call(prog::kRandomByte, c.random_site)) return;
  g::pc(c.random_site + 8);
  const s32 a = (s32(g::r(g::V0) & 0xFF) - 128) * 64;
  const s32 cs = cosine(u32(a)), sn = sine(u32(a));
  const int turn = c.turn == TURN_ROWS ? gx::words(c.random_site + 8, c.tail_at - 4)
                                       : gx::words(c.random_site + 8, c.product_site - 4);
  if (!turn_matrix(c, caller, b, sp, cs, sn, turn)) return;

  // Scaling by the selector and this cabinet's player index.
  const s32 w = g::rds32(caller + PART_ORDER_CODE);
  const u32 local = g::rd32(player_record::kLocalIndex);
  g::charge(c.three_blocks ? kChoice : kOneTest);
  int left = tail_words(c) - (c.three_blocks ? kChoice : kOneTest);  // what of the tail the path leaves out
  if (c.three_blocks && (w == 3 || w == 4)) {
    g::charge(kChoiceMore);  // the player index's test of the block
    left -= kChoiceMore;
  }
  if (!(w == 2 || (w == 3 && local == 0) || (w == 4 && local == 1))) {
    if (c.result == RESULT_SELECTOR) g::r(g::V0, w >= 5 ? 1u : u32(kModelScaled));
    if (c.result == RESULT_ONE) g::r(g::V0, 1);
    gx::skips(left);  // the scaling blocks and the linked index
    return leave();
  }
  const int n = c.three_blocks ? w - 2 : 0;
  gx::skips(left - block_of(c, n) - linked_words(c));  // the other blocks and their tests
  g::wr16(f + FLIGHT_MODEL, kModelScaled);
  g::wr32(b + SEQ_TABLE, c.scaled_descriptor);
  g::charge(kFlags);
  g::pc(block_at(c, n) + 4u * kFlags);  // the block's distance, past its flags
  scale_matrix(c, b, c.consts[n], n);
  if (c.link_at_end) {
    const u16 li = g::rd16(linked() + REC_INDEX);
    g::wr16(b + SEQ_PARENT, li);
    g::r(g::V0, li);
    g::charge(kLinkedIndex);
  }
  leave();
}

}  // namespace flights

using namespace flights;

namespace {

// The first two creators' choice of the scaling block starts where their
// turn, built in place, ends: an estimate, the 65 words of the sixth
// creator's turn.
constexpr creator kCreatorA = {
    .start = 0x80072A38u,
    .frame = 64,
    .ra_slot = 56,
    .s_slots = {40, 44, 48, 52},
    .kind = 6,
    .table = 0x8011B558u,
    .first_player = 0x80072AF0u,
    .second_player = 0x80072B00u,
    .join = 0x80072B0Cu,
    .cue = 0x16,
    .owner_linked = true,
    .point = POINT_STACK,
    .launcher = false,
    .turn = TURN_ROWS,
    .turn_at = 0,
    .link_first = true,
    .link_at_end = false,
    .sqrt_guard = false,
    .consts = {0x802C0C98u, 0x802C0CA8u, 0x802C0CB8u},
    .scaled_descriptor = kDescriptorScaled,
    .result = RESULT_LEFT,
    .last = 0x80073264u,
    .tail_at = 0x80072EC0u,
    .three_blocks = true,
    .exit_at = 0x80073248u,
    .alloc_site = 0x80072A50u,
    .transform_site = 0x80072C38u,
    .voice_site = 0x80072C7Cu,
    .request_site = 0x80072C94u,
    .parent_site = 0x80072CE0u,
    .alloc2_site = 0x80072CF0u,
    .random_site = 0x80072DB4u,
    .product_site = 0,
};
constexpr creator kCreatorB = {
    .start = 0x80073268u,
    .frame = 64,
    .ra_slot = 56,
    .s_slots = {40, 44, 48, 52},
    .kind = 7,
    .table = 0x8011B570u,
    .first_player = 0x80073320u,
    .second_player = 0x80073330u,
    .join = 0x8007333Cu,
    .cue = 0x30,
    .owner_linked = true,
    .point = POINT_STACK,
    .launcher = false,
    .turn = TURN_ROWS,
    .turn_at = 0,
    .link_first = false,
    .link_at_end = true,
    .sqrt_guard = false,
    .consts = {0x802C0CC8u, 0x802C0CD8u, 0x802C0CE8u},
    .scaled_descriptor = kDescriptorScaled,
    .result = RESULT_LEFT,
    .last = 0x80073AA0u,
    .tail_at = 0x800736CCu,
    .three_blocks = true,
    .exit_at = 0x80073A84u,
    .alloc_site = 0x80073280u,
    .transform_site = 0x80073468u,
    .voice_site = 0x800734ACu,
    .request_site = 0x800734C4u,
    .parent_site = 0x80073510u,
    .alloc2_site = 0x80073520u,
    .random_site = 0x800735C0u,
    .product_site = 0,
};
constexpr creator kCreatorC = {
    .start = 0x80073AA4u,
    .frame = 88,
    .ra_slot = 80,
    .s_slots = {64, 68, 72, 76},
    .kind = 7,
    .table = 0x8011B588u,
    .first_player = 0x80073B5Cu,
    .second_player = 0x80073B6Cu,
    .join = 0x80073B78u,
    .cue = 0x30,
    .owner_linked = true,
    .point = POINT_STACK,
    .launcher = false,
    .turn = TURN_PRODUCT_MIRRORED,
    .turn_at = 32,
    .link_first = false,
    .link_at_end = true,
    .sqrt_guard = true,
    .consts = {0x802C0CF8u, 0x802C0D08u, 0x802C0D18u},
    .scaled_descriptor = kDescriptorScaled,
    .result = RESULT_SELECTOR,
    .last = 0x80074250u,
    .tail_at = 0x80073E7Cu,
    .three_blocks = true,
    .exit_at = 0x80074234u,
    .alloc_site = 0x80073ABCu,
    .transform_site = 0x80073CA4u,
    .voice_site = 0x80073CE8u,
    .request_site = 0x80073D00u,
    .parent_site = 0x80073D4Cu,
    .alloc2_site = 0x80073D5Cu,
    .random_site = 0x80073DFCu,
    .product_site = 0x80073E74u,
};
constexpr creator kCreatorD = {
    .start = 0x80074254u,
    .frame = 88,
    .ra_slot = 80,
    .s_slots = {64, 68, 72, 76},
    .kind = 7,
    .table = 0x8011B5A0u,
    .first_player = 0x8007430Cu,
    .second_player = 0x8007431Cu,
    .join = 0x80074328u,
    .cue = 0x30,
    .owner_linked = true,
    .point = POINT_STACK,
    .launcher = false,
    .turn = TURN_PRODUCT,
    .turn_at = 32,
    .link_first = false,
    .link_at_end = true,
    .sqrt_guard = true,
    .consts = {0x802C0D28u, 0x802C0D38u, 0x802C0D48u},
    .scaled_descriptor = kDescriptorScaled,
    .result = RESULT_SELECTOR,
    .last = 0x800749F8u,
    .tail_at = 0x80074624u,
    .three_blocks = true,
    .exit_at = 0x800749DCu,
    .alloc_site = 0x8007426Cu,
    .transform_site = 0x80074454u,
    .voice_site = 0x80074498u,
    .request_site = 0x800744B0u,
    .parent_site = 0x800744FCu,
    .alloc2_site = 0x8007450Cu,
    .random_site = 0x800745ACu,
    .product_site = 0x8007461Cu,
};
constexpr creator kCreatorE = {
    .start = 0x800749FCu,
    .frame = 72,
    .ra_slot = 64,
    .s_slots = {48, 52, 56, 60},
    .kind = 8,
    .table = 0x8011B5B8u,
    .first_player = 0x80074AB4u,
    .second_player = 0x80074AC4u,
    .join = 0x80074AD0u,
    .cue = 0x30,
    .owner_linked = true,
    .point = POINT_RECORD,
    .launcher = true,
    .turn = TURN_PRODUCT,
    .turn_at = 16,
    .link_first = false,
    .link_at_end = true,
    .sqrt_guard = true,
    .consts = {0x802C0D58u, 0x802C0D58u, 0x802C0D58u},
    .scaled_descriptor = kDescriptorScaled,
    .result = RESULT_ONE,
    .last = 0x80074F68u,
    .tail_at = 0x80074DD4u,
    .three_blocks = false,
    .exit_at = 0x80074F4Cu,
    .alloc_site = 0x80074A14u,
    .transform_site = 0x80074C04u,
    .voice_site = 0x80074C48u,
    .request_site = 0x80074C60u,
    .parent_site = 0x80074CACu,
    .alloc2_site = 0x80074CBCu,
    .random_site = 0x80074D5Cu,
    .product_site = 0x80074DCCu,
};
constexpr creator kCreatorF = {
    .start = 0x80074F6Cu,
    .frame = 56,
    .ra_slot = 52,
    .s_slots = {40, 44, 48, 0},
    .kind = 7,
    .table = 0x8011B5D0u,
    .first_player = 0x80075020u,
    .second_player = 0x80075030u,
    .join = 0x8007503Cu,
    .cue = 0x30,
    .owner_linked = false,
    .point = POINT_CYCLE,
    .launcher = false,
    .turn = TURN_ROWS,
    .turn_at = 0,
    .link_first = false,
    .link_at_end = true,
    .sqrt_guard = true,
    .consts = {0x802C0D68u, 0x802C0D68u, 0x802C0D68u},
    .scaled_descriptor = kDescriptorScaledB,
    .result = RESULT_ONE,
    .last = 0x80075594u,
    .tail_at = 0x80075404u,
    .three_blocks = false,
    .exit_at = 0x8007557Cu,
    .alloc_site = 0x80074F80u,
    .transform_site = 0x800751CCu,
    .voice_site = 0x800751E4u,
    .request_site = 0x800751FCu,
    .parent_site = 0x80075248u,
    .alloc2_site = 0x80075258u,
    .random_site = 0x800752F8u,
    .product_site = 0,
};

}  // namespace

// Each creator: a0 = the caller record.
GUEST_ROUTINE(80072A38, 80073264) { create(kCreatorA); }
GUEST_ROUTINE(80073268, 80073AA0) { create(kCreatorB); }
GUEST_ROUTINE(80073AA4, 80074250) { create(kCreatorC); }
GUEST_ROUTINE(80074254, 800749F8) { create(kCreatorD); }
GUEST_ROUTINE(800749FC, 80074F68) { create(kCreatorE); }
GUEST_ROUTINE(80074F6C, 80075594) { create(kCreatorF); }
