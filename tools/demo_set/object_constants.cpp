// The single-precision constants the stage objects' routines read: the
// scale that turns a Q14 matrix element into a factor, the three constants
// of each conversion of an arctangent into a 16-bit angle (angle x Ka / Kb,
// less Kc from Kc on), and the view parameters' divisors and link scale.
// Their values come with a ROM set; this set keeps the maths library's unit,
// radians: Ka / Kb = 32768 / pi turns a half turn into 0x8000, and Kc = 2^31
// is the compiler's single-to-unsigned bound, which no angle reaches; the
// view parameters count in 256ths.
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr float kQ14 = 1.0f / 16384.0f;
constexpr float kHalfTurn = 32768.0f;
constexpr float kPi = 3.14159274f;  // pi rounded to single
constexpr float kUnsignedBound = 2147483648.0f;
constexpr float kViewUnit = 256.0f;
constexpr float kShotSpeed = 256.0f, kGravity = 8.0f;

// `n` conversions of three constants each from `first` on.
void conversions(guest_image& img, u32 first, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    img.wf(first + 12 * i, kHalfTurn);
    img.wf(first + 12 * i + 4, kPi);
    img.wf(first + 12 * i + 8, kUnsignedBound);
  }
}

}  // namespace

void put_object_constants(guest_image& img) {
  // The frame sources of the default handler and of the track objects (a
  // bound or carrying object, a reference part): the scale, then five
  // conversions each.
  for (u32 source : {0x802BFA70u, 0x802BFAB0u, 0x802C0010u, 0x802C0050u}) {
    img.wf(source, kQ14);
    conversions(img, source + 4, 5);
  }
  // The track objects' local angles.
  conversions(img, 0x802BFFD4u, 5);
  // The breakaway pieces' three conversions each.
  for (u32 member : {0x802C1DDCu, 0x802C1E0Cu, 0x802C1E3Cu, 0x802C1E6Cu}) conversions(img, member, 3);
  // The orientation solver's five conversions and its scale; the matrix
  // product's scale.
  conversions(img, 0x802BFB18u, 5);
  img.wf(0x802BFB54u, kQ14);
  img.wf(0x802BFB58u, kQ14);
  // The loose pieces' heading (a 16-bit angle times pi / 32768) for their
  // spawner and the two track-driven part routines, with those routines'
  // matrix scales.
  for (u32 heading : {0x802C026Cu, 0x802C0288u, 0x802C0294u}) {
    img.wf(heading, kPi);
    img.wf(heading + 4, kHalfTurn);
  }
  img.wf(0x802C0284u, kQ14);
  img.wf(0x802C0290u, kQ14);
  // The view parameters: the segment lists' and the two goals' divisors,
  // and the scale of their values in the link message.
  for (u32 divisor : {0x802C15F0u, 0x802C15F4u, 0x802C15F8u}) img.wf(divisor, kViewUnit);
  img.wf(0x802C14C0u, kViewUnit);
  // The shots: the aimed shot's distance a frame and its pitch and heading
  // conversions; the thrown projectiles' gravity (units a frame, each
  // frame), bounce and damping, and the launcher's terms of the same
  // gravity g: the lift factor 2g, the descent divisor g, the rise factor
  // 1/g, a least flight time of one frame, the time factor 1, the heading's
  // conversion and the spin rate (angle units a frame).
  img.wf(0x802C0DD8u, kShotSpeed);
  conversions(img, 0x802C0DDCu, 2);
  img.wf(0x802C0E18u, kGravity);
  img.wf(0x802C0E1Cu, 0.5f);
  img.wf(0x802C0E20u, 0.75f);
  img.wf(0x802C0E24u, 2.0f * kGravity);
  img.wf(0x802C0E28u, kGravity);
  img.wf(0x802C0E2Cu, 1.0f / kGravity);
  img.wf(0x802C0E30u, 1.0f);
  img.wf(0x802C0E34u, 1.0f);
  conversions(img, 0x802C0E38u, 1);
  img.wf(0x802C0E44u, 1024.0f);
  // The tumbling copies' set-ups, variants A and B: the conversions of the
  // matrix's angles (three in a row, the fourth after a gap of three words).
  // The copies' fall of the y speed stays 0: they hold their height.
  for (u32 variant : {0x802C10CCu, 0x802C110Cu}) {
    conversions(img, variant, 3);
    conversions(img, variant + 0x30, 1);
  }
  // The carried flights' launch: the kind table names a launch block for
  // each kind 6-11 (each of the five blocks, the first one twice), and each
  // block reads its distance a frame and its elevation and heading
  // conversions.
  const u32 launch_blocks[6] = {0x80071870u, 0x80071A68u, 0x80071D84u, 0x800720E8u, 0x80072404u, 0x80071870u};
  for (u32 k = 0; k < 6; ++k) img.w32(0x8011B540u + 4 * k, launch_blocks[k]);
  for (u32 block : {0x802C0C08u, 0x802C0C24u, 0x802C0C40u, 0x802C0C5Cu, 0x802C0C78u}) {
    img.wf(block, kShotSpeed);
    conversions(img, block + 4, 2);
  }
  // The timed flight's elevation and heading conversions, which it reads
  // on its launcher's line each frame.
  conversions(img, 0x802C0BE8u, 2);
}

}  // namespace demo
