// Multi-part objects: one game object made of a head record and part
// records that follow it directly in the active list, laid out by a part
// layout of the program's data (a new object, or an existing object grown
// into a head), and the switch that takes such an object out of the
// interaction pass.
#include <vector>

#include "guest/object_creation/object_creation.h"

using namespace object_creation;

namespace {

// The words of the steps the two creations share (the split between them is
// an estimate): the layout's test 4 and its reads 5; the hit-test rule 15
// (its test 4, the no-hit store and flag 5, the routine's store and test 2,
// the candidate flag 4); the chain's guard 2 and pass 6; the head's fields
// 8 + 15 + 22, the second model's store 2 and the rest 18; the parts'
// guard 2 and a part's pass 71 (its header 8, the rule 15 and its fields
// 48); the end 7.
constexpr int kLayout = 4 + 5, kNoHit = 5, kHitStore = 2, kCandidate = 4,
              kShotRule = 4 + kNoHit + kHitStore + kCandidate;
constexpr int kChainPass = 6, kChain = 2 + kChainPass, kPartPass = 8 + kShotRule + 48, kParts = 2 + kPartPass;
constexpr int kHeadFields = 8 + kShotRule + 22 + 2 + 18, kFinish = 7;

// The part layout of a multi-part type (0 and 585 and above have none).
bool layout_of(u32 type, u32* layout, s32* count) {
  g::charge(4);
  if (type == 0 || type >= kTypeLimit) return false;
  *layout = g::rd32(kPartLayouts + 4 * type);
  *count = g::rds16(*layout + ITEM_COUNT);
  g::charge(5);
  return true;
}

// The hit-test routine of a part entry into `field`, with the shot bit that
// says how the shot test takes the record.
void shot_rule(u32 r, u32 entry, u32 field) {
  const u32 w = g::rd32(entry + ENTRY_CONTACT);
  g::charge(4);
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

void header(u32 r, s32 index, u16 flags, s16 kind) {
  g::wr16(r + REC_INDEX, u16(index));
  g::wr16(r + REC_FLAGS, flags);
  g::wr16(r + REC_KIND, u16(kind));
  for (u32 i = 0; i < 4; ++i) g::wr16(r + REC_WORK + 2 * i, 0);
  g::charge(8);
}

// The indices of the object's n records in chain order, from its head.
std::vector<s32> chain(s32 head, s32 n) {
  std::vector<s32> list{head};
  g::charge(2);
  if (n < 2) gx::skips(kChainPass);  // the walk's pass
  for (s32 k = 1; k < n; ++k) {
    list.push_back(g::rds16(record(list.back()) + REC_NEXT));
    gx::pass_end(k + 1 < n, kChainPass, kChainPass);
  }
  return list;
}

// The head's fields. `creation` writes its descriptor and state block and
// tests the first model number's sign for the second; the attachment keeps
// them and tests the second's own sign. False while an unwind passes.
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
  if (tested >= 0) {
    g::wr16(r + OBJ_MODEL_LAST, g::rd16(entry + ENTRY_MODEL2));
    g::charge(2);
  } else {
    gx::skips(2);  // the second model's store
  }
  g::wr16(r + OBJ_PART_COUNT, u16(n));
  g::wr16(r + OBJ_TRACK_ENTRY, g::rd16(layout + ITEM_NUMBER));
  g::wr16(r + OBJ_TRACK_ENTRY_MIRROR, g::rd16(layout + ITEM_SECOND));
  g::wr16(r + OBJ_SKIP_UPDATE, 0);
  g::charge(22);
  if (creation) {
    g::wr16(r + OBJ_PARENT_INDEX, 0xFFFF);
    g::wr32(r + REC_DESCRIPTOR, descriptor);
    g::r(g::A0, r + REC_BLOCK);
    g::charge(4);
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
  g::charge(18);
  return true;
}

// Part k of the chain, with layout item k; the pass of the parts' loop.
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
  gx::pass_end(k + 1 < list.size(), 48, kPartPass);
}

// The parts behind the head, with their loop's guard.
void init_parts(const std::vector<s32>& list, u32 layout, s32 head) {
  g::charge(2);
  if (list.size() < 2) gx::skips(kPartPass);  // the parts' pass
  for (u32 k = 1; k < list.size(); ++k) init_part(list, k, layout, head);
}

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
// Its own steps (an estimate): the frame's six words, with the 53 of the
// range that no step names; the count's move and the chain's call 3, the
// answer's test 2; the body's initialisation 4 and its call 2.
GUEST_ROUTINE(80031BEC, 80031F90) {
  constexpr int kAfterTest = kChain + kHeadFields + 4 + 2 + kParts;
  gx::frame fr(40, 32);
  const u32 type = g::r(g::A0) & 0xFFFFu, descriptor = g::r(g::A1);
  g::pc(0x80031BECu);
  for (u32 i = 0; i < 4; ++i) fr.keep(g::S0 + int(i), 16 + 4 * i);
  g::charge(6 + 53);
  u32 layout;
  s32 n;
  if (!layout_of(type, &layout, &n)) {
    gx::skips(5 + 1 + 2 + 2 + kAfterTest);  // the layout's reads and all after
    return finish(fr, -1);
  }
  g::r(g::A0, u32(n));
  g::charge(1);
  if (!g::call(kAllocChain, 0x80031D00u)) return;
  g::pc(0x80031D08u);
  const s32 h = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(h)) {  // a full pool (or an answer outside it)
    gx::skips(kAfterTest);         // the records' steps
    return finish(fr, -1);
  }
  const std::vector<s32> list = chain(h, n);
  if (!init_head(h, layout, n, true, descriptor, 0x80031DCCu)) return;
  init_parts(list, layout, h);
  g::pc(0x80031E24u);
  finish(fr, s16(h));
}

// Grows object a0 into the head of a multi-part object of type a1, its
// parts inserted right behind it: v0 = a0, or -1.
// Its own steps (an estimate): the frame's six words, with the 54 of the
// range that no step names; the count's test 2; the insertion's call 4 and
// its answer's test 2.
GUEST_ROUTINE(80031F94, 80032330) {
  constexpr int kInsert = 4 + 2, kRecords = kChain + kHeadFields + kParts;
  gx::frame fr(40, 32);
  const s32 head = s16(g::r(g::A0));
  const u32 type = g::r(g::A1) & 0xFFFFu;
  g::pc(0x80031F94u);
  for (u32 i = 0; i < 4; ++i) fr.keep(g::S0 + int(i), 16 + 4 * i);
  g::charge(6 + 54);
  u32 layout;
  s32 n;
  if (!layout_of(type, &layout, &n)) {
    gx::skips(5 + 2 + kInsert + kRecords);  // the layout's reads and all after
    return finish(fr, -1);
  }
  g::charge(2);
  if (n < 1) {
    gx::skips(kInsert + kRecords);  // the insertion and the records' steps
    return finish(fr, -1);
  }
  if (n >= 2) {
    if (!call2(kInsertChain, 0x800320B8u, u32(head), u32(n - 1))) return;
    g::pc(0x800320C0u);
    g::charge(2);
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
  g::pc(0x800322CCu);
  finish(fr, head);
}

// Takes the multi-part object named by selector a0 (negative: the current
// object) out of the interaction pass: v0 = 0, or -1 when a0 names no head
// or the chain behind it is not the head's.
// The split between the steps is an estimate: the head's test takes the
// words the range holds beyond the others.
GUEST_ROUTINE(80032334, 8003245C) {
  constexpr int kPass = 16;
  const s32 sel = s16(g::r(g::A0));
  g::pc(0x80032334u);
  const u32 head = sel < 0 ? g::rd32(kCurrentObject) : record(sel);
  const u32 word = g::rd32(head + REC_FLAGS);  // flags and kind together
  s32 result = -1;
  g::charge(9 + 38);
  if ((word & 0x0001FFFFu) != 0x00010001u) gx::skips(8 + kPass);  // the chain's walk
  if ((word & 0x0001FFFFu) == 0x00010001u) {
    const u32 clear = ~u32(RECF_SHOT_CANDIDATE | RECF_SHOT_MODEL);
    g::wr16(head + REC_FLAGS, u16(g::rd16(head + REC_FLAGS) & clear));
    const s32 count = g::rds16(head + OBJ_PART_COUNT);
    const s32 owner = g::rds16(head + REC_INDEX);
    g::charge(8);
    result = 0;
    u32 r = head;
    if (count <= 1) gx::skips(kPass);  // no part
    for (s32 k = 1; k < count; ++k) {
      // A chain that ends early does not match the head: the next link and
      // its test (3 words), the rest of the pass left out.
      const s32 next = object_pool::next_index(r);
      if (next < 0) {
        result = -1;
        g::charge(3);
        gx::skips(kPass - 3);
        gx::pass_end(false, 0, kPass);
        break;
      }
      r = record(next);
      // The kind and owner tests stand in the middle of the pass, before the
      // clear (three words) and the count's test with its branch back (four):
      // the pass that leaves at the kind test runs the next link, the
      // record's address and that test, seven words, and at the owner test
      // two more (estimates, as the pass's sixteen).
      if (g::rds16(r + REC_KIND) != KIND_PART) {
        g::charge(7);
        result = -1;
        gx::skips(kPass - 7);
        gx::pass_end(false, 0, kPass);
        break;
      }
      if (g::rds16(r + PART_OWNER) != owner) {
        g::charge(9);
        result = -1;
        gx::skips(kPass - 9);
        gx::pass_end(false, 0, kPass);
        break;
      }
      g::wr16(r + REC_FLAGS, u16(g::rd16(r + REC_FLAGS) & clear));
      gx::pass_end(k + 1 < count, kPass, kPass);
    }
  }
  g::pc(0x8003242Cu);
  g::r(g::V0, u32(result));
  g::charge(2);
  g::ret();
}
