// The gun as the menu's pointer: where its ray meets the 1.4 x 0.91 m panel
// becomes a position on the 1120 x 728 canvas (both coordinates), the laser
// ends on the panel or 2 m out, and rays that miss, come from behind or run
// along the panel give no pointer.
#include "vr/menu_pointer.h"

#include <cmath>

#include "ui/menu.h"
#include "vr/quat.h"
#include "vr/tests/front_end_fixture.h"
#include "vr/xr_state.h"

namespace {

using fe_test::FrontEndTest;

class MenuPointer : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    play();
    fe.paused = 1;
    qmenu_open(0);
    fe.menu_placed = 1;
    // A panel off the origin, turned about all three axes.
    const float c[3] = {0.3f, 1.25f, -1.4f};
    const float len = std::sqrt(0.2f * 0.2f + 0.3f * 0.3f + 0.1f * 0.1f + 0.9f * 0.9f);
    const float q[4] = {0.2f / len, 0.3f / len, -0.1f / len, 0.9f / len};
    for (int k = 0; k < 3; ++k) xr.menu_center[k] = c[k];
    for (int k = 0; k < 4; ++k) xr.menu_rotation[k] = q[k];
  }

  // A point given in the panel's own frame (metres; x right, y up, z out of
  // its face), in the world.
  static void world(const float local[3], float out[3]) {
    quat_rotate(out, xr.menu_rotation, local);
    for (int k = 0; k < 3; ++k) out[k] += xr.menu_center[k];
  }
  // One frame with the gun at `from` aiming at `to`, both in the panel's
  // frame; the laser's end comes back in `end`.
  bool aim(const float from[3], const float to[3], float* x, float* y, float end[3], u8 tracked = 1) {
    float o[3], t[3], d[3];
    world(from, o);
    world(to, t);
    for (int k = 0; k < 3; ++k) d[k] = t[k] - o[k];
    const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k) d[k] /= n;
    for (int k = 0; k < 3; ++k) origin[k] = o[k], direction[k] = d[k];
    now += 1.0 / 72;
    menu_input(now, tracked, o, d, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int k = 0; k < 3; ++k) end[k] = xr.menu_end[k];
    return qmenu_pointer(x, y);
  }
  // Whether the laser ends `length` metres out along the ray.
  void expect_laser(const float end[3], float length) const {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(end[k], origin[k] + length * direction[k], 1e-4f) << k;
  }

  double now = 10.0;
  float origin[3] = {}, direction[3] = {};
};

// Canvas x = (hit x / 1.4 + 0.5) x 1120 and y = (hit y / -0.91 + 0.5) x 728:
// up on the panel is up the canvas, which counts downward.
TEST_F(MenuPointer, TheHitBecomesBothCanvasCoordinates) {
  const float from[3] = {-0.2f, 0.15f, 0.9f};
  struct Case {
    float hx, hy;  // the hit on the panel
    float x, y;    // the canvas position
  };
  const Case cases[] = {
      {0.0f, 0.0f, 560.0f, 364.0f},      // the centre
      {0.35f, 0.2275f, 840.0f, 182.0f},  // up and right
      {-0.575f, -0.4f, 100.0f, 684.0f},  // down and left
      {0.0f, 0.4525f, 560.0f, 2.0f},     // 2 pixels below the top edge
  };
  for (const Case& c : cases) {
    float miss_x, miss_y, end[3];
    const float away[3] = {3.0f, 0.0f, 0.0f};
    aim(from, away, &miss_x, &miss_y, end);  // gone first, so the pointer snaps
    const float to[3] = {c.hx, c.hy, 0.0f};
    float x = -1, y = -1;
    ASSERT_TRUE(aim(from, to, &x, &y, end)) << c.hx << "," << c.hy;
    EXPECT_NEAR(x, c.x, 0.05f) << c.hx << "," << c.hy;
    EXPECT_NEAR(y, c.y, 0.05f) << c.hx << "," << c.hy;
    EXPECT_TRUE(xr.menu_laser);
    float on_panel[3];
    world(to, on_panel);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(end[k], on_panel[k], 1e-4f) << k;
  }
}

// Half a pixel inside and outside each edge of the canvas: a pixel is
// 1.4 / 1120 = 0.91 / 728 = 1.25 mm, so half a pixel is 0.625 mm. The left
// and top edges (0) are on the canvas, the right (1120) and bottom (728)
// edges are not. Outside, the laser runs 2 m out; inside, it ends on the
// panel.
TEST_F(MenuPointer, EachCanvasEdgeHalfAPixelInsideAndOutside) {
  const float from[3] = {0.15f, -0.05f, 0.8f};
  struct Case {
    const char* what;
    float hx, hy;  // the hit on the panel
    bool on;
    float x, y;  // the canvas position when on
  };
  const Case cases[] = {
      {"inside the left edge", -0.699375f, 0.1f, true, 0.5f, 284.0f},  // (0.1 / -0.91 + 0.5) x 728 = 284
      {"outside the left edge", -0.700625f, 0.1f, false, 0, 0},
      {"inside the right edge", 0.699375f, -0.1f, true, 1119.5f, 444.0f},  // (-0.1 / -0.91 + 0.5) x 728 = 444
      {"outside the right edge", 0.700625f, -0.1f, false, 0, 0},
      {"inside the top edge", 0.14f, 0.454375f, true, 672.0f, 0.5f},  // (0.14 / 1.4 + 0.5) x 1120 = 672
      {"outside the top edge", 0.14f, 0.455625f, false, 0, 0},
      {"inside the bottom edge", -0.14f, -0.454375f, true, 448.0f, 727.5f},
      {"outside the bottom edge", -0.14f, -0.455625f, false, 0, 0},
  };
  for (const Case& c : cases) {
    float x = -1, y = -1, end[3];
    const float away[3] = {3.0f, 0.0f, 0.0f};
    aim(from, away, &x, &y, end);  // gone first, so the pointer snaps
    const float to[3] = {c.hx, c.hy, 0.0f};
    ASSERT_EQ(aim(from, to, &x, &y, end), c.on) << c.what;
    EXPECT_TRUE(xr.menu_laser) << c.what;
    if (!c.on) {
      expect_laser(end, 2.0f);
      continue;
    }
    EXPECT_NEAR(x, c.x, 0.01f) << c.what;
    EXPECT_NEAR(y, c.y, 0.01f) << c.what;
    float on_panel[3];
    world(to, on_panel);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(end[k], on_panel[k], 1e-4f) << c.what << " " << k;
  }
}

// Exactly on each edge, the ray's start exactly on the face and a direction
// exactly at the parallel limit. The panel is turned half a turn about y
// (its face looks along -z) with its centre on the z axis, so that every
// hit lands on its float exactly: x = 0 and y = 0 are on the canvas, x = 1120
// and y = 728 are not.
TEST_F(MenuPointer, ExactlyOnEachEdgeAndOnTheFace) {
  for (int k = 0; k < 3; ++k) xr.menu_center[k] = k == 2 ? -2.0f : 0.0f;
  const float half_turn[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  for (int k = 0; k < 4; ++k) xr.menu_rotation[k] = half_turn[k];
  struct Case {
    const char* what;
    float hx, hy;  // the hit on the panel
    bool on;
    float x, y;  // the canvas position when on
  };
  const Case cases[] = {
      {"on the left edge", -0.7f, 0.1f, true, 0.0f, 284.0f},
      {"on the right edge", 0.7f, 0.1f, false, 0, 0},
      {"on the top edge", 0.14f, 0.455f, true, 672.0f, 0.0f},
      {"on the bottom edge", 0.14f, -0.455f, false, 0, 0},
  };
  for (const Case& c : cases) {
    float x = -1, y = -1, end[3];
    const float off[3] = {3.0f, 0.0f, 1.0f}, away[3] = {3.0f, 0.0f, 0.0f};
    aim(off, away, &x, &y, end);  // gone first, so the pointer snaps
    const float from[3] = {c.hx, c.hy, 1.0f}, to[3] = {c.hx, c.hy, 0.0f};
    ASSERT_EQ(aim(from, to, &x, &y, end), c.on) << c.what;
    EXPECT_TRUE(xr.menu_laser) << c.what;
    if (!c.on) {
      expect_laser(end, 2.0f);
      continue;
    }
    EXPECT_NEAR(x, c.x, 0.01f) << c.what;
    EXPECT_NEAR(y, c.y, 0.01f) << c.what;
  }
  // A gun whose muzzle lies on the face starts behind it.
  float x, y, end[3];
  const float on_face[3] = {0.1f, 0.1f, 0.0f}, behind[3] = {0.1f, 0.1f, -1.0f};
  EXPECT_FALSE(aim(on_face, behind, &x, &y, end));
  expect_laser(end, 2.0f);
  // A direction whose z toward the face is exactly 0.0001 runs along it; a
  // little more meets it, far out, where it points.
  for (const float dz : {0.0001f, 0.000125f}) {
    const float o[3] = {-0.1f, 0.1f, -3.0f}, d[3] = {0.0f, 0.0f, dz};
    const float off[3] = {3.0f, 0.0f, 1.0f}, away[3] = {3.0f, 0.0f, 0.0f};
    aim(off, away, &x, &y, end);
    menu_input(now += 1.0 / 72, 1, o, d, 0, 0, 0, 0, 0, 0, 0, 0);
    const bool hit = qmenu_pointer(&x, &y);
    EXPECT_EQ(hit, dz > 0.0001f) << dz;
    if (hit) {
      EXPECT_NEAR(x, 640.0f, 0.01f);  // (0.1 / 1.4 + 0.5) x 1120
      EXPECT_NEAR(y, 284.0f, 0.01f);
    } else {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(xr.menu_end[k], o[k] + 2.0f * d[k], 1e-4f) << k;
    }
  }
}

TEST_F(MenuPointer, RaysBesideBehindOrAlongThePanelGiveNoPointer) {
  const float from[3] = {0.1f, -0.1f, 1.1f};
  struct Case {
    const char* what;
    float from[3], to[3];
  };
  const Case cases[] = {
      {"5 cm below the lower edge", {0.1f, -0.1f, 1.1f}, {0.0f, -0.505f, 0.0f}},
      {"5 cm beside the right edge", {0.1f, -0.1f, 1.1f}, {0.75f, 0.0f, 0.0f}},
      {"5 cm above the top edge", {0.1f, -0.1f, 1.1f}, {0.0f, 0.505f, 0.0f}},
      {"5 cm beside the left edge", {0.1f, -0.1f, 1.1f}, {-0.75f, 0.0f, 0.0f}},
      {"from behind", {0.1f, -0.1f, -1.0f}, {0.0f, 0.0f, 0.0f}},
      {"along the face", {-1.0f, 0.1f, 0.3f}, {1.0f, 0.1f, 0.3f}},
  };
  for (const Case& c : cases) {
    float x, y, end[3];
    const float centre[3] = {0, 0, 0};
    ASSERT_TRUE(aim(from, centre, &x, &y, end)) << c.what;
    EXPECT_FALSE(aim(c.from, c.to, &x, &y, end)) << c.what;
    EXPECT_TRUE(xr.menu_laser) << c.what;
    expect_laser(end, 2.0f);
  }
  // Untracked: no laser, and its end stays where it was.
  float x, y, end[3], before[3];
  for (int k = 0; k < 3; ++k) before[k] = xr.menu_end[k];
  const float centre[3] = {0, 0, 0};
  EXPECT_FALSE(aim(from, centre, &x, &y, end, 0));
  EXPECT_FALSE(xr.menu_laser);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(end[k], before[k]);
}

}  // namespace
