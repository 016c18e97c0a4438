// Steps that many guest routines share word for word: the compiler's
// single-to-unsigned conversion, an arctangent's radians turned into a 16-bit
// angle, the arctangent call itself, the world angles read back out of a Q14
// rotation, a local offset and rotation placed in a base frame, and the pose
// copies of an attached object, and the stages before a carried object is
// placed (its frame's update and removal test, its local matrix, the choice
// of its carrier). A routine passes its own literal addresses, call sites
// and charges; the float operations run in the order the program gives
// them.
#pragma once
#include "core/guest.h"
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/required_field.h"

namespace pose_maths {

using g::fs;

// The compiler's single-to-unsigned conversion against `split` (2^31 in the
// program's data): below it, trunc(v); at or above it (an ordered compare,
// false for NaN), trunc(v - split) with bit 31 set. The two sides are
// exclusive: the split's side charges `split_charge` and declares the plain
// side's `plain_charge` left out, the plain side charges `plain_charge` and
// declares the split's words left out. What both sides run (the split's
// load, the compare and its branch) is the caller's own charge.
struct split_cost {
  gx::required<int> split_charge, plain_charge;
};
inline u32 unsigned_word(fs v, fs split, const split_cost& c) {
  if (g::le(split, v)) {
    g::charge(c.split_charge);
    gx::skips(c.plain_charge);  // the plain side
    return u32(fs::trunc(v - split)) | 0x80000000u;
  }
  g::charge(c.plain_charge);
  gx::skips(c.split_charge);  // the split's side
  return u32(fs::trunc(v));
}

// An arctangent result r turned into the 16-bit angle unit with the triple
// of singles at k (multiplier, divisor, split): t = (r * K0) / K1, the
// product first, then the unsigned conversion of t against K2. The routine's
// charge for the step is `charge`, and the conversion's sides charge
// `split_charge` and `plain_charge` as unsigned_word's do. The caller keeps
// the low 16 bits (or the whole word).
struct conversion_cost {
  gx::required<int> charge, split_charge, plain_charge;
};
inline u32 angle_word(fs r, u32 k, const conversion_cost& c) {
  const fs p = r * g::rdf(k);
  const fs t = p / g::rdf(k + 4);
  const fs split = g::rdf(k + 8);
  g::charge(c.charge);
  return unsigned_word(t, split, {.split_charge = c.split_charge, .plain_charge = c.plain_charge});
}

// The same conversion with its tail at a place of its own, as code does
// where several copies of a step jump to one tail: the product, the quotient
// and the split's load charge `head` where the conversion stands; at `at`,
// the compare with its branch and the store charge `common`, then the
// split's side `split` or the plain side `plain` (unsigned_word's sides).
struct conversion_tail {
  gx::required<u32> at;
  gx::required<int> common, split, plain;
};
inline u32 angle_word_tailed(fs r, u32 k, int head, const conversion_tail& t) {
  const fs p = r * g::rdf(k);
  const fs q = p / g::rdf(k + 4);
  const fs split = g::rdf(k + 8);
  g::charge(head);
  g::pc(t.at);
  g::charge(t.common);
  return unsigned_word(q, split, {.split_charge = t.split, .plain_charge = t.plain});
}

FS_SEQUENCED(arctan);
// f0 := atan2(y, x): f12 and f14 set (two moves charged), the arctangent
// called at `site`. False while an unwind passes.
[[nodiscard]] inline bool arctan(fs y, fs x, u32 site) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  return g::call(prog::kArctan, site);
}

// ---- world angles out of a rotation ------------------------------------------------------
// The steps that turn a Q14 rotation Rz.Rx.Ry (nine signed halfwords m0..m8,
// row-major) back into its angles x, y, z (halfwords at angles, +2, +4):
//   z := 0;
//   m6 = m8 = 0 (the third row on the y axis): x := 0x4000, or 0xC000 when
//     m7 < 0 (stored as they are); y := A(atan2(-m2, m0), pole triple); done;
//   y := A(atan2(m6, m8), y triple);
//   m3 = m5 = 0 and m4 > 0: x := 0; done;
//   x := A(atan2(-m7, h), x triple), h the root of m6 m6 + m8 m8;
//   z := A(atan2(dw, du), z triple): the first row along u = (m8, 0, -m6) and
//     along w = (-m6 m7, m6 m6 + m8 m8, -m8 m7) (32-bit integer products),
//     each over its vector's length.
// A is angle_word with the routine's conversion charges. Each square root
// (of h, |u|^2 and |w|^2) is taken as it is or guarded, and each of the two
// lengths is tested or not, as the routine's code has it; with the operands
// sums of squares the results agree, but each guard and each test is a float
// compare that sets the FCSR condition bit.
//
// The projections' order of float operations, as the routine's code has it:
enum projection_order {
  // du, then dw, then |u|^2, its test and du / |u|, then |w|^2.
  PROJECT_ROW_BY_ROW,
  // du; dw's first two products and their sum, dw's third product; |u|^2;
  // the test of |u|^2; then dw's last sum (made whether or not the test ends
  // the step); du / |u|; then |w|^2.
  PROJECT_INTERLEAVED,
  // As row by row, but du and |u|^2 leave out u's zero component: du is
  // ux m0 + uz m2, |u|^2 is ux ux + uz uz.
  PROJECT_WITHOUT_ZERO_TERM,
  // du, then |u|^2, then dw; the test of |u|^2 and du / |u|; then |w|^2.
  PROJECT_U_THEN_W,
};
// How a square root is taken: of its operand as it is, or as 0 when the
// operand is below 0 (a compare "< 0" before the root).
enum root_form { ROOT_PLAIN, ROOT_ZERO_BELOW_ZERO };
// Whether a squared length is tested before its root: a value not above 0
// ends the step with z = 0 (a compare "<= 0"), or the root and the division
// follow at once.
enum length_test { LENGTH_EXIT_NOT_ABOVE_ZERO, LENGTH_NOT_TESTED };

// The roots of h (x's length), of |u|^2 and of |w|^2, and the tests of
// |u|^2 and of |w|^2, as one routine's code takes them.
struct world_angle_lengths {
  gx::required<root_form> h_root, u_root, w_root;
  gx::required<length_test> u_test, w_test;
};
// The forms the routines' code takes, by name: every root guarded and both
// lengths tested; the x root alone guarded, both lengths tested; plain
// roots, both lengths tested; plain roots and no length tested.
constexpr world_angle_lengths kRootsGuardedLengthsTested{.h_root = ROOT_ZERO_BELOW_ZERO,
                                                         .u_root = ROOT_ZERO_BELOW_ZERO,
                                                         .w_root = ROOT_ZERO_BELOW_ZERO,
                                                         .u_test = LENGTH_EXIT_NOT_ABOVE_ZERO,
                                                         .w_test = LENGTH_EXIT_NOT_ABOVE_ZERO};
constexpr world_angle_lengths kXRootGuardedLengthsTested{.h_root = ROOT_ZERO_BELOW_ZERO,
                                                         .u_root = ROOT_PLAIN,
                                                         .w_root = ROOT_PLAIN,
                                                         .u_test = LENGTH_EXIT_NOT_ABOVE_ZERO,
                                                         .w_test = LENGTH_EXIT_NOT_ABOVE_ZERO};
constexpr world_angle_lengths kRootsPlainLengthsTested{.h_root = ROOT_PLAIN,
                                                       .u_root = ROOT_PLAIN,
                                                       .w_root = ROOT_PLAIN,
                                                       .u_test = LENGTH_EXIT_NOT_ABOVE_ZERO,
                                                       .w_test = LENGTH_EXIT_NOT_ABOVE_ZERO};
constexpr world_angle_lengths kRootsPlainLengthsUntested{.h_root = ROOT_PLAIN,
                                                         .u_root = ROOT_PLAIN,
                                                         .w_root = ROOT_PLAIN,
                                                         .u_test = LENGTH_NOT_TESTED,
                                                         .w_test = LENGTH_NOT_TESTED};

// What one routine's copy of the steps charges between its tick points (the
// four arctangent calls): `entry` for z cleared and the pole test, `pole`
// more before the pole's call, `pole_tail` after its angle; `y_args` more
// before the y call on the general path; `upright_test` after the y angle,
// `upright_second` more when m3 = m5 = 0 sends it on to m4, `upright` more
// when the shortcut is taken; `x_args` before the x call;
// `z_vectors` after the x angle up to the first length test (or the first
// root), `z_second` up to the second, `z_args` before the z call, `z_tail`
// after the z angle; `conv`/`conv_high` in every angle conversion (the plain
// path, and more at the split). Where the routine's code names the address of
// the x root or of the w root (`world_angle_pcs`), the words from that root to
// its call's jal are charged past it, out of `x_args` (with the call's two
// moves) or out of `z_args` and the moves, and the rest before it.
struct world_angle_charges {
  gx::required<int> entry, pole, pole_tail, y_args, upright_test, upright_second, upright, x_args, z_vectors, z_second,
      z_args, z_tail;
  gx::required<int> conv, conv_high;
};

// The four angle conversions of one routine's copy, each with its own words
// (`charge` on both of its sides, `split_charge` on the split's side,
// `plain_charge` on the plain side): for a copy whose conversions differ,
// where a conversion's sides end in store sequences of their own.
struct world_angle_conversions {
  conversion_cost pole, y, x, z;
};
// The same conversion four times, as `conv`/`conv_high` charge it.
constexpr world_angle_conversions uniform_conversions(const world_angle_charges& c) {
  const conversion_cost k{.charge = c.conv, .split_charge = c.conv_high, .plain_charge = 0};
  return {.pole = k, .y = k, .x = k, .z = k};
}

// The pole's y and z conversions with their tails at places of their own
// (angle_word_tailed): their conversion costs give their heads' words only
// (`charge`; their sides are the tails').
struct world_angle_tails {
  conversion_tail pole, z;
};
// The conversions' words with the tails' folded in.
constexpr conversion_cost with_tail(const conversion_cost& head, const conversion_tail& t) {
  return {.charge = head.charge + t.common, .split_charge = t.split, .plain_charge = t.plain};
}
constexpr world_angle_conversions with_tails(const world_angle_conversions& k, const world_angle_tails& t) {
  return {.pole = with_tail(k.pole, t.pole), .y = k.y, .x = k.x, .z = with_tail(k.z, t.z)};
}

// The words of the step's parts as one routine's copy charges them, each
// part with the words of every way through it: an arctangent call's two
// moves and its jal pair, an angle conversion its plain charge and its
// split's. `angle` is one call with its conversion (the y angle's, where the
// conversions differ); `pole` the pole's y after the pole test; `general`
// everything the general path can run after it (y, the upright test and
// shortcut, x and z); `total` the whole step, which a routine's path that
// leaves the step out declares left out.
struct world_angle_word_counts {
  int angle, pole, upright, x, z_tail, z, general, total;
};
constexpr int conversion_words(const conversion_cost& k) { return 2 + 2 + k.charge + k.split_charge + k.plain_charge; }
constexpr world_angle_word_counts world_angle_words_each(const world_angle_charges& c,
                                                         const world_angle_conversions& k) {
  const int angle = conversion_words(k.y);
  const int z_tail = c.z_args + conversion_words(k.z) + c.z_tail;
  const int z = c.z_vectors + c.z_second + z_tail;
  const int x = c.x_args + conversion_words(k.x);
  const int upright = c.upright_second + c.upright;
  const int pole = c.pole + conversion_words(k.pole) + c.pole_tail;
  const int general = c.y_args + angle + c.upright_test + upright + x + z;
  return {.angle = angle,
          .pole = pole,
          .upright = upright,
          .x = x,
          .z_tail = z_tail,
          .z = z,
          .general = general,
          .total = c.entry + pole + general};
}
constexpr world_angle_word_counts world_angle_words(const world_angle_charges& c) {
  return world_angle_words_each(c, uniform_conversions(c));
}

// The guest pcs of the steps that can report an FP exception, for a
// routine whose code names them (each 0: the pc is left as it stands):
// `entry` before z is cleared; `pole_args` before the pole's arguments;
// `y_args` before the y arguments; `x_squares` before m6 m6 + m8 m8 and
// `x_root` before its square root; `z_vectors` before the projections;
// `u_test` before the test of |u|^2 (and, interleaved, dw's last sum);
// `u_root` before du / |u| and |w|^2; `w_root` before dw / |w|.
struct world_angle_pcs {
  gx::required<u32> entry, pole_args, y_args, x_squares, x_root, z_vectors, u_test, u_root, w_root;
};
// For the routines whose code names none of them.
constexpr world_angle_pcs kPcsAsTheyStand{.entry = 0,
                                          .pole_args = 0,
                                          .y_args = 0,
                                          .x_squares = 0,
                                          .x_root = 0,
                                          .z_vectors = 0,
                                          .u_test = 0,
                                          .u_root = 0,
                                          .w_root = 0};

struct world_angle_step {
  gx::required<u32> matrix;                                     // nine Q14 halfwords
  gx::required<u32> angles;                                     // x, y, z halfwords
  gx::required<u32> pole_triple, y_triple, x_triple, z_triple;  // multiplier, divisor, split
  gx::required<u32> pole_site, y_site, x_site, z_site;          // the arctangent calls
  gx::required<projection_order> order;
  world_angle_lengths lengths;
  world_angle_charges charge;
  // A stack word that keeps the z angle's address across the z call, the
  // store then made through the word read back (0: the code keeps it in a
  // register).
  gx::required<u32> z_slot;
  world_angle_pcs pcs;
};

// The steps for one routine; false while an unwind passes (the angles
// stored so far stay).
[[nodiscard]] bool world_angles(const world_angle_step& s);
// The same steps, each angle conversion charged by its own words in `k`
// (the step's `conv` and `conv_high` are not read).
[[nodiscard]] bool world_angles_each(const world_angle_step& s, const world_angle_conversions& k);
// The same with the pole's y and z conversions' tails at their own places:
// a path that runs a conversion charges its head where the conversion stands
// and its tail at the tail's place; a path that leaves one out declares its
// head's and its tail's words left out.
[[nodiscard]] bool world_angles_tailed(const world_angle_step& s, const world_angle_conversions& k,
                                       const world_angle_tails& t);
// The words of the whole step for one routine's copy (world_angle_words'
// total): what a path of the routine that does not run this copy declares
// left out.
constexpr int world_angle_total(const world_angle_step& s) { return world_angle_words(s.charge).total; }

// ---- a local pose placed in a base frame ------------------------------------------------------
// The world position of a local offset (three words at `offset`) in a base
// frame (nine Q14 halfwords at `base`, position words at `base_pos`), axis
// by axis j = 0, 1, 2: a, b, c = float(base[j]), float(base[3 + j]),
// float(base[6 + j]) each times the single at `scale`; then
// ((x a + y b) + z c) + float(base_pos[j]), truncated into out[j]. Every
// product and sum a single-precision operation in that order, the base
// read again for each axis (after the axes before it are stored).
// `charge` is charged per axis (as a loop pass, a tick point, when
// `counted_loop`); with `axis_pc` not 0, axis j's steps run at axis_pc +
// j * axis_step.
struct offset_placement {
  gx::required<u32> offset, base, base_pos, scale, out;
  gx::required<int> charge;
  gx::required<u32> axis_pc, axis_step;
  gx::required<bool> counted_loop;
};
void place_offset(const offset_placement& p);
// One axis j of it with the scale k at hand: the truncated sum, for the
// routines that store it themselves; `base_pos_word` is base_pos[j].
s32 offset_axis(u32 offset, u32 base, u32 j, fs k, u32 base_pos_word);
// The same position as the code of some routines forms it: the three offset
// words converted once (`lead_charge`), then per axis the terms in turn
// (a's product with x, then b and its product, their sum, then c), the
// base position added last; `charge` per axis.
void place_offset_term_by_term(u32 offset, u32 base, u32 base_pos, u32 scale, u32 out, int lead_charge, int charge);

// The local rotation Rz.Rx.Ry of the angles x, y, z (three signed halfwords
// at `angles`), row-major, from the Q14 sine table: with p = (sx sy) >> 14
// and q = (sx cy) >> 14, the rows are
//   ((cz cy - sz p) >> 14, (cz p + sz cy) >> 14, -(cx sy) >> 14),
//   (-(sz cx) >> 14, (cz cx) >> 14, sx),
//   ((sz q + cz sy) >> 14, (sz sy - cz q) >> 14, (cy cx) >> 14),
// every product and sum a 32-bit integer operation, ">> 14" arithmetic.
// The sine table is read for sx, cx, sy, cy, sz, cz in that order.
//
// How the code forms the two sums of products in rows 0 and 2 (cz p + sz cy
// and sz q + cz sy): plain 32-bit arithmetic, HI and LO untouched; or the
// first product moved into LO (MTLO) and the second added by a MADD
// (gx::mad_lo), the sum taken from LO, which leaves HI and LO changed: HI:LO
// as the second MADD (row 2's) ends it.
//
// Either form forms fourteen products (the two MADDs among them in the
// second), each told to the charge check here; the routine charges their
// extra cycles with the stretch that holds the rotation.
enum rotation_form { ROTATION_PLAIN, ROTATION_MADD };
// The cycles the builders' products take beyond their instructions, which
// the routine charges with the stretch that holds them: 3 for each multiply
// (4 cycles each), the rotation's fourteen, an element's three of the
// product, the product's 27.
inline constexpr int kRotationProductCycles = 3 * 14;
inline constexpr int kElementProductCycles = 3 * 3;
inline constexpr int kCompositionProductCycles = 9 * kElementProductCycles;
void local_rotation(u32 angles, s32 r[9], rotation_form form);
// The same of angles already at hand (their low 16 bits).
void rotation_of(u32 x, u32 y, u32 z, s32 r[9], rotation_form form);

// When a routine reads the base matrix of a rotation product: all nine
// halfwords before its first store; each as the element that uses it is
// formed, the element stored at once (a part that is its own base then
// reads rows it already wrote); or each row's three elements formed before
// the row is stored (the base read for each element).
enum base_reads { BASE_READ_FIRST, BASE_READ_PER_ELEMENT, BASE_READ_PER_ROW };

// How a routine forms a rotation product: its base reads, and the cost of
// each element for a routine that forms them in a counted loop (a tick point
// each), 0 for one that charges the product itself.
struct product_form {
  gx::required<base_reads> reads;
  gx::required<int> element_loop;
};

// out := r x base in Q14: element (i, j) = (r(i,0) base(0,j) + r(i,1) base(1,j)
// + r(i,2) base(2,j)) >> 14 in 32-bit integers, its low 16 bits stored, in
// row-major order. Its 27 products are told to the charge check here, three
// with each element (in a counted loop, each pass's own); the routine charges
// their extra cycles with the stretch or the pass that holds them.
void rotate_into(const s32 r[9], u32 base, u32 out, const product_form& p);

// Both in a row: the local rotation of the angles at `angles` (in the
// routine's form) turned into the base's orientation at `out`.
struct composition {
  gx::required<rotation_form> rotation;
  product_form product;
};
void compose_rotation(u32 angles, u32 base, u32 out, const composition& c);

// ---- a part's track values and rest pose ------------------------------------------------------
// The track a part opens: its PART_TRACK_MIRROR while its root is mirrored
// (the root's OBJ_PART_CONTROL has PARTC_MIRRORED, read first), else its
// PART_NO; sign-extended. No charge.
s32 track_number(u32 part, u32 root);
// The mirror of a part's track values while its root is mirrored (the
// root's OBJ_PART_CONTROL has PARTC_MIRRORED): the x offset, then the y and
// the z angle negated. True when mirrored. No charge: each routine counts
// its own.
bool mirror_track(u32 part, u32 root);
// The same mirror with its words: the mirror's test charges `test` words,
// the negations `negations`, declared left out where the root is not
// mirrored.
struct mirror_words {
  gx::required<int> test, negations;
};
void mirror_track_values(u32 part, u32 root, const mirror_words& w);
// The rest pose of a part: its offset and position words cleared (the
// offset's z, y, x, then the position's with WORDS_DOWN; x, y, z each with
// WORDS_UP; the offset's and the position's word of x, then of y, then of z
// with WORDS_PAIRED), then its orientation: the nine halfwords at `matrix`
// copied, or the identity when `matrix` is 0. No charge.
enum word_order { WORDS_DOWN, WORDS_UP, WORDS_PAIRED };
void rest_pose(u32 part, word_order order, u32 matrix);

// ---- the pose copies of an attached object ---------------------------------------------------
// Which way: the world pose from the local one (nothing carries the object),
// or the local pose from the world one (the carrier is gone and the object
// stays where it was).
enum pose_way { LOCAL_TO_WORLD, WORLD_TO_LOCAL };
// Whether the copies take the matrix halfwords too.
enum pose_matrix { POSE_WITH_MATRIX, POSE_WITHOUT_MATRIX };
// The object record's position words, angle halfwords and, with the matrix,
// matrix halfwords copied the given way. No charge: each routine counts its
// own.
void copy_pose(u32 rec, pose_way way, pose_matrix matrix);
// Letting go of the carrier: both parent indices -1, then the world pose
// kept as the local one.
void detach_pose(u32 rec, pose_matrix matrix);

// ---- the stages of a carried object ---------------------------------------------------------
// The stages that the handlers of objects carried by another record make
// each frame before placing the object in the carrier's frame, with each
// routine's call sites, charges and guest pcs (a pc of 0 leaves kq_pc as it
// stands).
//
// The frame's update and the removal test, made while the game is not
// paused: from `pc`, `test_charge`, then the generic object update with the
// record's state block (the call at `site`) unless the frame is held off
// (OBJ_SKIP_UPDATE) or the record has no behaviour; the state flags lose bit
// 16 and the hold-off is cleared (`charge`), and a record whose state flags
// then have OBJF_REMOVE is marked for release (`release_charge` more).
struct update_stage {
  gx::required<u32> pc, site;
  gx::required<int> test_charge, charge, release_charge;
};
enum stage_flow { STAGE_UNWIND, STAGE_REMOVED, STAGE_ON };
// A path that leaves out the update's call (held off, no behaviour) or the
// release mark declares their words; update_stage_words are the stage's
// words with its every way, what a paused path declares left out.
stage_flow update_and_removal(u32 rec, const update_stage& u);
constexpr int kUpdateCallWords = 1 + 2;  // the argument's move and the jal pair
constexpr int update_stage_words(const update_stage& u) {
  return u.test_charge + kUpdateCallWords + u.charge + u.release_charge;
}

// The local rotation Rz.Rx.Ry of OBJ_LOCAL_ANGLES (sign-extended) into
// OBJ_LOCAL_MATRIX by the program's routine, the call at `site`. False while
// an unwind passes.
[[nodiscard]] bool local_matrix(u32 rec, u32 site);

// What carries the object: its parent index and its part index are read
// (each outside the pool none), then
//   no parent: the object is free, its local pose its world pose (copy_pose);
//   the part index the parent's, or none: the parent carries it, unless the
//     parent's state flags have OBJF_REMOVE;
//   else the part record carries it, unless the parent's state flags have
//     OBJF_REMOVE or the part record is not of kind KIND_PART;
// a carrier that is gone makes the object let go (detach_pose). The charges:
// `choice` after the two indices, `attached` more on both attached ways,
// then `parent` on the way to the parent or `part` on the way to the part;
// `free` and `let_go` with those copies. The
// pcs: `choice` before the indices, `parent_test` and `part_test` before the
// ways' tests, `free` and `let_go` before the copies.
struct carrier_choice {
  struct {
    gx::required<u32> choice, parent_test, part_test, free, let_go;
  } pcs;
  struct {
    gx::required<int> choice, parent, part, free, let_go;
    gx::required<int> attached;  // words both attached ways run before their own test
  } charge;
  gx::required<pose_matrix> matrix;  // whether the free and let-go copies take the matrix
};
enum carrier_path { PATH_FREE, PATH_LET_GO, PATH_PARENT, PATH_PART };
// The way taken; on PATH_PARENT and PATH_PART the parent's record at
// `parent`, and on PATH_PART the part record at `part`. Each way declares
// the charges of the ways it does not take (a test, a copy);
// carrier_choice_words are the choice's words with its every way.
carrier_path choose_carrier(u32 rec, const carrier_choice& c, u32* parent, u32* part);
constexpr int carrier_choice_words(const carrier_choice& c) {
  return c.charge.choice + c.charge.attached + c.charge.parent + c.charge.part + c.charge.free + c.charge.let_go;
}

}  // namespace pose_maths
