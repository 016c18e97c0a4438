// The track mover: once hit, it moves a position word to its target (a ramp
// over 121 frames, a cruise, an ease-in that lands on the target), publishes
// the position for the stage code, and cues view effects and sounds. Also the
// link-smoothed object, which averages a linked object's position over two
// frames before the common object routine.
#include "guest/system_objects/system_objects.h"

using namespace system_objects;

namespace {

inline void set_changed(u32 block) { g::wr32(block, g::rd32(block) | MOVER_CHANGED); }

bool sound_on() {
  const u32 set = g::rd32(kSoundSet);
  return g::rd16(set + kSoundSwitch) != 0;
}

// The voice variant of `code`, requested at the position record `at`.
bool request_sound(u32 code, u32 site, u32 at) {
  if (!gx::call1(kSoundCodePick, site, code)) return false;
  const s32 variant = s32(s16(g::r(g::V0)));
  g::pc(site + 8);
  g::charge(1);
  return call4(kSoundRequest, site + 0x1C, u32(variant), at, 0, 0);
}

}  // namespace

// One motion step (a0 = object block): the state machine of the move.
GUEST_ROUTINE(8010E140, 8010E2E0) {
  const u32 b = g::r(g::A0);
  const u32 state_at = b + MOVER_STATE - REC_BLOCK;
  const u32 counter_at = b + MOVER_COUNTER - REC_BLOCK;
  const u32 position_at = b + MOVER_POSITION - REC_BLOCK;
  const u32 target_at = b + MOVER_TARGET - REC_BLOCK;
  const u32 speed_at = b + MOVER_SPEED - REC_BLOCK;
  const u32 start_at = b + MOVER_START - REC_BLOCK;

  // The words of the cases, each ending with its state change and a jump to
  // the return (2) that a case without a change leaves out: waiting (3 + 6),
  // the ramp (3 + 16 + 5 + 5, its multiply's and divide's cycles apart), the
  // cruise (10 + 6), the ease-in (20 + 9), the hold (3). The split between
  // the steps is an estimate: the start takes the word the range holds
  // beyond the others. The steps' places are laid out from these estimates,
  // word after word: the state's read at word 4, the cases from word 10 in
  // this order, the return at 101.
  constexpr int kWait = 3 + 6 + 2, kRamp = 16 + 5 + 5 + 2, kCruise = 10 + 6 + 2, kEase = 20 + 9 + 2, kHold = 3;
  constexpr int kCases = kWait + kRamp + kCruise + kEase + kHold;
  g::charge(3 + 1);
  if (g::rds16(kPause) != 0) {
    gx::skips(6 + kCases + 2);  // the step
    g::pc(0x8010E2D4u);
    g::ret();
    return;
  }
  g::pc(0x8010E150u);
  const u32 state = g::rd16(state_at);
  g::charge(6);
  switch (state) {
    case 0:                       // waiting for the hit
      gx::skips(kCases - kWait);  // the other cases
      g::pc(0x8010E168u);
      g::charge(3);
      if (g::rd8(start_at) == 0) {
        gx::skips(6 + 2);  // the start and its jump
        break;
      }
      g::wr16(counter_at, 0);
      g::wr16(state_at, 1);
      set_changed(b);
      g::charge(6 + 2);
      break;
    case 1: {                     // ramp: speed x t / 120 for t = 0 .. 120
      gx::skips(kCases - kRamp);  // the other cases
      g::pc(0x8010E194u);
      const s32 t = g::rds16(counter_at);
      const u32 prod = g::rd32(speed_at) * u32(t);
      gx::host_multiplies(1);
      g::charge(3 * 1);
      const s32 step = s32(prod) / 120;
      gx::host_divides(1);
      g::charge(35 * 1);
      g::wr32(position_at, g::rd32(position_at) + u32(step));
      g::charge(16);
      const u16 next = u16(g::rd16(counter_at) + 1);
      g::wr16(counter_at, next);
      g::charge(5);
      if (s16(next) < 121) {
        gx::skips(5 + 2);  // the cruise's start and its jump
        break;
      }
      g::wr16(state_at, 2);
      set_changed(b);
      g::charge(5 + 2);
      break;
    }
    case 2: {                       // cruise until 15 frames' travel from the target
      gx::skips(kCases - kCruise);  // the other cases
      g::pc(0x8010E204u);
      const u32 speed = g::rd32(speed_at);
      const u32 position = g::rd32(position_at) + speed;
      g::wr32(position_at, position);
      const u32 near = g::rd32(target_at) - (speed * 16u - speed);
      g::charge(10);
      if (s32(position) < s32(near)) {
        gx::skips(6 + 2);  // the ease-in's start and its jump
        break;
      }
      g::wr16(counter_at, 0);
      g::wr16(state_at, 3);
      set_changed(b);
      g::charge(6 + 2);
      break;
    }
    case 3: {                     // ease-in: the speed approaches a 64th of the distance left
      gx::skips(kCases - kEase);  // the other cases
      g::pc(0x8010E24Cu);
      const u32 target = g::rd32(target_at);
      const s32 d = s32(target - g::rd32(position_at));
      const s32 speed = g::rds32(speed_at);
      const u32 new_speed = u32(speed) + u32(d / 64 - speed / 4);
      g::wr32(speed_at, new_speed);
      const u32 position = g::rd32(position_at) + new_speed;
      g::wr32(position_at, position);
      g::charge(20);
      if (s32(position) < s32(g::rd32(target_at))) {
        gx::skips(9 + 2);  // the arrival and its jump
        break;
      }
      g::wr32(position_at, g::rd32(target_at));
      g::wr16(state_at, 4);
      set_changed(b);
      g::wr8(start_at, 2);
      g::charge(9 + 2);
      break;
    }
    default:                      // arrived: held on the target
      gx::skips(kCases - kHold);  // the other cases
      g::pc(0x8010E2C8u);
      g::wr32(position_at, g::rd32(target_at));
      g::charge(3);
      break;
  }
  g::pc(0x8010E2D4u);
  g::charge(2);
  g::ret();
}

// Per-frame handler of a track mover (a0 = record). Only the count is given
// (149 words), so the split between the steps is an estimate; the calls move
// the arguments the callees take, and the changed state's branch ends with
// the jump over the unchanged state's. The steps' places are laid out from
// these estimates, word after word in the order of the steps below.
GUEST_ROUTINE(8010E2E4, 8010E534) {
  const auto word = [](int w) { return 0x8010E2E4u + 4 * u32(w); };
  gx::frame fr(40, 36);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  const u32 blk = rec + REC_BLOCK;
  g::charge(5);

  // The words of the steps the paths leave out: the object update (3), the
  // end (9), the motion step (8), the linked position (12), the changed
  // state's steps (28 and the jump over the others, 2), the unchanged
  // state's (45), a callback (4), a sound request (10).
  constexpr int kUpdate = 3, kEnd = 9, kStep = 8, kLinked = 12, kChanged = 28 + 2, kUnchanged = 45;
  constexpr int kCallback = 4, kSound = 10;
  if (g::rds16(kPause) == 0) {
    g::pc(word(5));
    g::charge(5);
    if (g::rd16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      if (!gx::call1(kObjectUpdate, word(11), blk)) return;  // object update of the block
    } else {
      gx::skips(kUpdate);
    }
    g::pc(word(13));
    g::wr32(blk, g::rd32(blk) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(7);
    if (g::rd32(blk) & OBJF_REMOVE) {
      g::pc(word(20));
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::wr32(kMoverPosition, g::rd32(rec + MOVER_TARGET) & 0x00FFFFFFu);
      g::charge(kEnd);
      // Everything after the end's test is left out.
      gx::skips(3 + kStep + kLinked + 9 + 3 + kChanged + kUnchanged + 4);
      g::pc(word(143));
      g::charge(4);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kEnd);
  } else {
    gx::skips(5 + kUpdate + 7 + kEnd);  // paused: the update and the end's test left out
  }

  g::pc(word(29));
  g::charge(3);
  if ((g::rd32(blk) & OBJF_LINK_FED) == 0) {
    g::r(g::A0, blk);
    g::charge(1);
    if (!g::call(kMotionStep, word(33))) return;
    g::pc(word(35));
    g::wr32(kMoverPosition, g::rd32(rec + MOVER_POSITION) & 0x00FFFFFFu);
    g::charge(5);
    gx::skips(kLinked);
  } else {
    gx::skips(kStep);
    // Linked: the position as the other cabinet will have it by now.
    if (!g::call(kLinkAge, word(40))) return;
    g::pc(word(42));
    const u32 frames = g::r(g::V0);
    const u32 ahead = frames * g::rd32(rec + MOVER_SPEED);
    gx::host_multiplies(1);
    g::charge(3 * 1);
    g::wr32(kMoverPosition, (g::rd32(rec + MOVER_POSITION) & 0x00FFFFFFu) + ahead);
    g::charge(10);
  }

  // Every sound of the mover is requested at the view origin.
  g::pc(word(52));
  const u32 at = sp + 16;
  for (u32 i = 0; i < 3; ++i) g::wr32(at + 4 * i, g::rd32(kCameraOrigin + 4 * i));
  g::charge(9);

  const auto state = [rec]() { return g::rd16(rec + MOVER_STATE); };
  g::pc(word(61));
  g::charge(3);
  if (g::rd32(blk) & MOVER_CHANGED) {
    gx::skips(kUnchanged);
    g::pc(word(64));
    g::charge(3);
    if (state() == 1) {
      if (!gx::call2(kRegisterCallback, word(69), kWaveShake, 30)) return;
    } else {
      gx::skips(kCallback);
    }
    g::pc(word(71));
    g::charge(3);
    if (state() == 4) {
      if (!gx::call2(kRegisterCallback, word(76), kWaveShake, 20)) return;
      g::pc(word(78));
      g::charge(4);
      if (sound_on()) {
        if (!request_sound(0xFB, word(83), at)) return;
      } else {
        gx::skips(kSound);
      }
    } else {
      gx::skips(kCallback + 4 + kSound);
    }
    g::charge(2);  // the jump over the unchanged state's steps
  } else {
    gx::skips(kChanged);
    g::pc(word(94));
    g::charge(3);
    if (state() == 2) {
      g::charge(3);
      if ((g::rd32(kFrameCounter) & 0x1Fu) == 0) {
        if (!gx::call2(kRegisterCallback, word(102), kSixStepShake, 60)) return;
      } else {
        gx::skips(kCallback);
      }
    } else {
      gx::skips(3 + kCallback);
    }
    g::pc(word(104));
    g::charge(3);
    if (state() == 1) {
      g::charge(4);
      if (sound_on()) {
        if (!request_sound(0xFA, word(112), at)) return;
      } else {
        gx::skips(kSound);
      }
    } else {
      gx::skips(4 + kSound);
    }
    g::pc(word(121));
    g::charge(4);
    const u32 s = state();
    if (s == 2 || s == 3) {
      g::charge(4);
      if (sound_on()) {
        if (!request_sound(0x112, word(130), at)) return;
      } else {
        gx::skips(kSound);
      }
    } else {
      gx::skips(4 + kSound);
    }
  }

  g::pc(word(139));
  g::wr32(blk, g::rd32(blk) & ~MOVER_CHANGED);
  g::charge(4);
  g::pc(word(143));
  g::charge(4);
  fr.pop();
  g::ret();
}

// Set-up of a track mover (a0 = record): waiting state, its handler, and a
// first run of the handler.
GUEST_ROUTINE(8010E538, 8010E560) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::wr16(rec + MOVER_STATE, 0);
  g::wr32(rec + REC_HANDLER, kMoverHandler);
  // The split between the steps is an estimate: the frame 2 words, the
  // stores with the handler's address 4, the frame's close 1; the call's
  // place laid out from them.
  g::charge(6);
  if (!g::call(kMoverHandler, 0x8010E550u)) return;
  g::pc(0x8010E558u);
  g::charge(1);
  fr.pop();
  g::ret();
}

// Per-frame handler of a link-smoothed object (a0 = record).
GUEST_ROUTINE(8010E744, 8010E848) {
  // A component's mean: its two loads, the sum halved toward zero (the sum,
  // its sign bit added, the shift) and the two stores.
  constexpr int kClear = 4, kAgeTest = 2 + 2, kCopy = 8, kZeroTest = 6, kFirstCopy = 7, kMeans = 3 * 8;
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  const u32 pos = rec + OBJ_LOCAL_POS;
  const u32 prev = rec + SMOOTH_PREVIOUS;
  // The steps' places are laid out from these estimates, word after word:
  // the clear at word 5, the age's call at 9, the copy at 13, the zero test
  // at 21, the means at 34, the pose's move at 58 and its call at 59.
  g::charge(5);
  if ((g::rd32(rec + REC_BLOCK) & OBJF_LINK_FED) == 0) {
    g::pc(0x8010E758u);
    for (u32 j = 0; j < 3; ++j) g::wr32(prev + 4 * j, 0);
    g::charge(kClear);
    gx::skips(kAgeTest + kCopy + kZeroTest + kFirstCopy + kMeans);  // steps 2 and 3
  } else {
    gx::skips(kClear);
    if (!g::call(kAgeDropped, 0x8010E768u)) return;
    g::pc(0x8010E770u);
    g::charge(2);
    if (g::r(g::V0) == 0) {
      g::pc(0x8010E778u);
      for (u32 j = 0; j < 3; ++j) g::wr32(prev + 4 * j, g::rd32(pos + 4 * j));
      g::charge(kCopy);
      gx::skips(kZeroTest + kFirstCopy + kMeans);  // step 3
    } else {
      gx::skips(kCopy);
      g::pc(0x8010E798u);
      g::charge(kZeroTest);
      if (g::rd32(prev) == 0 && g::rd32(prev + 4) == 0 && g::rd32(prev + 8) == 0) {
        for (u32 j = 0; j < 3; ++j) g::wr32(prev + 4 * j, g::rd32(pos + 4 * j));
        g::charge(kFirstCopy);
      } else {
        gx::skips(kFirstCopy);
      }
      g::pc(0x8010E7CCu);
      for (u32 j = 0; j < 3; ++j) {
        const s32 mean = s32(g::rd32(pos + 4 * j) + g::rd32(prev + 4 * j)) / 2;
        g::wr32(pos + 4 * j, u32(mean));
        g::wr32(prev + 4 * j, u32(mean));
        g::charge(kMeans / 3);
      }
    }
  }
  g::pc(0x8010E82Cu);
  g::r(g::A0, rec);
  g::charge(1);
  if (!g::call(kAttachedPose, 0x8010E830u)) return;
  g::pc(0x8010E838u);
  g::charge(3);
  fr.pop();
  g::ret();
}
