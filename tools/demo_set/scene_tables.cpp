// The set-up mode's tables: the link agreement code's status and phase
// cases, and for each of the 42 scenes its case entry in the set-up
// handler and its routine. Which scene takes which case and routine comes
// with a ROM set; this set's attract cycle runs the opening (scenes 20,
// 21), the flash (22, 23) and the title (24-27) sequences and the ranking
// display (28, 29), and every other scene of the cycle leads back to scene
// 20. The opening keeps text mode 24 when the settings selector is 1, the
// mode of the fixed text screen its set-up then draws (picture_tables.cpp).
// A coin in the cycle leads to the overlay screen of scenes 0 and 1,
// which waits for a start; a coin in the title's second run (scenes 26,
// 27) leads to the first overlay screen of the timed screens (scenes 10,
// 11) instead, which goes on to the second (14, 15) while the credits do
// not pay a start. After the ranking display the cycle goes on through the
// demonstration plays of the flow steps (flow_tables.cpp): scenes 30 and 31
// the play of the game state 0x802CF000, 32-35 the screen sequence again
// (two advances, each with a wait step), 36 and 37 the play of the game
// state 0x802CEFF8, and 38-41 the screen sequence; the flow steps then wrap
// to scene 20.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kStatusCases = 0x8011ACE0u;
constexpr u32 kPhaseCases = 0x8011ACF8u;
constexpr u32 kSceneCases = 0x8011AD10u;
constexpr u32 kSceneRoutines = 0x8022A7B0u;

// Case entries of the set-up handler.
constexpr u32 kCaseNone = 0x80017D38u;        // no scene change
constexpr u32 kCaseToCycle = 0x80017BB0u;     // scene 20
constexpr u32 kCaseToOverlay = 0x80017BC0u;   // scene 0
constexpr u32 kCaseGameState = 0x80017DC0u;   // keeps the game state of scenes 12, 13 running
constexpr u32 kCaseCycle = 0x800181B4u;       // common tail: a coin or a start leads to scene 0
constexpr u32 kCaseSequence = 0x80018080u;    // the same, keeping the screen sequence running
constexpr u32 kCaseToTimed = 0x80017C64u;     // a coin or a start leads to scene 10
constexpr u32 kCaseOpening = 0x800181A0u;     // as kCaseCycle, in text mode 24 with the settings selector 1
constexpr u32 kCaseFirstPlay = 0x800180F8u;   // the same in text mode 2, keeping the game state 0x802CF000
constexpr u32 kCaseSecondPlay = 0x80018140u;  // the same in text mode 8, keeping the game state 0x802CEFF8
// Redirect entries: store scene 20 (or 0) and run its set-up.
constexpr u32 kToOpening[4] = {0x80019888u, 0x800198B4u, 0x80019A58u, 0x80019A84u};
constexpr u32 kToOverlay = 0x800198E0u;
// The ranking display in the cycle: the sequence advance starts it and
// hands over to the wait step, which holds the cycle until it has shown.
constexpr u32 kRankingsStart = 0x8001ABC0u, kRankingsWait = 0x8001ACC4u;
// The flow steps of scenes 30-41: each start routine sets its own step
// number (31, 37) and relies on that entry holding its step routine; each
// sequence advance hands over to the wait step of the next entry in the
// same frame. A second advance finds the sequence still running (its case
// entry keeps it) and its wait step sees the last phase at once.
constexpr u32 kFirstPlayStart = 0x8001A680u, kFirstPlayStep = 0x8001A740u;
constexpr u32 kSecondPlayStart = 0x8001A7DCu, kSecondPlayStep = 0x8001A8F0u;
constexpr u32 kMarkedWait = 0x8001AD64u;  // the wait step that also marks the flow record for the other cabinet
constexpr struct {
  u32 scene_case, routine;
} kFlowSteps[12] = {
    {kCaseFirstPlay, kFirstPlayStart},   {kCaseFirstPlay, kFirstPlayStep},   {kCaseSequence, kRankingsStart},
    {kCaseSequence, kMarkedWait},        {kCaseSequence, kRankingsStart},    {kCaseSequence, kRankingsWait},
    {kCaseSecondPlay, kSecondPlayStart}, {kCaseSecondPlay, kSecondPlayStep}, {kCaseSequence, kRankingsStart},
    {kCaseSequence, kMarkedWait},        {kCaseSequence, kRankingsStart},    {kCaseSequence, kRankingsWait},
};
}  // namespace

void put_scene_tables(guest_image& img, bool joinable) {
  // Peer link status: 0 no frame and 5 another program's frame (not
  // linked), 1 and 2 set-up frames (by the peer's phase), 3 play (code 5),
  // 4 linked play (code 2; in the joinable form code 5 as well).
  const u32 status[6] = {0x8001743Cu, 0x800173A4u, 0x800173A4u, 0x8001742Cu, joinable ? 0x8001742Cu : 0x80017434u,
                         0x8001743Cu};
  for (u32 s = 0; s < 6; ++s) img.w32(kStatusCases + 4 * s, status[s]);
  const u32 phase[6] = {0x800173E8u, 0x800173F0u, 0x800173F8u, 0x80017400u, 0x80017408u, 0x80017410u};
  for (u32 p = 0; p < 6; ++p) img.w32(kPhaseCases + 4 * p, phase[p]);

  for (u32 n = 0; n < 42; ++n) {
    u32 c = kCaseToCycle, r = kToOpening[n % 4];
    if (n <= 1) {
      c = kCaseNone;
      r = n == 0 ? 0x80019400u : 0x80019594u;
    } else if (n <= 7) {
      c = kCaseToOverlay;
      r = kToOverlay;
    } else if (n <= 15) {
      static const u32 timed[8] = {0x80019E34u, 0x80019EE8u, 0x8001A008u, 0x8001A18Cu,
                                   0x8001A2A8u, 0x8001A380u, 0x8001A400u, 0x8001A58Cu};
      c = (n == 12 || n == 13) ? kCaseGameState : kCaseNone;
      r = timed[n - 8];
    } else if (n >= 20 && n <= 29) {
      static const u32 cycle[10] = {0x80019A58u, 0x80018820u, 0x80018A60u, 0x80018B78u,    0x80018C48u,
                                    0x80018EA0u, 0x80018C48u, 0x80018EA0u, kRankingsStart, kRankingsWait};
      c = n >= 28 ? kCaseSequence : n >= 26 ? kCaseToTimed : n <= 21 ? kCaseOpening : kCaseCycle;
      r = cycle[n - 20];
    } else if (n >= 30) {
      c = kFlowSteps[n - 30].scene_case;
      r = kFlowSteps[n - 30].routine;
    }
    img.w32(kSceneCases + 4 * n, c);
    img.w32(kSceneRoutines + 4 * n, r);
  }
}

}  // namespace demo
