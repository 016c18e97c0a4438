// Small per-frame handlers of the parts of multi-part models: four that run
// the shared part routine while a value of the part's owner is below their
// threshold and a part routine of their own kind otherwise, and one that
// runs the track part routine on the track entry 128 places below the one
// the part names.
#include "guest/projected_models/projected_models.h"

using namespace projected_models;

namespace {
struct choice {
  u32 start, last;   // the handler's range
  u32 threshold;     // float word
  u32 own;           // the part routine of the handler's kind
  bool keeps_s0;     // the record kept in s0 (saved in the frame)
  bool clears_done;  // PART_AIM_SETUP cleared after the shared routine
  int parent_words;  // the parent's address and the threshold's test
  int exit_words;    // the restores before the return
  u32 own_site;      // the own routine's call where its description gives it, else 0
};

// The part is set up once (saved flag bits, no linked index), then one of
// the two routines runs on it. The words (38 for the handler that keeps the
// record in a0, 41 for the three that keep it in s0): the frame 2 (4 with
// s0's keep and move), the set-up's test 3 and its stores 6, the parent's
// address and the threshold's test 18, the shared routine's call, then the
// branch to the end with the store of +14 (or an empty slot) in its slot 2,
// the own routine's call (each call's move in its jal's slot), the restores
// 1 (2 with s0's) and the return. The split is an estimate (no addresses
// inside the ranges, but for the own routine's call of the last handler,
// 0x80064F90: that call leaves its parent's step 17 words, and its exit
// the word more, 3).
constexpr int kSetUpTest = 3, kSetUp = 6, kPair = 2, kAfterShared = 2;
constexpr int frame_words(const choice& c) { return c.keeps_s0 ? 4 : 2; }
// The calls stand after the words before them.
constexpr u32 shared_site(const choice& c) {
  return c.start + 4u * u32(frame_words(c) + kSetUpTest + kSetUp + c.parent_words);
}
constexpr u32 laid_own_site(const choice& c) { return shared_site(c) + 4u * u32(kPair + kAfterShared); }
constexpr u32 own_site(const choice& c) { return c.own_site ? c.own_site : laid_own_site(c); }
constexpr int choice_words(const choice& c) {
  return frame_words(c) + kSetUpTest + kSetUp + c.parent_words + kPair + kAfterShared + kPair + c.exit_words + kPair;
}

void choose_part_routine(const choice& c) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, c.keeps_s0 ? 20 : 16);
  if (c.keeps_s0) {
    fr.keep(g::S0, 16);
    g::r(g::S0, rec);
  }
  g::charge(frame_words(c));
  g::charge(kSetUpTest);
  if (g::rd16(rec + MULTIPART_SAVED_FLAGS) == 0) {
    g::wr16(rec + MULTIPART_SAVED_FLAGS,
            u16(0xFFF9u | (g::rd16(rec + REC_FLAGS) & (RECF_SHOT_CANDIDATE | RECF_SHOT_MODEL))));
    g::wr16(rec + MULTIPART_LINK, 0xFFFF);
    g::charge(kSetUp);
  } else {
    gx::skips(kSetUp);  // the set-up's stores
  }
  const s32 owner_index = g::rds16(rec + PART_OWNER);
  auto leave = [&] {
    if (c.keeps_s0) fr.restore(g::S0, 16);
    g::charge(c.exit_words);
    fr.pop();
    g::ret();
  };
  // An owner index outside the pool: the part hangs on nothing, and neither
  // routine runs on it.
  if (!object_pool::in_pool(owner_index)) {
    gx::skips(c.parent_words + kPair + kAfterShared + kPair);  // the test and both calls
    return leave();
  }
  const u32 owner = record(owner_index);
  const bool below = g::lt(g::rdf(owner + MULTIPART_WEIGHT), g::rdf(c.threshold));
  g::charge(c.parent_words);
  g::r(g::A0, rec);
  if (below) {
    if (!g::call(kPartStep, shared_site(c))) return;  // the shared part routine
    if (c.clears_done) {
      g::wr16(rec + PART_AIM_SETUP, 0);
    }
    g::charge(kAfterShared);
    gx::skips(kPair);  // the own routine's call
    return leave();
  }
  gx::skips(kPair + kAfterShared);           // the shared routine's call and the branch after it
  if (!g::call(c.own, own_site(c))) return;  // the part routine of this kind
  leave();
}

constexpr choice kChoice0{.start = 0x80064D28u,
                          .last = 0x80064DBCu,
                          .threshold = kPartThreshold0,
                          .own = kPartModel0,
                          .keeps_s0 = false,
                          .clears_done = false,
                          .parent_words = 18,
                          .exit_words = 1,
                          .own_site = 0};
constexpr choice kChoice1{.start = 0x80064DC0u,
                          .last = 0x80064E60u,
                          .threshold = kPartThreshold1,
                          .own = kPartModel1,
                          .keeps_s0 = true,
                          .clears_done = true,
                          .parent_words = 18,
                          .exit_words = 2,
                          .own_site = 0};
constexpr choice kChoice2{.start = 0x80064E64u,
                          .last = 0x80064F04u,
                          .threshold = kPartThreshold2,
                          .own = kAimedPart,
                          .keeps_s0 = true,
                          .clears_done = true,
                          .parent_words = 18,
                          .exit_words = 2,
                          .own_site = 0};
constexpr choice kChoice3{.start = 0x80064F08u,
                          .last = 0x80064FA8u,
                          .threshold = kPartThreshold3,
                          .own = kPartModel3,
                          .keeps_s0 = true,
                          .clears_done = true,
                          .parent_words = 17,
                          .exit_words = 3,
                          .own_site = 0x80064F90u};
static_assert(choice_words(kChoice0) == gx::words(kChoice0.start, kChoice0.last) &&
              choice_words(kChoice1) == gx::words(kChoice1.start, kChoice1.last) &&
              choice_words(kChoice2) == gx::words(kChoice2.start, kChoice2.last) &&
              choice_words(kChoice3) == gx::words(kChoice3.start, kChoice3.last));
static_assert(laid_own_site(kChoice3) == kChoice3.own_site, "the given call stands where the words lay it");
}  // namespace

// Part handlers: a0 = the part record.
GUEST_ROUTINE(80064D28, 80064DBC) { choose_part_routine(kChoice0); }
GUEST_ROUTINE(80064DC0, 80064E60) { choose_part_routine(kChoice1); }
GUEST_ROUTINE(80064E64, 80064F04) { choose_part_routine(kChoice2); }
GUEST_ROUTINE(80064F08, 80064FA8) { choose_part_routine(kChoice3); }

// Track part run on the entry 128 below: a0 = the part record.
GUEST_ROUTINE(80064CE8, 80064D24) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, rec);
  g::wr16(rec + PART_NO, u16(g::rd16(rec + PART_NO) - 128u));
  g::charge(6);
  if (!g::call(kTrackPart, 0x80064D00u)) return;  // the track part routine
  g::wr16(rec + PART_NO, u16(g::rd16(rec + PART_NO) + 128u));
  fr.restore(g::S0, 16);
  g::charge(6);
  fr.pop();
  g::ret();
}
