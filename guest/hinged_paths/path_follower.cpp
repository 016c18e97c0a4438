// The per-frame handler of a path follower: its first-run set-up, the common
// update and finish, the path time with its holds on players' points, the
// load and check of its path table, the path evaluated into its position,
// an identity orientation, and the key code it publishes.
#include "guest/hinged_paths/hinged_paths.h"

namespace hinged_paths {

namespace {

enum : u32 { K_DURATION = 12, K_CURVE = 16, K_CODE = 20, kKeySize = 24 };

// The split of the 222 words between the steps is an estimate: the frame
// and the first run's test 4, its stores 14; the pause's test 3; the skip
// flag's test 3, the key word's 3, the update's call 3; the flag word 8, the
// release 6; the hold bit's test 3, the countdown 5, the time's step 4; the
// table's test 4, its copy 7 (the jump over the other side with it), the
// address rebuilt 4; the time's floor test 4 and store 1, the length's test
// 6 and store 2; the request's test 3; the table's tests 8, a refusal 2,
// the first key 6, a key's pass 14 (12 of checks and sum, 2 of the branch
// back), the success 6; the load's ends 12, the length of 1 for no options
// 2, a failed load 8; the path state's test 3, no path 5, the evaluation's
// arguments 6, the call's 6, the code 4, the hold 4; the pose 38; the key
// code's test 5 and clear 1; the return 3. The steps and calls stand where
// these words, laid out in this order from the entry on, put them.
enum : int {
  kUpdate = 3 + 3 + 3,
  kTimeStep = 3 + 5 + 4,
  kCopy = 7,
  kRebuild = 4,
  kTables = 8,
  kRefusal = 2,
  kFirstKey = 6,
  kKeyPass = 14,
  kSuccess = 6,
  kLoadEnds = 12 + 2,
  kFailedLoad = 8,
  kLoad = kTables + kRefusal + kFirstKey + kKeyPass + kSuccess + kLoadEnds + kFailedLoad,
  kNoPath = 5,
  kHold = 4,
  kEvaluation = 6 + 6 + 4 + kHold,
  kPose = 38,
  kAfterRelease =
      kTimeStep + 4 + kCopy + kRebuild + 4 + 1 + 6 + 2 + 3 + kLoad + 3 + kNoPath + kEvaluation + kPose + 5 + 1,
};

// Loads and checks the path table: its kind, or -1 when refused.
s32 load(u32 s) {
  g::pc(0x800705F8u);
  const u32 t = g::rd32(s + PATH_TABLE);
  const u32 kind = g::rd32(t);
  g::charge(kTables);
  if (kind >= 5u || g::rds32(t + 4) < 0) {
    gx::skips(kFirstKey + kKeyPass + kSuccess);  // the keys and the success
    g::charge(kRefusal);
    return -1;
  }
  u32 k = t + 8;
  g::wr32(s + PATH_CURRENT, k);
  u32 sum = 0;
  g::charge(kFirstKey);
  if (g::rds32(k + K_DURATION) >= 0) {
    for (;;) {
      g::pc(0x80070638u);
      const s32 d = g::rds32(k + K_DURATION);
      g::charge(12);
      if (!(d > 0 && g::rds32(k + K_CURVE) >= 0 && g::rd32(k + K_CODE) - 1u < 46u)) {
        gx::skips(2 + kSuccess);  // the branch back and the success
        g::charge(kRefusal);
        return -1;
      }
      sum += u32(d);
      k += kKeySize;
      if (g::rds32(k + K_DURATION) < 0) break;
      gx::loop_pass(2, kKeyPass);
    }
    gx::skips(2);  // the branch back not taken
  } else {
    gx::skips(kKeyPass);  // an empty path
  }
  gx::skips(kRefusal);
  g::wr16(s + OBJ_FRAME_COUNT, u16(sum + 1u));
  g::wr32(s + PATH_HOLD, g::rd32(t + 4));
  g::charge(kSuccess);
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
  g::charge(4);
  if (g::rds16(s + PATH_STARTED) == 0) {
    g::wr16(s + PATH_STARTED, 1);
    g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) & 0xFFF9u));
    g::wr16(s + OBJ_FRAME_COUNT, 1);
    g::wr16(s + OBJ_TRACK_FRAME, 0);
    g::wr16(s + OBJ_TRACK_SELECT, 0x3FF);
    g::wr32(s + PATH_CODE, 0);
    g::charge(14);
  } else {
    gx::skips(14);  // the first run's stores
  }

  g::pc(0x800704E4u);
  g::charge(3);
  if (g::rds16(prog::kPause) == 0) {
    g::charge(3);
    if (g::rds16(s + OBJ_SKIP_UPDATE) != 0) {
      gx::skips(3 + 3);  // the key word's test and the update
    } else {
      g::charge(3);
      if (g::rd32(s + REC_DESCRIPTOR) != 0) {
        if (!gx::call1(kObjectUpdate, 0x8007050Cu, s + OBJ_STATE_FLAGS)) return;
      } else {
        gx::skips(3);  // the update
      }
    }
    g::pc(0x80070514u);
    g::wr32(s + OBJ_STATE_FLAGS, g::rd32(s + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(s + OBJ_SKIP_UPDATE, 0);
    g::charge(8);
    if (g::rd32(s + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr32(s + PATH_CODE, 0);
      g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(6);
      gx::skips(kAfterRelease);  // the rest of the frame
      return leave();
    }
    gx::skips(6);  // the release
    // Time step.
    g::charge(3);
    if ((g::rd32(s + OBJ_STATE_FLAGS) & HINGED_HOLD) == 0) {
      const s16 delay = s16(g::rd16(s + PATH_DELAY) - 1);
      g::wr16(s + PATH_DELAY, u16(delay));
      g::charge(5);
      if (delay <= 0) {
        g::wr16(s + PATH_DELAY, 0);
        g::wr16(s + OBJ_TRACK_FRAME, u16(g::rd16(s + OBJ_TRACK_FRAME) + 1));
        g::charge(4);
      } else {
        gx::skips(4);  // the time's step
      }
    } else {
      gx::skips(5 + 4);  // the countdown
    }
  } else {
    gx::skips(kUpdate + 8 + 6 + kTimeStep);  // the update, the flag word and the time step
  }

  // Table address.
  g::pc(0x8007057Cu);
  g::charge(4);
  if ((g::rd32(s + OBJ_STATE_FLAGS) & HINGED_HOLD) == 0) {
    const u32 t = g::rd32(s + PATH_TABLE);
    g::wr16(s + PATH_TABLE_HI, u16(t >> 16));
    g::wr16(s + PATH_TABLE_LO, u16(t));
    g::wr16(s + PATH_TABLE_X, 0);
    g::charge(kCopy);
    gx::skips(kRebuild);  // the address rebuilt
  } else {
    g::wr32(s + PATH_TABLE, (u32(g::rd16(s + PATH_TABLE_HI)) << 16) | g::rd16(s + PATH_TABLE_LO));
    g::charge(kRebuild);
    gx::skips(kCopy);  // the copy
  }

  // Time limits.
  g::charge(4);
  if (g::rds16(s + OBJ_TRACK_FRAME) < 0) {
    g::wr16(s + OBJ_TRACK_FRAME, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the floor's store
  }
  g::charge(6);
  if (s32(g::rds16(s + OBJ_FRAME_COUNT)) - 1 < g::rds16(s + OBJ_TRACK_FRAME)) {
    g::wr16(s + OBJ_TRACK_FRAME, u16(g::rds16(s + OBJ_FRAME_COUNT) - 1));
    g::charge(2);
  } else {
    gx::skips(2);  // the length's store
  }

  // Load request.
  const u32 state = g::rd32(s + OBJ_STATE_FLAGS);
  g::charge(3);
  if (state & OBJF_START_ACTION) {
    g::wr32(s + OBJ_STATE_FLAGS, state & ~OBJF_START_ACTION);
    const s32 result = load(s);
    g::pc(0x80070688u);
    g::wr16(s + PATH_KIND, u16(result));
    g::wr16(s + OBJ_TRACK_FRAME, 0);
    g::wr16(s + PATH_START, 0);
    if ((g::rd16(s + OBJ_TRACK_SELECT) & 0x3FFu) == 0) {
      g::wr16(s + OBJ_FRAME_COUNT, 1);
      g::charge(2);
    } else {
      gx::skips(2);  // the length of 1
    }
    g::wr16(s + OBJ_FRAME_STATE, 2);
    g::charge(12);
    if (g::rds16(s + PATH_KIND) < 0) {
      g::wr32(s + PATH_CODE, 0);
      g::wr16(s + OBJ_FRAME_STATE, 0);
      g::wr16(s + OBJ_FRAME_COUNT, 1);
      g::wr16(s + OBJ_TRACK_FRAME, 0);
      g::charge(kFailedLoad);
    } else {
      gx::skips(kFailedLoad);  // a failed load's stores
    }
  } else {
    gx::skips(kLoad);  // no load
  }

  // Evaluation.
  g::pc(0x800706E0u);
  g::charge(3);
  if (g::rds16(s + OBJ_FRAME_STATE) == 0) {
    g::wr16(s + PATH_KIND, 0);
    g::wr32(s + OBJ_LOCAL_POS + 8, 0);
    g::wr32(s + OBJ_LOCAL_POS + 4, 0);
    g::wr32(s + OBJ_LOCAL_POS, 0);
    g::charge(kNoPath);
    gx::skips(kEvaluation);  // the evaluation
  } else {
    gx::skips(kNoPath);  // no path
    const u32 sp = fr.sp();
    g::wr32(sp + 16, s + PATH_CURRENT);
    g::wr32(sp + 20, s + PATH_START);
    g::wr32(sp + 24, s + OBJ_LOCAL_POS);
    g::charge(6);
    if (!gx::call4(kPathEval, 0x80070728u, u32(s32(g::rds16(s + PATH_KIND))), u32(s32(g::rds16(s + OBJ_FRAME_COUNT))),
                   u32(s32(g::rds16(s + OBJ_TRACK_FRAME))), s))
      return;
    g::pc(0x80070730u);
    const s32 v = g::rs(g::V0);
    g::wr32(s + PATH_CODE, u32(v));
    g::charge(4);
    if (v < 0 && g::rds16(s + PATH_DELAY) <= 0) {
      g::wr16(s + PATH_DELAY, u16(g::rd32(s + PATH_HOLD) + 1u));
      g::charge(kHold);
    } else {
      gx::skips(kHold);  // the hold
    }
  }

  // Pose: the path position with the identity orientation.
  g::pc(0x80070750u);
  for (u32 i = 0; i < 9; ++i) g::wr16(s + OBJ_LOCAL_MATRIX + 2 * i, i % 4 == 0 ? 0x4000u : 0u);
  for (u32 i = 0; i < 3; ++i) g::wr32(s + OBJ_WORLD_POS + 4 * i, g::rd32(s + OBJ_LOCAL_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(s + OBJ_WORLD_ANGLES + 2 * i, g::rd16(s + OBJ_LOCAL_MATRIX + 2 + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(s + OBJ_WORLD_MATRIX + 2 * i, g::rd16(s + OBJ_LOCAL_MATRIX + 2 * i));
  g::charge(kPose);

  // The key code published.
  const u32 code = g::rd32(s + PATH_CODE);
  g::charge(5);
  if (!(code + 2u < 2u) && !(code - 1u < 46u)) {
    g::wr32(s + PATH_CODE, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the clear
  }
  leave();
}
