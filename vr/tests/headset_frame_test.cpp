// Headset frames through the real OpenXR loader and the test runtime: both
// eyes drawn into the runtime's swapchain images and submitted as one
// projection layer, controller trigger and grip becoming the game's input
// bits and gun coordinates, recentring, the menu's quad layer, haptics, and
// poses from the runtime that are no numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/descriptor.h"
#include "core/inputs.h"
#include "ui/menu.h"
#include "vr/input_backend.h"
#include "vr/input_word.h"
#include "vr/menu_pointer.h"
#include "vr/neighbours.h"
#include "vr/pause.h"
#include "vr/tests/headset_fixture.h"
#include "video/builder.h"

namespace {

using headset_test::pose;
using headset_test::TRACKED;

const char* const RIGHT_AIM = "/user/hand/right/input/aim/pose";
const char* const RIGHT_TRIGGER = "/user/hand/right/input/trigger/value";

class HeadsetFrame : public headset_test::HeadsetTest {
 protected:
  scene::frame_ptr scene_frame = scene::alloc_frame();

  void SetUp() override {
    HeadsetTest::SetUp();
    if (IsSkipped()) return;
    // A board picture: textured cubes in front of the player.
    scene::write_cube(scene::shared_roms());
    scene::cube_scene(scene_frame.get(), 40, 11, 3.0f, 6.0f);
    scene::set_reg(scene_frame.get(), 0x3E, 0x05);
    build(scene_frame.get());
    qvr_scene_prepare(scene_frame.get());
    ASSERT_TRUE(open_focused()) << log;
  }

  // The right hand held out in front, turned by `yaw` radians to the left.
  static void hold_right(float yaw, XrSpaceLocationFlags flags = TRACKED) {
    txr_set_pose(RIGHT_AIM, pose(0.1f, 1.5f, -0.4f, 0, std::sin(yaw / 2), 0, std::cos(yaw / 2)), flags);
  }

  // Distinct colours of an image: 1 for a plain clear, many once something
  // was drawn; -1 when the image cannot be read.
  static int colours(const txr_view_record& v) {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    if (!txr_read_image(v.swapchain, v.image, &rgba, &w, &h)) return -1;
    std::set<uint32_t> seen;
    for (size_t i = 0; i < rgba.size(); i += 4) seen.insert(uint32_t(rgba[i]) << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
    return int(seen.size());
  }

  // One frame, then the input word of the emulated frame it lets run.
  u16 input_after_frame() {
    EXPECT_TRUE(frame()) << log;
    pz31_input_update();
    return vdl_inputs;
  }
};

TEST_F(HeadsetFrame, BothEyesAreDrawnAndSubmittedAsOneProjectionLayer) {
  hold_right(0.0f);
  host_xr_frame f{};
  ASSERT_TRUE(frame(&f)) << log;
  ASSERT_FALSE(txr_frames().empty());
  const txr_frame_record& r = txr_frames().back();
  EXPECT_EQ(r.display_time, f.display_time);
  ASSERT_EQ(r.layers.size(), 1u);
  const txr_layer_record& l = r.layers[0];
  EXPECT_EQ(l.type, XR_TYPE_COMPOSITION_LAYER_PROJECTION);
  ASSERT_EQ(l.views.size(), 2u);
  EXPECT_NE(l.views[0].swapchain, l.views[1].swapchain);
  for (int eye = 0; eye < 2; ++eye) {
    SCOPED_TRACE(eye);
    const txr_view_record& v = l.views[size_t(eye)];
    EXPECT_EQ(v.rect.extent.width, 64);
    EXPECT_EQ(v.rect.extent.height, 64);
    // Each eye at its own place, as the runtime located it.
    EXPECT_FLOAT_EQ(v.pose.position.x, eye == 0 ? -0.032f : 0.032f);
    EXPECT_FLOAT_EQ(v.fov.angleLeft, -0.8f);
    // The picture and the gun reach the image.
    EXPECT_GT(colours(v), 16);
  }
  EXPECT_TRUE(fe.gun_tracked);
  EXPECT_EQ(misuse(), "");
  // Later frames take the next images of each swapchain.
  ASSERT_TRUE(frame()) << log;
  EXPECT_NE(txr_frames().back().layers[0].views[0].image, l.views[0].image);
  EXPECT_EQ(misuse(), "");
}

// The gun and its laser are drawn into the eye images over the board
// picture, not into the window.
TEST_F(HeadsetFrame, TheGunIsDrawnIntoTheEyesOverThePicture) {
  auto left_eye = [] {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    const txr_view_record& v = txr_frames().back().layers.at(0).views.at(0);
    EXPECT_TRUE(txr_read_image(v.swapchain, v.image, &rgba, &w, &h));
    return rgba;
  };
  // Neither controller tracked: nothing but the picture.
  for (const char* aim : {"/user/hand/left/input/aim/pose", RIGHT_AIM}) txr_set_pose(aim, pose(0, 0, 0), 0);
  ASSERT_TRUE(frame()) << log;
  const std::vector<uint8_t> without = left_eye();
  hold_right(0.0f);
  ASSERT_TRUE(frame()) << log;
  EXPECT_TRUE(fe.gun_tracked);
  const std::vector<uint8_t> with = left_eye();
  ASSERT_EQ(with.size(), without.size());
  int changed = 0;
  for (size_t i = 0; i < with.size(); i += 4) changed += std::memcmp(&with[i], &without[i], 3) != 0;
  EXPECT_GT(changed, 20);
  EXPECT_FALSE(logs("GL error")) << log;
}

TEST_F(HeadsetFrame, TriggerAndGripBecomeInputBitsAndGunCoordinates) {
  hold_right(0.0f);
  txr_set_float(RIGHT_TRIGGER, 0.0f);
  EXPECT_EQ(input_after_frame() & (IN_TRIGGER | IN_PEDAL), 0);
  EXPECT_EQ(g_pz31_gun_off, 0);
  const u16 centre_x = g_pz31_gun_x, centre_y = g_pz31_gun_y;
  EXPECT_GE(centre_x, vdl_game.gun_x0);
  EXPECT_LE(centre_x, vdl_game.gun_x0 + vdl_game.gun_x_span);
  EXPECT_GE(centre_y, vdl_game.gun_y0);
  EXPECT_LE(centre_y, vdl_game.gun_y0 + vdl_game.gun_y_span);

  // A pull after the release fires; held, the trigger stays down.
  txr_set_float(RIGHT_TRIGGER, 1.0f);
  EXPECT_NE(input_after_frame() & IN_TRIGGER, 0);
  EXPECT_NE(input_after_frame() & IN_TRIGGER, 0);
  txr_set_float(RIGHT_TRIGGER, 0.0f);
  EXPECT_EQ(input_after_frame() & IN_TRIGGER, 0);

  // Either grip leaves cover: the pedal.
  txr_set_float("/user/hand/left/input/squeeze/value", 0.9f);
  EXPECT_NE(input_after_frame() & IN_PEDAL, 0);
  txr_set_float("/user/hand/left/input/squeeze/value", 0.0f);
  EXPECT_EQ(input_after_frame() & IN_PEDAL, 0);

  // Turning the gun to the left moves the aim point to the left.
  hold_right(0.15f);
  input_after_frame();
  EXPECT_EQ(g_pz31_gun_off, 0);
  EXPECT_LT(g_pz31_gun_x, centre_x);
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetFrame, TheLeftTriggerTakesTheGunToTheLeftHand) {
  txr_set_pose("/user/hand/left/input/aim/pose", pose(-0.15f, 1.35f, -0.3f), TRACKED);
  hold_right(0.0f);
  txr_set_float("/user/hand/left/input/trigger/value", 0.0f);
  ASSERT_TRUE(frame()) << log;
  txr_set_float("/user/hand/left/input/trigger/value", 1.0f);
  EXPECT_NE(input_after_frame() & IN_TRIGGER, 0);
  EXPECT_EQ(fe.active_weapon_hand, 0u);
  EXPECT_TRUE(logs("[INPUT] weapon hand LEFT (trigger)\n")) << log;
}

TEST_F(HeadsetFrame, RecentringTakesTheHeadAsTheNewOrigin) {
  ASSERT_TRUE(frame()) << log;
  EXPECT_NEAR(xr.origin[0], 0.0f, 1e-6f);
  EXPECT_NEAR(xr.origin[1], 1.6f, 1e-6f);
  // The player turns a quarter to the left and steps aside.
  const float s = std::sqrt(0.5f);
  txr_set_views(pose(0.968f, 1.5f, 2.0f, 0, s, 0, s), pose(1.032f, 1.5f, 2.0f, 0, s, 0, s),
                XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT |
                    XR_VIEW_STATE_ORIENTATION_TRACKED_BIT | XR_VIEW_STATE_POSITION_TRACKED_BIT);
  ASSERT_TRUE(frame()) << log;
  EXPECT_NEAR(xr.origin[0], 0.0f, 1e-6f);  // nothing moves without a request

  // The runtime's reference-space change recentres.
  XrEventDataBuffer e{};
  reinterpret_cast<XrEventDataReferenceSpaceChangePending&>(e).type = XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING;
  txr_push_event(e);
  ASSERT_TRUE(frame()) << log;
  EXPECT_NEAR(xr.origin[0], 1.0f, 1e-5f);
  EXPECT_NEAR(xr.origin[1], 1.5f, 1e-5f);
  EXPECT_NEAR(xr.origin[2], 2.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(xr.origin_rotation[1]), s, 1e-4f);
  EXPECT_FALSE(fe.recenter_requested);

  // So does the recentre button (lower button of the other hand).
  txr_set_views(pose(-0.032f, 1.7f, 0.0f), pose(0.032f, 1.7f, 0.0f), 0xF);
  txr_set_bool("/user/hand/left/input/x/click", true);
  ASSERT_TRUE(frame()) << log;
  ASSERT_TRUE(frame()) << log;
  EXPECT_NEAR(xr.origin[0], 0.0f, 1e-5f);
  EXPECT_NEAR(xr.origin[1], 1.7f, 1e-5f);
  EXPECT_NEAR(xr.origin_rotation[3], 1.0f, 1e-5f);
}

TEST_F(HeadsetFrame, ThePauseMenuIsSubmittedAsAQuadLayerInFrontOfThePlayer) {
  hold_right(0.0f);
  txr_set_bool("/user/hand/left/input/menu/click", true);
  ASSERT_TRUE(frame()) << log;
  EXPECT_TRUE(fe.paused);
  txr_set_bool("/user/hand/left/input/menu/click", false);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame()) << log;
  const txr_frame_record& r = txr_frames().back();
  ASSERT_EQ(r.layers.size(), 2u) << log;
  EXPECT_EQ(r.layers[0].type, XR_TYPE_COMPOSITION_LAYER_PROJECTION);
  const txr_layer_record& q = r.layers[1];
  EXPECT_EQ(q.type, XR_TYPE_COMPOSITION_LAYER_QUAD);
  EXPECT_EQ(q.eyes, XR_EYE_VISIBILITY_BOTH);
  EXPECT_FLOAT_EQ(q.size.width, 1.4f);
  EXPECT_FLOAT_EQ(q.size.height, 0.91f);
  ASSERT_EQ(q.views.size(), 1u);
  EXPECT_EQ(q.views[0].rect.extent.width, 1120);
  EXPECT_EQ(q.views[0].rect.extent.height, 728);
  // 1.5 m ahead of the head, a little below the eyes.
  EXPECT_NEAR(q.pose.position.z, -1.5f, 1e-4f);
  EXPECT_NEAR(q.pose.position.y, 1.6f - 0.12f, 1e-4f);
  EXPECT_GT(colours(q.views[0]), 16);
  // The canvas is uploaded once, not every frame.
  const int acquires = txr_count("xrAcquireSwapchainImage");
  ASSERT_TRUE(frame()) << log;
  EXPECT_EQ(txr_count("xrAcquireSwapchainImage"), acquires + 2);
  // Closing the menu drops the layer.
  txr_set_bool("/user/hand/left/input/menu/click", true);
  ASSERT_TRUE(frame()) << log;
  EXPECT_FALSE(fe.paused);
  EXPECT_EQ(txr_frames().back().layers.size(), 1u);
  EXPECT_EQ(misuse(), "");
}

// An orientation turned by `yaw` about y, then `pitch` about x, then `roll`
// about z (radians): (0, sin, 0, cos) x (sin, 0, 0, cos) x (0, 0, sin, cos).
XrPosef turned(float x, float y, float z, float yaw, float pitch, float roll) {
  const float cy = std::cos(yaw / 2), sy = std::sin(yaw / 2), cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
  const float cr = std::cos(roll / 2), sr = std::sin(roll / 2);
  // (0, sy, 0, cy) x (sp, 0, 0, cp) = (cy sp, sy cp, -sy sp, cy cp), then x (0, 0, sr, cr).
  const float a = cy * sp, b = sy * cp, c = -sy * sp, d = cy * cp;
  return pose(x, y, z, a * cr + b * sr, b * cr - a * sr, c * cr + d * sr, d * cr - c * sr);
}

// The menu is placed from the head in origin space while the origin itself
// is turned and moved: recentred on eyes around (0.4, 1.5, -0.3) whose left
// eye is turned 0.5 rad (the right one 0.6, pitched 0.2), the origin turns
// by 0.5; the head then stands around (0.9, 1.55, 0.2) with its left eye
// turned 0.9 rad (the right 1.1), pitched 0.3 and rolled 0.2. In origin space
// the head is turned by 0.9 - 0.5 = 0.4 and stands at (0.5, 0.05, 0.5)
// turned back by 0.5: (0.5 (cos 0.5 - sin 0.5), 0.05, 0.5 (sin 0.5 +
// cos 0.5)) = (0.19908, 0.05, 0.67850). The panel stands 1.5 m ahead and
// 0.12 m down: + (-1.5 sin 0.4, -0.12, -1.5 cos 0.4) = (-0.38505, -0.07,
// -0.70309), turned by 0.4. In LOCAL space that is the head (0.9, 1.55, 0.2)
// plus (-1.5 sin 0.9, -0.12, -1.5 cos 0.9) = (-0.27499, 1.43, -0.73241),
// turned by 0.9.
TEST_F(HeadsetFrame, TheMenuStandsBeforeTheHeadInTheTurnedOrigin) {
  const XrViewStateFlags valid = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT |
                                 XR_VIEW_STATE_ORIENTATION_TRACKED_BIT | XR_VIEW_STATE_POSITION_TRACKED_BIT;
  txr_set_views(turned(0.37f, 1.51f, -0.28f, 0.5f, 0.2f, 0), turned(0.43f, 1.49f, -0.32f, 0.6f, 0.2f, 0), valid);
  fe.recenter_requested = 1;
  ASSERT_TRUE(frame()) << log;
  EXPECT_NEAR(xr.origin[0], 0.4f, 1e-5f);
  EXPECT_NEAR(xr.origin[1], 1.5f, 1e-5f);
  EXPECT_NEAR(xr.origin[2], -0.3f, 1e-5f);
  EXPECT_NEAR(xr.origin_rotation[0], 0.0f, 1e-6f);
  EXPECT_NEAR(xr.origin_rotation[1], std::sin(0.25f), 1e-5f);
  EXPECT_NEAR(xr.origin_rotation[2], 0.0f, 1e-6f);
  EXPECT_NEAR(xr.origin_rotation[3], std::cos(0.25f), 1e-5f);

  txr_set_views(turned(0.87f, 1.56f, 0.21f, 0.9f, 0.3f, 0.2f), turned(0.93f, 1.54f, 0.19f, 1.1f, 0.3f, 0.2f), valid);
  set_paused(1, -1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame()) << log;
  ASSERT_TRUE(fe.menu_placed);
  const float centre[3] = {0.5f * (std::cos(0.5f) - std::sin(0.5f)) - 1.5f * std::sin(0.4f), 0.05f - 0.12f,
                           0.5f * (std::sin(0.5f) + std::cos(0.5f)) - 1.5f * std::cos(0.4f)};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(xr.menu_center[k], centre[k], 1e-4f) << k;
  EXPECT_NEAR(xr.menu_rotation[0], 0.0f, 1e-6f);
  EXPECT_NEAR(xr.menu_rotation[1], std::sin(0.2f), 1e-4f);
  EXPECT_NEAR(xr.menu_rotation[2], 0.0f, 1e-6f);
  EXPECT_NEAR(xr.menu_rotation[3], std::cos(0.2f), 1e-4f);

  const txr_frame_record& r = txr_frames().back();
  ASSERT_EQ(r.layers.size(), 2u) << log;
  const txr_layer_record& q = r.layers[1];
  ASSERT_EQ(q.type, XR_TYPE_COMPOSITION_LAYER_QUAD);
  EXPECT_NEAR(q.pose.position.x, 0.9f - 1.5f * std::sin(0.9f), 1e-4f);
  EXPECT_NEAR(q.pose.position.y, 1.43f, 1e-4f);
  EXPECT_NEAR(q.pose.position.z, 0.2f - 1.5f * std::cos(0.9f), 1e-4f);
  EXPECT_NEAR(q.pose.orientation.x, 0.0f, 1e-6f);
  EXPECT_NEAR(q.pose.orientation.y, std::sin(0.45f), 1e-4f);
  EXPECT_NEAR(q.pose.orientation.z, 0.0f, 1e-6f);
  EXPECT_NEAR(q.pose.orientation.w, std::cos(0.45f), 1e-4f);
  EXPECT_EQ(misuse(), "");
}

// A menu layer whose image cannot be acquired is given up with its line: the
// frame still ends, and from then on the menu is drawn into the picture
// with only the projection layer submitted.
TEST_F(HeadsetFrame, AFailedMenuLayerFallsBackToThePicture) {
  hold_right(0.0f);
  set_paused(1, -1);
  // The first menu frame's third acquire (after the two eyes) is the menu's.
  txr_fail("xrAcquireSwapchainImage", XR_ERROR_RUNTIME_FAILURE, 2);
  ASSERT_TRUE(frame()) << log;
  EXPECT_TRUE(logs("[XR] xrAcquireSwapchainImage(menu_layer.swapchain,&ai,&index): XR_ERROR_RUNTIME_FAILURE\n")) << log;
  EXPECT_TRUE(logs("[XR] menu layer failed; the menu is drawn into the picture\n")) << log;
  EXPECT_FALSE(xr.menu_layer.available);
  EXPECT_EQ(txr_frames().back().layers.size(), 1u);
  ASSERT_TRUE(frame()) << log;
  EXPECT_EQ(txr_frames().back().layers.size(), 1u);
  EXPECT_TRUE(fe.paused);
  EXPECT_EQ(misuse(), "");
}

// The menu layer takes only an image its swapchain holds: the last one
// (count - 1), handed out out of turn, is drawn and submitted; one the
// runtime hands out at the count is refused as a failed acquire, and the
// menu is drawn into the picture from then on.
TEST_F(HeadsetFrame, TheMenuLayerTakesItsLastImageAndRefusesOnePast) {
  hold_right(0.0f);
  set_paused(1, -1);
  ASSERT_EQ(txr_settings().images_per_swapchain, 3u);
  ASSERT_EQ(xr.menu_layer.image_count, 3u);
  txr_hand_out_image(xr.menu_layer.swapchain, 2);
  ASSERT_TRUE(frame()) << log;
  EXPECT_TRUE(xr.menu_layer.available);
  {
    const txr_frame_record& r = txr_frames().back();
    ASSERT_EQ(r.layers.size(), 2u) << log;
    ASSERT_EQ(r.layers[1].type, XR_TYPE_COMPOSITION_LAYER_QUAD);
    EXPECT_EQ(r.layers[1].views[0].image, 2u);
    EXPECT_GT(colours(r.layers[1].views[0]), 1);
  }
  EXPECT_FALSE(logs("[XR] menu layer failed"));

  // The menu's picture uploaded anew, into the image handed out at 3.
  xr.menu_layer.uploaded_version = 0;
  txr_hand_out_image(xr.menu_layer.swapchain, 3);
  ASSERT_TRUE(frame()) << log;
  EXPECT_TRUE(logs("[XR] menu layer failed; the menu is drawn into the picture\n")) << log;
  EXPECT_FALSE(xr.menu_layer.available);
  EXPECT_EQ(txr_frames().back().layers.size(), 1u);
  EXPECT_EQ(misuse(), "");
}

// The navigation stick is the gun-angle stick (right) or the view-distance
// stick (left), whichever has the larger |x| + |y|; on a tie the gun-angle
// stick stays.
TEST_F(HeadsetFrame, TheMenuStickIsTheMoreDeflectedThumbstick) {
  const char* const right = "/user/hand/right/input/thumbstick";
  const char* const left = "/user/hand/left/input/thumbstick";
  const struct {
    float rx, ry, lx, ly;
    float x, y;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},                        // both at rest
      {0.3f, 0, 0, -0.4f, 0, -0.4f},             // 0.3 against 0.4
      {0.45f, -0.3f, 0.1f, 0.6f, 0.45f, -0.3f},  // 0.75 against 0.7, though 0.6 is the largest axis
      {-0.6f, 0, 0.5f, 0, -0.6f, 0},             // 0.6 against 0.5
      {0.3f, 0.4f, -0.4f, 0.3f, 0.3f, 0.4f},     // 0.7 each: the gun-angle stick
  };
  for (const auto& c : cases) {
    txr_set_vector(right, c.rx, c.ry);
    txr_set_vector(left, c.lx, c.ly);
    ASSERT_TRUE(frame()) << log;
    float x = -9, y = -9;
    menu_stick(&x, &y);
    EXPECT_EQ(x, c.x) << c.rx << "," << c.ry << " / " << c.lx << "," << c.ly;
    EXPECT_EQ(y, c.y) << c.rx << "," << c.ry << " / " << c.lx << "," << c.ly;
  }
}

// In the menu the gun is a pointer on the panel and the grips step through
// the tabs.
TEST_F(HeadsetFrame, TheGunPointsAtTheMenuAndTheGripsStepTheTabs) {
  const char* const right_grip = "/user/hand/right/input/squeeze/value";
  hold_right(0.0f);
  txr_set_bool("/user/hand/left/input/menu/click", true);
  ASSERT_TRUE(frame()) << log;
  txr_set_bool("/user/hand/left/input/menu/click", false);
  txr_set_float(right_grip, 0.0f);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame()) << log;
  ASSERT_TRUE(fe.paused);
  // The panel hangs 1.5 m ahead; the ray ends on it.
  EXPECT_TRUE(xr.menu_laser);
  EXPECT_NEAR(xr.menu_end[2], -1.5f, 0.01f);
  EXPECT_NEAR(xr.menu_end[0], fe.gun_origin[0], 0.02f);

  const int tab = qmenu_tab();
  txr_set_float(right_grip, 0.9f);
  ASSERT_TRUE(frame()) << log;
  EXPECT_EQ(qmenu_tab(), (tab + 1) % 5);
  ASSERT_TRUE(frame()) << log;  // held: one step only
  EXPECT_EQ(qmenu_tab(), (tab + 1) % 5);
  txr_set_float(right_grip, 0.0f);
  ASSERT_TRUE(frame()) << log;
  txr_set_float("/user/hand/left/input/squeeze/value", 0.9f);
  ASSERT_TRUE(frame()) << log;
  EXPECT_EQ(qmenu_tab(), tab);

  // Turned away, the ray misses the panel and ends 2 m out.
  hold_right(1.4f);
  ASSERT_TRUE(frame()) << log;
  float length = 0;
  for (int k = 0; k < 3; ++k) length += (xr.menu_end[k] - fe.gun_origin[k]) * (xr.menu_end[k] - fe.gun_origin[k]);
  EXPECT_NEAR(std::sqrt(length), 2.0f, 1e-3f);
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetFrame, ARecoilPulseGoesToTheWeaponHand) {
  hold_right(0.0f);
  ASSERT_TRUE(frame()) << log;
  pz31_out_poll(2);
  ASSERT_EQ(txr_haptics().size(), 1u);
  const txr_haptic_record& h = txr_haptics()[0];
  EXPECT_EQ(h.path, "/user/hand/right");
  EXPECT_FALSE(h.stop);
  EXPECT_FLOAT_EQ(h.amplitude, 48000.0f / 65535.0f);
  EXPECT_EQ(h.duration, 45000000);
  EXPECT_EQ(h.frequency, XR_FREQUENCY_UNSPECIFIED);
  pz31_out_poll(2);  // held: no new edge
  EXPECT_EQ(txr_haptics().size(), 1u);
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetFrame, ARumbleGoesToTheWeaponHandWithItsStrengthAndLength) {
  hold_right(0.0f);
  ASSERT_TRUE(frame()) << log;
  pz31_input_rumble(32768, 20);
  ASSERT_EQ(txr_haptics().size(), 1u);
  const txr_haptic_record& h = txr_haptics()[0];
  EXPECT_EQ(h.path, "/user/hand/right");
  EXPECT_FALSE(h.stop);
  EXPECT_FLOAT_EQ(h.amplitude, 0.50000763f);  // 32768 / 65535
  EXPECT_EQ(h.duration, 20000000);
  EXPECT_EQ(h.frequency, XR_FREQUENCY_UNSPECIFIED);
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetFrame, AnAimPoseNeedsBothAValidOrientationAndAValidPosition) {
  struct flags_case {
    XrSpaceLocationFlags flags;
    bool tracked;
  };
  const flags_case cases[] = {
      {TRACKED, true},
      {XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT, false},
      {XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT, false},
      {XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT, true},
      {XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT, false},
  };
  for (const flags_case& c : cases) {
    hold_right(0.0f, c.flags);
    input_after_frame();
    EXPECT_EQ(fe.gun_tracked != 0, c.tracked) << std::hex << c.flags;
    EXPECT_EQ(g_pz31_gun_off, c.tracked ? 0 : 1) << std::hex << c.flags;
  }
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetFrame, PosesThatAreNoNumbersNeitherRenderNorAim) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  hold_right(0.0f);
  ASSERT_TRUE(frame()) << log;
  const size_t before = txr_frames().size();

  // A gun pose that is no number: no gun, no aim, the gun reads as off.
  txr_set_pose(RIGHT_AIM, pose(nan, 1.35f, -0.3f), TRACKED);
  txr_set_float(RIGHT_TRIGGER, 1.0f);
  EXPECT_EQ(input_after_frame() & IN_TRIGGER, 0);
  EXPECT_FALSE(fe.gun_tracked);
  EXPECT_EQ(g_pz31_gun_off, 1);

  // Eye poses that are no numbers, or without a valid position: the frame
  // ends with no layer and the game waits.
  txr_set_views(pose(nan, 1.6f, 0), pose(0.032f, 1.6f, 0), 0xF);
  ASSERT_TRUE(frame()) << log;
  EXPECT_EQ(txr_frames().back().layers.size(), 0u);
  EXPECT_EQ(host.last_tracking, 0);
  txr_set_views(pose(-0.032f, 1.6f, 0), pose(0.032f, 1.6f, 0), XR_VIEW_STATE_ORIENTATION_VALID_BIT);
  ASSERT_TRUE(frame()) << log;
  EXPECT_EQ(txr_frames().back().layers.size(), 0u);
  EXPECT_GT(txr_frames().size(), before);
  EXPECT_EQ(misuse(), "");
}

// Haptics go to one of the two hands, 0 (left) and 1 (right): a pulse only
// while the session runs with focus, a stop while it runs; any other hand
// number sends nothing.
TEST_F(HeadsetFrame, HapticsGoOnlyToTheTwoHandsAndPulsesOnlyWithFocus) {
  ASSERT_TRUE(frame()) << log;
  const struct {
    bool stop;
    u32 hand;
    bool focused;
    const char* path;  // nullptr: nothing sent
  } cases[] = {
      {false, 0, true, "/user/hand/left"},
      {false, 1, true, "/user/hand/right"},
      {false, 2, true, nullptr},
      {false, 1, false, nullptr},
      {true, 0, true, "/user/hand/left"},
      {true, 1, false, "/user/hand/right"},
      {true, 2, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stop ? "stop " : "pulse ") + std::to_string(c.hand) + (c.focused ? "" : " unfocused"));
    fe.focused = c.focused ? 1 : 0;
    const size_t before = txr_haptics().size();
    if (c.stop)
      xr_haptic_stop(c.hand);
    else
      xr_haptic_vibrate(c.hand, 0.5f, 20000000);
    ASSERT_EQ(txr_haptics().size(), before + (c.path ? 1 : 0));
    if (c.path) {
      EXPECT_EQ(txr_haptics().back().path, c.path);
      EXPECT_EQ(txr_haptics().back().stop, c.stop);
    }
  }
  fe.focused = 1;
  EXPECT_EQ(misuse(), "");
}

// Every action is bound to the controls of the Touch profile it was
// suggested for, both hands' in left-right order where it has two.
TEST_F(HeadsetFrame, EachActionIsBoundToItsControls) {
  const struct {
    XrAction action;
    std::vector<std::string> sources;
  } cases[] = {
      {xr.aim_action, {"/user/hand/left/input/aim/pose", "/user/hand/right/input/aim/pose"}},
      {xr.trigger_action, {"/user/hand/left/input/trigger/value", "/user/hand/right/input/trigger/value"}},
      {xr.grip_action, {"/user/hand/left/input/squeeze/value", "/user/hand/right/input/squeeze/value"}},
      {xr.lower_action, {"/user/hand/left/input/x/click", "/user/hand/right/input/a/click"}},
      {xr.upper_action, {"/user/hand/left/input/y/click", "/user/hand/right/input/b/click"}},
      {xr.pause_action, {"/user/hand/left/input/menu/click"}},
      {xr.hand_action, {"/user/hand/right/input/thumbstick/click"}},
      {xr.pitch_action, {"/user/hand/right/input/thumbstick"}},
      {xr.pitch_reset_action, {"/user/hand/left/input/thumbstick/click"}},
      {xr.distance_action, {"/user/hand/left/input/thumbstick"}},
      {xr.haptic_action, {"/user/hand/left/output/haptic", "/user/hand/right/output/haptic"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sources[0]);
    XrBoundSourcesForActionEnumerateInfo info{};
    info.type = XR_TYPE_BOUND_SOURCES_FOR_ACTION_ENUMERATE_INFO;
    info.action = c.action;
    XrPath sources[4] = {};
    uint32_t n = 0;
    ASSERT_EQ(xrEnumerateBoundSourcesForAction(xr.session, &info, 4, &n, sources), XR_SUCCESS);
    std::vector<std::string> got;
    for (uint32_t i = 0; i < n; ++i) {
      char text[XR_MAX_PATH_LENGTH] = "";
      uint32_t len = 0;
      ASSERT_EQ(xrPathToString(xr.instance, sources[i], sizeof text, &len, text), XR_SUCCESS);
      got.push_back(text);
    }
    EXPECT_EQ(got, c.sources);
  }
  EXPECT_EQ(misuse(), "");
}

// While the runtime says not to render (the session synchronized but not
// visible) the frame ends with no layer and no eye image is taken; once
// visible, the eyes are drawn again, the menu's layer only with focus.
TEST_F(HeadsetFrame, NoLayerWhileTheRuntimeSaysNotToRenderAndNoMenuLayerWithoutFocus) {
  set_paused(1, -1);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(frame()) << log;
  ASSERT_EQ(txr_frames().back().layers.size(), 2u) << log;
  txr_push_state(XR_SESSION_STATE_VISIBLE);
  ASSERT_TRUE(frame()) << log;
  ASSERT_FALSE(fe.focused);
  ASSERT_EQ(txr_frames().back().layers.size(), 1u) << log;
  EXPECT_EQ(txr_frames().back().layers[0].type, XR_TYPE_COMPOSITION_LAYER_PROJECTION);
  txr_push_state(XR_SESSION_STATE_SYNCHRONIZED);
  ASSERT_TRUE(frame()) << log;
  const int acquires = txr_count("xrAcquireSwapchainImage");
  const size_t frames = txr_frames().size();
  ASSERT_TRUE(frame()) << log;
  ASSERT_EQ(txr_frames().size(), frames + 1);
  EXPECT_EQ(txr_frames().back().layers.size(), 0u);
  EXPECT_EQ(txr_count("xrAcquireSwapchainImage"), acquires);
  txr_push_state(XR_SESSION_STATE_VISIBLE);
  ASSERT_TRUE(frame()) << log;
  EXPECT_EQ(txr_frames().back().layers.size(), 1u);
  EXPECT_EQ(misuse(), "");
}

// An eye image that cannot be taken ends the frame with no layer at all,
// the menu's neither; the loop ends.
TEST_F(HeadsetFrame, AnEyeThatCannotBeDrawnSubmitsNoLayer) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    set_paused(paused ? 1 : 0, -1);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(frame()) << log;
    ASSERT_EQ(txr_frames().back().layers.size(), paused ? 2u : 1u) << log;
    const size_t frames = txr_frames().size();
    // The right eye's image.
    txr_fail("xrAcquireSwapchainImage", XR_ERROR_RUNTIME_FAILURE, 1);
    EXPECT_FALSE(frame()) << log;
    ASSERT_EQ(txr_frames().size(), frames + 1);
    EXPECT_EQ(txr_frames().back().layers.size(), 0u);
  }
}

// A recentre takes the upright height for the cover detector anew; the
// pause menu, once placed, stays where it is while the head moves.
TEST_F(HeadsetFrame, ARecentreTakesTheHeightAnewAndThePlacedMenuStays) {
  ASSERT_TRUE(frame()) << log;
  ASSERT_TRUE(fe.cover_calibration_pending);
  const XrViewStateFlags valid = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT |
                                 XR_VIEW_STATE_ORIENTATION_TRACKED_BIT | XR_VIEW_STATE_POSITION_TRACKED_BIT;
  txr_set_views(pose(-0.032f, 1.25f, 0), pose(0.032f, 1.25f, 0), valid);
  fe.recenter_requested = 1;
  const size_t before = log.size();
  ASSERT_TRUE(frame()) << log;
  EXPECT_EQ(fe.recenter_requested, 0);
  EXPECT_NE(log.find("[COVER] upright height 1.250 m\n", before), std::string::npos) << log;

  set_paused(1, -1);
  ASSERT_TRUE(frame()) << log;
  ASSERT_TRUE(fe.menu_placed);
  const float centre[3] = {xr.menu_center[0], xr.menu_center[1], xr.menu_center[2]};
  const float s = std::sqrt(0.5f);
  txr_set_views(pose(0.968f, 1.5f, 2.0f, 0, s, 0, s), pose(1.032f, 1.5f, 2.0f, 0, s, 0, s), valid);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(frame()) << log;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(xr.menu_center[k], centre[k]) << k;
  EXPECT_NEAR(txr_frames().back().layers.at(1).pose.position.z, -1.5f, 1e-4f);
  EXPECT_EQ(misuse(), "");
}

}  // namespace
