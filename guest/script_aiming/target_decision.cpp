// The target decision of the object scripts: picks the state slot and the
// player to aim at, draws one of three outcomes, and files the action: an
// entry of the slot's lists, a point near the player, or the player's own
// position, as an action request that the other cabinet is told about.
#include "guest/script_aiming/script_aiming.h"
#include "guest/program_addresses.h"

using namespace script_aiming;

namespace {

// The selection is a player flag bit: player 1's picks state slot A,
// player 2's slot B.
constexpr u32 kSlotA = player_record::kPlayer1Bit;
constexpr u32 kSlotB = player_record::kPlayer2Bit;
using prog::kLinkSetting;  // low three bits choose the factor
using prog::kChanceScales;
using prog::kNoEntriesText;
using prog::kRandomByteB;  // v0 = 0..255 from the counter source
constexpr u32 kFrame = 104;

using gx::words;

// The routine's description gives the addresses of its sections; within a
// section the words of each step are an estimate, stated with the step,
// and the words the named steps leave short of the section are charged
// with its first step, which every path through the section runs, or given
// as shares to its steps in proportion to their own.
constexpr int kPair = 2;  // a call's jal pair

// Mask of the players eligible for selection bit `bit`: bit 0 player 0, bit
// 1 player 1. One copy of the test, 16 words a player by estimate.
constexpr int kPlayerTest = 16, kMask = 2 * kPlayerTest;
u32 eligible(u32 b, u32 bit) {
  const u32 need = bit | player_record::kPlayerBit | player_record::kOpenToShotsBit;
  u32 mask = 0;
  for (u32 p = 0; p < 2; ++p) {
    const u32 rec = player_record::record(p);
    g::charge(kPlayerTest);
    if ((g::rd32(rec + PR_FLAGS) & need) == need &&
        g::rds16(rec + player_record::PR_POOL_INDEX) == g::rds16(b + in_block(OBJ_BOUND_INDEX)))
      mask |= 1u << p;
  }
  return mask;
}

// The block whose slot (A when `slot_a`) is used, or 0 when none has a
// table. Its words by estimate: the own slot word's test 4, the linked
// index's test 3, the linked block's slot word and its test 4.
constexpr int kOwnSlot = 4, kLinkedIndex = 3, kLinkedSlot = 4, kSource = kOwnSlot + kLinkedIndex + kLinkedSlot;
u32 slot_source(u32 b, bool slot_a) {
  const u32 off = slot_a ? in_block(OBJ_STATE_SLOT_A) : in_block(OBJ_STATE_SLOT_B);
  g::charge(kOwnSlot);
  if (g::rd32(b + off) != 0xFFFFFFFFu) {
    gx::skips(kLinkedIndex + kLinkedSlot);
    return b;
  }
  const s16 linked = g::rds16(b + in_block(OBJ_BOUND_INDEX));
  g::charge(kLinkedIndex);
  if (!object_pool::in_pool(linked)) {  // no linked record: an index outside the pool
    gx::skips(kLinkedSlot);
    return 0;
  }
  const u32 other = object_pool::record(linked) + REC_BLOCK;
  g::charge(kLinkedSlot);
  return g::rd32(other + off) != 0xFFFFFFFFu ? other : 0;
}

// Files entry (n * r) >> 8 of the n entries at `list` for block `b`. Its
// words by estimate, the product's extra cycles apart: the index and the
// entry 6, the action request's four moves and pair.
constexpr int kPickIndex = 6, kPick = kPickIndex + 4 + kPair;
// The empty decision's call: its move and pair.
constexpr int kEmpty = 1 + kPair;
bool pick_entry(u32 b, u32 list, u32 n, u32 r, u32 site) {
  const u32 k = (n * (r & 0xFFu)) >> 8;
  gx::host_multiplies(1);
  g::charge(3 * 1);
  const u32 e = list + 16u * k;
  g::charge(kPickIndex);
  return gx::call4(kActionRequest, site, b, e, u32(s32(g::rds16(e + 14))), 0);
}

// Outcomes 1 and 2 (0x800BF4F4-0x800BFEC4) are laid out between the places
// their description gives: the aim point's stretches and the six copies of
// the inline request; within each, the steps' words are estimates.
//
// An aim point's stretch: the aim's two moves and its pair, the cabinet
// index's test four; the words these leave are shared out over them.
constexpr gx::step kAimSteps[] = {
    {.name = "aim", .words = 2},
    {.name = "aim_call", .fixed = kPair},
    {.name = "cabinet_test", .words = 4},
};
constexpr gx::layout kOutcome1Aim = gx::lay_out({.first = 0x800BF4F4u, .last = 0x800BF538u}, kAimSteps);
constexpr gx::layout kNearPointAim = gx::lay_out({.first = 0x800BFC04u, .last = 0x800BFC48u}, kAimSteps);
constexpr gx::laid<kOutcome1Aim> aim1;
constexpr gx::laid<kNearPointAim> near_aim;

// A copy of the inline request: its own set-up (the point, the event words
// and codes in their registers: every word the filing and the jump leave),
// the filing, the jump to the return; the copy that runs on into the words
// after it has no jump.
constexpr gx::step kCopySteps[] = {
    {.name = "setup", .words = 1},
    {.name = "filing", .fixed = kFiledWords},
    {.name = "jump", .fixed = kPair},
};
constexpr gx::step kRunOnSteps[] = {
    {.name = "setup", .words = 1},
    {.name = "filing", .fixed = kFiledWords},
    {.name = "jump"},
};
constexpr gx::layout kOwn1 = gx::lay_out({.first = 0x800BF53Cu, .last = 0x800BF68Cu}, kCopySteps);
constexpr gx::layout kOther1 = gx::lay_out({.first = 0x800BF690u, .last = 0x800BF7E0u}, kCopySteps);
constexpr gx::layout kOwnPose = gx::lay_out({.first = 0x800BF848u, .last = 0x800BF9E4u}, kCopySteps);
constexpr gx::layout kOtherPose = gx::lay_out({.first = 0x800BF9E8u, .last = 0x800BFC00u}, kCopySteps);
constexpr gx::layout kOwnNear = gx::lay_out({.first = 0x800BFC4Cu, .last = 0x800BFD64u}, kCopySteps);
constexpr gx::layout kOtherNear = gx::lay_out({.first = 0x800BFD68u, .last = 0x800BFE7Cu}, kRunOnSteps);
static_assert(gx::same_steps(kOwn1, kOther1) && gx::same_steps(kOwn1, kOwnPose) && gx::same_steps(kOwn1, kOtherPose) &&
              gx::same_steps(kOwn1, kOwnNear) && gx::same_steps(kOwn1, kOtherNear));
using copy_lay = gx::laid_member<kOwn1>;
// The words after the near point's copies, which both run on into (an
// estimate), 0x800BFE80-0x800BFEC4.
constexpr u32 kNearTail = 0x800BFE80u;

// One inline request: the copy's set-up, the filing with its queue call at
// the end of the filing, the jump. False while an unwind passes.
struct request_copy {
  u32 point;
  u32 er, em, x, y;
  u32 args;
};
bool inline_request(u32 b, const copy_lay& lay, const request_copy& c) {
  lay.run("setup");
  if (!file_action(b, c.point, c.er, c.em, c.x, c.y, c.args, lay.end("filing") - 8)) return false;
  lay.run("jump");
  return true;
}

}  // namespace

GUEST_ROUTINE(800BEE8C, 800BFEF0) {
  gx::frame fr(kFrame, 96);
  const int saved[] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5};
  for (int i = 0; i < 6; ++i) fr.keep(saved[i], 72u + 4u * u32(i));
  const u32 mode = g::r(g::A0);
  const u32 b = g::r(g::A1);
  const u32 code = g::r(g::A2);
  g::r(g::S3, b);
  g::r(g::S4, code);
  const u32 sp = fr.sp();
  u32 result = 0;
  // The return, 0x800BFEC8-0x800BFEF0: v0, the seven reloads and sp, then
  // the return's pair, which is the caller's call.
  auto finish = [&]() {
    g::pc(0x800BFEC8u);
    g::r(g::V0, result);
    for (int i = 0; i < 6; ++i) fr.restore(saved[i], 72u + 4u * u32(i));
    g::charge(words(0x800BFEC8u, 0x800BFEF0u) - kPair);
    fr.pop();
    g::ret();
  };
  // The entry and the choice of player, 0x800BEE8C-0x800BF0E0, by the
  // estimates of its steps; the two draws' calls stand where these words
  // put them, in this order. The frame, the two moves and the flag word's
  // test 12.
  constexpr int kEntry = 12;
  g::charge(kEntry);
  if (s32(g::rd32(b + in_block(OBJ_STATE_FLAGS))) < 0) {
    gx::skips(0x800BEE8Cu + 4u * kEntry, 0x800BFEC4u);  // all but the return
    return finish();
  }

  // The player selection: from the mode, or from the object flags. The
  // mode's test 2, the selection from the object flags or from the mode 6,
  // its test for none 2.
  constexpr int kModeTest = 2, kSelection = 6, kNoneTest = 2;
  u32 s = 0;
  g::charge(kModeTest + kSelection + kNoneTest);
  gx::skips(kSelection);  // the other way to the selection
  if (mode & 0xFFFFFFFCu) {
    const u16 of = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
    s = ((of & DRAWF_TARGET_1) ? kSlotA : 0u) | ((of & DRAWF_TARGET_2) ? kSlotB : 0u);
  } else {
    s = ((mode & 1u) ? kSlotA : 0u) | ((mode & 2u) ? kSlotB : 0u);
  }
  if (s == 0) {
    constexpr u32 kAfterNone = 0x800BEE8Cu + 4u * u32(kEntry + kModeTest + 2 * kSelection + kNoneTest);
    gx::skips(kAfterNone, 0x800BFEC4u);
    return finish();
  }

  // The test for both bits 2; three copies of the eligibility test (both
  // bits: slot A's and slot B's, one bit: its own); the ties of both bits 10
  // with the slot draw's pair, 4 of them before it.
  constexpr int kBothTest = 2, kTiesTest = 4, kTies = 10;
  u32 players = 0;
  g::charge(kBothTest);
  if (s == (kSlotA | kSlotB)) {
    gx::skips(kMask);  // the one bit's copy
    const u32 ma = eligible(b, kSlotA);
    const u32 mb = eligible(b, kSlotB);
    g::charge(kTiesTest);
    if (ma != 0 && mb != 0) {
      if (!g::call(prog::kRandomByte, 0x800BF094u)) return;
      s = (g::r(g::V0) & 1u) ? kSlotA : kSlotB;
    } else {
      gx::skips(kPair);  // the slot draw
      if (ma != 0) {
        s = kSlotA;
      } else if (mb != 0) {
        s = kSlotB;
      }
    }
    players = (ma == 0 && mb == 0) ? 0u : (s == kSlotA ? ma : mb);
    g::charge(kTies - kTiesTest);
  } else {
    gx::skips(2 * kMask + kTies + kPair);  // both bits' copies and their ties
    players = eligible(b, s);
  }
  g::r(g::S1, s);

  // The player choice 8 with the player draw's pair, the test for no player
  // 2.
  constexpr int kChoice = 8, kNoPlayerTest = 2;
  static_assert(kEntry + kModeTest + 2 * kSelection + kNoneTest + kBothTest + 3 * kMask + kTies + kPair + kChoice +
                        kPair + kNoPlayerTest ==
                    words(0x800BEE8Cu, 0x800BF0E0u),
                "the entry and the choice of player");
  g::charge(kChoice);
  if (players == 3) {
    if (!g::call(prog::kRandomByte, 0x800BF0D4u)) return;
    result = (g::r(g::V0) & 1u) ? 1u : 2u;
  } else {
    gx::skips(kPair);  // the player draw
    result = players;
  }
  g::r(g::S5, result);
  g::charge(kNoPlayerTest);

  const bool slot_a = (s & kSlotA) != 0;
  // The exits that no player chosen shares with outcome 0: after a pick
  // and after the empty decision (which exit each path takes is an
  // estimate).
  constexpr int kPickExit = words(0x800BF498u, 0x800BF4A8u), kEmptyExit = words(0x800BF4E4u, 0x800BF4F0u);
  if (result == 0) {
    // No player: an entry of the slot's first list. The section,
    // 0x800BF0E4-0x800BF284: the slot source, the empty decision, the
    // draw's pair, the first count's test 4, the empty decision again, the
    // pick; its 70 words that no step names are the steps' shares, in
    // proportion to their own: the slot source 28, each empty decision 3,
    // the count's test 10, the pick 24 and its jump to the exit 2. Its calls
    // stand where these words put them, in the steps' order.
    constexpr int kCountTest = 4;
    constexpr int kNoPlayerSource = 28, kNoPlayerEmpty = 3, kNoPlayerCount = 10, kNoPlayerPick = 24 + 2;
    static_assert(words(0x800BF0E4u, 0x800BF284u) == kSource + kNoPlayerSource + 2 * (kEmpty + kNoPlayerEmpty) + kPair +
                                                         kCountTest + kNoPlayerCount + kPick + kNoPlayerPick,
                  "no player chosen");
    gx::skips(0x800BF288u, 0x800BF340u);                                  // the outcome draw
    gx::skips(words(0x800BF344u, 0x800BF4F0u) - kPickExit - kEmptyExit);  // outcome 0 but the exits
    gx::skips(0x800BF4F4u, 0x800BFEC4u);                                  // outcomes 1 and 2
    const u32 src = slot_source(b, slot_a);
    g::charge(kNoPlayerSource);  // the slot source's share
    if (src == 0) {
      g::charge(kNoPlayerEmpty);  // the empty decision's share
      if (!gx::call1(kEmptyDecision, 0x800BF190u, kNoEntriesText)) return;
      gx::skips(kPair + kCountTest + kNoPlayerCount + kEmpty + kNoPlayerEmpty + kPick + kNoPlayerPick + kPickExit);
      g::charge(kEmptyExit);
      return finish();
    }
    gx::skips(kEmpty + kNoPlayerEmpty);
    if (!g::call(prog::kRandomByte, 0x800BF198u)) return;
    const u32 r = g::r(g::V0);
    const u32 c1 = g::rd8(src + (slot_a ? 252u : 253u));
    g::charge(kCountTest + kNoPlayerCount);
    if (c1 == 0) {
      g::charge(kNoPlayerEmpty);  // the empty decision's share
      if (!gx::call1(kEmptyDecision, 0x800BF1E8u, kNoEntriesText)) return;
      gx::skips(kPick + kNoPlayerPick + kPickExit);
      g::charge(kEmptyExit);
      return finish();
    }
    gx::skips(kEmpty + kNoPlayerEmpty + kEmptyExit);
    g::charge(kNoPlayerPick - 2);  // the pick's share
    if (!pick_entry(b, g::rd32(src + (slot_a ? in_block(OBJ_STATE_SLOT_A) : in_block(OBJ_STATE_SLOT_B))), c1, r,
                    0x800BF278u))
      return;
    g::charge(2);  // the jump to the exit
    g::charge(kPickExit);
    return finish();
  }
  gx::skips(0x800BF0E4u, 0x800BF284u);  // no player chosen

  // The outcome draw, 0x800BF288-0x800BF340: the counter draw's pair, the
  // chances 6, the scaling 10 (left out for a chance of 127), the outcome's
  // tests 8; the rest charged first.
  constexpr int kChances = 6, kScale = 10, kOutcomeTests = 8;
  g::charge(words(0x800BF288u, 0x800BF340u) - (kPair + kChances + kScale + kOutcomeTests));
  if (!g::call(kRandomByteB, 0x800BF290u)) return;
  const s32 a = s32(~g::r(g::V0) & 0x7Fu);
  s32 h = s32((code >> 8) & 0x7Fu);
  g::charge(kChances);
  const bool scaled = h < 127;
  if (scaled) {
    const u32 k = g::rd8(kLinkSetting) & 7u;
    const g::fs f = g::fs::cvt(h) * g::rdf(kChanceScales + 4u * k);
    h = g::fs::trunc(f);
  }
  gx::step_if(scaled, kScale);
  const s32 l = s32(code & 0x7Fu);
  int outcome = 0;
  if (h > 0 && h >= a) {
    outcome = 2;
  } else if (l + h > 0 && l + h >= a) {
    outcome = 1;
  }
  g::charge(kOutcomeTests);
  const u32 p = result - 1u;
  const u32 player = player_record::record(p);

  if (outcome == 0) {
    // Outcome 0, 0x800BF344-0x800BF4F0, the two common exits among them: the
    // player index 2, the slot source, the second list and counts 8, the
    // empty decision, the second count's test 3, the draw's pair, the pick,
    // or the near aim's two moves and pair and the action request's four
    // and pair. Its 48 words that no step names are the steps' shares, in
    // proportion to their own where the given exits leave room: the index
    // 2, the slot source 13, the second list 9, the empty decision 1, the
    // test 4, the pick 15, the near aim 4; the calls stand where these
    // words put them, in the steps' order, so that the pick ends at the
    // exit after it.
    constexpr int kPlayerIndex = 2, kSecondList = 8, kSecondTest = 3, kNearAim = 2 + kPair + 4 + kPair;
    constexpr int kIndexShare = 2, kSource0Share = 13, kListShare = 9, kEmpty0Share = 1, kTestShare = 4;
    constexpr int kPick0Share = 15, kNearShare = 4;
    static_assert(words(0x800BF344u, 0x800BF4F0u) == kPickExit + kEmptyExit + kPlayerIndex + kIndexShare + kSource +
                                                         kSource0Share + kSecondList + kListShare + kEmpty +
                                                         kEmpty0Share + kSecondTest + kTestShare + kPair + kPick +
                                                         kPick0Share + kNearAim + kNearShare,
                  "outcome 0");
    gx::skips(0x800BF4F4u, 0x800BFEC4u);  // outcomes 1 and 2
    g::r(g::S4, p);
    g::charge(kPlayerIndex + kIndexShare);
    // An entry of the slot's second list, or a point near the player.
    const u32 src = slot_source(b, slot_a);
    g::charge(kSource0Share);  // the slot source's share
    u32 c2 = 0, list = 0;
    if (src != 0) {
      const u32 c1 = g::rd8(src + (slot_a ? 252u : 253u));
      c2 = g::rd8(src + (slot_a ? 254u : 255u));
      list = g::rd32(src + (slot_a ? in_block(OBJ_STATE_SLOT_A) : in_block(OBJ_STATE_SLOT_B))) + 16u * c1;
      g::charge(kSecondList + kListShare);
      gx::skips(kEmpty + kEmpty0Share);
    } else {
      gx::skips(kSecondList + kListShare);
      g::charge(kEmpty0Share);  // the empty decision's share
      if (!gx::call1(kEmptyDecision, 0x800BF400u, kNoEntriesText)) return;
    }
    g::charge(kSecondTest + kTestShare);
    if (c2 > 0) {
      gx::skips(kNearAim + kNearShare + kEmptyExit);
      if (!g::call(prog::kRandomByte, 0x800BF424u)) return;
      g::charge(kPick0Share);  // the pick's share
      if (!pick_entry(b, list, c2, g::r(g::V0), 0x800BF490u)) return;
      g::charge(kPickExit);
    } else {
      gx::skips(kPair + kPick + kPick0Share + kPickExit);
      g::charge(kNearShare);  // the near aim's share
      if (!gx::call2(kAimNear, 0x800BF4C4u, player, sp + 16)) return;
      if (!gx::call4(kActionRequest, 0x800BF4DCu, b, sp + 16, 0, 0)) return;
      g::charge(kEmptyExit);
    }
    return finish();
  }
  gx::skips(words(0x800BF344u, 0x800BF4F0u));  // outcome 0, its common exits among them

  if (outcome == 1) {
    // Outcome 1, 0x800BF4F4-0x800BF7E0: a point near the player. The aim
    // point and the cabinet index's test, then one of the two inline
    // requests (this cabinet's player, the other's).
    gx::skips(0x800BF7E4u, 0x800BFEC4u);  // outcome 2
    g::pc(aim1.at("aim"));
    aim1.lead("aim");
    if (!gx::call2(kAimClose, aim1.at("aim_call"), player, sp + 32)) return;
    const bool own = p == g::rd32(player_record::kLocalIndex);
    aim1.run("cabinet_test");
    const copy_lay lay{own ? kOwn1 : kOther1};
    if (own)
      gx::skips(kOther1.first, 0x800BF7E0u);
    else
      gx::skips(kOwn1.first, kOther1.first - 4);
    g::pc(lay.at("setup"));
    if (!inline_request(b, lay,
                        {.point = sp + 32, .er = 1, .em = 1, .x = own ? 1u : 6u, .y = own ? 6u : 1u, .args = sp + 48}))
      return;
    return finish();
  }

  // Outcome 2, 0x800BF7E4-0x800BFEC4: the player's pose position, or as
  // outcome 1 without it. The player's record and the pose bit's test,
  // 0x800BF7E4-0x800BF844; with the pose bit set, one of the inline
  // requests with the pose position (the other cabinet's with the flag
  // bit's choice); with it clear, the aim point and the cabinet index's test
  // 0x800BFC04-0x800BFC48 and one of the inline requests, both taken to run
  // on into the words after them, 0x800BFE80-0x800BFEC4 (an estimate).
  gx::skips(0x800BF4F4u, 0x800BF7E0u);  // outcome 1
  g::pc(0x800BF7E4u);
  const bool pose = (g::rd32(player + PR_STATE) & kStateSegmentBit) != 0;
  g::charge(words(0x800BF7E4u, 0x800BF844u));
  if (!pose) {
    gx::skips(0x800BF848u, 0x800BFC00u);  // the pose position's requests
    g::pc(near_aim.at("aim"));
    near_aim.lead("aim");
    if (!gx::call2(kAimClose, near_aim.at("aim_call"), player, sp + 16)) return;
    const bool own = p == g::rd32(player_record::kLocalIndex);
    near_aim.run("cabinet_test");
    const copy_lay lay{own ? kOwnNear : kOtherNear};
    if (own)
      gx::skips(kOtherNear.first, kNearTail - 4);
    else
      gx::skips(kOwnNear.first, kOtherNear.first - 4);
    g::pc(lay.at("setup"));
    if (!inline_request(b, lay,
                        {.point = sp + 16, .er = 1, .em = 1, .x = own ? 1u : 6u, .y = own ? 6u : 1u, .args = sp + 32}))
      return;
    g::pc(kNearTail);
    g::charge(words(kNearTail, 0x800BFEC4u));
    return finish();
  }
  gx::skips(0x800BFC04u, 0x800BFEC4u);  // the near point's requests
  const bool own = p == g::rd32(player_record::kLocalIndex);
  u32 x = 2, y = 4;
  if (!own) {
    gx::skips(kOwnPose.first, kOtherPose.first - 4);
    const bool linked = (g::rd32(player + PR_FLAGS) & player_record::kLinkDrivenBit) != 0;
    x = linked ? 4u : 3u;
    y = linked ? 2u : 4u;
  } else {
    gx::skips(kOtherPose.first, 0x800BFC00u);
  }
  const copy_lay lay{own ? kOwnPose : kOtherPose};
  g::pc(lay.at("setup"));
  if (!inline_request(b, lay, {.point = player + 60u, .er = 3u + p, .em = 4u - p, .x = x, .y = y, .args = sp + 16}))
    return;
  finish();
}
