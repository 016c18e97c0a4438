// A part that tracks its target: it approaches the target's position with an
// aim point, tilts the direction to it by its own tilt source, and turns its
// world matrix toward that direction by a weight that grows while it faces a
// live target.
#include "guest/turning_parts/turning_parts.h"

using namespace turning_parts;

namespace {

// ra, s2, s1, s0, f26, f24, f22, f20; s0 = part, s2 = owner, s1 = parent.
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
                               0x802C0580u,
                               0x800580A0u,
                               0x800580C8u,
                               0x80058118u,
                               0x80058148u,
                               0x80058164u,
                               0x800581C8u,
                               0x800581F0u,
                               0x80058200u,
                               0x80058214u,
                               0x80058248u,
                               0x80058260u,
                               0x800583D8u,
                               0x80058658u,
                               0x800581E8u,
                               0x8005820Cu,
                               0x80059168u,
                               0x80059190u,
                               false,
                               false};

constexpr target_layout kTarget = {{0x80058658u, 0x800586E0u, 0x802C0584u, true, 1, true},
                                   0x800586E0u,
                                   0x800586F0u,
                                   0x800586F8u,
                                   0x80058818u,
                                   0x8005881Cu,
                                   0x80058888u,
                                   false};

constexpr aim_layout kAim = {0x802C0588u, TILT_OWN,    WEIGHT_OWN_FLAG, 0x80058894u, 0x8005889Cu,
                             0x80058904u, 0x80058928u, 0x800589A8u,     0x800589E0u, 0x80058A70u,
                             0x80058A80u, 0x80058EF4u, 0x80058F98u,     0x80058FF8u, 0x800590DCu,
                             0x80059110u, 0x80059084u, 0x80059120u,     0x8005914Cu, 0x80059160u};

}  // namespace

// a0 = part record.
GUEST_ROUTINE(800580A0, 80059190) { run_member(kPose, kTarget, kAim, nullptr); }
