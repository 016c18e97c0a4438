// A part that aims where its owner's aim selector says (a player, the other
// player, or an object by id), tilted by one of three fixed angles or by its
// tilt source, and turns toward that direction like the tracking part.
#include "guest/turning_parts/turning_parts.h"

using namespace turning_parts;

namespace {

// ra, s2, s1, s0, f26, f24, f22, f20; s0 = part, s2 = owner, s1 = parent,
// then the target id.
constexpr pose_layout kPose = {208,
                               188,
                               {{g::S2, 184, false},
                                {g::S1, 180, false},
                                {g::S0, 176, false},
                                {26, 204, true},
                                {24, 200, true},
                                {22, 196, true},
                                {20, 192, true}},
                               7,
                               24,
                               g::S0,
                               g::S2,
                               g::S1,
                               0x802C05F0u,
                               0x8005A42Cu,
                               0x8005A454u,
                               0x8005A4A4u,
                               0x8005A4D4u,
                               0x8005A4F0u,
                               0x8005A554u,
                               0x8005A57Cu,
                               0x8005A59Cu,
                               0x8005A5B0u,
                               0x8005A5E4u,
                               0x8005A5FCu,
                               0x8005A774u,
                               0x8005A9F4u,
                               0x8005A574u,
                               0x8005A5A8u,
                               0x8005B564u,
                               0x8005B58Cu,
                               true,
                               false};

constexpr target_layout kTarget = {{0x8005A9F4u, 0x8005AA7Cu, 0x802C05F4u, true, 1, true},
                                   0x8005AA7Cu,
                                   0x8005AA8Cu,
                                   0x8005AA9Cu,
                                   0x8005ABC8u,
                                   0x8005ABC8u,
                                   0x8005AC34u,
                                   true};

constexpr aim_layout kAim = {0x802C05F8u, TILT_CHOICE, WEIGHT_OWN_FLAG, 0x8005AC3Cu, 0x8005AC48u,
                             0x8005ACB4u, 0x8005ACD8u, 0x8005AD58u,     0x8005ADD0u, 0x8005AE6Cu,
                             0x8005AE7Cu, 0x8005B2F0u, 0x8005B394u,     0x8005B3F4u, 0x8005B4D8u,
                             0x8005B50Cu, 0x8005B480u, 0x8005B51Cu,     0x8005B548u, 0x8005B55Cu};

}  // namespace

// a0 = part record.
GUEST_ROUTINE(8005A42C, 8005B58C) { run_member(kPose, kTarget, kAim, nullptr); }
