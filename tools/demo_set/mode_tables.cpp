// The top-level mode table: the routine the main loop runs once a frame for
// each value of the mode word. Which entry leads where comes with a ROM set;
// the entries here are those the routines themselves imply (a set-up that
// stores mode n + 1 and runs its step, the modes the screens hand over to).
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kModeTable = 0x8022A170u;
constexpr struct {
  u32 mode, routine;
} kModes[] = {
    {0x00, 0x80009A90u},  // countdown until the sound CPU runs: set-up
    {0x01, 0x80009AD8u},  // ... its frames, then mode 2
    {0x02, 0x80017664u},  // after the countdown and after test mode: the set-up mode's entry
    {0x05, 0x80012CB0u},  // game set-up after the screen sequence (exit code other than 3)
    {0x06, 0x80012EE4u},  // a frame of a running game (the set-up selects it)
    // Exit code 3 comes only with the link decision for linked play with
    // reception; the linked start then asks the other cabinet for its game
    // and falls back to mode 5 when the link is not in linked play.
    {0x07, 0x80017110u},  // the linked start after a linked decision (exit code 3)
    {0x08, 0x80017250u},  // its opening's frames (the start selects 8 and runs one)
    {0x0A, 0x80017664u},  // entry of the set-up mode (screens before a game)
    {0x0B, 0x800178D0u},  // the set-up mode's frames
    {0x0C, 0x80017860u},  // entry of the screen-sequence mode
    {0x0D, 0x800183E0u},  // the screen-sequence mode's frames
    {0x0E, 0x800210D0u},  // a game start: the screen sequence's start
    {0x0F, 0x8002127Cu},  // the screen sequence's frames
    {0x10, 0x800213D4u},  // the screen sequence's second mode
    {0x11, 0x80015AE8u},  // the word in 3D letters after a game: set-up
    {0x12, 0x80015958u},  // ... its frames
    {0x13, 0x8001541Cu},  // panel screen after a play: set-up
    {0x14, 0x80015550u},  // ... its frames
    {0x15, 0x800155ECu},  // second panel screen: set-up
    {0x16, 0x80015710u},  // ... its frames
    {0x17, 0x800238FCu},  // the name entry after a ranked game: its start
    {0x18, 0x800237F4u},  // ... its frames
    {0x40, 0x8000FE58u},  // test mode: the test menu's page dispatcher
    {0x42, 0x80010388u},  // the settings page's mode: the settings editor's start stores it
};
}  // namespace

void put_mode_tables(guest_image& img) {
  for (const auto& m : kModes) img.w32(kModeTable + 4 * m.mode, m.routine);
}

}  // namespace demo
