// Guest data of the track objects: pool objects that move along a key-framed
// motion track, hang on a carrier and are classed against the view every
// frame. The pool record's fields, the guest data the track-object core
// routine reads, the routines it calls, and the steps that its phases (and
// the carried-object handlers) share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"
#include "guest/pose_maths/pose_maths.h"

namespace track_objects {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- object pool ------------------------------------------------------------------------------
using object_pool::kPool;
inline u32 pool_record(s32 index) { return object_pool::record(index); }

// The record's fields: the shared layout of record_layout.h with the TRACK_*, ANCHOR_* and ENV_*
// views of the track objects and their kinds, their mode bits TRACKF_* and run flags PARTC_*.

// Companion record: the baked trail of 21 poses.
using prog::kEmptyHandler;
constexpr s16 kCompanionKind = 15;
inline u32 trail_pos(u32 comp, s32 k) { return comp + COMPANION_TRAIL_POS + 12 * u32(k); }
inline u32 trail_angles(u32 comp, s32 k) { return comp + COMPANION_TRAIL_ANGLES + 6 * u32(k); }

// ---- globals -----------------------------------------------------------------------------------
using prog::kPause;
using prog::kCameraOrigin;  // three s32
using prog::kViewMatrix;
using prog::kScreenMode;
using prog::kSineTable;
using prog::kBankTableA;
constexpr s32 kTrackNumbers = 825;  // 1..824 valid
using prog::kLinkTimeout;
using prog::kLinkFrameAt;  // u16

// Float literals of the core routine.
constexpr u32 kDefaultScale = 0x802BFF58u;
constexpr u32 kScaleUnit = 0x802BFF5Cu;
constexpr u32 kHeadingS = 0x802BFF60u, kHeadingD = 0x802BFF64u, kHeadingT = 0x802BFF68u;
constexpr u32 kTipQ = 0x802BFF6Cu;
constexpr u32 kTrailQ = 0x802BFFACu, kTrailD = 0x802BFFB0u, kTrailT = 0x802BFFB4u;
constexpr u32 kTrailS = 0x802BFFB8u;  // five S, one per site
constexpr u32 kRunQ1 = 0x802BFFCCu, kRunQ2 = 0x802BFFD0u;
constexpr u32 kLocalConv = 0x802BFFD4u;  // five sites of S, D, T
constexpr u32 kParentK = 0x802C0010u;
constexpr u32 kParentConv = 0x802C0014u;
constexpr u32 kPartK = 0x802C0050u;
constexpr u32 kPartConv = 0x802C0054u;
constexpr u32 kFarDistance = 0x802C0090u;
constexpr u32 kConeNear = 0x802C0094u;
constexpr u32 kConeFar = 0x802C0098u;
constexpr u32 kConeLimit = 0x802C009Cu;

// ---- routines -----------------------------------------------------------------------------------
using prog::kObjectStep;
// Of other parts of the program.
using prog::kObjectUpdate;
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kRotYXZ;         // (x, y, z, &nine halfwords): Ry.Rx.Rz
using prog::kAngleMatrix;    // (x, y, z, &nine halfwords): Rz.Rx.Ry
using prog::kMatrixProduct;  // (B, A, D): D = A x B
using prog::kArctan;
using object_pool::kAlloc;  // v0 = index or -1
using prog::kFindObject;

// ---- the core routine's frame ---------------------------------------------------------------------
constexpr u32 kFrameSize = 288;
enum : u32 {
  FR_TRACK_POS = 16,    // three s32: a track frame's position
  FR_LINK_POS = 32,     // three s32: the moved point
  FR_STEP_MATRIX = 48,  // nine s16: one link's rotation
  FR_TRACK_ANG = 72,    // three s16: a track frame's angles
  FR_ACC_MATRIX = 88,   // nine s16: the running orientation of a walk
  FR_RA = 284,
};

// ---- shared steps ---------------------------------------------------------------------------------
inline u32 half(u16 v) { return u32(s32(s16(v))); }  // sign-extended into a register
inline bool paused() { return g::rds16(kPause) != 0; }
inline fs zero() { return fs::of_bits(0); }
inline fr cvt(s32 v) { return fs::cvt(v); }
// sqrt of a sum guarded against a negative value (which gives 0.0).
inline fr sqrt0(fs v) { return fr(g::lt(v, zero()) ? zero() : fs::sqrt(v)); }
// The nine signed halfwords of a Q14 matrix in guest memory.
inline void read_matrix(u32 at, s32 m[9]) {
  for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(at + 2 * i);
}
inline void copy_halves(u32 from, u32 to, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr16(to + 2 * i, g::rd16(from + 2 * i));
}
// Bit 0x8000 into a pool record's flags: the pool pass frees it.
inline void release_record(u32 rec) { g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE)); }

// An arctangent result to a 16-bit angle: r x S / D, then the conversion to
// an unsigned word against the threshold T; the low 16 bits.
u16 angle_of(fs r, fs s, fs d, fs t);
// The same with S, D and T read from guest memory.
inline u16 angle_at(fs r, u32 s, u32 d, u32 t) { return angle_of(r, g::rdf(s), g::rdf(d), g::rdf(t)); }
using pose_maths::arctan;  // f0 := atan2(y, x), called at `site`

// The words of one copy of the conversion, step by step (the description
// gives each copy's range only, so each is an estimate). Each arctangent
// takes its two argument moves and jal pair (4 words) and each angle unit
// conversion its 12 words on top of the steps named here. `*_shared` are
// the words of a site's ending that lie in another copy's code: the site
// runs them, but they are not of this copy's range.
struct conv_words {
  int head;                 // the reads, y := 0 and the test of m10
  int pole_test;            // the test of m11
  int pole_pre, pole_post;  // x's store and the arguments; z's store and the way on
  int yaw_test;             // the tests of m12 and m11
  int yaw_pre, yaw_post;    // x := 0 and the arguments; y's and z's stores and the way on
  int gz_pre, gz_post;      // the arguments; z's store
  int gx_pre, gx_post;      // h, its guard and root, the arguments; x's store
  int ints;                 // the integer step a..e, its four products, the conversions
  int pq;                   // p and q
  int n_test, p_div;        // n and its stop; p over the root of n
  int w_test, q_div;        // w and its stop; q over the root of w
  int gy_pre, gy_post;      // the arguments; y's store
  int pole_shared, yaw_shared, gy_shared;
};
constexpr int kConvSiteWords = 4 + 12;  // an arctangent's moves and jal pair, the angle unit conversion
// The copy's words in its own range.
constexpr int conv_total(const conv_words& w) {
  return w.head + w.pole_test + w.pole_pre + w.pole_post + w.yaw_test + w.yaw_pre + w.yaw_post + w.gz_pre + w.gz_post +
         w.gx_pre + w.gx_post + w.ints + w.pq + w.n_test + w.p_div + w.w_test + w.q_div + w.gy_pre + w.gy_post +
         5 * kConvSiteWords - w.pole_shared - w.yaw_shared - w.gy_shared;
}
// The conversion's estimates, which every copy shares but for what it
// names here: its p and q step's words, the words its pole, yaw and Gy
// sites' ways on take more (a jump to another copy's ending) and the words
// of those endings that lie in another copy's code.
struct conv_differs {
  int pq;
  int way_on;
  int pole_shared, yaw_shared, gy_shared;
};
constexpr conv_words conv_estimates(const conv_differs& d) {
  return {.head = 8,
          .pole_test = 3,
          .pole_pre = 14,
          .pole_post = 5 + d.way_on,
          .yaw_test = 8,
          .yaw_pre = 10,
          .yaw_post = 5 + d.way_on,
          .gz_pre = 10,
          .gz_post = 1,
          .gx_pre = 20,
          .gx_post = 1,
          .ints = 20,
          .pq = d.pq,
          .n_test = 14,
          .p_div = 6,
          .w_test = 14,
          .q_div = 6,
          .gy_pre = 3,
          .gy_post = 3 + d.way_on,
          .pole_shared = d.pole_shared,
          .yaw_shared = d.yaw_shared,
          .gy_shared = d.gy_shared};
}

// The constants and call sites of one copy of the Ry.Rx.Rz matrix-to-angles
// conversion: per site (pole z, pure yaw y, general z, x, y) S, D and T.
struct conv_site {
  fs s, d, t;
  u32 call;
};
struct conv_copy {
  conv_site pole, yaw, gz, gx, gy;
  conv_words words;
};
// How a conversion ended: the words its site ran in another copy's code,
// and whether it stopped at w with the view class's first store in the
// stop's delay slot.
struct conv_end {
  int shared;
  bool w_stop;
};
// The conversion of the Q14 matrix at `m` (Ry.Rx.Rz) into three angles
// stored at x, y and z; false while an unwind passes.
bool angles_yxz(u32 m, u32 x, u32 y, u32 z, const conv_copy& c, conv_end& end);
// The arctangent calls of a copy that starts at `start`, where its steps'
// words put them: each call's jal after its two argument moves, the words
// of each site's ending that lie in another copy's code left out of the
// layout.
struct conv_calls {
  u32 pole, yaw, gz, gx, gy;
};
constexpr conv_calls conv_sites(u32 start, const conv_words& w) {
  const u32 pole = start + 4u * u32(w.head + w.pole_test + w.pole_pre + 2);
  const u32 yaw_part = pole + 4u * u32(kConvSiteWords - 2 + w.pole_post - w.pole_shared);
  const u32 yaw = yaw_part + 4u * u32(w.yaw_test + w.yaw_pre + 2);
  const u32 general = yaw + 4u * u32(kConvSiteWords - 2 + w.yaw_post - w.yaw_shared);
  const u32 gz = general + 4u * u32(w.gz_pre + 2);
  const u32 gx = gz + 4u * u32(kConvSiteWords - 2 + w.gz_post + w.gx_pre + 2);
  const u32 gy = gx + 4u * u32(kConvSiteWords - 2 + w.gx_post + w.ints + w.pq + w.n_test + w.p_div + w.w_test +
                               w.q_div + w.gy_pre + 2);
  return {pole, yaw, gz, gx, gy};
}
// A copy whose sites read S, D, T at base + 12 k (k = site number), its
// code from `start` on.
conv_copy conv_copy_at(u32 base, u32 start, const conv_words& words);

// The words of one copy of the link step (the description gives no
// addresses inside it, so each is an estimate): the track evaluation's
// argument moves (its jal pair 2 more), the frame's values read, the
// mirror, the turn and the scale, each axis of the displacement, the
// rotation's argument moves (its jal pair 2 more) and each column of the
// product.
struct link_words {
  int eval_moves, reads, mirror, scale, axis, rot_moves, column;
};
constexpr int link_total(const link_words& w) {
  return w.eval_moves + 2 + w.reads + w.mirror + w.scale + 3 * w.axis + w.rot_moves + 2 + 3 * w.column;
}
// The link step's estimates, which every copy shares but for the words of
// a column of the product.
constexpr link_words link_estimates(int column) {
  return {.eval_moves = 4, .reads = 10, .mirror = 6, .scale = 20, .axis = 24, .rot_moves = 4, .column = column};
}
// One link of a walk along the track: track frame k read into the frame
// buffers, mirrored, turned by turn_step and scaled; its displacement turned
// by the running matrix at `m` (elements times q) and added to the previous
// point `p`, giving `out`; then m := the link's rotation x m. False while an
// unwind passes.
struct link_at {
  u32 site;  // the track evaluation's jal (the rotation's after the words between, link_rotation_site)
  link_words words;
};
// The rotation's jal of a link step whose track evaluation's jal is at
// `site`: after the evaluation's pair, the reads, the mirror, the scale, the
// three axes and the rotation's argument moves.
constexpr u32 link_rotation_site(u32 site, const link_words& w) {
  return site + 4u * u32(2 + w.reads + w.mirror + w.scale + 3 * w.axis + w.rot_moves);
}
// The track evaluation's jal of a link step whose code starts at `first`.
constexpr u32 link_site(u32 first, const link_words& w) { return first + 4u * u32(w.eval_moves); }
bool link_step(u32 rec, u32 sp, s32 k, bool mirror, fs q, const s32 p[3], u32 m, s32 out[3], const link_at& at);

// The carrier transform: world_pos := local_pos through the carrier matrix
// at `cm` (elements times the single at `k`) plus the origin at `origin`;
// then world_matrix := local_matrix x carrier matrix (called at `site`).
bool carrier_transform(u32 rec, u32 cm, u32 origin, u32 k, u32 site);
// Free object: local pose copied into the world pose.
void free_copy(u32 rec);
// Detached object: both links -1, world pose copied into the local pose.
void detach_copy(u32 rec);

// Phases of the core routine (record, frame's sp); false while an unwind
// passes.
bool start_pass(u32 rec, u32 sp);  // ends where the running pass begins
bool running_pass(u32 rec, u32 sp, bool from_start);
// The world pose tells whether its conversion made the view class's first
// store (in the delay slot of its stop at w); the view class then goes on
// after it.
bool world_pose(u32 rec, bool& view_cleared);
bool view_class(u32 rec, bool cleared);

}  // namespace track_objects
