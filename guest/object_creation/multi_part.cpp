// Multi-part objects: one game object made of a head record and part
// records that follow it directly in the active list, laid out by a part
// layout of the program's data (a new object, or an existing object grown
// into a head), and the switch that takes such an object out of the
// interaction pass.
#include <vector>

#include "guest/object_creation/object_creation.h"

using namespace object_creation;

namespace {

// The steps the two creations share, each with its words beside it (the
// split between them is an estimate, each step holding in proportion its
// share of the range's words that no step names, 50 of them here and the
// rest in each creation's own steps). The places of the two creations are
// laid out from these estimates, word after word.

// The part layout of a multi-part type (0 and 585 and above have none):
// the layout's test, then its reads.
constexpr int kLayoutTest = 5, kLayoutReads = 7, kLayout = kLayoutTest + kLayoutReads;
bool layout_of(u32 type, u32* layout, s32* count) {
  g::charge(kLayoutTest);
  if (type == 0 || type >= kTypeLimit) return false;
  *layout = g::rd32(kPartLayouts + 4 * type);
  *count = g::rds16(*layout + ITEM_COUNT);
  g::charge(kLayoutReads);
  return true;
}

// The hit-test routine of a part entry into `field`, with the shot bit that
// says how the shot test takes the record: its test, the no-hit store and
// flag, or the routine's store and test and the candidate flag.
constexpr int kRuleTest = 5, kNoHit = 7, kHitStore = 3, kCandidate = 5;
constexpr int kShotRule = kRuleTest + kNoHit + kHitStore + kCandidate;
void shot_rule(u32 r, u32 entry, u32 field) {
  const u32 w = g::rd32(entry + ENTRY_CONTACT);
  g::charge(kRuleTest);
  if (w == kNoHitHandler) {
    g::wr32(r + field, 0);
    g::wr16(r + REC_FLAGS, u16(g::rd16(r + REC_FLAGS) | RECF_SHOT_MODEL));
    g::charge(kNoHit);
    gx::skips(kHitStore + kCandidate);  // the routine's store, the candidate flag
  } else {
    gx::skips(kNoHit);  // the no-hit store
    g::wr32(r + field, w);
    g::charge(kHitStore);
    if (w != 0) {
      g::wr16(r + REC_FLAGS, u16(g::rd16(r + REC_FLAGS) | RECF_SHOT_CANDIDATE));
      g::charge(kCandidate);
    } else {
      gx::skips(kCandidate);  // the candidate flag
    }
  }
}

// A record's header: index, flags, kind and the work halfwords.
constexpr int kHeader = 10;
void header(u32 r, s32 index, u16 flags, s16 kind) {
  g::wr16(r + REC_INDEX, u16(index));
  g::wr16(r + REC_FLAGS, flags);
  g::wr16(r + REC_KIND, u16(kind));
  for (u32 i = 0; i < 4; ++i) g::wr16(r + REC_WORK + 2 * i, 0);
  g::charge(kHeader);
}

// The indices of the object's n records in chain order, from its head: the
// walk's guard, then a pass per link.
constexpr int kChainGuard = 3, kChainPass = 8, kChain = kChainGuard + kChainPass;
std::vector<s32> chain(s32 head, s32 n) {
  std::vector<s32> list{head};
  g::charge(kChainGuard);
  if (n < 2) gx::skips(kChainPass);  // the walk's pass
  for (s32 k = 1; k < n; ++k) {
    list.push_back(g::rds16(record(list.back()) + REC_NEXT));
    gx::pass_end(k + 1 < n, kChainPass, kChainPass);
  }
  return list;
}

// The head's fields. `creation` writes its descriptor and state block and
// tests the first model number's sign for the second; the attachment keeps
// them and tests the second's own sign. False while an unwind passes. Its
// words: the header and the rule; the model and track fields, the second
// model's store; the creation's body initialisation before its call; after
// the state block the rest.
constexpr int kHeadModel = 29, kSecondModel = 3, kBodyInit = 5, kHeadRest = 23;
constexpr int kHeadFields = kHeader + kShotRule + kHeadModel + kSecondModel + kHeadRest;
bool init_head(s32 h, u32 layout, s32 n, bool creation, u32 descriptor, u32 site) {
  const u32 r = record(h);
  const u32 entry = g::rd32(layout + ITEM_ENTRY);
  header(r, h, RECF_FINDABLE, KIND_OBJECT);
  g::wr32(r + REC_HANDLER, g::rd32(entry + ENTRY_HANDLER));
  shot_rule(r, entry, OBJ_HIT_TEST);
  g::wr32(r + OBJ_HIT_DATA, g::rd32(entry + ENTRY_12));
  g::wr16(r + OBJ_MODEL, g::rd16(entry + ENTRY_MODEL));
  g::wr16(r + OBJ_MODEL_LAST, g::rd16(entry + ENTRY_MODEL));
  const s32 tested = g::rds16(entry + (creation ? ENTRY_MODEL : ENTRY_MODEL2));
  if (tested >= 0) g::wr16(r + OBJ_MODEL_LAST, g::rd16(entry + ENTRY_MODEL2));
  gx::step_if(tested >= 0, kSecondModel);  // the second model's store
  g::wr16(r + OBJ_PART_COUNT, u16(n));
  g::wr16(r + OBJ_TRACK_ENTRY, g::rd16(layout + ITEM_NUMBER));
  g::wr16(r + OBJ_TRACK_ENTRY_MIRROR, g::rd16(layout + ITEM_SECOND));
  g::wr16(r + OBJ_SKIP_UPDATE, 0);
  g::charge(kHeadModel);
  if (creation) {
    g::wr16(r + OBJ_PARENT_INDEX, 0xFFFF);
    g::wr32(r + REC_DESCRIPTOR, descriptor);
    g::r(g::A0, r + REC_BLOCK);
    g::charge(kBodyInit);
    if (!g::call(kInitBody, site)) return false;
    g::pc(site + 8);
  }
  g::wr16(r + OBJ_PART_CONTROL, 0);
  g::wr16(r + OBJ_EXTRA_MODE, 0);
  g::wr16(r + OBJ_COMPANION, 0xFFFF);
  g::wr16(r + OBJ_FRAME_STATE, 0);
  g::wr16(r + OBJ_TRACK_STATE, 0);
  for (u32 i = 0; i < 5; ++i) g::wr16(r + OBJ_DRAW_SELECT + 2 * i, 0);
  g::wr16(r + OBJ_HIDE_REQUEST, 0);
  g::wr16(r + OBJ_KIND_STATE, 0);
  g::wr16(r + MULTIPART_LINKED, 0xFFFF);
  g::charge(kHeadRest);
  return true;
}

// Part k of the chain, with layout item k; the pass of the parts' loop: the
// header, the rule and the part's fields.
constexpr int kPartFields = 62, kPartPass = kHeader + kShotRule + kPartFields;
void init_part(const std::vector<s32>& list, u32 k, u32 layout, s32 owner) {
  const s32 index = list[k];
  const u32 r = record(index);
  const u32 item = layout + ITEM_SIZE * k;
  const u32 entry = g::rd32(item + ITEM_ENTRY);
  g::wr32(r + REC_HANDLER, g::rd32(entry + ENTRY_HANDLER));
  header(r, index, 0, KIND_PART);
  shot_rule(r, entry, PART_HIT_TEST);
  g::wr32(r + PART_HIT_DATA, g::rd32(entry + ENTRY_12));
  g::wr32(r + PART_ROUTINE, g::rd32(entry + ENTRY_16));
  g::wr32(r + PART_POINT_TABLE, g::rd32(entry + ENTRY_20));
  g::wr16(r + PART_OWNER, u16(owner));
  // A parent number outside the chain names the head.
  const s32 parent = g::rds16(item + ITEM_PARENT);
  const bool inside = parent >= 0 && u32(parent) < list.size();
  g::wr16(r + PART_PARENT, u16(list[inside ? u32(parent) : 0u]));
  g::wr16(r + PART_MODEL, g::rd16(entry + ENTRY_MODEL));
  g::wr16(r + PART_MODEL_ALT, g::rd16(entry + (g::rds16(entry + ENTRY_MODEL2) >= 0 ? ENTRY_MODEL2 : ENTRY_MODEL)));
  g::wr16(r + PART_REQUESTS, 0);
  g::wr16(r + PART_NO, g::rd16(item + ITEM_NUMBER));
  g::wr16(r + PART_TRACK_MIRROR, g::rd16(item + ITEM_SECOND));
  g::wr16(r + PART_TRACK_STATE, 0);
  g::wr32(r + PART_POINT_ENTRY, 0);
  g::wr16(r + PART_PRESET, 0xFFFF);
  gx::pass_end(k + 1 < list.size(), kPartFields, kPartPass);
}

// The parts behind the head, with their loop's guard.
constexpr int kPartsGuard = 3, kParts = kPartsGuard + kPartPass;
void init_parts(const std::vector<s32>& list, u32 layout, s32 head) {
  g::charge(kPartsGuard);
  if (list.size() < 2) gx::skips(kPartPass);  // the parts' pass
  for (u32 k = 1; k < list.size(); ++k) init_part(list, k, layout, head);
}

// v0, the saves' restores and the frame's end, but the return's pair.
constexpr int kFinish = 9;
void finish(gx::frame& fr, s32 result) {
  g::r(g::V0, u32(result));
  for (u32 i = 0; i < 4; ++i) fr.restore(g::S0 + int(i), 16 + 4 * i);
  g::charge(kFinish);
  fr.pop();
  g::ret();
}

}  // namespace

// A new multi-part object of type a0 with descriptor a1: v0 = the head's
// index, or -1.
// Its own steps (an estimate, each with its share of the range's words that
// no step names): the frame's saves 7; the count's move 1 and the chain's
// call, the answer's test 3; the body's initialisation 5 and its call.
GUEST_ROUTINE(80031BEC, 80031F90) {
  constexpr int kFrame = 7, kMove = 1, kAnswerTest = 3;
  constexpr int kAfterTest = kChain + kHeadFields + kBodyInit + 2 + kParts;
  constexpr u32 kChainSite = 0x80031BECu + 4 * (kFrame + kLayout + kMove);
  constexpr u32 kBodySite =
      kChainSite + 8 + 4 * (kAnswerTest + kChain + kHeader + kShotRule + kHeadModel + kSecondModel + kBodyInit);
  constexpr u32 kFinishAt = kBodySite + 8 + 4 * (kHeadRest + kParts);
  static_assert(kFinishAt + 4 * (kFinish + 2) == 0x80031F94u, "the estimates fill the range");
  gx::frame fr(40, 32);
  const u32 type = g::r(g::A0) & 0xFFFFu, descriptor = g::r(g::A1);
  g::pc(0x80031BECu);
  for (u32 i = 0; i < 4; ++i) fr.keep(g::S0 + int(i), 16 + 4 * i);
  g::charge(kFrame);
  u32 layout;
  s32 n;
  if (!layout_of(type, &layout, &n)) {
    gx::skips(kLayoutReads + kMove + 2 + kAnswerTest + kAfterTest);  // the layout's reads and all after
    return finish(fr, -1);
  }
  g::r(g::A0, u32(n));
  g::charge(kMove);
  if (!g::call(kAllocChain, kChainSite)) return;
  g::pc(kChainSite + 8);
  const s32 h = g::rs(g::V0);
  g::charge(kAnswerTest);
  if (!object_pool::in_pool(h)) {  // a full pool (or an answer outside it)
    gx::skips(kAfterTest);         // the records' steps
    return finish(fr, -1);
  }
  const std::vector<s32> list = chain(h, n);
  if (!init_head(h, layout, n, true, descriptor, kBodySite)) return;
  init_parts(list, layout, h);
  g::pc(kFinishAt);
  finish(fr, s16(h));
}

// Grows object a0 into the head of a multi-part object of type a1, its
// parts inserted right behind it: v0 = a0, or -1.
// Its own steps (an estimate, each with its share of the range's words that
// no step names): the frame's saves 8; the count's test 3; the insertion's
// two argument moves and call, its answer's test 3.
GUEST_ROUTINE(80031F94, 80032330) {
  constexpr int kFrame = 8, kCountTest = 3, kAnswerTest = 3;
  constexpr int kInsert = 2 + 2 + kAnswerTest, kRecords = kChain + kHeadFields + kParts;
  constexpr u32 kInsertSite = 0x80031F94u + 4 * (kFrame + kLayout + kCountTest + 2);
  constexpr u32 kFinishAt = kInsertSite + 8 + 4 * (kAnswerTest + kRecords);
  static_assert(kFinishAt + 4 * (kFinish + 2) == 0x80032334u, "the estimates fill the range");
  gx::frame fr(40, 32);
  const s32 head = s16(g::r(g::A0));
  const u32 type = g::r(g::A1) & 0xFFFFu;
  g::pc(0x80031F94u);
  for (u32 i = 0; i < 4; ++i) fr.keep(g::S0 + int(i), 16 + 4 * i);
  g::charge(kFrame);
  u32 layout;
  s32 n;
  if (!layout_of(type, &layout, &n)) {
    gx::skips(kLayoutReads + kCountTest + kInsert + kRecords);  // the layout's reads and all after
    return finish(fr, -1);
  }
  g::charge(kCountTest);
  if (n < 1) {
    gx::skips(kInsert + kRecords);  // the insertion and the records' steps
    return finish(fr, -1);
  }
  if (n >= 2) {
    if (!call2(kInsertChain, kInsertSite, u32(head), u32(n - 1))) return;
    g::pc(kInsertSite + 8);
    g::charge(kAnswerTest);
    if (!object_pool::in_pool(g::rs(g::V0))) {  // refused (or an answer outside the pool)
      gx::skips(kRecords);                      // the records' steps
      return finish(fr, -1);
    }
  } else {
    gx::skips(kInsert);  // the insertion
  }
  const std::vector<s32> list = chain(head, n);
  if (!init_head(head, layout, n, false, 0, 0)) return;
  init_parts(list, layout, head);
  g::pc(kFinishAt);
  finish(fr, head);
}

// Takes the multi-part object named by selector a0 (negative: the current
// object) out of the interaction pass: v0 = 0, or -1 when a0 names no head
// or the chain behind it is not the head's.
// The split of the 75 words is an estimate (only the range is given): the
// selection 5 (the selector's extension and test, the record's address), the
// head's test 4 (the word's load, its mask and test), on a head the flags'
// clear and the walk's start 8, then a pass per part of 16 (the next link
// and its test 3, the record's address and the kind's test 4, the owner's
// test 2, the clear 3, the count's test and the branch back 4); the result
// 2 and the return 2. The 38 words the steps leave of the range are shared
// out over them by their words (the return takes none), so that a record
// that is no head charges only the steps it runs and each pass only those of
// its own up to where it leaves.
constexpr gx::step kInteractionSteps[] = {
    {.name = "select", .words = 5}, {.name = "head_test", .words = 4}, {.name = "walk_start", .words = 8},
    {.name = "link", .words = 3},   {.name = "kind", .words = 4},      {.name = "owner", .words = 2},
    {.name = "clear", .words = 3},  {.name = "back", .words = 4},      {.name = "result", .words = 2},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kInteraction = gx::lay_out({.first = 0x80032334u, .last = 0x8003245Cu}, kInteractionSteps);

GUEST_ROUTINE(80032334, 8003245C) {
  constexpr gx::laid<kInteraction> lay;
  constexpr int kPass = lay.steps("link", "back");
  const s32 sel = s16(g::r(g::A0));
  g::pc(lay.at("select"));
  const u32 head = sel < 0 ? g::rd32(kCurrentObject) : record(sel);
  lay.run("select");
  const u32 word = g::rd32(head + REC_FLAGS);  // flags and kind together
  s32 result = -1;
  lay.run("head_test");
  if ((word & 0x0001FFFFu) != 0x00010001u) lay.skip("walk_start", "back");  // the chain's walk
  if ((word & 0x0001FFFFu) == 0x00010001u) {
    const u32 clear = ~u32(RECF_SHOT_CANDIDATE | RECF_SHOT_MODEL);
    g::wr16(head + REC_FLAGS, u16(g::rd16(head + REC_FLAGS) & clear));
    const s32 count = g::rds16(head + OBJ_PART_COUNT);
    const s32 owner = g::rds16(head + REC_INDEX);
    lay.run("walk_start");
    result = 0;
    u32 r = head;
    if (count <= 1) lay.skip("link", "back");  // no part
    for (s32 k = 1; k < count; ++k) {
      // A chain that ends early does not match the head: the next link and
      // its test, the rest of the pass left out.
      const s32 next = object_pool::next_index(r);
      lay.run("link");
      if (next < 0) {
        result = -1;
        lay.skip("kind", "back");
        gx::pass_end(false, 0, kPass);
        break;
      }
      r = record(next);
      // The kind and owner tests stand in the middle of the pass, before the
      // clear and the count's test with its branch back.
      lay.run("kind");
      if (g::rds16(r + REC_KIND) != KIND_PART) {
        result = -1;
        lay.skip("owner", "back");
        gx::pass_end(false, 0, kPass);
        break;
      }
      lay.run("owner");
      if (g::rds16(r + PART_OWNER) != owner) {
        result = -1;
        lay.skip("clear", "back");
        gx::pass_end(false, 0, kPass);
        break;
      }
      g::wr16(r + REC_FLAGS, u16(g::rd16(r + REC_FLAGS) & clear));
      lay.run("clear");
      gx::pass_end(k + 1 < count, lay.with("back"), kPass);
    }
  }
  g::pc(lay.at("result"));
  g::r(g::V0, u32(result));
  lay.run("result");
  g::ret();
}
