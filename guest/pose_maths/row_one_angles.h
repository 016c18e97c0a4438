// The three angles turned back out of a Q14 rotation of the Ry.Rx.Rz kind
// by its row 1, as the emitting parts, the linked pair's relative pose, the
// spawning attachments' world pose, the track followers and the hinged
// attachment read them: one copy of the steps with each routine's
// conversions, call sites, charges, stores and reads as parameters.
#pragma once
#include "guest/gx.h"
#include "guest/pose_maths/pose_maths.h"

namespace pose_maths {

// The steps, from the nine halfwords m0 .. m8 of the matrix (row 1 is
// m3 m4 m5), each angle through its own conversion A (angle_word):
//   m3 = m4 = 0 (row 1 along z): x := 0x4000, or 0xC000 when m5 < 0;
//     z := A(atan2(m1, m0)) unless `no_z`; y := 0;
//   m3 = 0, m4 > 0, m5 = 0 (upright): y := A(atan2(m6, m8)), x = z = 0;
//   otherwise z := A(atan2(-m3, m4)) unless `no_z`;
//     x := A(atan2(m5, h)), h the root of m3 m3 + m4 m4;
//     y := A(atan2(-dw, du)): row 0 along u = (m4, -m3, 0) and along
//     w = (m5 m3, -(m4 m5), m3 m3 + m4 m4) (32-bit integer products): du and
//     dw row by row, then |u|^2, its test and du / |u|, then |w|^2, its
//     test and dw / |w|. A tested squared length not above 0 ends the step
//     with y = 0.
// Each root taken plain or guarded, each length tested or not, as the
// routine's code has it (world_angle_lengths).
// The matrix is read before the first call, and again after every call
// where the routine's code reads it again (`rereads`).
struct row_one_step {
  gx::required<u32> matrix;  // nine Q14 halfwords
  gx::required<u32> angles;  // x, y, z halfwords
  // Five triples (multiplier, divisor, split) 12 bytes apart: the pole's z,
  // the upright y, z, x, y.
  gx::required<u32> conv;
  gx::required<u32> pole_site, upright_site, z_site, x_site, y_site;  // the arctangent calls
  // z takes no call: 0 when the angles are stored at the end, else left as
  // it stands.
  gx::required<bool> no_z;
  // How the routine keeps its angles: stored at the end, x, y, z together
  // (on every way out); or each as it comes, y cleared first.
  gx::required<bool> store_at_end;
  // The routine keeps du in f20 and dw in f22 (before and after their
  // divisions).
  gx::required<bool> keeps_projections;
  gx::required<u32> entry_pc;         // before the matrix is read (0: the pc left as it stands)
  gx::required<bool> pc_after_calls;  // the pc set to each call's return address after it
  gx::required<bool> rereads;         // the matrix read again after every call (an interrupt may rewrite it)
  world_angle_lengths lengths;        // the roots of h, |u|^2, |w|^2 and the tests of |u|^2, |w|^2
  // The charges between the tick points: `entry` to the case test, `pole`,
  // `upright` and `general` more on each path before its first call;
  // `arctan` with each call's two argument moves; `x_args` before the x
  // call; `projections` after the x angle to the test of |u|^2;
  // `w_length` to the test of |w|^2; `y_args` before the y call; `tail`
  // after each path's last angle (or its pole without z); `conv` in each
  // angle conversion; `length_exit` when a length test ends the step;
  // `upright_test` when m3 = 0 off the pole, before m4 and m5 are tested;
  // `conv_high` more in a conversion that takes the split's side;
  // `pole_tail`, `upright_tail` and `general_tail` after the last angle of
  // that way alone (a jump to the common end, or the words the general way
  // runs on into it), which a length exit leaves out as well.
  // The ways are exclusive, and each declares the words of the others as
  // these charges give them: the pole's z (with its call) when there is one,
  // the upright test and the upright's y, the general z, x and y; a length
  // test that ends the step runs `length_exit` and the tail, and leaves out
  // what follows it of the y angle. The tail is the end that every way runs.
  struct charges {
    gx::required<int> entry, pole, upright, general, arctan, x_args, projections, w_length, y_args, tail, conv,
        length_exit, upright_test;
    gx::required<int> conv_high, pole_tail, upright_tail, general_tail;
  } charge;
};

// The steps for one routine; false while an unwind passes.
[[nodiscard]] bool row_one_angles(const row_one_step& s);
// The words of each way as the paths that run them charge them: an
// arctangent call its two moves and its jal pair, a conversion its plain
// charge and its split's.
struct row_one_way_words {
  int angle, pole, upright, y, past_u, general;
};
constexpr row_one_way_words row_one_ways(const row_one_step& s) {
  const row_one_step::charges& c = s.charge;
  row_one_way_words w{};
  w.angle = c.arctan + 2 + c.conv + c.conv_high;
  const int z = s.no_z ? 0 : w.angle;
  w.pole = c.pole + z + c.pole_tail;
  w.upright = c.upright + w.angle + c.upright_tail;
  w.y = c.y_args + w.angle + c.general_tail;
  w.past_u = c.w_length + w.y;
  w.general = c.general + z + c.x_args + w.angle + c.projections + w.past_u;
  return w;
}
// The words the steps take of the routine's range: every way, run or left
// out, as the charges give them.
constexpr int row_one_words(const row_one_step& s) {
  const row_one_step::charges& c = s.charge;
  const row_one_way_words w = row_one_ways(s);
  return c.entry + w.pole + c.upright_test + w.upright + w.general + c.length_exit + c.tail;
}

}  // namespace pose_maths
