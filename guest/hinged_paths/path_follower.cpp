// The per-frame handler of a path follower: its first-run set-up, the common
// update and finish, the path time with its holds on players' points, the
// load and check of its path table, the path evaluated into its position,
// an identity orientation, and the key code it publishes.
#include "guest/hinged_paths/hinged_paths.h"

namespace hinged_paths {

namespace {

enum : u32 { K_DURATION = 12, K_CURVE = 16, K_CODE = 20, kKeySize = 24 };

// Loads and checks the path table: its kind, or -1 when refused.
s32 load(u32 s) {
  g::pc(0x80070640u);
  const u32 t = g::rd32(s + PATH_TABLE);
  const u32 kind = g::rd32(t);
  g::charge(8);
  if (kind >= 5u || g::rds32(t + 4) < 0) return -1;
  u32 k = t + 8;
  g::wr32(s + PATH_CURRENT, k);
  u32 sum = 0;
  g::charge(6);
  if (g::rds32(k + K_DURATION) >= 0) {
    for (;;) {
      g::pc(0x80070680u);
      const s32 d = g::rds32(k + K_DURATION);
      g::charge(12);
      if (!(d > 0 && g::rds32(k + K_CURVE) >= 0 && g::rd32(k + K_CODE) - 1u < 46u)) return -1;
      sum += u32(d);
      k += kKeySize;
      if (g::rds32(k + K_DURATION) < 0) break;
      g::loop(2);
    }
  }
  g::wr16(s + OBJ_FRAME_COUNT, u16(sum + 1u));
  g::wr32(s + PATH_HOLD, g::rd32(t + 4));
  g::charge(6);
  return s32(g::rd32(t));
}

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = the path follower's record.
GUEST_ROUTINE(8007049C, 80070810) {
  gx::frame fr(48, 44);
  fr.keep(g::S0, 40);
  const u32 s = g::r(g::A0);
  g::r(g::S0, s);
  auto leave = [&] {
    g::pc(0x80070800u);
    fr.restore(g::S0, 40);
    g::charge(3);
    fr.pop();
    g::ret();
  };

  // First run.
  g::pc(0x800704A8u);
  g::charge(4);
  if (g::rds16(s + PATH_STARTED) == 0) {
    g::wr16(s + PATH_STARTED, 1);
    g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) & 0xFFF9u));
    g::wr16(s + OBJ_FRAME_COUNT, 1);
    g::wr16(s + OBJ_TRACK_FRAME, 0);
    g::wr16(s + OBJ_TRACK_SELECT, 0x3FF);
    g::wr32(s + PATH_CODE, 0);
    g::charge(14);
  }

  g::pc(0x800704E0u);
  g::charge(3);
  if (g::rds16(prog::kPause) == 0) {
    g::charge(6);
    if (g::rds16(s + OBJ_SKIP_UPDATE) == 0 && g::rd32(s + REC_DESCRIPTOR) != 0) {
      if (!gx::call1(kObjectUpdate, 0x80070504u, s + OBJ_STATE_FLAGS)) return;
    }
    g::pc(0x8007050Cu);
    g::wr32(s + OBJ_STATE_FLAGS, g::rd32(s + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(s + OBJ_SKIP_UPDATE, 0);
    g::charge(8);
    if (g::rd32(s + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr32(s + PATH_CODE, 0);
      g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(6);
      return leave();
    }
    // Time step.
    if ((g::rd32(s + OBJ_STATE_FLAGS) & HINGED_HOLD) == 0) {
      const s16 delay = s16(g::rd16(s + PATH_DELAY) - 1);
      g::wr16(s + PATH_DELAY, u16(delay));
      if (delay <= 0) {
        g::wr16(s + PATH_DELAY, 0);
        g::wr16(s + OBJ_TRACK_FRAME, u16(g::rd16(s + OBJ_TRACK_FRAME) + 1));
      }
      g::charge(12);
    }
  }

  // Table address.
  g::pc(0x800705A0u);
  g::charge(4);
  if ((g::rd32(s + OBJ_STATE_FLAGS) & HINGED_HOLD) == 0) {
    const u32 t = g::rd32(s + PATH_TABLE);
    g::wr16(s + PATH_TABLE_HI, u16(t >> 16));
    g::wr16(s + PATH_TABLE_LO, u16(t));
    g::wr16(s + PATH_TABLE_X, 0);
  } else {
    g::wr32(s + PATH_TABLE, (u32(g::rd16(s + PATH_TABLE_HI)) << 16) | g::rd16(s + PATH_TABLE_LO));
  }
  g::charge(8);

  // Time limits.
  if (g::rds16(s + OBJ_TRACK_FRAME) < 0) g::wr16(s + OBJ_TRACK_FRAME, 0);
  if (s32(g::rds16(s + OBJ_FRAME_COUNT)) - 1 < g::rds16(s + OBJ_TRACK_FRAME))
    g::wr16(s + OBJ_TRACK_FRAME, u16(g::rds16(s + OBJ_FRAME_COUNT) - 1));
  g::charge(12);

  // Load request.
  const u32 state = g::rd32(s + OBJ_STATE_FLAGS);
  g::charge(3);
  if (state & OBJF_START_ACTION) {
    g::wr32(s + OBJ_STATE_FLAGS, state & ~OBJF_START_ACTION);
    const s32 result = load(s);
    g::pc(0x800706E0u);
    g::wr16(s + PATH_KIND, u16(result));
    g::wr16(s + OBJ_TRACK_FRAME, 0);
    g::wr16(s + PATH_START, 0);
    if ((g::rd16(s + OBJ_TRACK_SELECT) & 0x3FFu) == 0) g::wr16(s + OBJ_FRAME_COUNT, 1);
    g::wr16(s + OBJ_FRAME_STATE, 2);
    g::charge(14);
    if (g::rds16(s + PATH_KIND) < 0) {
      g::wr32(s + PATH_CODE, 0);
      g::wr16(s + OBJ_FRAME_STATE, 0);
      g::wr16(s + OBJ_FRAME_COUNT, 1);
      g::wr16(s + OBJ_TRACK_FRAME, 0);
      g::charge(8);
    }
  }

  // Evaluation.
  g::pc(0x80070730u);
  g::charge(3);
  if (g::rds16(s + OBJ_FRAME_STATE) == 0) {
    g::wr16(s + PATH_KIND, 0);
    g::wr32(s + OBJ_LOCAL_POS + 8, 0);
    g::wr32(s + OBJ_LOCAL_POS + 4, 0);
    g::wr32(s + OBJ_LOCAL_POS, 0);
    g::charge(5);
  } else {
    const u32 sp = fr.sp();
    g::wr32(sp + 16, s + PATH_CURRENT);
    g::wr32(sp + 20, s + PATH_START);
    g::wr32(sp + 24, s + OBJ_LOCAL_POS);
    g::charge(6);
    if (!gx::call4(kPathEval, 0x80070760u, u32(s32(g::rds16(s + PATH_KIND))), u32(s32(g::rds16(s + OBJ_FRAME_COUNT))),
                   u32(s32(g::rds16(s + OBJ_TRACK_FRAME))), s))
      return;
    g::pc(0x80070768u);
    const s32 v = g::rs(g::V0);
    g::wr32(s + PATH_CODE, u32(v));
    g::charge(4);
    if (v < 0 && g::rds16(s + PATH_DELAY) <= 0) {
      g::wr16(s + PATH_DELAY, u16(g::rd32(s + PATH_HOLD) + 1u));
      g::charge(4);
    }
  }

  // Pose: the path position with the identity orientation.
  g::pc(0x80070790u);
  for (u32 i = 0; i < 9; ++i) g::wr16(s + OBJ_LOCAL_MATRIX + 2 * i, i % 4 == 0 ? 0x4000u : 0u);
  for (u32 i = 0; i < 3; ++i) g::wr32(s + OBJ_WORLD_POS + 4 * i, g::rd32(s + OBJ_LOCAL_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(s + OBJ_WORLD_ANGLES + 2 * i, g::rd16(s + OBJ_LOCAL_MATRIX + 2 + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(s + OBJ_WORLD_MATRIX + 2 * i, g::rd16(s + OBJ_LOCAL_MATRIX + 2 * i));
  g::charge(50);

  // The key code published.
  const u32 code = g::rd32(s + PATH_CODE);
  g::charge(6);
  if (!(code + 2u < 2u) && !(code - 1u < 46u)) g::wr32(s + PATH_CODE, 0);
  leave();
}
