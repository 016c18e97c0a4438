// The new record's kind: the first word of the emitter's parameter list, a
// band of distances from the view origin, or the emitter's own kind; then the
// kind finish (the DIP switch's kind swaps, the kind table's data word and
// handler, or a release for a kind out of range).
#include "guest/emitters/emitters.h"

namespace emitters {

// The words of the steps, an estimate. The first-word entry: the link, the
// second copy of the position, the first word and the branch to the kind
// finish (23).
constexpr int kFirstWordWords = 23;
static_assert(stretch_words(ST_FIRST_WORD) == kFirstWordWords);

void first_word_kind() {
  const u32 s = g::r(g::S7);
  enter(ST_FIRST_WORD);
  g::pc(kFirstWord);
  g::wr16(s + SEQ_PARENT, u16(g::r(g::FP)));
  for (u32 i = 0; i < 3; ++i) g::wr32(s + SEQ_OFFSET + 4 * i, g::rd32(s + SEQ_POS + 4 * i));
  const s32 k = g::rds32(g::rd32(s + EMITTED_PARAMS));
  g::charge(kFirstWordWords);
  kind_finish(k);
}

// The distance entry: the three differences and their squares' sum (50), the
// root's test (4) and the root (1), the first threshold's test (6), and a
// pass over a band (13): its threshold against the distance (7), its kind
// taken (2), the step to the next band with its test (4); the pass that
// leaves runs on into the kind finish.
constexpr int kDistanceSum = 50, kRootTest = 4, kRoot = 1, kBandsTest = 6, kBandCompare = 7, kBandKind = 2,
              kBandStep = 4;
constexpr int kBandPass = kBandCompare + kBandKind + kBandStep;
static_assert(stretch_words(ST_DISTANCE) == kDistanceSum + kRootTest + kRoot + kBandsTest + kBandPass);

void distance_kind() {
  const u32 s = g::r(g::S7);
  enter(ST_DISTANCE);
  g::pc(kByDistance);
  fs d2[3];
  for (u32 i = 0; i < 3; ++i) {
    const u32 diff = g::rd32(s + SEQ_POS + 4 * i) - g::rd32(kCameraOrigin + 4 * i);
    const s32 d = s32(diff << 8) >> 8;
    const fs f = fs::cvt(d);
    d2[i] = f * f;
  }
  const fs sum = (d2[0] + d2[1]) + d2[2];
  const fs zero = fs::of_bits(0);
  g::charge(kDistanceSum + kRootTest);
  fs dist = zero;
  if (g::lt(sum, zero)) {
    gx::skips(kRoot);  // a negative sum: no root
  } else {
    dist = fs::sqrt(sum);
    g::charge(kRoot);
  }
  s32 k = -1;
  u32 p = g::rd32(s + EMITTED_PARAMS);
  g::charge(kBandsTest);
  if (g::rds32(p) < 0) {
    gx::skips(kBandPass);  // no band: the loop not entered
  } else {
    for (;;) {
      g::pc(0x8006C810u);  // the band's pass after the sum, the root and the first test
      g::charge(kBandCompare);
      if (g::le(fs::cvt(g::rds32(p)), dist)) {
        k = g::rds32(p + 4);
        g::charge(kBandKind);
      } else {
        gx::skips(kBandKind);  // beyond the distance: its kind left out
      }
      p += 8;
      const bool again = g::rds32(p) >= 0;
      gx::pass_end(again, kBandStep, kBandPass);
      if (!again) break;
    }
  }
  kind_finish(k);
}

// The kind finish: the kind's test (4), the DIP switch's test (4), the two
// swaps (a test of 3 and a move each), the table entry (3), its data word
// (2), its handler word with its test (3), the default handler (2) and the
// store (1), the jump over the release (2), and the release (6) that runs on
// into the exit.
constexpr int kKindTest = 4, kDipTest = 4, kSwapTest = 3, kSwapMove = 1, kEntryAddress = 3, kDataWord = 2,
              kHandlerTest = 3, kHandlerDefault = 2, kHandlerStore = 1, kOverRelease = 2, kReleaseWords = 6;
static_assert(stretch_words(ST_FINISH) == kKindTest + kDipTest + 2 * (kSwapTest + kSwapMove) + kEntryAddress +
                                              kDataWord + kHandlerTest + kHandlerDefault + kHandlerStore +
                                              kOverRelease + kReleaseWords);

void kind_finish(s32 k) {
  const u32 s = g::r(g::S7);
  enter(ST_FINISH);
  g::pc(kKindFinish);
  g::charge(kKindTest);
  if (!valid_kind(k)) {
    g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::wr32(s + REC_HANDLER, kEmptyHandler);
    g::charge(kReleaseWords);
    gx::skips(stretch_words(ST_FINISH) - kKindTest - kReleaseWords);  // no such kind: all but the release
    emitter_exit();
    return;
  }
  g::pc(0x8006C85Cu);
  const u32 dip = gx::io_rd16(kDipSwitches);
  g::charge(kDipTest);
  if ((dip & kDipKinds) == 0) {
    g::charge(kSwapTest);
    if (k == 11) {
      k = 13;
      g::charge(kSwapMove);
      gx::skips(kSwapTest + kSwapMove);  // swapped: the second swap left out
    } else {
      gx::skips(kSwapMove);  // not 11: its move left out
      g::charge(kSwapTest);
      if (k == 403) {
        k = 405;
        g::charge(kSwapMove);
      } else {
        gx::skips(kSwapMove);  // not 403: its move left out
      }
    }
  } else {
    gx::skips(2 * (kSwapTest + kSwapMove));  // the switch set: no swap
  }
  const u32 e = kind_entry(k);
  g::wr32(s + SEQ_TABLE, g::rd32(e));
  const u32 h = g::rd32(e + 4);
  g::charge(kEntryAddress + kDataWord + kHandlerTest);
  if (h != 0) {
    g::wr32(s + REC_HANDLER, h);
    gx::skips(kHandlerDefault);  // a handler of its own: the default left out
  } else {
    g::wr32(s + REC_HANDLER, kViewSequence);
    g::charge(kHandlerDefault);
  }
  g::charge(kHandlerStore + kOverRelease);
  gx::skips(kReleaseWords);  // a kind of the table: the release left out
  emitter_exit();
}

}  // namespace emitters
