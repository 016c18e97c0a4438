// The chain-spawning carrier of the stage's second road: one object of a
// one-record type whose handler is the carried-object handler that spawns,
// on its first run, a chain of kind-14 followers below it; and the single
// floats the followers read: those of their start (the spread of a member's
// starting point around the carrier and the sine table's scale) and of their
// step (the aim, thrust, partner pull, damping and the turn of radians into
// 16-bit angles). The members' starting directions come from two byte
// tables inside the random table, which the set leaves 0 (elevation
// -0x4000, azimuth 0: every member starts out on -x). The values are this
// set's own choices (they come with a ROM set): a member's starting point
// lies 400 + 200 m units out, the sine table's Q14 entries scaled to 1; a
// follower moves one unit a step per unit of velocity, damped to seven
// eighths a step, and turns by the program's rule toward its velocity
// (32,768 over pi a radian, the unsigned conversion's threshold 2^31).
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kMovePosition = 0x800BA4A0u;  // relative position moved by words +4, +8, +12
constexpr u32 kSetCounter = 0x800B8274u;    // a counter := word +4
constexpr u32 kByteCounter = 0x1000u;       // ... the byte counter
// Six followers: three pairs, the first on the carrier, the second on
// member 0, the third on member 1.
constexpr u32 kChainLength = 6;
constexpr u32 kChainCarrier = 0x801066E4u;
constexpr u16 kCarrierModel = 0x58;
constexpr u32 kCarrierType = 510;
constexpr s32 kCarrierPosition[3] = {-3000, 1500, 4000};
constexpr s32 kCarrierStep[3] = {7, -5, 3};  // a frame

// The followers' single floats, from 0x802C2204 on: the step's then the
// start's.
constexpr u32 kFollowerFloats = 0x802C2204u;
constexpr float kPi = 3.14159265f;
constexpr float kFloats[] = {
    16.0f,            // 0x802C2204: the distance to the target divided by it
    3.0f,             // 0x802C2208: thrust along the target direction, key frames 4-7
    1.0f,             // 0x802C220C: x of the partner direction when the partner is on top
    0.25f,            // 0x802C2210: squared partner distance (in 12,800ths) below which the pull is fixed
    -2.0f,            // 0x802C2214: the fixed pull, away from the partner
    -1.0f,            // 0x802C2218: the far pull's numerator (away from the partner)
    4.0f,             // 0x802C221C: its divisor
    1.0f,             // 0x802C2220: position change per unit of velocity
    0.875f,           // 0x802C2224: damping
    32768.0f,         // 0x802C2228: pitch: radians times this
    kPi,              // 0x802C222C: divided by this
    2147483648.0f,    // 0x802C2230: the unsigned conversion's threshold
    32768.0f,         // 0x802C2234: heading: radians times this
    kPi,              // 0x802C2238: divided by this
    2147483648.0f,    // 0x802C223C: the unsigned conversion's threshold
    200.0f,           // 0x802C2240: the spread per member number
    400.0f,           // 0x802C2244: the spread of member 0
    1.0f / 16384.0f,  // 0x802C2248: the sine table's Q14 entries scaled to 1
};

}  // namespace

u32 put_carrier_chain_object(guest_image& img) {
  for (u32 i = 0; i < sizeof kFloats / sizeof kFloats[0]; ++i) img.wf(kFollowerFloats + 4 * i, kFloats[i]);
  one_record_type(img, kCarrierType, kCarrierModel, kChainCarrier);
  // Activate (the type is also its id), set the byte counter (the chain's
  // length less 2), place, then move by the step every frame: the
  // followers chase a carrier that moves on all three axes, so that no
  // component of their velocities dies away.
  const u32 s = img.alloc(56);
  img.w32(s + 0, command(img, kActivate, kCarrierType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kSetCounter, kByteCounter));
  img.w32(s + 12, kChainLength - 2);
  img.w32(s + 16, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 20 + 4 * k, u32(kCarrierPosition[k]));
  img.w32(s + 32, command(img, kMovePosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 36 + 4 * k, u32(kCarrierStep[k]));
  img.w32(s + 48, command(img, kWaitFrames, 1u << 16));
  // Back to the move: the branch of wait_here with an offset of six words
  // back from the word after it.
  img.w32(s + 52, u32(u16(-6)) << 16 | (wait_here() & 0xFFFFu));
  return s;
}

}  // namespace demo
