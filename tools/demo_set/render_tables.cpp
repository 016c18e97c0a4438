// The 3D set-up's tables: the two six-entry tables of rotation-matrix
// builders (one per axis order) and the projection's start scale.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kBuildersA = 0x8020317Cu;
constexpr u32 kBuildersB = 0x80203194u;
constexpr u32 kBuilders[6] = {0x8008F77Cu, 0x8008F8F4u, 0x8008FA70u, 0x8008FBECu, 0x8008FD64u, 0x8008FEDCu};
constexpr u32 kStartScale = 0x802BF854u;
}  // namespace

void put_render_tables(guest_image& img) {
  // Both tables name the builders in axis-order selector order (which
  // builder each selector takes comes with a ROM set).
  for (u32 i = 0; i < 6; ++i) {
    img.w32(kBuildersA + 4 * i, kBuilders[i]);
    img.w32(kBuildersB + 4 * i, kBuilders[i]);
  }
  img.wf(kStartScale, 1.0f);  // plausible: unit scale
}

}  // namespace demo
