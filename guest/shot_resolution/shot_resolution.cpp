// Resolution of one light-gun shot: the ray is tested against the world
// models and the model-tested objects (nearest hit kept), the candidate
// objects are listed by depth and tested nearest first through their own hit
// tests, and the hit that wins is answered: response routine, hit fields of
// the object, link message or sound cue, and for some world hits an effect.
//
// The routine's description gives its call sites and the bounds of its three
// phases (0x80084598-0x800849AC, 0x800849B0-0x80084EB4, 0x80084EB8-0x800850D8):
// the words between two sites are the sites' distance; how they fall among
// the steps between them is an estimate, said beside each step.
#include "guest/shot_resolution/shot_resolution.h"

using namespace shot_resolution;
using g::fr;
using g::fs;

namespace {

enum class next { cont, done, unwind };  // go on / return (v0 set) / an unwind passes

const int kSaved[10] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5, g::S6, g::S7, g::FP, g::RA};

using gx::words;

constexpr int kPair = 2;  // a call's jal and its delay slot

fs dir(u32 i) { return g::rdf(g::r(g::S5) + 4 * i); }
fs zero() { return fs::of_bits(0); }

// Side quadrant of a response angle against the anchor's heading: 0x00,
// 0x10, 0x20 or 0x30 for the quarter turns centred on 0, 0x4000, 0x8000, 0xC000.
u8 quadrant(u32 angle, u32 anchor) {
  const u32 q = ((u32(s32(s16(angle))) - u32(s32(g::rds16(anchor + OBJ_WORLD_ANGLE_Y))) + 0xFFFF2000u) & 0xC000u) >> 10;
  return u8(q);
}

// The anchor's response halfword and hit byte after the response routine
// (v0 holds its result): side quadrant when asked, the hit sequence value,
// the high byte; `before` and `after` the words of each side of the hit
// sequence's pair in the caller's copy. False while an unwind passes.
struct response_copy {
  bool with_quadrant;
  int before;
  int after;
  u32 site;
};
bool record_response(u32 anchor, const response_copy& c) {
  const u32 v0 = g::r(g::V0);
  g::wr16(anchor + OBJ_HIT_RESPONSE, u16(v0));
  const u8 q = c.with_quadrant ? quadrant(v0, anchor) : 0;
  g::wr8(anchor + OBJ_ACTION_SETUP, u8(g::rd8(anchor + OBJ_ACTION_SETUP) | q));
  g::charge(c.before);
  if (!g::call(kHitSequence, c.site)) return false;
  // The anchor lives in a kept register across the call.
  g::wr8(anchor + OBJ_ACTION_SETUP, u8(g::rd8(anchor + OBJ_ACTION_SETUP) | u8(g::r(g::V0))));
  g::wr8(anchor + OBJ_ACTION_SETUP_B, u8(g::rd16(anchor + OBJ_HIT_RESPONSE) >> 8));
  g::charge(c.after);
  return true;
}

// The response routine of entry `j` with (point, direction, record, anchor):
// the entry's word and the four moves, 8 words (an estimate), then the
// pointer call.
constexpr int kResponse = 8;
bool respond(u32 j, u32 point, u32 rec, u32 anchor, u32 site) {
  const u32 routine = g::rd32(kResponses + 4 * j);
  g::r(g::A0, point);
  g::r(g::A1, g::r(g::S5));
  g::r(g::A2, rec);
  g::r(g::A3, anchor);
  g::charge(kResponse);
  g::pc(site);
  return g::call_ptr(routine);
}

// Message 0x1E for the anchor: its flag word 4 and the message's arguments
// 5 (estimates), with the queue's pair.
constexpr int kFlagWord = 4, kMessageArgs = 5;
constexpr int kObjectHit = kFlagWord + kMessageArgs + kPair;
bool queue_object_hit(u32 anchor, u32 site) {
  g::wr32(anchor + OBJ_STATE_FLAGS, g::rd32(anchor + OBJ_STATE_FLAGS) | 0x00010000u);
  g::charge(kFlagWord);
  return gx::call_args(kQueueMessage, site, kMessageArgs, kEncodeObjectHit, anchor + OBJ_STATE_FLAGS, 0,
                       kHitMessageFlags);
}

// ---- the first phase: the ray's length, the world models and the walk over
// the active records, each model-tested or listed as a candidate ----

// The depth key of the candidate at `pos` 24 and its test 3, and its entry
// when it lies ahead 5 (estimates); each candidate kind has its own copy.
constexpr int kKeyWords = 24 + 3, kEntry = 5;
constexpr int kCandBody = kKeyWords + kEntry;
void list_candidate(u32 pos) {
  const u32 o = g::r(g::S3);
  fs k = dir(0) * fs::cvt(s32(g::rd32(pos) - g::rd32(o)));
  k = k + dir(1) * fs::cvt(s32(g::rd32(pos + 4) - g::rd32(o + 4)));
  k = k + dir(2) * fs::cvt(s32(g::rd32(pos + 8) - g::rd32(o + 8)));
  g::charge(kKeyWords);
  if (g::lt(k, g::f(20))) {
    gx::skips(kEntry);
    return;
  }
  const u32 e = g::r(g::S4);
  g::wrf(e, k);
  g::wr32(e + 4, g::r(g::S2));
  g::r(g::S4, e + 8);
  g::r(g::S6, g::r(g::S6) + 1);
  g::charge(kEntry);
}

// The model test of a model-tested record with its two stack words and four
// arguments, and its pair (each kind has its own copy). False while an
// unwind passes.
constexpr int kModelCall = 2 + 4 + kPair;
bool model_call(u32 sp, u32 rec, u32 model, u32 pos, u32 mat, u32 site) {
  g::r(g::S1, rec);
  g::wr32(sp + 16, g::r(g::S5));
  g::wr32(sp + 20, g::r(g::S7));
  g::charge(2);
  return gx::call4(kModelRayTest, site, model, pos, mat, g::r(g::S3));
}

// After either kind's model test, the code both share (estimates but for the
// callback's pair at its site): the hit code's test 3, the callback's word
// and test 3 with its pair (its moves in the delay slots), the nearer test 5
// and the nearest hit's copy with the jump to the next index 12.
constexpr int kCodeTest = 3, kCallback = 3 + kPair, kNearer = 5, kKeep = 12;
constexpr int kJoin = kCodeTest + kCallback + kNearer + kKeep;
next model_join(u32 sp, u32 cb_word) {
  g::r(g::S0, g::r(g::V0));
  const u32 code = g::r(g::S0);
  g::charge(kCodeTest);
  if (code == 0) {
    gx::skips(kCallback + kNearer + kKeep);
    return next::cont;
  }
  const u32 cb = g::rd32(cb_word);
  g::charge(kCallback - kPair);
  if (cb != 0) {
    g::r(g::A0, code);
    g::r(g::A1, sp + F_SCRATCH);
    g::pc(0x80084758u);
    if (!g::call_ptr(cb)) return next::unwind;
  } else {
    gx::skips(kPair);
  }
  g::charge(kNearer);
  if (g::rds32(sp + F_SCRATCH + 12) < g::rds32(sp + F_NEAREST + 12)) {
    g::wr32(sp + F_NEAREST_CODE, g::r(g::S0));
    g::wr32(sp + F_NEAREST_REC, g::r(g::S1));
    for (u32 i = 0; i < 16; i += 4) g::wr32(sp + F_NEAREST + i, g::rd32(sp + F_SCRATCH + i));
    g::charge(kKeep);
  } else {
    gx::skips(kKeep);
  }
  return next::cont;
}

// A model-tested record: kind 1 or 2, each passed over when it does not
// take shots. The kinds' tests 6; kind 2's copy, its owner by shifts and
// flag test 13 and the model call, to the call's pair at 0x800846F4, with
// its jump over kind 1's copy 2; kind 1's copy, 0x80084704-0x8008473C, its
// flag test and the model call; then the shared code (estimates but for the
// words between the sites).
constexpr int kModelKinds = 6, kModel2Test = 13, kModel2 = kModel2Test + kModelCall, kModel2Jump = 2;
constexpr int kModel1 = words(0x80084704u, 0x8008473Cu), kModel1Test = kModel1 - kModelCall;
constexpr int kModelPart = kModelKinds + kModel2 + kModel2Jump + kModel1 + kJoin;
next model_record(u32 sp, u32 rec, s16 kind) {
  g::charge(kModelKinds);
  if (kind == 1) {
    gx::skips(kModel2 + kModel2Jump);
    g::charge(kModel1Test);
    if (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_NO_SHOTS) {
      gx::skips(kModelCall + kJoin);
      return next::cont;
    }
    if (!model_call(sp, rec, u32(s32(g::rds16(rec + OBJ_MODEL))), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX,
                    0x80084738u))
      return next::unwind;
    return model_join(sp, rec + OBJ_HIT_TEST);
  }
  if (kind != 2) {
    gx::skips(kModel2 + kModel2Jump + kModel1 + kJoin);
    return next::cont;
  }
  g::charge(kModel2Test);
  // A part whose owner lies outside the pool hangs on nothing: no shot test.
  if (!object_pool::in_pool(g::rds16(rec + PART_OWNER)) ||
      (g::rd16(object_pool::record(g::rds16(rec + PART_OWNER)) + OBJ_DRAW_FLAGS) & DRAWF_NO_SHOTS)) {
    gx::skips(kModelCall + kModel2Jump + kModel1 + kJoin);
    return next::cont;
  }
  if (!model_call(sp, rec, u32(s32(g::rds16(rec + PART_MODEL))), rec + PART_POS, rec + PART_MATRIX, 0x800846F4u))
    return next::unwind;
  g::charge(kModel2Jump);  // over the kind-1 copy to the shared code
  gx::skips(kModel1);
  return model_join(sp, rec + PART_HIT_TEST);
}

// A candidate record: kind 2 (its owner's flag), kind 1 (its own) or kind
// 12, each with its copy of the depth key and entry. The kinds' tests 6;
// kind 2's owner by shifts and flag test 14, kind 1's flag test 4, each
// copy but kind 12's with its jump 2 (estimates).
constexpr int kCandKinds = 6, kCand2Test = 14, kCand1Test = 4, kCandJump = 2;
constexpr int kCand2 = kCand2Test + kCandBody + kCandJump, kCand1 = kCand1Test + kCandBody + kCandJump,
              kCand12 = kCandBody;
constexpr int kCandidate = kCandKinds + kCand2 + kCand1 + kCand12;
void candidate_record(u32 rec, s16 kind) {
  g::charge(kCandKinds);
  if (kind == 2) {
    gx::skips(kCand1 + kCand12);
    g::charge(kCand2Test);
    // A part whose owner lies outside the pool hangs on nothing: no candidate.
    const s32 o = g::rds16(rec + PART_OWNER);
    const u32 p = object_pool::in_pool(o) ? object_pool::record(o) : 0;
    if (p == 0 || (g::rd16(p + OBJ_DRAW_FLAGS) & DRAWF_NO_SHOTS)) {
      gx::skips(kCandBody + kCandJump);
      return;
    }
    list_candidate(rec + PART_POS);
    g::charge(kCandJump);
  } else if (kind == 1) {
    gx::skips(kCand2 + kCand12);
    g::charge(kCand1Test);
    if (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_NO_SHOTS) {
      gx::skips(kCandBody + kCandJump);
      return;
    }
    list_candidate(rec + OBJ_WORLD_POS);
    g::charge(kCandJump);
  } else if (kind == 12) {
    gx::skips(kCand2 + kCand1);
    list_candidate(rec + FLIGHT_POS);
  } else {
    gx::skips(kCand2 + kCand1 + kCand12);
  }
}

// First phase: ray length, world models, model-tested records, candidates.
// The ray's length and the first stores, 20 words (an estimate), before the
// world search's three moves and pair.
constexpr int kRayWords = 20;
next first_phase(u32 sp, bool* to_outcome) {
  const fs t0 = dir(0) * dir(0);
  const fs t1 = t0 + (dir(1) * dir(1));
  const fs len2 = t1 + (dir(2) * dir(2));
  g::wrf(kRayLength, g::lt(len2, zero()) ? zero() : fs::sqrt(len2));
  g::r(g::S0, u32(kNoHit));
  g::wr32(sp + F_NEAREST + 12, u32(kNoHit));
  g::wr32(sp + F_NEAREST_REC, 0);
  g::charge(kRayWords);
  if (!gx::call3(kWorldModels, 0x8008462Cu, g::r(g::S3), g::r(g::S5), sp + F_NEAREST)) return next::unwind;
  // The code's store in the delay slot of its test, and the store again
  // (left out on a hit): 3 words (an estimate).
  constexpr int kWorldTest = 3;
  g::wr32(sp + F_NEAREST_CODE, g::r(g::V0));
  if (g::r(g::V0) == 0) {
    g::wr32(sp + F_NEAREST + 12, u32(kNoHit));
    g::charge(kWorldTest);
  } else {
    g::charge(kWorldTest - 1);
    gx::skips(1);  // the store again
  }
  // The first index and its test 4, the walk's set-up 5 (estimates); the
  // walk's pass from there to the phase's end, 0x800849AC.
  constexpr int kFirstIndex = 4, kWalkSetUp = 5;
  constexpr u32 kWalkHead = 0x80084634u + 4u * u32(kWorldTest + kFirstIndex + kWalkSetUp);
  constexpr int kWalkPass = words(kWalkHead, 0x800849ACu);
  g::r(g::S2, u32(s32(object_pool::first_active())));
  g::charge(kFirstIndex);
  if (g::rs(g::S2) < 0) {
    // The walk and the candidate pass, the second phase's words.
    gx::skips(kWalkSetUp + kWalkPass + words(0x800849B0u, 0x80084EB4u));
    *to_outcome = true;
    return next::cont;
  }
  g::r(g::S6, 0);
  g::r(g::S7, sp + F_SCRATCH);
  g::f(20, zero());
  g::r(g::S4, kCandidates);
  g::charge(kWalkSetUp);
  // A pass: the record by shifts, its flags and kind 8 and the model flag's
  // test 3; the model-tested record's part; the candidate flag's test 3 and
  // the candidate's part; the next index with the branch-likely back 4,
  // whose delay slot the leaving pass leaves out (estimates).
  constexpr int kRec = 8, kModelFlag = 3, kCandFlag = 3, kNext = 4;
  static_assert(kRec + kModelFlag + kModelPart + kCandFlag + kCandidate + kNext == kWalkPass,
                "the walk's pass fills its words");
  static_assert(kWalkHead + 4u * u32(kRec + kModelFlag + kModelKinds + kModel2) == 0x800846FCu,
                "the kind-2 model test ends at its pair's delay slot");
  static_assert(words(kWalkHead + 4u * u32(kRec + kModelFlag + kModelKinds + kModel2 + kModel2Jump), 0x8008475Cu) ==
                    kModel1 + kCodeTest + kCallback,
                "the callback's pair at its site");
  for (;;) {
    const u32 rec = object_pool::record(g::rs(g::S2));
    const u16 flags = g::rd16(rec + object_pool::REC_FLAGS);
    const s16 kind = g::rds16(rec + object_pool::REC_KIND);
    g::charge(kRec + kModelFlag);
    if (flags & RECF_SHOT_MODEL) {
      gx::skips(kCandFlag + kCandidate);
      if (model_record(sp, rec, kind) == next::unwind) return next::unwind;
    } else {
      gx::skips(kModelPart);
      g::charge(kCandFlag);
      if (flags & RECF_SHOT_CANDIDATE)
        candidate_record(rec, kind);
      else
        gx::skips(kCandidate);
    }
    // The next index is read only now: a callback may have changed the list.
    const u32 again = object_pool::record(g::rs(g::S2));
    g::r(g::S2, u32(s32(object_pool::next_index(again))));
    if (g::rs(g::S2) < 0) {
      g::charge(kNext - 1);
      gx::skips(1);  // the branch-likely's delay slot, annulled
      break;
    }
    gx::loop_pass(kNext, kWalkPass);
  }
  return next::cont;
}

// ---- the second phase: the candidates, nearest first ----

// The distance of the point at sp + 40 from the origin against the nearest
// model hit: 26 words (an estimate).
constexpr int kDistance = 26;
bool within_nearest(u32 sp) {
  const u32 o = g::r(g::S3), p = sp + F_SCRATCH;
  fs a = fs::cvt(s32(g::rd32(p) - g::rd32(o)));
  fs d2 = a * a;
  a = fs::cvt(s32(g::rd32(p + 4) - g::rd32(o + 4)));
  d2 = d2 + a * a;
  a = fs::cvt(s32(g::rd32(p + 8) - g::rd32(o + 8)));
  d2 = d2 + a * a;
  const fs d = g::lt(d2, g::f(20)) ? zero() : fs::sqrt(d2);
  const fs n = fs::cvt(g::rds32(sp + F_NEAREST + 12));
  g::charge(kDistance);
  return g::le(d, n);
}

// The answer of a kind-1 or kind-2 hit after its fields: message 0x1E unless
// silent (a branch-likely whose delay slot clears the pass bit). Its silent
// test 3 (an estimate; each copy of the test has as many), then the message.
constexpr int kSilentTest = 3, kAnswer = kSilentTest + kObjectHit;
next answer(u32 anchor) {
  u32 code = g::r(g::S2);
  g::charge(kSilentTest);
  if (code & CODE_SILENT) {
    code &= g::r(g::S7);
    g::r(g::S2, code);
    gx::skips(kObjectHit);
  } else {
    if (!queue_object_hit(anchor, 0x80084D4Cu)) return next::unwind;
  }
  return next::cont;
}

// The pass test shared by all three kinds, 3 words: done with the return
// with v0 = 1, 3 words, unless the code lets the shot pass (estimates, their
// sum the words 0x80084D54-0x80084D68); `after` the words between it and
// the entry's end that a passing shot leaves out.
constexpr int kPassTest = 3, kDone = 3;
static_assert(words(0x80084D54u, 0x80084D68u) == kPassTest + kDone, "the pass test and the return");
next pass_test(int after) {
  g::charge(kPassTest);
  if (g::r(g::S2) & CODE_PASS) {
    gx::skips(kDone + after);
    return next::cont;
  }
  g::r(g::V0, 1);
  g::charge(kDone);
  return next::done;
}

// A kind's hit test through its hit-test word: the word's test (`word_test`
// words in this kind's copy), then the call with three moves, the fourth in
// its delay slot. `called` false when the word is 0.
struct hit_copy {
  int word_test;
  u32 site;
};
bool hit_test(u32 rec, u32 sp, u32 word, const hit_copy& c, bool* called) {
  const u32 test = g::rd32(rec + word);
  g::charge(c.word_test);
  *called = test != 0;
  if (test == 0) return true;
  g::r(g::A0, g::r(g::S3));
  g::r(g::A1, g::r(g::S5));
  g::r(g::A2, rec);
  g::r(g::A3, sp + F_SCRATCH);
  g::charge(3);
  g::pc(c.site);
  return g::call_ptr(test);
}

// The third phase's words before its epilogue, 0x80084EB8-0x800850A0, all of
// which a return from the candidate pass leaves out.
constexpr int kOutcome = words(0x80084EB8u, 0x800850A0u);

// Second phase: the candidates, nearest first.
next candidate_pass(u32 sp) {
  // The count's test 2 (an estimate).
  constexpr int kCountTest = 2;
  g::charge(kCountTest);
  if (g::rs(g::S6) <= 0) {
    gx::skips(words(0x800849B0u, 0x80084EB4u) - kCountTest);
    return next::cont;
  }
  g::r(g::S0, kCandidates);
  if (!gx::call2(kSortKeys, 0x800849C0u, g::r(g::S6), g::r(g::S0))) return next::unwind;
  // After the sort's two moves and pair, the first entry's set-up 7 (an
  // estimate), to the entry's pass, which runs from 0x800849E4 to its branch
  // back's delay slot at the phase's end.
  constexpr int kFirstEntry = 7, kEntryPass = words(0x800849E4u, 0x80084EB4u);
  static_assert(0x800849B0u + 4u * u32(kCountTest + 2 + kPair + kFirstEntry) == 0x800849E4u, "the pass's first word");
  g::r(g::S6, g::r(g::S6) - 1);
  g::r(g::S4, g::r(g::S0));
  g::charge(kFirstEntry);
  if (g::rs(g::S6) < 0) {
    gx::skips(kEntryPass);
    return next::cont;
  }
  g::f(20, zero());
  g::r(g::S7, 0xFFFFBFFFu);
  // A pass, by the sites: the entry's record by shifts, its key's copy and
  // the kind's tests 25 (an estimate). Then each kind's copy: the hit-test
  // word's test and arguments with their pair, to the site's delay slot; the
  // hit code's test (as the first phase's), the distance, the anchor and the response entry with
  // its arguments and the response's pair, to the site (the rest of it an
  // estimate); the response halfword (kind 2's with the side quadrant) to
  // the hit sequence's pair; the hit byte and high byte (kind 2's with its
  // jump to the answer 8, kind 1's 6). Kinds 1 and 2 share the answer and
  // the pass test. Kind 12's copy: the test, the answer, its silent test,
  // the flag word, the payload and the message with its pair, the player
  // action's move and pair, the jump back to the pass test 1. The entry's
  // end 4 (an estimate).
  constexpr int kEntryHead = 25;
  constexpr int kK2Test = words(0x80084A48u, 0x80084A64u), kK2Answer = words(0x80084A68u, 0x80084B74u);
  constexpr int kK2Seq = words(0x80084B78u, 0x80084BACu), kK2End = 8;
  constexpr int kK2 = kK2Test + kK2Answer + kK2Seq + kK2End;
  constexpr int kK1Test = words(0x80084BD0u, 0x80084C0Cu), kK1Answer = words(0x80084C10u, 0x80084CF0u);
  constexpr int kK1Seq = words(0x80084CF4u, 0x80084D00u), kK1End = 6;
  constexpr int kK1 = kK1Test + kK1Answer + kK1Seq + kK1End;
  constexpr int kK12Test = words(0x80084D6Cu, 0x80084D88u), kK12Answer = words(0x80084D8Cu, 0x80084E4Cu);
  constexpr int kK12Message = words(0x80084E50u, 0x80084E94u), kK12Action = words(0x80084E98u, 0x80084EA0u);
  constexpr int kK12Back = 1;
  constexpr int kK12 = kK12Test + kK12Answer + kK12Message + kK12Action + kK12Back;
  constexpr int kEntryEnd = 4;
  static_assert(0x800849E4u + 4u * u32(kEntryHead) == 0x80084A48u, "the kind-2 test word");
  static_assert(0x80084A48u + 4u * u32(kK2) == 0x80084BD0u, "the kind-1 test word");
  static_assert(words(0x80084D04u, 0x80084D50u) == kK1End + kAnswer, "the answer");
  static_assert(kEntryHead + kK2 + kK1 + kAnswer + kPassTest + kDone + kK12 + kEntryEnd == kEntryPass,
                "the entry pass fills its words");
  constexpr int kK2Rest = kK2Answer - kCodeTest - kDistance - kResponse - kPair;
  constexpr int kK1Rest = kK1Answer - kCodeTest - kDistance - kResponse - kPair;
  constexpr int kK12Rest = kK12Answer - kCodeTest - kDistance - kResponse - kPair;
  constexpr int kTail = kAnswer + kPassTest + kDone + kK12;  // from the answer to the entry's end
  // What a return with v0 = 1 from a kind-1 or kind-2 answer leaves out: the
  // kind-12 copy, the entry's end and the third phase before the epilogue.
  constexpr int kAfterDone = kK12 + kEntryEnd + kOutcome;
  for (;;) {
    const u32 e = g::r(g::S4);
    const u32 rec = object_pool::record(g::rds32(e + 4));
    g::r(g::S1, rec);
    g::wr32(kDepthKey, g::rd32(e));
    const s16 kind = g::rds16(rec + object_pool::REC_KIND);
    g::charge(kEntryHead);
    if (kind == 2) {
      bool called = false;
      if (!hit_test(rec, sp, PART_HIT_TEST, {.word_test = kK2Test - 3 - kPair, .site = 0x80084A60u}, &called))
        return next::unwind;
      if (!called) {
        gx::skips(3 + kPair + kK2Answer + kK2Seq + kK2End + kK1 + kTail);
      } else {
        g::r(g::S2, g::r(g::V0));
        const u32 code = g::r(g::S2);
        g::charge(kCodeTest);
        if (code == 0 || !within_nearest(sp)) {
          gx::skips(kK2Answer - kCodeTest - (code == 0 ? 0 : kDistance) + kK2Seq + kK2End + kK1 + kTail);
        } else {
          const u32 r = g::r(g::S1);
          const u32 anchor = object_pool::record(g::rds16(r + PART_OWNER));
          g::r(g::S0, anchor);
          g::wr8(anchor + OBJ_ACTION_SETUP, u8(code & 15u));
          u32 j = (code & 0x0F00u) >> 7;
          if (g::rd16(anchor + OBJ_DRAW_FLAGS) & DRAWF_ODD_RESPONSE) j += 1;
          g::charge(kK2Rest);
          if (!respond(j, sp + F_SCRATCH, r, anchor, 0x80084B70u)) return next::unwind;
          if (!record_response(g::r(g::S0),
                               {.with_quadrant = true, .before = kK2Seq - kPair, .after = kK2End, .site = 0x80084BA8u}))
            return next::unwind;
          gx::skips(kK1);
          if (answer(g::r(g::S0)) == next::unwind) return next::unwind;
          const next n = pass_test(kK12);
          if (n == next::done) {
            gx::skips(kAfterDone);
            return n;
          }
        }
      }
    } else if (kind == 1) {
      gx::skips(kK2);
      bool called = false;
      if (!hit_test(rec, sp, OBJ_HIT_TEST, {.word_test = kK1Test - 3 - kPair, .site = 0x80084C08u}, &called))
        return next::unwind;
      if (!called) {
        gx::skips(3 + kPair + kK1Answer + kK1Seq + kK1End + kTail);
      } else {
        g::r(g::S2, g::r(g::V0));
        const u32 code = g::r(g::S2);
        g::charge(kCodeTest);
        if ((code & 0xFFFFu) == 0 || !within_nearest(sp)) {
          gx::skips(kK1Answer - kCodeTest - ((code & 0xFFFFu) == 0 ? 0 : kDistance) + kK1Seq + kK1End + kTail);
        } else {
          const u32 r = g::r(g::S1);
          g::wr8(r + OBJ_ACTION_SETUP, u8(code & 15u));
          u32 j = (code & 0x0F00u) >> 7;
          if (g::rd16(r + OBJ_DRAW_FLAGS) & DRAWF_ODD_RESPONSE) j += 1;
          g::charge(kK1Rest);
          if (!respond(j, sp + F_SCRATCH, r, r, 0x80084CECu)) return next::unwind;
          if (!record_response(
                  g::r(g::S1),
                  {.with_quadrant = false, .before = kK1Seq - kPair, .after = kK1End, .site = 0x80084CFCu}))
            return next::unwind;
          if (answer(g::r(g::S1)) == next::unwind) return next::unwind;
          const next n = pass_test(kK12);
          if (n == next::done) {
            gx::skips(kAfterDone);
            return n;
          }
        }
      }
    } else if (kind == 12) {
      gx::skips(kK2 + kK1 + kAnswer);
      bool called = false;
      if (!hit_test(rec, sp, FLIGHT_HIT_TEST, {.word_test = kK12Test - 3 - kPair, .site = 0x80084D84u}, &called))
        return next::unwind;
      // A miss goes to the entry's end: over the pass test and the rest of the copy.
      constexpr int kMissTail = kPassTest + kDone;
      if (!called) {
        gx::skips(3 + kPair + kK12Answer + kK12Message + kK12Action + kK12Back + kMissTail);
      } else {
        g::r(g::S2, g::r(g::V0));
        const u32 code = g::r(g::S2);
        g::charge(kCodeTest);
        if (code == 0 || !within_nearest(sp)) {
          gx::skips(kK12Answer - kCodeTest - (code == 0 ? 0 : kDistance) + kK12Message + kK12Action + kK12Back +
                    kMissTail);
        } else {
          g::charge(kK12Rest);
          if (!respond((code & 0x0F00u) >> 7, sp + F_SCRATCH, rec, 0, 0x80084E48u)) return next::unwind;
          u32 c2 = g::r(g::S2);
          g::charge(kSilentTest);
          if (c2 & CODE_SILENT) {
            // A branch-likely to the pass test, the AND in its delay slot.
            g::r(g::S2, c2 & g::r(g::S7));
            gx::skips(kK12Message - kSilentTest + kK12Action + kK12Back);
          } else {
            const u32 r2 = g::r(g::S1);
            g::wr32(r2 + FLIGHT_STATE, g::rd32(r2 + FLIGHT_STATE) | FLIGHT_FINISHED);
            const u32 payload = g::rd32(r2 + FLIGHT_OWNER);
            g::wr16(sp + F_PAYLOAD, u16(payload >> 8));
            g::wr8(sp + F_PAYLOAD + 2, u8(payload));
            // The flag word and the payload 8, four moves of the message.
            g::charge(kK12Message - kSilentTest - kPair - 4);
            if (!gx::call4(kQueueMessage, 0x80084E90u, kEncodeTargetHit, sp + F_PAYLOAD, 0, kHitMessageFlags))
              return next::unwind;
            if (!gx::call1(kPlayerAction, 0x80084E9Cu, u32(s32(g::rds16(g::r(g::S1) + FLIGHT_ACTION)))))
              return next::unwind;
            g::charge(kK12Back);
          }
          const next n = pass_test(0);
          if (n == next::done) {
            gx::skips(kEntryEnd + kOutcome);
            return n;
          }
        }
      }
    } else {
      gx::skips(kK2 + kK1 + kTail);
    }
    g::r(g::S6, g::r(g::S6) - 1);
    g::r(g::S4, g::r(g::S4) + 8);
    if (g::rs(g::S6) < 0) {
      g::charge(kEntryEnd);
      break;
    }
    gx::loop_pass(kEntryEnd, kEntryPass);
  }
  return next::cont;
}

// ---- the third phase: the nearest model hit answered ----

// Third phase: the nearest model hit. Its steps are estimates but for the
// words between the sites; a world hit's answer is 0x80085044-0x800850A0.
next outcome(u32 sp) {
  constexpr int kWorld = words(0x80085044u, 0x800850A0u);
  // The nearest distance's test 5.
  constexpr int kNoHitTest = 5;
  g::charge(kNoHitTest);
  if (g::rds32(sp + F_NEAREST + 12) == kNoHit) {
    g::r(g::V0, 0);
    gx::skips(kOutcome - kNoHitTest);
    return next::done;
  }
  // The record's test 3.
  constexpr int kRecordTest = 3;
  const u32 t = g::rd32(sp + F_NEAREST_REC);
  g::charge(kRecordTest);
  if (t != 0) {
    // A record's kind and anchor: its tests 6, kind 1's 4, kind 2's by
    // shifts 10.
    constexpr int kKindTests = 6, kAnchor1 = 4, kAnchor2 = 10;
    const s16 kind = g::rds16(t + object_pool::REC_KIND);
    u32 anchor;
    g::charge(kKindTests);
    if (kind == 1) {
      anchor = t;
      g::wr32(sp + F_CODE_MAP, g::rd32(t + OBJ_HIT_DATA));
      g::charge(kAnchor1);
      gx::skips(kAnchor2);
    } else if (kind == 2) {
      anchor = object_pool::record(g::rds16(t + PART_OWNER));
      g::wr32(sp + F_CODE_MAP, g::rd32(t + PART_HIT_DATA));
      gx::skips(kAnchor1);
      g::charge(kAnchor2);
    } else {
      // The first phase keeps only kinds 1 and 2; a record whose kind a
      // callback changed since has no anchor and takes no answer.
      g::r(g::V0, 0);
      gx::skips(kOutcome - kNoHitTest - kRecordTest - kKindTests);
      return next::done;
    }
    // The code map 16, then the hit nibble, the response entry and its
    // arguments with the pair, to the response's site.
    constexpr int kCodeMap = 16;
    constexpr int kOutcomeResponse = words(0x80084EB8u, 0x80084F9Cu) - kNoHitTest - kRecordTest - kKindTests -
                                     kAnchor1 - kAnchor2 - kCodeMap - kPair;
    static_assert(kOutcomeResponse == 12, "the record's response at its site");
    g::r(g::FP, anchor);
    const u32 map = g::rd32(sp + F_CODE_MAP);
    const s16 b = g::rds16(map);
    const u32 c = g::rd32(sp + F_NEAREST_CODE);
    const u32 h = b == -1 ? u32(s32(g::rds16(map + 2 + 2 * (c & 7u)))) : u32(s32(b)) + (c & 0xFFFF7FFFu);
    g::r(g::S0, h | 0x8000u);
    const u32 code = g::r(g::S0);
    g::wr8(anchor + OBJ_ACTION_SETUP, u8(code & 15u));
    g::charge(kCodeMap + kOutcomeResponse - kResponse);
    if (!respond((code & 0x0F00u) >> 7, sp + F_NEAREST, g::rd32(sp + F_NEAREST_REC), anchor, 0x80084F98u))
      return next::unwind;
    // The response halfword with its side quadrant to the hit sequence's
    // pair, then the hit byte and high byte 6.
    constexpr int kOutcomeSeq = words(0x80084FA0u, 0x80084FD4u), kHitBytes = 6;
    if (!record_response(
            g::r(g::FP),
            {.with_quadrant = true, .before = kOutcomeSeq - kPair, .after = kHitBytes, .site = 0x80084FD0u}))
      return next::unwind;
    // The silent test; the message with the return's jump 2, or the silent
    // cue's move, pair and return's jump.
    constexpr int kSilentCue = words(0x80085030u, 0x80085040u);
    static_assert(words(0x80084FD8u, 0x8008502Cu) == kHitBytes + kSilentTest + kObjectHit + 2, "the message");
    const u32 a = g::r(g::FP);
    g::charge(kSilentTest);
    if (g::r(g::S0) & CODE_SILENT) {
      gx::skips(kObjectHit + 2);
      // One move; the others in the test's and the jal's delay slots.
      g::r(g::A0, g::r(g::S0) & 7u);
      g::r(g::A1, sp + F_NEAREST);
      g::r(g::A2, u32(s32(g::rds16(a + REC_ID))));
      g::charge(1);
      if (!g::call(kSoundCue, 0x80085034u)) return next::unwind;
      g::charge(kSilentCue - 1 - kPair);  // the return's jump, v0 := 1 in its delay slot
    } else {
      if (!queue_object_hit(a, 0x80085020u)) return next::unwind;
      g::charge(2);  // the return's jump, v0 := 1 in its delay slot
      gx::skips(kSilentCue);
    }
    gx::skips(kWorld);
    g::r(g::V0, 1);
    return next::done;
  }
  gx::skips(kOutcome - kNoHitTest - kRecordTest - kWorld);  // the record's outcome
  // A world hit: its tests 8, the effect's direction and arguments 8 with
  // the spawner's pair, the code's reload 1, the cue's moves 2 and pair and
  // v0 := 0.
  constexpr int kWorldTests = 8, kEffect = 8 + kPair, kReload = 1, kWorldCue = 2 + kPair + 1;
  static_assert(kWorld == kWorldTests + kEffect + kReload + kWorldCue, "the world hit");
  u32 c = g::rd32(sp + F_NEAREST_CODE);
  g::charge(kWorldTests);
  if (!(g::rd8(kGameFlags) & 0x08u) && (c & 7u) == 7u) {
    const fs v = g::rdf(kEffectDirection);
    for (u32 i = 0; i < 3; ++i) g::wrf(sp + F_EFFECT_DIR + 4 * i, v);
    g::charge(kEffect - kPair - 4);
    if (!gx::call4(kRandomKindSpawner, 0x80085084u, sp + F_NEAREST, sp + F_EFFECT_DIR, 0, 0)) return next::unwind;
    c = g::rd32(sp + F_NEAREST_CODE);
    g::charge(kReload);
  } else {
    gx::skips(kEffect + kReload);
  }
  // Two moves; a2 := 0 in the jal's delay slot.
  g::r(g::A0, c & 7u);
  g::r(g::A1, sp + F_NEAREST);
  g::r(g::A2, 0);
  g::charge(2);
  if (!g::call(kSoundCue, 0x80085098u)) return next::unwind;
  g::r(g::V0, 0);
  g::charge(kWorldCue - 2 - kPair);
  return next::done;
}

}  // namespace

GUEST_ROUTINE(80084598, 800850D8) {
  // The prologue: sp, ten saves, f20, the two moves, 14 words (an
  // estimate), before the first phase's ray.
  constexpr int kPrologue = 14;
  static_assert(words(0x80084598u, 0x80084630u) == kPrologue + kRayWords + 3 + kPair,
                "the world search's pair at its site");
  g::r(g::SP, g::r(g::SP) - FRAME_SIZE);
  const u32 sp = g::r(g::SP);
  for (u32 i = 0; i < 10; ++i) gx::keep_at(sp, kSaved[i], F_SAVED + 4 * i);
  g::wr32(sp + F_SAVED_F20, g::f(20).bits);
  g::r(g::S5, g::r(g::A1));
  g::r(g::S3, g::r(g::A0));
  g::charge(kPrologue);
  bool skip_candidates = false;
  next n = first_phase(sp, &skip_candidates);
  if (n == next::unwind) return;
  if (!skip_candidates) {
    n = candidate_pass(sp);
    if (n == next::unwind) return;
  }
  if (n == next::cont) {
    n = outcome(sp);
    if (n == next::unwind) return;
  }
  // The epilogue, 0x800850A4-0x800850D8: the restores and the return, whose
  // pair is the caller's call.
  constexpr int kEpilogue = words(0x800850A4u, 0x800850D8u);
  static_assert(kOutcome + kEpilogue == words(0x80084EB8u, 0x800850D8u), "the third phase");
  g::pc(0x800850A4u);
  for (u32 i = 0; i < 10; ++i) gx::restore_at(sp, kSaved[i], F_SAVED + 4 * i);
  g::f(20, fs::of_bits(g::rd32(sp + F_SAVED_F20)));
  g::r(g::SP, sp + FRAME_SIZE);
  g::charge(kEpilogue - kPair);
  g::ret();
}

// Empty hooks behind the shot resolution.
GUEST_ROUTINE(800850DC, 800850E0) { g::ret(); }
GUEST_ROUTINE(800850E4, 800850E8) { g::ret(); }
GUEST_ROUTINE(800850EC, 800850F0) { g::ret(); }
