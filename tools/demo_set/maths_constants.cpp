// The maths library's single-precision constants in the program's small
// data. Their values come with a ROM set; this set picks radians as the
// angle unit: the sine reduces x / 2 by quadrants of pi/2 (H + L = pi/2
// split into a float and its remainder), so that 2r = x - n pi and
// sin 2r = 2 tan r / (1 + tan^2 r); the cosine is the sine of pi/2 - |x|;
// the tangent reduces x by pi/2 and takes -1 / t in odd quadrants. The
// sine table's constants give a full turn in 65,536 steps of Q14; the
// arctangent answers in radians too.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr float kHalfPi = 1.57079637f;           // pi/2 rounded to single
constexpr float kPi = 3.14159274f;               // pi rounded to single
constexpr float kHalfPiRest = -4.37113883e-08f;  // pi/2 - kHalfPi
// One reduction: divisor, rounding added for x >= 0 and for x < 0, H, L, One.
void reduction(guest_image& img, u32 d, u32 pos, u32 neg, u32 h, u32 l, u32 one) {
  img.wf(d, kHalfPi);
  img.wf(pos, 0.5f);
  img.wf(neg, -0.5f);
  img.wf(h, kHalfPi);
  img.wf(l, kHalfPiRest);
  img.wf(one, 1.0f);
}
}  // namespace

void put_maths_constants(guest_image& img) {
  // Sine table: i x 2 pi / 65536, times 16384.
  img.wf(0x802BF860u, 6.28318548f);
  img.wf(0x802BF864u, 65536.0f);
  img.wf(0x802BF868u, 16384.0f);
  // Square root and normalisation: Newton's iteration from 1, halving.
  img.wf(0x802BF900u, 1.0f);
  img.wf(0x802BF904u, 2.0f);
  img.wf(0x802BF9D0u, 1.0f);
  img.wf(0x802BF9D4u, 2.0f);
  // Reduced tangent, tangent (K = -1), sine (x halved first), cosine
  // (pi/2 - |x|, halved).
  reduction(img, 0x802BF908u, 0x802BF910u, 0x802BF90Cu, 0x802BF914u, 0x802BF918u, 0x802BF91Cu);
  reduction(img, 0x802BF920u, 0x802BF924u, 0x802BF928u, 0x802BF92Cu, 0x802BF930u, 0x802BF934u);
  img.wf(0x802BF938u, -1.0f);
  img.wf(0x802BF93Cu, 2.0f);
  reduction(img, 0x802BF940u, 0x802BF944u, 0x802BF948u, 0x802BF94Cu, 0x802BF950u, 0x802BF954u);
  reduction(img, 0x802BF958u, 0x802BF960u, 0x802BF964u, 0x802BF968u, 0x802BF96Cu, 0x802BF970u);
  img.wf(0x802BF95Cu, 2.0f);
  // The view set-up's tangent of half the view angle: theta / 2, reduced
  // by quadrants like the tangent.
  img.wf(0x802BFA44u, 2.0f);
  reduction(img, 0x802BFA48u, 0x802BFA4Cu, 0x802BFA50u, 0x802BFA54u, 0x802BFA58u, 0x802BFA5Cu);
  img.wf(0x802BFA60u, -1.0f);
  // The two-argument arctangent: the axes' results (-pi/2, pi/2, pi); the
  // middle range -1..1, outside it the reciprocal 1 / t, whose result is
  // taken from -pi/2 or pi/2; the continued fraction's first term 1; and
  // the half turn added for x <= 0 in the middle range (pi, or -pi for a
  // positive arctangent).
  img.wf(0x802BF9E0u, -kHalfPi);
  img.wf(0x802BF9E4u, kHalfPi);
  img.wf(0x802BF9E8u, kPi);
  img.wf(0x802BF9ECu, 1.0f);
  img.wf(0x802BF9F0u, -1.0f);
  img.wf(0x802BF9F4u, 1.0f);
  img.wf(0x802BF9F8u, 1.0f);
  img.wf(0x802BF9FCu, -kHalfPi);
  img.wf(0x802BFA00u, kHalfPi);
  img.wf(0x802BFA04u, kPi);
  img.wf(0x802BFA08u, -kPi);
}

}  // namespace demo
