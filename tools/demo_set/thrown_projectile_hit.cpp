// The thrown projectile as a target: the sphere descriptor every projectile
// of the launcher names (its hit-test word is the sphere test) and the
// points of the player action its hit runs (kind 0 of the kind-indexed
// score table).
//
// The stage's launch stubs throw at the shooters' action point, (2048,
// -8192, 8192) from the part at the world's origin, with no lift: the
// flight time is sqrt(2 x 8192 / 8) = 45.25 frames, but the launcher's time
// factor 1 leaves the horizontal speeds (the distance shifted left by 8
// over that time) at 11,585 and 46,341 units a frame, so that its first
// step carries it to (11585, -8, 46340). Its flags carry the deferred
// release, which the stage's zero-operand object of the deferred-release
// command turns into a release on every pass: the projectile lives from the
// pass that throws it to the next. Within that frame, a shot at the
// picture's centre passes some 6,750 units from it; the sphere's radius
// 0x2000 takes that in. Its hit code 0x0001: class 0, the first hit-effect
// wrapper (with no anchor: the effect has no parent). The radius, the code
// and the points are this set's own choices (they come with a ROM set).
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {

constexpr u32 kProjectileSphere = 0x802C2F00u;  // radius, hit code
constexpr s16 kRadius = 0x2000;
constexpr u16 kCode = 0x0001;
// The kind-indexed score table: 8 bytes per kind, the points in the
// halfword before the entry's word, the word non-zero when the event counts
// toward a run. The projectile's action is kind 0: 50 points, not counted.
constexpr u32 kKindPoints = 0x8024095Au, kKindCounts = 0x8024095Cu;
constexpr s16 kPoints = 50;

}  // namespace

void put_thrown_projectile_target(guest_image& img) {
  img.w16(kProjectileSphere, u16(kRadius));
  img.w16(kProjectileSphere + 2, kCode);
  img.w16(kKindPoints, u16(kPoints));
  img.w32(kKindCounts, 0);
}

}  // namespace demo
