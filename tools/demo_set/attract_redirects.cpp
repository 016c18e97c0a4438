// The attract road (a game started after ten coins): the handlers' gate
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
#include <array>
#include <cstring>
#include <vector>

#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kNoOperation = 0x800B751Cu;  // carries the object's id in its upper half
constexpr u32 kWaitFrames = 0x800BA850u;   // waits the frames in its upper half
constexpr u32 kLoadWord = 0x800B7DE4u;     // register (bits 12-15) := the word at the address in word 1
constexpr u32 kCompare = 0x800B8D7Cu;      // the register's flags against the immediate in word 1
constexpr u32 kStoreWord = 0x800B7E88u;    // the word at the address in word 2 := word 1
constexpr u32 kBranch = 0x02, kGreater = 14;
constexpr u32 kCoinsCounted = 0x802F3D24u;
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
constexpr const char* kMessageTexts[9] = {"FREE PLAY", "CREDIT ", "Credits ", "PRESS START", "INSERT ",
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

u32 put_attract_road(guest_image& img) {
  std::vector<store> course = kFirstCourse;
  for (const store& s : message_stores(img)) course.push_back(s);
  const u32 first = 12 * u32(course.size()) + 4, second = 12 * u32(kSecondCourse.size()) + 4;
  const u32 s = img.alloc(28 + first + second);
  img.w32(s + 0, (u32(kRoadId) << 16) | command(img, kNoOperation));
  img.w32(s + 4, command(img, kWaitFrames, kChoiceWait << 16));
  img.w32(s + 8, command(img, kLoadWord));  // register 0
  img.w32(s + 12, kCoinsCounted);
  img.w32(s + 16, command(img, kCompare));
  img.w32(s + 20, kFirstCourseCoins);
  // More coins than the first course's: over the first course's stores.
  img.w32(s + 24, (u32(u16(first / 4)) << 16) | (kGreater << 8) | kBranch);
  put_stores(img, put_stores(img, s + 28, course), kSecondCourse);
  return key_list(img, {s});
}

}  // namespace demo
