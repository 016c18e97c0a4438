// The particle table's road: a game started after exactly fifteen coins (the
// handlers' road's gate sends such a game here instead of to its own
// objects) brings in one object that marks entries of the effect particle
// table in use, has the routine that frees the whole table called through
// the script's short routine-call command, and copies what the entries hold
// right after into its registers, all in one pass of its script (so that no
// draw pass of the table comes in between); and a second object that does
// the same with the game-state block's two partial resets. The values (the
// ids, the marks, the wait) are this set's own choices.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kFrameCounter = 0x802CED10u;  // the main loop's pass counter

constexpr u32 kObjectId = 790;
constexpr u32 kStartWait = 120;  // frames before the marks, the game in play by then

// The effect particle table: 64 entries of 28 bytes; an entry is in use
// while its first halfword is non-zero.
constexpr u32 kParticles = 0x80339B10u, kParticleSize = 28;
constexpr u32 kFreeAll = 0x800961F8u;

// The marks: entries 0, 31 and 63 (the last), a positive, a negative and a
// positive first halfword, each with its second halfword; and the words +24
// of entry 63. R0-R3 hold the four words as stored, R4-R7 the same words
// after the routine.
struct mark {
  u32 at;
  u32 value;
};
constexpr mark kMarks[4] = {{kParticles + 0 * kParticleSize, 0x00035A5Au},
                            {kParticles + 31 * kParticleSize, 0x80001234u},
                            {kParticles + 63 * kParticleSize, 0x7FFF4321u},
                            {kParticles + 63 * kParticleSize + 24, 0x11223344u}};

// The game-state block's two partial resets, called by a second object
// (id 791) in one pass: the clear of its first 32 bytes, then the setter of
// its fields from 0x802F4020 on. R7 holds the word 0x802F4050 as found (its
// first byte is the block's last), the marks are stored in the block only;
// R0-R2 hold 0x802F4000, 0x802F401C and 0x802F4020 after the clear, R3-R6
// 0x802F4020, 0x802F404C, 0x802F4048 and 0x802F4050 after the setter.
constexpr u32 kResetsId = 791;
constexpr u32 kClearStart = 0x800B5514u, kSetFields = 0x800B5538u;
constexpr u32 kBlockMarks[][2] = {{0xA1B2C3D4u, 0x802F4000u},
                                  {0x5A5A5A5Au, 0x802F401Cu},
                                  {0x13572468u, 0x802F4020u},
                                  {0x11112222u, 0x802F4048u},
                                  {0x12345678u, 0x802F404Cu}};
constexpr u32 kAfterClear[3] = {0x802F4000u, 0x802F401Cu, 0x802F4020u};
constexpr u32 kAfterSet[4] = {0x802F4020u, 0x802F404Cu, 0x802F4048u, 0x802F4050u};

u32 put_block_resets(guest_image& img) {
  std::vector<u32> w;
  const auto copy = [&](u32 reg, u32 from) { w.insert(w.end(), {command(img, kLoadWord, reg << 12), from}); };
  w.insert(w.end(), {command(img, kLoadWord, kResetsId << 16 | 7u << 12), 0x802F4050u});
  w.push_back(command(img, kWaitFrames, kStartWait << 16));
  for (const auto& m : kBlockMarks) w.insert(w.end(), {command(img, kStoreWord), m[0], m[1]});
  w.insert(w.end(), {command(img, kCallShort), kClearStart});
  for (u32 k = 0; k < 3; ++k) copy(k, kAfterClear[k]);
  w.insert(w.end(), {command(img, kCallShort), kSetFields});
  for (u32 k = 0; k < 4; ++k) copy(k + 3, kAfterSet[k]);
  w.push_back(wait_here());
  const u32 s = img.alloc(4 * u32(w.size()));
  for (u32 i = 0; i < w.size(); ++i) img.w32(s + 4 * i, w[i]);
  return s;
}

}  // namespace

u32 put_particle_table_clear(guest_image& img) {
  const u32 resets = put_block_resets(img);
  std::vector<u32> w;
  const auto copy = [&](u32 reg, u32 from) { w.insert(w.end(), {command(img, kLoadWord, reg << 12), from}); };
  // The first word's upper half is the object's id; it copies the pass
  // counter into R0 only to be overwritten below.
  w.insert(w.end(), {command(img, kLoadWord, kObjectId << 16), kFrameCounter});
  w.push_back(command(img, kWaitFrames, kStartWait << 16));
  for (const mark& m : kMarks) w.insert(w.end(), {command(img, kStoreWord), m.value, m.at});
  for (u32 k = 0; k < 4; ++k) copy(k, kMarks[k].at);
  w.insert(w.end(), {command(img, kCallShort), kFreeAll});
  for (u32 k = 0; k < 4; ++k) copy(k + 4, kMarks[k].at);
  w.push_back(wait_here());
  const u32 s = img.alloc(4 * u32(w.size()));
  for (u32 i = 0; i < w.size(); ++i) img.w32(s + 4 * i, w[i]);
  return key_list(img, {s, resets});
}

}  // namespace demo
