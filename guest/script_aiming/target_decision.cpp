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

// Mask of the players eligible for selection bit `bit`: bit 0 player 0, bit 1 player 1.
u32 eligible(u32 b, u32 bit) {
  const u32 need = bit | player_record::kPlayerBit | player_record::kOpenToShotsBit;
  u32 mask = 0;
  for (u32 p = 0; p < 2; ++p) {
    const u32 rec = player_record::record(p);
    g::charge(8);
    if ((g::rd32(rec + PR_FLAGS) & need) == need &&
        g::rds16(rec + player_record::PR_POOL_INDEX) == g::rds16(b + in_block(OBJ_BOUND_INDEX)))
      mask |= 1u << p;
  }
  return mask;
}

// The block whose slot (A when `slot_a`) is used, or 0 when none has a table.
u32 slot_source(u32 b, bool slot_a) {
  const u32 off = slot_a ? in_block(OBJ_STATE_SLOT_A) : in_block(OBJ_STATE_SLOT_B);
  g::charge(4);
  if (g::rd32(b + off) != 0xFFFFFFFFu) return b;
  const s16 linked = g::rds16(b + in_block(OBJ_BOUND_INDEX));
  g::charge(3);
  if (!object_pool::in_pool(linked)) return 0;  // no linked record: an index outside the pool
  const u32 other = object_pool::record(linked) + REC_BLOCK;
  g::charge(4);
  return g::rd32(other + off) != 0xFFFFFFFFu ? other : 0;
}

// Files entry (n * r) >> 8 of the n entries at `list` for block `b`.
bool pick_entry(u32 b, u32 list, u32 n, u32 r, u32 site) {
  const u32 k = (n * (r & 0xFFu)) >> 8;
  gx::host_multiplies(1);
  g::charge(3 * 1);
  const u32 e = list + 16u * k;
  g::charge(6);
  return gx::call4(kActionRequest, site, b, e, u32(s32(g::rds16(e + 14))), 0);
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
  auto finish = [&]() {
    g::pc(0x800BFEC8u);
    g::r(g::V0, result);
    for (int i = 0; i < 6; ++i) fr.restore(saved[i], 72u + 4u * u32(i));
    g::charge(10);
    fr.pop();
    g::ret();
  };
  g::pc(0x800BEEB0u);
  g::charge(12);
  if (s32(g::rd32(b + in_block(OBJ_STATE_FLAGS))) < 0) return finish();

  // The player selection: from the mode, or from the object flags.
  u32 s = 0;
  if (mode & 0xFFFFFFFCu) {
    const u16 of = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
    s = ((of & DRAWF_TARGET_1) ? kSlotA : 0u) | ((of & DRAWF_TARGET_2) ? kSlotB : 0u);
  } else {
    s = ((mode & 1u) ? kSlotA : 0u) | ((mode & 2u) ? kSlotB : 0u);
  }
  g::charge(10);
  if (s == 0) return finish();

  u32 players = 0;
  if (s == (kSlotA | kSlotB)) {
    const u32 ma = eligible(b, kSlotA);
    const u32 mb = eligible(b, kSlotB);
    if (ma != 0 && mb != 0) {
      if (!g::call(prog::kRandomByte, 0x800BEFD0u)) return;
      s = (g::r(g::V0) & 1u) ? kSlotA : kSlotB;
    } else if (ma != 0) {
      s = kSlotA;
    } else if (mb != 0) {
      s = kSlotB;
    }
    players = (ma == 0 && mb == 0) ? 0u : (s == kSlotA ? ma : mb);
    g::charge(8);
  } else {
    players = eligible(b, s);
  }
  g::r(g::S1, s);

  if (players == 3) {
    if (!g::call(prog::kRandomByte, 0x800BF050u)) return;
    result = (g::r(g::V0) & 1u) ? 1u : 2u;
  } else {
    result = players;
  }
  g::r(g::S5, result);
  g::charge(6);

  const bool slot_a = (s & kSlotA) != 0;
  if (result == 0) {
    // No player: an entry of the slot's first list.
    const u32 src = slot_source(b, slot_a);
    if (src == 0) {
      if (!gx::call1(kEmptyDecision, 0x800BF0F8u, kNoEntriesText)) return;
      return finish();
    }
    if (!g::call(prog::kRandomByte, 0x800BF1C0u)) return;
    const u32 r = g::r(g::V0);
    const u32 c1 = g::rd8(src + (slot_a ? 252u : 253u));
    g::charge(4);
    if (c1 == 0) {
      if (!gx::call1(kEmptyDecision, 0x800BF1E0u, kNoEntriesText)) return;
      return finish();
    }
    if (!pick_entry(b, g::rd32(src + (slot_a ? in_block(OBJ_STATE_SLOT_A) : in_block(OBJ_STATE_SLOT_B))), c1, r,
                    0x800BF270u))
      return;
    return finish();
  }

  // The outcome draw.
  if (!g::call(kRandomByteB, 0x800BF290u)) return;
  g::pc(0x800BF298u);
  const s32 a = s32(~g::r(g::V0) & 0x7Fu);
  s32 h = s32((code >> 8) & 0x7Fu);
  g::charge(6);
  if (h < 127) {
    const u32 k = g::rd8(kLinkSetting) & 7u;
    g::pc(0x800BF2C8u);
    const g::fs f = g::fs::cvt(h) * g::rdf(kChanceScales + 4u * k);
    h = g::fs::trunc(f);
    g::charge(10);
  }
  const s32 l = s32(code & 0x7Fu);
  int outcome = 0;
  if (h > 0 && h >= a) {
    outcome = 2;
  } else if (l + h > 0 && l + h >= a) {
    outcome = 1;
  }
  g::charge(8);
  const u32 p = result - 1u;
  const u32 player = player_record::record(p);

  if (outcome == 0) {
    g::r(g::S4, p);
    // An entry of the slot's second list, or a point near the player.
    const u32 src = slot_source(b, slot_a);
    u32 c2 = 0, list = 0;
    if (src != 0) {
      const u32 c1 = g::rd8(src + (slot_a ? 252u : 253u));
      c2 = g::rd8(src + (slot_a ? 254u : 255u));
      list = g::rd32(src + (slot_a ? in_block(OBJ_STATE_SLOT_A) : in_block(OBJ_STATE_SLOT_B))) + 16u * c1;
      g::charge(8);
    } else {
      if (!gx::call1(kEmptyDecision, 0x800BF3A0u, kNoEntriesText)) return;
    }
    if (c2 > 0) {
      if (!g::call(prog::kRandomByte, 0x800BF420u)) return;
      if (!pick_entry(b, list, c2, g::r(g::V0), 0x800BF48Cu)) return;
    } else {
      if (!gx::call2(kAimNear, 0x800BF4B4u, player, sp + 16)) return;
      if (!gx::call4(kActionRequest, 0x800BF4D4u, b, sp + 16, 0, 0)) return;
    }
    return finish();
  }

  // Outcomes 1 and 2: aimed at the player.
  g::pc(0x800BF7E4u);
  const bool pose = outcome == 2 && (g::rd32(player + PR_STATE) & kStateSegmentBit) != 0;
  g::charge(outcome == 2 ? 5 : 0);
  if (!pose) {
    const u32 point = outcome == 1 ? sp + 32 : sp + 16;
    const u32 args = outcome == 1 ? sp + 48 : sp + 32;
    if (!gx::call2(kAimClose, outcome == 1 ? 0x800BF504u : 0x800BFC3Cu, player, point)) return;
    const bool own = p == g::rd32(player_record::kLocalIndex);
    g::charge(4);
    const u32 site = outcome == 1 ? (own ? 0x800BF680u : 0x800BF7D0u) : (own ? 0x800BFD54u : 0x800BFE6Cu);
    if (!file_action(b, point, 1, 1, own ? 1u : 6u, own ? 6u : 1u, args, site)) return;
    return finish();
  }
  const bool own = p == g::rd32(player_record::kLocalIndex);
  u32 x = 2, y = 4;
  if (!own) {
    const bool linked = (g::rd32(player + PR_FLAGS) & player_record::kLinkDrivenBit) != 0;
    x = linked ? 4u : 3u;
    y = linked ? 2u : 4u;
  }
  g::charge(8);
  if (!file_action(b, player + 60u, 3u + p, 4u - p, x, y, sp + 16, own ? 0x800BF9D4u : 0x800BFBF0u)) return;
  finish();
}
