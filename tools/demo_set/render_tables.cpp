// The 3D set-up's tables: the three six-entry tables of rotation-matrix
// builders (one per axis order: the view's two and the selectable builder's)
// and the projection's constants, and those of the point projection.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kBuildersA = 0x8020317Cu;
constexpr u32 kBuildersB = 0x80203194u;
constexpr u32 kBuilders[6] = {0x8008F77Cu, 0x8008F8F4u, 0x8008FA70u, 0x8008FBECu, 0x8008FD64u, 0x8008FEDCu};
constexpr u32 kStartScale = 0x802BF854u;
constexpr u32 kSelectable = 0x80230DB0u;  // the selectable builder's table
// The point projection 0x80064FAC (the follow markers' and the shots'):
// its matrix scale (the Q14 camera matrix of the negated view angles, with
// the sign that puts a point ahead of the view at negative z), the
// projection factor, the focal distance in pixels that the rising screen
// marker's placement of its model assumes (773), and the screen-plane
// limit, half the picture's width, beyond which a point is off the screen.
constexpr u32 kPointScale = 0x802C07F4u, kPointFactor = 0x802C07F8u, kPointLimit = 0x802C07FCu;
}  // namespace

void put_render_tables(guest_image& img) {
  // Both tables name the builders in axis-order selector order (which
  // builder each selector takes comes with a ROM set).
  for (u32 i = 0; i < 6; ++i) {
    img.w32(kBuildersA + 4 * i, kBuilders[i]);
    img.w32(kBuildersB + 4 * i, kBuilders[i]);
    img.w32(kSelectable + 4 * i, kBuilders[i]);
  }
  img.wf(kStartScale, 1.0471976f);  // plausible: a 60-degree view
  img.wf(kPointScale, -1.0f / 16384.0f);
  img.wf(kPointFactor, 773.0f);
  img.wf(kPointLimit, 320.0f);
  // The projection's view angle from a focal distance and back: the set
  // maps distance 1440 (the program's usual one) to 60 degrees in radians,
  // linearly (plausible values; they come with a ROM set).
  for (u32 c : {0x802BF830u, 0x802BF83Cu}) {
    img.wf(c, 1440.0f);
    img.wf(c + 4, 1.0471976f);
    img.wf(c + 8, 1.0f);
  }
  img.wf(0x802BF848u, 1440.0f);
  img.wf(0x802BF84Cu, 1.0f);
  img.wf(0x802BF850u, 1.0471976f);
}

}  // namespace demo
