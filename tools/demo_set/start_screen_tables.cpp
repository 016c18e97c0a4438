// The screen sequence between plays: its thirteen steps (the routines the
// steps themselves imply: entry routines that set the next step, per-frame
// routines), the play-mode choice and linked-play screens' bodies and ends
// by link-state code and
// the sweep's divisor.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kStepTable = 0x8022A8F0u;
constexpr u32 kSteps[13] = {
    0x8001F31Cu, 0x8001F384u, 0x8001FC54u, 0x8001FCCCu, 0x8001FFCCu, 0x80020088u, 0x80020A84u,
    0x80020AECu, 0x8001FF2Cu, 0x8001FF6Cu, 0x800207B4u, 0x80020800u, 0x8002088Cu,
};
constexpr u32 kBodyTable = 0x8011AE40u;  // link-state codes 1-10
constexpr u32 kB1 = 0x8001F50Cu, kB2 = 0x8001F5DCu, kB3 = 0x8001F714u, kB4 = 0x8001F7ECu, kD = 0x8001F978u;
// The first linked-play screen's bodies (codes 1-10) and timer ends (codes
// 1-11), and the linked-play decision's ends (codes 1-11).
constexpr u32 kLinkedScreens = 0x8011AE68u, kLinkedEnds = 0x8011AE90u, kDecisionEnds = 0x8011AEC0u;
constexpr u32 kS1 = 0x800201F4u, kS2 = 0x800202C4u, kS3 = 0x8002038Cu, kSD = 0x800204D0u;
constexpr u32 kEndSingle = 0x8002068Cu, kEndLinked = 0x80020694u, kEndClosing = 0x800206C0u, kEndStep6 = 0x800206D0u;
constexpr u32 kDecSingle = 0x80020970u, kDecLinked = 0x80020978u, kDecClosing = 0x800209A4u, kDecStep6 = 0x800209B4u;
// The second linked-play screen's stretches (codes 1-11): follow the
// other's countdown less 30 frames or as it stands, end the wait, finish
// with a linked start, close, or count the own timer down.
constexpr u32 kSecondScreen = 0x8011AEF0u;
constexpr u32 kFollowEarly = 0x80020DE4u, kFollow = 0x80020E34u, kEndWait = 0x80020E90u, kStartLinked = 0x80020EDCu;
constexpr u32 kClose = 0x80020F1Cu, kOwnTimer = 0x80020F2Cu;
}  // namespace

void put_start_screen_tables(guest_image& img) {
  for (u32 s = 0; s < 13; ++s) img.w32(kStepTable + 4 * s, kSteps[s]);
  // Which body a code selects comes with a ROM set: not linked (1) and the
  // codes of no agreement take the single-play body D; the peer in linked
  // play (2) B1; agreement with aligned timers (3) B4; the peer choosing
  // (5, 6) B3; the peer in its opening (7, 8) B2.
  const u32 bodies[10] = {kD, kB1, kB4, kD, kB3, kB3, kB2, kB2, kD, kD};
  for (u32 c = 0; c < 10; ++c) img.w32(kBodyTable + 4 * c, bodies[c]);
  // The linked branch (the set's choice, as above): codes of agreement (3)
  // end in a linked start, codes of a choosing peer (5, 6) go on to step 6,
  // codes of a peer in play or its opening (2, 7, 8) close, the rest (not
  // linked) end in single play.
  const u32 screens[10] = {kSD, kS1, kS3, kSD, kS3, kS3, kS2, kS2, kSD, kSD};
  const u32 ends[11] = {kEndSingle,  kEndClosing, kEndLinked, kEndSingle, kEndStep6, kEndStep6,
                        kEndClosing, kEndClosing, kEndSingle, kEndSingle, kEndSingle};
  const u32 decisions[11] = {kDecSingle,  kDecClosing, kDecLinked, kDecSingle, kDecStep6, kDecStep6,
                             kDecClosing, kDecClosing, kDecSingle, kDecSingle, kDecSingle};
  for (u32 c = 0; c < 10; ++c) img.w32(kLinkedScreens + 4 * c, screens[c]);
  // The second linked-play screen (reached on codes 5 and 6): agreement
  // (3) and a peer in play (5) start the linked game, which asks the peer
  // for its game; a peer at its own choice (9) or first linked screen (6)
  // is followed by its countdown; a peer that chose single play (7) ends
  // the wait; a peer in linked play, in its linked screens or closing (2,
  // 8, 11) closes; not linked (1) and the codes never formed (4, 10) count
  // the own timer down.
  const u32 second[11] = {kOwnTimer, kClose, kStartLinked, kOwnTimer, kStartLinked, kFollow,
                          kEndWait,  kClose, kFollowEarly, kOwnTimer, kClose};
  for (u32 c = 0; c < 11; ++c) {
    img.w32(kLinkedEnds + 4 * c, ends[c]);
    img.w32(kDecisionEnds + 4 * c, decisions[c]);
    img.w32(kSecondScreen + 4 * c, second[c]);
  }
  // The sequence's swept angle: (sine + 0x4000) runs 0-32768, so dividing
  // by 32768 sweeps the whole range between its two ends.
  img.wf(0x802BF890u, 32768.0f);
}

}  // namespace demo
