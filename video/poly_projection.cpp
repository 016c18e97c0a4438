// The builder's clip and projection as callable steps: zclip and finish.
#include <algorithm>
#include <cstring>

#include "video/builder.h"
#include "video/poly_projection.h"

using namespace pbld;

int zclip(int count, const float (*in)[PV_COMPONENTS], float (*out)[PV_COMPONENTS], float znear) {
  // Nearly every polygon lies wholly in front of the plane: the clip then
  // copies its first (at most 8) vertices as they are.
  bool all_in = count > 0;
  for (int i = 0; i < count; ++i) all_in &= in[i][CV_Z] >= znear;
  if (all_in) {
    const int kept = std::min(count, 8);
    std::memcpy(out, in, sizeof(float) * PV_COMPONENTS * size_t(kept));
    return kept;
  }
  int n = 0;
  for (int i = 0; i < count && n < 8; ++i) {
    const float* a = in[i];
    const float* b = in[(i + 1 == count) ? 0 : i + 1];
    const bool a_in = a[CV_Z] >= znear, b_in = b[CV_Z] >= znear;
    if (a_in) std::memcpy(out[n++], a, sizeof(float) * PV_COMPONENTS);
    if (a_in != b_in && n < 8) {
      const float t = (znear - a[CV_Z]) / (b[CV_Z] - a[CV_Z]);
      for (u32 k = 0; k < PV_COMPONENTS; ++k) out[n][k] = a[k] + (b[k] - a[k]) * t;
      ++n;
    }
  }
  return n;
}

int finish(built_poly* poly, const render_entry* e, int entry_index, int seq, int depth_mode, u32 depth_word,
           int sign_bit, u32 magnitude_mask, u32 sign_fill) {
  return finish_poly(poly, e, entry_index, seq, depth_mode, depth_word, sign_bit, magnitude_mask, sign_fill);
}
