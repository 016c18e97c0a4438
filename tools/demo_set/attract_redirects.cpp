// The attract road (a game started after exactly ten coins): the handlers' gate
// sends the stage script here, and this road's one object stores, while
// the game runs, entries of the set-up mode's scene table and of the
// 14-state machine's state table that the attract cycle after the game
// then runs. Nothing of it is fixed set data, so the attract cycle of every
// other run stays as it was. Which entries it stores depends on the coins
// counted once the object has waited kChoiceWait frames: ten (none added
// in the game) give the first course, eleven (one coin added in the game)
// the second.
//
// The first course: the game's end leads (credits left) to scene 0, whose
// entry is the second scene-0 redirect; the overlay screen then runs its
// whole time and ends at scene 20, whose entry is the first scene-20
// redirect; the opening, the flash and the title follow, and the title's
// second run (scene 26) hands its first step to the entry of scene 27, the
// second scene-20 redirect, so that the cycle goes round the opening, the
// flash and the title's first run from then on. The opening and the title
// step the 14-state machine in states 0 and 1, whose entries become the
// fraction display of state 13 and the credit panel screen of state 7, and
// the credit message table, which the set leaves empty, gets its texts.
//
// The second course: scene 0's entry is the first scene-0 redirect and
// scene 1's the fourth scene-20 redirect, so that the overlay screen lasts
// its set-up's frame and the opening follows at once; the opening's step
// entry (scene 21) becomes the link window countdown, which from then on
// runs every frame in its place.
//
// The third course (two coins added in the game): the placement layout.
// The object first stores what the layout routines read (the set leaves it
// empty): the straight rows' and the rings' constants, the spacing table,
// the resets' starting values, the ring scene's constants and model
// tables, and the arcsine's and arccosine's constants. A helper object then
// calls the mode-0 reset every frame (the reset answers 0, so the call
// command runs it again) until the object ends it kResetFrames frames
// later; the object calls the mode-2 reset, makes the layout scene routine
// the entry of scene 0, where the game's end leads, and calls the routine
// that draws the strip table's first eight models.
//
// The fourth course (three coins added in the game): the object calls the
// fixed-place object's routine, which on side 0 makes an object of type 76.
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kBranch = 0x02, kGreater = 14;
constexpr u16 kRoadId = 680;
constexpr u32 kChoiceWait = 600;  // frames from the road's start to the choice of course
constexpr u32 kFirstCourseCoins = 10;

constexpr u32 kSceneRoutines = 0x8022A7B0u;  // the set-up mode's routine per scene
constexpr u32 kStateTable = 0x8022A880u;     // the 14-state machine's routine per state
constexpr u32 kToOpening[4] = {0x80019888u, 0x800198B4u, 0x80019A58u, 0x80019A84u};
constexpr u32 kToOverlay[2] = {0x800198E0u, 0x80019908u};
constexpr u32 kLinkWindow = 0x80019930u;
constexpr u32 kStateFraction = 0x8001B634u;  // the fraction display of state 13
constexpr u32 kStatePanel = 0x8001CC78u;     // the credit panel screen of state 7

// The credit message table's texts (the set's own; the credit lines place
// them by the length field, and print them to their zero): entry 0 free
// play, 1 and 2 the fraction display's (credits not above the cost, and
// above it), 3 the shortfall display's with enough credits, 4 its prefix and
// 5-8 its suffixes. Entry 2's small letters lie in the second glyph bank.
constexpr u32 kMessages = 0x8011ADC0u;  // 8 bytes an entry: length, unused, text
constexpr const char* kMessageTexts[9] = {"FREE PLAY", "CREDIT ", "Credits ",   "PRESS START", "INSERT ",
                                          " COIN",     " COINS",  " MORE COIN", " MORE COINS"};

using store = std::array<u32, 2>;  // {value, address}
const std::vector<store> kFirstCourse = {
    {kToOverlay[1], kSceneRoutines + 4 * 0},  {kToOpening[0], kSceneRoutines + 4 * 20},
    {kToOpening[1], kSceneRoutines + 4 * 27}, {kStateFraction, kStateTable + 4 * 0},
    {kStatePanel, kStateTable + 4 * 1},
};
const std::vector<store> kSecondCourse = {
    {kToOverlay[0], kSceneRoutines + 4 * 0},
    {kToOpening[3], kSceneRoutines + 4 * 1},
    {kLinkWindow, kSceneRoutines + 4 * 21},
};

std::vector<store> message_stores(guest_image& img) {
  std::vector<store> stores;
  for (u32 k = 0; k < 9; ++k) {
    const u32 text = img.alloc_str(kMessageTexts[k]);
    stores.push_back({u32(std::strlen(kMessageTexts[k])) << 16, kMessages + 8 * k});
    stores.push_back({text, kMessages + 8 * k + 4});
  }
  return stores;
}

// The layout routines' data. The angle unit is the radian (the set's sine,
// cosine and arc routines); the spacing table's extents, the rows' scales
// and the starting values are exact in single precision.
constexpr float kPi = 3.14159274f, kHalfPi = 1.57079637f;
constexpr u32 kArcConstants = 0x802BF994u;
constexpr float kArc[15] = {
    1.0f, kHalfPi,         // the arcsine's special argument and its answer
    1.0f, 2.0f,            // c of c - x x (the root's start) and the root's divisor
    1.0f, -1.0f,    1.0f,  // the range step's U, W and V
    1.0f, kHalfPi,         // One and the result for code 1
    1.0f, -kHalfPi,        // One and the result for code -1
    1.0f,                  // One for code 0
    1.0f, kHalfPi,  0.0f,  // the arccosine's special argument, pi/2 - arcsine, its answer
};
constexpr u32 kRowConstants = 0x802C11B4u;
constexpr float kRows[5] = {3.5f, 1000.0f, 7.0f, 14.0f, 800.0f};  // threshold, z scale; offset, threshold, scale
// The mode-2 rings' constants in address order. The first ring's: radius,
// the divisor of the sway and hop value and of the squares, the turn
// divisor, the threshold, the x and z factors, the front extent's divisor,
// the 1 of the turn's 1 - h, the turn scales of a slot and of entry 24, the
// 1 of the gap's 1 - q. The second ring's: the start angle's divisor, the
// radius term, the divisor, the 1 of both, the value's offset, the
// threshold, the x and z factors, the front extent's divisor, the turn
// scale and divisor. The thresholds lie above every value: a ring mode
// computes the sway and hop whatever they hold.
constexpr u32 kRingConstants = 0x802C1220u;
constexpr float kRings[22] = {
    40.0f, 2.0f,  kPi,  1000.0f, 30000.0f, 20000.0f, 2.0f,   1.0f,   32768.0f, 16384.0f, 1.0f,
    8.0f,  50.0f, 2.0f, 1.0f,    3.0f,     1000.0f,  400.0f, 300.0f, 2.0f,     32768.0f, kPi,
};
constexpr u32 kStartValues = 0x802C1278u;
constexpr float kStarts[4] = {5.5f, 3.25f, 4.0f, 10.0f};  // mode 0's A and B, mode 2's
constexpr u32 kSceneConstants = 0x802C12F4u;
constexpr float kScene[12] = {1.0f,          2.0f, 4.0f,     8.0f,     64.0f,    1.0f,
                              2147483648.0f, kPi,  32768.0f, 60000.0f, 50000.0f, 0.314159274f};
constexpr u32 kSpacing = 0x8023E000u;  // front and back extent per slot
constexpr u32 kStripModels = 0x8023E060u, kRingModels = 0x8023E084u;
constexpr u16 kLayoutModels[2] = {0x42, 0xA0};
constexpr u32 kResetZero = 0x80099470u, kResetTwo = 0x800994D0u, kLayoutScene = 0x80099534u;
constexpr u32 kStripRow = 0x80099F8Cu;
constexpr u32 kFixedPlace = 0x80019670u;  // creates the fixed-place object (its type by the side)
constexpr u32 kResetFrames = 100;
constexpr u16 kResetterId = 681;

u32 float_bits(float f) {
  u32 b;
  std::memcpy(&b, &f, 4);
  return b;
}

std::vector<store> layout_stores() {
  std::vector<store> stores;
  auto floats = [&](u32 at, const float* v, u32 n) {
    for (u32 k = 0; k < n; ++k) stores.push_back({float_bits(v[k]), at + 4 * k});
  };
  floats(kArcConstants, kArc, 15);
  floats(kRowConstants, kRows, 5);
  floats(kRingConstants, kRings, 22);
  floats(kStartValues, kStarts, 4);
  floats(kSceneConstants, kScene, 12);
  for (u32 k = 0; k < 12; ++k) {
    stores.push_back({float_bits(1.5f + 0.25f * float(k)), kSpacing + 8 * k});
    stores.push_back({float_bits(2.0f + 0.5f * float(k)), kSpacing + 8 * k + 4});
  }
  const u32 pair = u32(kLayoutModels[0]) << 16 | kLayoutModels[1];
  for (u32 k = 0; k < 5; ++k) stores.push_back({pair, kStripModels + 4 * k});
  for (u32 k = 0; k < 8; ++k) stores.push_back({pair, kRingModels + 4 * k});
  return stores;
}

u32 put_stores(guest_image& img, u32 at, const std::vector<store>& stores) {
  for (const store& s : stores) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, s[0]);
    img.w32(at + 8, s[1]);
    at += 12;
  }
  img.w32(at, kScriptEnd);
  return at + 4;
}

}  // namespace

// The third course: the layout's data, the helper that runs the mode-0
// reset, its end, the mode-2 reset, the scene entry and the strip row.
u32 put_layout_course(guest_image& img, u32 at) {
  at = put_stores(img, at, layout_stores()) - 4;  // on over its end
  const u32 resetter = img.alloc(12);
  img.w32(resetter + 0, (u32(kResetterId) << 16) | command(img, kNoOp));
  img.w32(resetter + 4, command(img, kCallShort));
  img.w32(resetter + 8, kResetZero);
  img.w32(at + 0, command(img, kCreateList));
  img.w32(at + 4, key_list(img, {resetter}));
  img.w32(at + 8, command(img, kWaitFrames, kResetFrames << 16));
  img.w32(at + 12, command(img, kEndObject));
  img.w32(at + 16, resetter);
  img.w32(at + 20, command(img, kCallShort));
  img.w32(at + 24, kResetTwo);
  at = put_stores(img, at + 28, {{kLayoutScene, kSceneRoutines + 4 * 0}}) - 4;
  img.w32(at + 0, command(img, kCallShort));
  img.w32(at + 4, kStripRow);
  img.w32(at + 8, kScriptEnd);
  return at + 12;
}
constexpr u32 kLayoutCourseBytes = 12 * 98 + 4 * 13;

// The fourth course (three coins added in the game): the fixed-place
// object, made in the game.
u32 put_fixed_place_course(guest_image& img, u32 at) {
  img.w32(at + 0, command(img, kCallShort));
  img.w32(at + 4, kFixedPlace);
  img.w32(at + 8, kScriptEnd);
  return at + 12;
}
constexpr u32 kFixedPlaceCourseBytes = 12;

u32 put_attract_road(guest_image& img) {
  std::vector<store> course = kFirstCourse;
  for (const store& s : message_stores(img)) course.push_back(s);
  const u32 first = 12 * u32(course.size()) + 4, second = 12 * u32(kSecondCourse.size()) + 4 + 12;
  const u32 s = img.alloc(28 + first + second + 12 + kLayoutCourseBytes + kFixedPlaceCourseBytes);
  img.w32(s + 0, (u32(kRoadId) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kWaitFrames, kChoiceWait << 16));
  img.w32(s + 8, command(img, kLoadWord));  // register 0
  img.w32(s + 12, kCoinsCounted);
  img.w32(s + 16, command(img, kCompare));
  img.w32(s + 20, kFirstCourseCoins);
  // More coins than the first course's: over the first course's stores.
  img.w32(s + 24, (u32(u16(first / 4)) << 16) | (kGreater << 8) | kBranch);
  const u32 at = put_stores(img, s + 28, course);
  // More coins than the second course's: over its stores.
  img.w32(at + 0, command(img, kCompare));
  img.w32(at + 4, kFirstCourseCoins + 1);
  img.w32(at + 8, (u32(u16((12 * kSecondCourse.size() + 4) / 4)) << 16) | (kGreater << 8) | kBranch);
  const u32 third = put_stores(img, at + 12, kSecondCourse);
  // More coins than the third course's: over it.
  img.w32(third + 0, command(img, kCompare));
  img.w32(third + 4, kFirstCourseCoins + 2);
  const u32 fourth = put_layout_course(img, third + 12);
  img.w32(third + 8, (u32(u16((fourth - (third + 12)) / 4)) << 16) | (kGreater << 8) | kBranch);
  const u32 end = put_fixed_place_course(img, fourth);
  if (end > s + 28 + first + second + 12 + kLayoutCourseBytes + kFixedPlaceCourseBytes) std::abort();
  return key_list(img, {s});
}

}  // namespace demo
