// What the screen sequences' tests share: every routine the screens call
// stubbed and logged, the link agreement code and the other answers chosen
// by the test, and the set-up records with canaries.
#pragma once
#include "guest/screen_sequence/screen_sequence.h"
#include "guest/setup_mode/tests/setup_test.h"

using namespace screen_sequence;

class SequenceTest : public SetupTest {
 protected:
  s32 code = 0;                    // link agreement code
  s32 width = 0;                   // panel width
  s32 shot = 0;                    // aim step result
  u32 idle = 1;                    // request countdown idle
  std::vector<s32> frame_results;  // results of the game state's frame, in turn

  void SetUp() override {
    SetupTest::SetUp();
    canary_records();
    code = 0;
    width = 0;
    shot = 0;
    idle = 1;
    frame_results.clear();
    rec_all({kEndActivities,  kClearPage,     kSetTextMode, kStatusBands,  kFixedScreen,    kK5m1Reg2A,
             kBackdrop,       kProjection,    kProjection2, kViewRotation, kSetViewOrigin,  kRotationSelect,
             kLightColour,    kLightSetup,    kDepthFade,   kRasterSplit,  kDisplayBits,    kFadeDown,
             kFadeUp,         kFallLimited,   kFadeStop,    kSaveBooks,    kMusicSelect,    kStopAllButCoin,
             kDemoSoundRule,  kStateStep,     kPanelDraw,   kModelDraw,    kLeaveWishInput, kFlashReset,
             kFlashEnd,       kNumberedSound, kSelectSet,   kAimReset,     kSetWindow,      kBlankRows18,
             kRequestStart,   kEndState8,     kStateStart,  kPutTile,      kFillTile,       kPanelColumns,
             kCreateMultiPart});
    rec(kAgreement, [this] { g::r(g::V0, u32(code)); });
    rec(kPanelWidth, [this] { g::r(g::V0, u32(width)); });
    rec(kAimStep, [this] { g::r(g::V0, u32(shot)); });
    rec(kCountdownIdle, [this] { g::r(g::V0, idle); });
    rec(kStateFrame, [this] {
      s32 v = 0;
      if (!frame_results.empty()) {
        v = frame_results.front();
        frame_results.erase(frame_results.begin());
      }
      g::r(g::V0, u32(v));
    });
    poke32(kScreenMode, 8);
  }
  bool step(u32 routine) {
    log.clear();
    return run(routine);
  }
  s16 h(u32 a) { return s16(peek16(a)); }
  void h(u32 a, s32 v) { poke16(a, u16(v)); }
};
