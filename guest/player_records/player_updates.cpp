// The per-frame updates of the two player records in the game states:
// whether a record asks to stand up and whether it fires this frame, decided
// by a random countdown and random fire for a player the program drives, by
// a random target for the demonstration player, and by the stand input and
// the shot reports for the player at this cabinet; then the shots of the
// demonstration player and of this cabinet's player as a view ray and a hit
// pass on the objects.
#include "guest/player_records/player_records.h"

using namespace player_records;

namespace {

// The words of the shared steps are estimates (the descriptions give only
// the routines' ranges): the start 9, the stand countdown 17 (the shots'
// test 3, the countdown 4, its end 5, the new delay with the random byte's
// pair 5), the magazine 5 (its test 3, the refill 2), the random fire 18
// (the tests 5, the random byte's pair and its test 4, the shot bit 3, the
// voice's call 3, the count 3), the counted shot 11, the object report 25
// (the link's test 4, the segment's 3, the node's 4, the lookup's call 3,
// its test 3, the removal's call 8).
// Each step runs from the address its caller gives it, where the words
// before it end, and lays its calls out after its own words.
constexpr int kBegin = 9, kCountdown = 17, kMagazine = 5, kRandomFire = 18, kCountedShot = 11, kReport = 25;

u32 flags_of(u32 rec) { return g::rd32(rec + PR_FLAGS); }
void set_flags(u32 rec, u32 v) { g::wr32(rec + PR_FLAGS, v); }
bool paused() { return g::rds16(kPause) != 0; }

// A call with the record in a0; false while an unwind passes.
bool call_rec(u32 routine, u32 site, u32 rec) {
  g::r(g::A0, rec);
  g::charge(1);
  return g::call(routine, site);
}

// A random byte 0..255 into *v; false while an unwind passes.
bool random_byte(u32 site, u32* v) {
  if (!g::call(kRandomByte, site)) return false;
  *v = g::r(g::V0);
  return true;
}

// The start every update shares: the flags copied, the score words cleared,
// the position and fire bits recomputed.
bool begin(u32 rec, u32 at) {
  g::pc(at);
  g::wr32(rec + PR_FLAGS_PREV, flags_of(rec));
  g::wr32(rec + PR_SCORE, 0);
  g::wr32(rec + PR_POINTS, 0);
  g::wr32(rec + PR_SEG_POINTS, 0);
  g::charge(6);
  return call_rec(kStatusBits, at + 0x1C, rec);  // past the 6 stores' words and the move
}

// While the record has shots left the countdown runs down and then asks to
// stand every frame; with none left it is drawn again, 40 to 103 frames.
bool stand_countdown(u32 rec, u32 delay, u32 at) {
  g::pc(at);
  g::charge(3);
  if (g::rds16(rec + PR_SHOTS) > 0) {
    gx::skips(5);  // the new delay
    const s32 left = g::rds32(delay) - 1;
    g::charge(4);
    if (left < 0) {
      g::wr32(delay, 0);
      set_flags(rec, flags_of(rec) | kStandBit);
      g::charge(5);
    } else {
      g::wr32(delay, u32(left));
      gx::skips(5);  // the countdown's end
    }
    return true;
  }
  gx::skips(4 + 5);  // the countdown
  u32 r;
  if (!random_byte(at + 0x30, &r)) return false;
  g::pc(at + 0x38);
  g::wr32(delay, 40 + (r >> 2));
  g::charge(3);
  return true;
}

// A full magazine while the hold bit is set.
void magazine_hold(u32 rec, u32 at) {
  g::pc(at);
  g::charge(3);
  if (flags_of(rec) & kAutoGunBit) {
    g::wr16(rec + PR_SHOTS, u16(kFullMagazine));
    g::charge(2);
  } else {
    gx::skips(2);  // the refill
  }
}

// Random fire: chance 8 in 256 while the record may fire and its shot count
// is not 0 (a negative count goes on down).
bool random_fire(u32 rec, u32 at) {
  g::pc(at);
  g::charge(5);
  if (!(flags_of(rec) & kMayFireBit) || g::rds16(rec + PR_SHOTS) == 0) {
    gx::skips(kRandomFire - 5);  // the draw and the shot
    return true;
  }
  u32 r;
  if (!random_byte(at + 0x14, &r)) return false;  // past the tests' 5 words
  g::pc(at + 0x1C);
  g::charge(2);
  if (r >= 8) {
    gx::skips(3 + 3 + 3);  // the shot
    return true;
  }
  set_flags(rec, flags_of(rec) | kShotBit);
  g::charge(3);
  if (!call_rec(kVoiceCue2, at + 0x34, rec)) return false;
  g::pc(at + 0x3C);
  g::wr16(rec + PR_SHOTS, u16(g::rd16(rec + PR_SHOTS) - 1u));
  g::charge(3);
  return true;
}

// A counted shot: the shot bit, the shot sound, one shot less, never below 0.
bool counted_shot(u32 rec, u32 at) {
  g::pc(at);
  set_flags(rec, flags_of(rec) | kShotBit);
  g::charge(3);
  if (!call_rec(kVoiceCue, at + 0x10, rec)) return false;  // past the 3 words and the move
  g::pc(at + 0x18);
  const u32 left = g::rd16(rec + PR_SHOTS) - 1u;
  g::wr16(rec + PR_SHOTS, u16(left));
  g::charge(4);
  if (s16(left) <= 0) {
    g::wr16(rec + PR_SHOTS, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the clear
  }
  return true;
}

// The object report of the record's pool object, while the link is in
// state 1 and the record and its associated record are in play.
bool object_report(u32 rec, u32 at) {
  g::pc(at);
  g::charge(4);
  if (g::rd32(kLinkMode) != 1) {
    gx::skips(kReport - 4);  // the rest of the report
    return true;
  }
  g::charge(3);
  if (!(g::rd32(rec + PR_STATE) & kStateSegmentBit)) {
    gx::skips(kReport - 7);  // the rest of the report
    return true;
  }
  g::charge(4);
  if (g::rd32(g::rd32(rec + PR_NODE) + NODE_ALT) == 0xFFFFFFFFu) {
    gx::skips(kReport - 11);  // the lookup and the removal
    return true;
  }
  g::r(g::A0, g::rd32(rec + PR_OBJECT_KEY));
  g::charge(1);
  if (!g::call(kFindByKey, at + 0x30)) return false;
  g::pc(at + 0x38);
  const s32 i = s16(g::r(g::V0));
  g::charge(3);
  if (!object_pool::in_pool(i)) {  // none: no object, or an index past the pool
    gx::skips(8);                  // the removal
    return true;
  }
  g::r(g::A0, pool_record(i) + REC_BLOCK);
  g::charge(6);
  return g::call(kRemoveByOwner, at + 0x5C);  // past the index's test and these 6
}

}  // namespace

// The automatic player (a0 = record): a random stand countdown, held off at
// stage code (1, 1) for 300 frames, and random fire. The words of its own
// steps are estimates: the frame 4, the link test 4, the split's call 5,
// the pause's test 3, the flags 3, the hit reaction 3, the stand bit's clear
// 3, the stage tests 6, the restart's test 3, the hold count's clear 1 and
// its step 5, the close 3; with the shared steps they come to 119 words of
// the 138, the other 19 charged after the link test, before the split.
GUEST_ROUTINE(8002765C, 80027880) {
  constexpr int kStage = 3 + 1 + 5, kStand = 3 + 6 + kStage + kCountdown,
                kFrame = 3 + 3 + kStand + kMagazine + kRandomFire, kUnplaced = 19;
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0);
  auto leave = [&] {
    g::charge(3);
    fr.pop();
    g::ret();
  };
  g::charge(4);  // the frame
  g::pc(0x8002766Cu);
  g::charge(4);
  if (flags_of(rec) & kLinkDrivenBit) {
    gx::skips(kUnplaced + 5 + kBegin + 3 + kFrame + kReport);  // the rest of the update
    return leave();
  }
  g::charge(kUnplaced);
  g::pc(0x800276C8u);
  const u32 code = u32(s32(g::rds16(rec + PR_NODE_ID)));
  if (!call3(kSplitFields, 0x800276D4u, code, kStageCodeHi, kStageCodeLo)) return;
  if (!begin(rec, 0x800276DCu)) return;
  g::pc(0x80027700u);
  g::charge(3);
  if (!paused()) {
    g::pc(0x8002770Cu);
    const u32 flags = flags_of(rec);
    g::charge(3);
    if (flags & kHitReactionBit) {
      set_flags(rec, flags & ~kMayFireBit);
      g::charge(3);
      gx::skips(kStand);  // the stand's steps
    } else {
      gx::skips(3);  // the hit reaction
      set_flags(rec, flags & ~kStandBit);
      g::charge(3);
      bool countdown = true;
      g::pc(0x80027730u);
      g::charge(6);
      if (g::rds32(kStageCodeHi) == 1 && g::rds32(kStageCodeLo) == 1) {
        g::pc(0x80027748u);
        g::charge(3);
        if (g::rd32(kGameState) & kHoldOffRestart) {
          g::wr32(kAutoHoldFrames, 0);
          g::charge(1);
          gx::skips(5);  // the hold count's step
        } else {
          gx::skips(1);  // the hold count's clear
          const s32 frames = g::rds32(kAutoHoldFrames) + 1;
          g::wr32(kAutoHoldFrames, u32(frames));
          g::charge(5);
          countdown = frames >= kHoldOffFrames;
        }
      } else {
        gx::skips(kStage);  // the hold-off
      }
      if (!countdown)
        gx::skips(kCountdown);  // the countdown
      else if (!stand_countdown(rec, kAutoStandDelay, 0x8002776Cu))
        return;
    }
    magazine_hold(rec, 0x800277B0u);
    if (!random_fire(rec, 0x800277C4u)) return;
  } else {
    gx::skips(kFrame);  // the frame's steps
  }
  if (!object_report(rec, 0x8002780Cu)) return;
  leave();
}

// The demonstration player (a0 = record): the stand countdown without the
// hold-off, and shots at a target of the automatic target choice. The words
// of its own steps are estimates (only the range is given): the frame 2, the
// pause's test 3, the flags 3, the hit reaction 3, the stand bit's clear 3,
// the shot's word 6, the draw's pair and its test 2, the clear 1 or the
// target's three moves and pair and its store 1, the shot's test 3, the close
// 3 and the return 2; with the shared steps (each its own split, shared with
// the other updates) they come to 81 words of the 91. The 10 words the steps
// leave are shared out over its own steps by their words (the frame, the
// shared steps, the pairs and the return take none), so that a paused frame
// charges only the steps it runs.
constexpr gx::step kDemoSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "begin", .fixed = kBegin},
    {.name = "pause", .words = 3},
    {.name = "flags", .words = 3},
    {.name = "hit", .words = 3},
    {.name = "stand_clear", .words = 3},
    {.name = "countdown", .fixed = kCountdown},
    {.name = "magazine", .fixed = kMagazine},
    {.name = "shot_word", .words = 6},
    {.name = "draw_call", .fixed = 2},
    {.name = "draw_test", .words = 2},
    {.name = "clear", .words = 1},
    {.name = "target", .words = 3},  // its three argument moves
    {.name = "target_call", .fixed = 2},
    {.name = "store", .words = 1},
    {.name = "shot_test", .words = 3},
    {.name = "counted", .fixed = kCountedShot},
    {.name = "close", .words = 3},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kDemo = gx::lay_out({.first = 0x80027A74u, .last = 0x80027BDCu}, kDemoSteps);

GUEST_ROUTINE(80027A74, 80027BDC) {
  constexpr gx::laid<kDemo> lay;
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0);
  auto leave = [&] {
    lay.run("close");
    fr.pop();
    g::ret();
  };
  lay.run("frame");
  if (!begin(rec, lay.at("begin"))) return;
  g::pc(lay.at("pause"));
  lay.run("pause");
  if (paused()) {
    lay.skip("flags", "counted");  // the rest of the update
    return leave();
  }
  g::pc(lay.at("flags"));
  const u32 flags = flags_of(rec);
  lay.run("flags");
  if (flags & kHitReactionBit) {
    set_flags(rec, flags & ~kMayFireBit);
    lay.run("hit");
    lay.skip("stand_clear", "countdown");  // the stand's steps
  } else {
    lay.skip("hit");
    set_flags(rec, flags & ~kStandBit);
    lay.run("stand_clear");
    if (!stand_countdown(rec, kDemoStandDelay, lay.at("countdown"))) return;
  }
  magazine_hold(rec, lay.at("magazine"));
  g::pc(lay.at("shot_word"));
  g::wr32(kDemoShot, (flags_of(rec) & kMayFireBit) ? u32(s32(g::rds16(rec + PR_SHOTS))) : 0u);
  lay.run("shot_word");
  if (g::rd32(kDemoShot) != 0) {
    u32 r;
    if (!random_byte(lay.at("draw_call"), &r)) return;
    g::pc(lay.at("draw_test"));
    lay.run("draw_test");
    if (r < 128) {
      g::wr32(kDemoShot, 0);
      lay.run("clear");
      lay.skip("target", "store");  // the target's call and store
    } else {
      lay.skip("clear");
      lay.lead("target");
      if (!call3(kTargetChoice, lay.at("target_call"), kDemoAimX, rec, rec + PR_ANGLES)) return;
      g::pc(lay.at("store"));
      g::wr32(kDemoShot, g::r(g::V0));
      lay.run("store");
    }
  } else {
    lay.skip("draw_call", "store");  // the draw and the target
  }
  g::pc(lay.at("shot_test"));
  lay.run("shot_test");
  if (g::rd32(kDemoShot) == 0) {
    lay.skip("counted");  // the shot
    return leave();
  }
  if (!counted_shot(rec, lay.at("counted"))) return;
  leave();
}

// The demonstration shot: a view ray through the aim point and the hit pass.
GUEST_ROUTINE(80027BE0, 80027C28) {
  gx::frame fr(48, 40);
  const u32 origin = fr.sp() + 16, direction = fr.sp() + 28;
  g::charge(2);  // the frame
  g::pc(0x80027BE8u);
  g::charge(3);
  if (g::rd32(kDemoShot) != 0) {
    g::pc(0x80027BF4u);
    const u32 x = g::rd32(kDemoAimX), y = g::rd32(kDemoAimY);
    if (!call4(kViewRay, 0x80027C04u, x, y, origin, direction)) return;
    if (!gx::call_args(kResolveShot, 0x80027C14u, 2, origin, direction)) return;
  } else {
    gx::skips(6 + 4);  // the view ray's and the hit pass's calls
  }
  g::charge(2);  // ra back
  fr.pop();
  g::ret();
}

// The player at this cabinet (a0 = record): stand while the stand input is
// held, fire on the shot reports. The words of its own steps are estimates:
// the frame 2, the pause's tests 3 each, the flags 3, the hit reaction's
// store 1, the stand bit 3, the flags' store 3, the shot's words 7, the
// shot's test 3, the close 3; with the shared steps they come to 58 words
// of the 62, the other 4 charged with the frame.
GUEST_ROUTINE(80027C2C, 80027D20) {
  constexpr int kInput = 3 + 1 + 3 + 3;
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  auto leave = [&] {
    g::charge(3);
    fr.pop();
    g::ret();
  };
  g::charge(2 + 4);
  if (!begin(rec, 0x80027C44u)) return;
  g::pc(0x80027C68u);
  g::charge(3);
  if (!paused()) {
    g::pc(0x80027C74u);
    const u32 flags = flags_of(rec);
    g::charge(3);
    if (flags & kHitReactionBit) {
      set_flags(rec, flags & ~kMayFireBit);
      g::charge(1);
      gx::skips(3);  // the stand bit
    } else {
      gx::skips(1);  // the hit reaction's store
      g::pc(0x80027C84u);
      const bool stand = g::rd32(kStandInput) != 0;
      set_flags(rec, stand ? (flags | kStandBit) : (flags & ~kStandBit));
      g::charge(3);
    }
    g::charge(3);
  } else {
    gx::skips(kInput);  // the input
  }
  magazine_hold(rec, 0x80027C9Cu);
  g::pc(0x80027CB0u);
  g::wr32(kPlayerShot, (flags_of(rec) & kMayFireBit) ? g::rd32(kShotRequest) : 0u);
  g::wr32(kShotRequest, 0);
  g::charge(7);
  g::pc(0x80027CCCu);
  g::charge(3);
  if (paused()) {
    gx::skips(3 + kCountedShot);  // the shot's test and the shot
    return leave();
  }
  g::charge(3);
  if (g::rd32(kPlayerShot) == 0) {
    gx::skips(kCountedShot);  // the shot
    return leave();
  }
  if (!counted_shot(rec, 0x80027CE4u)) return;
  leave();
}

// The shot of the player at this cabinet: a view ray through the reported
// point, the screen-space shot effect there, and the hit pass.
GUEST_ROUTINE(80027D24, 80027D7C) {
  gx::frame fr(48, 40);
  const u32 origin = fr.sp() + 16, direction = fr.sp() + 28;
  g::charge(2);  // the frame
  g::pc(0x80027D2Cu);
  g::charge(3);
  if (g::rd32(kPlayerShot) != 0) {
    g::pc(0x80027D38u);
    if (!call4(kViewRay, 0x80027D48u, g::rd32(kShotX), g::rd32(kShotY), origin, direction)) return;
    g::pc(0x80027D50u);
    if (!gx::call_args(kShotEffect, 0x80027D58u, 2, g::rd32(kShotX), g::rd32(kShotY))) return;
    if (!gx::call_args(kResolveShot, 0x80027D68u, 2, origin, direction)) return;
  } else {
    gx::skips(6 + 4 + 4);  // the view ray's, the effect's and the hit pass's calls
  }
  g::charge(2);  // ra back
  fr.pop();
  g::ret();
}

// The partner of the player at this cabinet (a0 = the other record): stands
// with the same stand input and fires at random. The words of its own steps
// are estimates: the frame 4, the link test 4, the pause's test 3, the
// stand bit 8, the close 3; with the shared steps they come to 81 words of
// the 96, the other 15 charged after the link test, before the start's
// stores, where the steps after them leave none.
GUEST_ROUTINE(80027D80, 80027EFC) {
  constexpr int kFrame = 8 + kMagazine + kRandomFire, kUnplaced = 15;
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0);
  auto leave = [&] {
    g::charge(3);
    fr.pop();
    g::ret();
  };
  g::charge(4);  // the frame
  g::pc(0x80027D90u);
  g::charge(4);
  if (flags_of(rec) & kLinkDrivenBit) {
    gx::skips(kUnplaced + kBegin + 3 + kFrame + kReport);  // the rest of the update
    return leave();
  }
  g::charge(kUnplaced);
  if (!begin(rec, 0x80027DDCu)) return;
  g::pc(0x80027E00u);
  g::charge(3);
  if (!paused()) {
    g::pc(0x80027E0Cu);
    const u32 flags = flags_of(rec);
    const bool stand = g::rd32(kStandInput) != 0;
    set_flags(rec, stand ? (flags | kStandBit) : (flags & ~kStandBit));
    g::charge(8);
    magazine_hold(rec, 0x80027E2Cu);
    if (!random_fire(rec, 0x80027E40u)) return;
  } else {
    gx::skips(kFrame);  // the frame's steps
  }
  if (!object_report(rec, 0x80027E88u)) return;
  leave();
}
