// The flow calls' road: game-flow routines that only a routine address of
// the program data leads to, called by objects' scripts in a game started
// after exactly twenty coins (the handlers' road's gate sends such a game
// here instead of to its own objects). The values (ids, marks, frame
// counts, waits) are this set's own choices (they come with a ROM set).
//
// Each object is of the default handler and never activated; its id is
// the upper half of its first command word. The routine calls pass a0 =
// the object's body (the long form a1 and a2 from the command's words 2
// and 3); a routine answering non-zero takes the script on to its next
// command within the same pass, so a script can change a game word the
// running game needs, read it and put it back before anything else of the
// frame reads it.
//
// The mode steppers: the four routines that step the top-level mode word
// and the four that set it to 3, each called between a copy of the mode
// word (register 7) and its restore; what each left goes into registers
// 0-3 of one of two objects.
//
// The hand-over: its step, with the state word on an entry of the state
// table the script fills with the hand-over's start (and puts back), and
// the play-end mode step on the same entry, which on the start's non-zero
// answer selects mode 10 (read, then put back); the leave of linked play
// between copies of the link words it writes (put back); and the start
// alone, on marks the script stores first.
//
// The demo sound silencing, between copies of the sound enable halfword's
// word (put back), on a demo sound state the script sets: the set's
// demo-sound setting is off, so it stops the music and the sounds and
// clears the enable halfword and the demo sound state.
//
// The player-record routines through the per-frame routine table: an
// object stores each, one after the other, into the entry the
// per-frame-routine command reads, registers it for this cabinet's player
// record (a0 = the record) for one frame, waits, copies what it changed,
// and at the end puts the table's own entry back: the reload step on a
// gun of four shots, the leave exit on a timed state of five frames, the
// continue exit on a life count of seven and the continued-game bit clear;
// and, by an object of its own near the run's end, the finish of the
// record's node on request.
//
// The bookkeeping saves: once the continue exit (which saves the first
// block itself) is over, marks in the ranges of the second and third
// backup blocks, the save of all four blocks, other marks, then the save
// of the first block; the play record's frames and the running frame
// count are copied at the two saves.
//
// The screen fades: the delayed rising fade and the falling fade's twin,
// called with frame counts and a delay from the command, their state words
// copied at the call and ten frames later, with the pass counter.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kThisPlayer = 0x100u;         // the command's bit 8: this cabinet's player record
constexpr u32 kFrameCounter = 0x802CED10u;  // the main loop's pass counter
constexpr u32 kTopMode = 0x802CED8Cu;

// The ids (910-919) and the frames each object waits before its calls.
constexpr u32 kModesId = 910, kHandoverId = 911, kLeaveId = 912, kSilenceId = 913, kPlayerId = 914, kSavesId = 915,
              kRiseId = 916, kFallId = 917, kMoreModesId = 918, kFinishId = 919;
constexpr u32 kModesWait = 10, kHandoverWait = 20, kLeaveWait = 30, kSilenceWait = 40, kPlayerWait = 100,
              kSavesWait = 200, kFadesWait = 250, kFinishWait = 520;

// The mode steppers, in the order called, four by each of two objects.
constexpr u32 kModeSteppers[8] = {0x8008C280u, 0x8008C298u, 0x8008C2ACu, 0x8008C2C4u,
                                  0x8008C2D8u, 0x8008C2F0u, 0x8008C304u, 0x8008C31Cu};

// The hand-over.
constexpr u32 kHandoverStep = 0x80015164u, kHandoverStart = 0x80014E3Cu, kHandoverLeave = 0x80014E10u;
constexpr u32 kPlayEndStep = 0x800157D0u;
constexpr u32 kStates = 0x8022A750u;  // the state table
constexpr u32 kBorrowedState = 3;     // an entry the set leaves free
constexpr u32 kStateWord = 0x802CE844u, kCounter = 0x802CE848u, kOverFlag = 0x802CE834u;
constexpr u32 kLinkMode = 0x802F3FD0u, kLinkTimeout = 0x802F3FD8u, kFlagBytes = 0x802F3FFCu;
constexpr u32 kCounterMarks[3] = {5, 7, 77};
constexpr u32 kLinkedMode = 2, kRunningTimeout = 5, kFlagBit0 = 0x01000000u;  // bit 0 of the flag byte
constexpr u32 kStateMark = 9;

// The demo sound silencing.
constexpr u32 kSilence = 0x80017598u;
constexpr u32 kSoundEnableWord = 0x802CEFC4u;  // the enable halfword in its upper half
constexpr u32 kDemoSoundWord = 0x802CE8B4u;    // the demo sound state in its upper half
constexpr u32 kDemoSoundOn = 2;
constexpr u32 kMusicWord = 0x802CEB38u;  // the wanted music track in its lower half
constexpr u32 kWantedTrack = 0x0123;

// The player-record routines.
constexpr u32 kFrameRoutines = 0x80240CE8u;
constexpr u32 kEntry = 3;               // the table entry the road borrows
constexpr u32 kEntryOwn = 0x800A8618u;  // what the set keeps there
constexpr u32 kPlayer0 = 0x802F4060u;
constexpr u32 kReload = 0x80012F80u, kLeaveExit = 0x80016AE4u, kContinueExit = 0x80016A50u;
constexpr u32 kFinish = 0x80013FA8u;
constexpr u32 kAfterEach = 15;  // frames waited after each registration
constexpr u32 kShotsWord = kPlayer0 + 0x39C, kTimedWord = kPlayer0 + 0x3A4, kLivesWord = kPlayer0 + 0x3A0;
constexpr u32 kFlags = kPlayer0 + 0x370;
constexpr u32 kShotsBefore = 4, kTimedBefore = 5, kLivesBefore = 7;
constexpr u32 kContinuedBit = 0x1000u << 16;  // bit 12 of the halfword +0x39C

// The bookkeeping saves.
constexpr u32 kSaveAll = 0x800124F4u, kSaveFirst = 0x8001257Cu;
constexpr u32 kSecondBlockMark = 0x802F3E80u, kThirdBlockMark = 0x802F3F00u;
constexpr u32 kMarksSaved[2] = {0x5A6B7C8Du, 0x13572468u}, kMarksAfter[2] = {0x0F1E2D3Cu, 0x24681357u};
constexpr u32 kRecordFrames = 0x802F3FB0u, kRunningFrames = 0x802F3D34u;

// The screen fades.
constexpr u32 kRiseDelayed = 0x80091764u, kFallTwin = 0x80091970u;
constexpr u32 kRiseFrames = 30, kRiseDelay = 50, kFallFrames = 200, kFadeWait = 10;
constexpr u32 kFadeWords[5] = {0x802CEA90u, 0x802CEA94u, 0x802CEA98u, 0x802CEAACu,
                               0x802CEAA8u};  // colour, level, step, delay, limit

// A script being written, word by word.
struct script {
  guest_image& img;
  std::vector<u32> w;

  void load(u32 reg, u32 from, u32 id = 0) { w.insert(w.end(), {command(img, kLoadWord, id << 16 | reg << 12), from}); }
  void store(u32 value, u32 to) { w.insert(w.end(), {command(img, kStoreWord), value, to}); }
  void store_register(u32 reg, u32 to) { w.insert(w.end(), {command(img, kStoreRegister, reg << 16), to}); }
  void and_with(u32 reg, u32 mask) { w.insert(w.end(), {command(img, kAndImmediate, reg << 12), mask}); }
  void or_with(u32 reg, u32 bits) { w.insert(w.end(), {command(img, kOrImmediate, reg << 12), bits}); }
  void wait(u32 frames) { w.push_back(command(img, kWaitFrames, frames << 16)); }
  void call(u32 routine, u32 a1 = 0, u32 a2 = 0) {
    w.insert(w.end(), {command(img, kCallLong), routine, a1, a2});  // condition 0: always
  }
  // The upper (or lower) half of the word at `at` := `value`, through
  // register `reg`, which keeps the word.
  void set_half(u32 reg, u32 at, u32 value, bool upper) {
    load(reg, at);
    and_with(reg, upper ? 0x0000FFFFu : 0xFFFF0000u);
    or_with(reg, upper ? value << 16 : value);
    store_register(reg, at);
  }
  // `routine` into the borrowed entry of the per-frame routine table, and
  // registered for this cabinet's player record for one frame.
  void frame_routine(u32 routine) {
    store(routine, kFrameRoutines + 4 * kEntry);
    w.push_back(command(img, kFrameRoutine, (kEntry << 14 | 1u) << 16 | kThisPlayer));
  }
  u32 put() {
    w.push_back(wait_here());
    const u32 s = img.alloc(4 * u32(w.size()));
    for (u32 i = 0; i < w.size(); ++i) img.w32(s + 4 * i, w[i]);
    return s;
  }
};

// R7 := the mode word; four steppers from `first`, each called, what it
// left copied into R0-R3 and the mode word put back.
u32 put_mode_steppers(guest_image& img, u32 id, u32 first) {
  script s{img, {}};
  s.load(7, kTopMode, id);
  s.wait(kModesWait);
  s.load(7, kTopMode);
  for (u32 k = 0; k < 4; ++k) {
    s.call(kModeSteppers[first + k]);
    s.load(k, kTopMode);
    s.store_register(7, kTopMode);
  }
  return s.put();
}

u32 put_handover(guest_image& img) {
  script s{img, {}};
  s.load(7, kStates + 4 * kBorrowedState, kHandoverId);
  s.wait(kHandoverWait);
  // The step on the borrowed entry, which names the start: R0, R1 := the
  // state word and the counter it left.
  s.load(7, kStates + 4 * kBorrowedState);
  s.store(kHandoverStart, kStates + 4 * kBorrowedState);
  s.store(kBorrowedState, kStateWord);
  s.store(kCounterMarks[0], kCounter);
  s.call(kHandoverStep);
  s.load(0, kStateWord);
  s.load(1, kCounter);
  // The play-end step on the same entry: R2, R3 := the state word and the
  // counter, R5 := the mode word it selected; the mode word back from R4.
  s.store(kBorrowedState, kStateWord);
  s.store(kCounterMarks[1], kCounter);
  s.load(4, kTopMode);
  s.call(kPlayEndStep);
  s.load(5, kTopMode);
  s.store_register(4, kTopMode);
  s.load(2, kStateWord);
  s.load(3, kCounter);
  s.store_register(7, kStates + 4 * kBorrowedState);
  // The start alone on other marks, read at the run's end.
  s.wait(1);
  s.store(kStateMark, kStateWord);
  s.store(kCounterMarks[2], kCounter);
  s.call(kHandoverStart);
  return s.put();
}

// The leave of linked play: R0-R2 := the link mode, the link timeout and
// the flag bytes' word before; within the same pass the link words as a
// linked play leaves them (mode 2, a running timeout, bit 0 of the flag
// byte) and the over flag cleared; the leave; R3-R6 := the over flag, the
// link mode, the link timeout and the flag bytes after; the three words
// put back.
u32 put_leave(guest_image& img) {
  script s{img, {}};
  s.load(0, kLinkMode, kLeaveId);
  s.wait(kLeaveWait);
  s.load(0, kLinkMode);
  s.load(1, kLinkTimeout);
  s.load(2, kFlagBytes);
  s.store(kLinkedMode, kLinkMode);
  s.store(kRunningTimeout, kLinkTimeout);
  s.load(3, kFlagBytes);
  s.or_with(3, kFlagBit0);
  s.store_register(3, kFlagBytes);
  s.store(0, kOverFlag);
  s.call(kHandoverLeave);
  s.load(3, kOverFlag);
  s.load(4, kLinkMode);
  s.load(5, kLinkTimeout);
  s.load(6, kFlagBytes);
  s.store_register(0, kLinkMode);
  s.store_register(1, kLinkTimeout);
  s.store_register(2, kFlagBytes);
  return s.put();
}

// The demo sound silencing: R0, R1 := the enable halfword's and the demo
// sound state's words before; the demo sound state 2 (on), so that the
// silencing also stops the music and the sounds; a wanted music track
// (R4 := its word); R2, R3, R5 := the three words after; the enable word
// put back.
u32 put_silence(guest_image& img) {
  script s{img, {}};
  s.load(0, kSoundEnableWord, kSilenceId);
  s.wait(kSilenceWait);
  s.load(0, kSoundEnableWord);
  s.set_half(1, kDemoSoundWord, kDemoSoundOn, true);
  s.set_half(4, kMusicWord, kWantedTrack, false);
  s.call(kSilence);
  s.load(2, kSoundEnableWord);
  s.load(3, kDemoSoundWord);
  s.load(5, kMusicWord);
  s.store_register(0, kSoundEnableWord);
  return s.put();
}

u32 put_player_routines(guest_image& img) {
  script s{img, {}};
  const auto once = [&](u32 routine) {
    s.frame_routine(routine);
    s.wait(kAfterEach);
  };
  s.load(7, kFrameCounter, kPlayerId);
  s.wait(kPlayerWait);
  // The reload step on four shots: R0 := the shots' word before, R1 after.
  s.set_half(0, kShotsWord, kShotsBefore, false);
  once(kReload);
  s.load(1, kShotsWord);
  // The leave exit on a timed state of five frames (bit 11 clear): R2 :=
  // that word and R3 the flags, after.
  s.set_half(2, kTimedWord, kTimedBefore, true);
  once(kLeaveExit);
  s.load(2, kTimedWord);
  s.load(3, kFlags);
  // The continue exit on seven lives, the continued-game bit clear: R4,
  // R5 := the lives' and the shots' words before, R6 the lives' word
  // after (the shots' word at the run's end).
  s.set_half(4, kLivesWord, kLivesBefore, true);
  s.load(5, kShotsWord);
  s.and_with(5, ~kContinuedBit);
  s.store_register(5, kShotsWord);
  once(kContinueExit);
  s.load(6, kLivesWord);
  s.store(kEntryOwn, kFrameRoutines + 4 * kEntry);
  return s.put();
}

// The saves: marks, R0 := the play record's frames, the save of all four
// blocks, other marks, R1 := the running frame count, the first block's
// save.
u32 put_saves(guest_image& img) {
  script s{img, {}};
  s.load(7, kFrameCounter, kSavesId);
  s.wait(kSavesWait);
  s.store(kMarksSaved[0], kSecondBlockMark);
  s.store(kMarksSaved[1], kThirdBlockMark);
  s.load(0, kRecordFrames);
  s.call(kSaveAll);
  s.store(kMarksAfter[0], kSecondBlockMark);
  s.store(kMarksAfter[1], kThirdBlockMark);
  s.load(1, kRunningFrames);
  s.call(kSaveFirst);
  return s.put();
}

// The fades: R7 := the pass counter; the rising fade after a delay; R0-R4
// := its colour, level, step, delay and limit; ten frames on, R5, R6 :=
// its delay and level. Then the same words of the falling twin into the
// registers of the second object.
u32 put_rise(guest_image& img) {
  script s{img, {}};
  s.load(7, kFrameCounter, kRiseId);
  s.wait(kFadesWait);
  s.call(kRiseDelayed, kRiseFrames, kRiseDelay);
  for (u32 k = 0; k < 5; ++k) s.load(k, kFadeWords[k]);
  s.wait(kFadeWait);
  s.load(5, kFadeWords[3]);
  s.load(6, kFadeWords[1]);
  return s.put();
}

// The falling twin, once the rising fade's copies are taken: R7 := the pass
// counter at the call; R0-R4 as above; R5, R6 := the level and the pass
// counter ten frames on.
u32 put_fall(guest_image& img) {
  script s{img, {}};
  s.load(7, kFrameCounter, kFallId);
  s.wait(kFadesWait + kFadeWait + 5);
  s.load(7, kFrameCounter);
  s.call(kFallTwin, kFallFrames);
  for (u32 k = 0; k < 5; ++k) s.load(k, kFadeWords[k]);
  s.wait(kFadeWait);
  s.load(5, kFadeWords[1]);
  s.load(6, kFrameCounter);
  return s.put();
}

// The finish on request, last (it moves the record on to its next node):
// R0, R1 := the record's node id word and flags before; registered for one
// frame; R2, R3 after; the table's own entry back.
u32 put_finish(guest_image& img) {
  script s{img, {}};
  s.load(7, kFrameCounter, kFinishId);
  s.wait(kFinishWait);
  s.load(0, kPlayer0 + 0x35C);
  s.load(1, kFlags);
  s.frame_routine(kFinish);
  s.wait(1);
  s.load(2, kPlayer0 + 0x35C);
  s.load(3, kFlags);
  s.store(kEntryOwn, kFrameRoutines + 4 * kEntry);
  return s.put();
}

}  // namespace

u32 put_flow_calls(guest_image& img) {
  return key_list(img, {put_mode_steppers(img, kModesId, 0), put_mode_steppers(img, kMoreModesId, 4), put_handover(img),
                        put_leave(img), put_silence(img), put_player_routines(img), put_saves(img), put_rise(img),
                        put_fall(img), put_finish(img)});
}

}  // namespace demo
