// The test runtime's answers to the queries an ordinary OpenXR application
// makes and the front end does not: asked through the loader on the front
// end's own instance and session, so that each answer is the one any other
// client would get.
#include <gtest/gtest.h>

#include <string>

#include "vr/tests/headset_fixture.h"

namespace {

using headset_test::HeadsetTest;

// Needs `xr.instance`, so call it only after `open()` has succeeded. The check is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value; after a failed
// conversion the caller's test goes on with whatever `p` holds, XR_NULL_PATH unless the call wrote
// to it.
XrPath path(const char* text) {
  XrPath p = XR_NULL_PATH;
  EXPECT_EQ(xrStringToPath(xr.instance, text, &p), XR_SUCCESS) << text;
  return p;
}

TEST_F(HeadsetTest, OnlyTheStageHasBounds) {
  ASSERT_TRUE(open()) << log;
  struct {
    XrReferenceSpaceType type;
    XrResult result;
    float side;
  } const cases[] = {
      {XR_REFERENCE_SPACE_TYPE_STAGE, XR_SUCCESS, 2.0f},
      {XR_REFERENCE_SPACE_TYPE_LOCAL, XR_SPACE_BOUNDS_UNAVAILABLE, 0.0f},
      {XR_REFERENCE_SPACE_TYPE_VIEW, XR_SPACE_BOUNDS_UNAVAILABLE, 0.0f},
  };
  for (const auto& c : cases) {
    // The checks in the loop do not name their case, so the trace adds the space type's number to
    // a failure.
    SCOPED_TRACE(int(c.type));
    // Starts at 9 x 9, a size no case expects, so the 0 x 0 of the LOCAL and VIEW rows shows that
    // the runtime clears the rectangle even when it reports no bounds.
    XrExtent2Df bounds{9.0f, 9.0f};
    EXPECT_EQ(xrGetReferenceSpaceBoundsRect(xr.session, c.type, &bounds), c.result);
    EXPECT_EQ(bounds.width, c.side);
    EXPECT_EQ(bounds.height, c.side);
  }
  // All three spaces are offered; an array one short gets the count only.
  XrReferenceSpaceType types[3] = {};
  uint32_t n = 0;
  // Capacity 2 against three spaces: the call fails, yet `n` must come back as the 3 needed, which
  // is the capacity the next call passes.
  EXPECT_EQ(xrEnumerateReferenceSpaces(xr.session, 2, &n, types), XR_ERROR_SIZE_INSUFFICIENT);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(xrEnumerateReferenceSpaces(xr.session, 3, &n, types), XR_SUCCESS);
  EXPECT_EQ(types[0], XR_REFERENCE_SPACE_TYPE_VIEW);
  EXPECT_EQ(types[1], XR_REFERENCE_SPACE_TYPE_LOCAL);
  EXPECT_EQ(types[2], XR_REFERENCE_SPACE_TYPE_STAGE);
  // The unavailable bounds and the short array above are legitimate questions, so neither may be
  // recorded as misuse.
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetTest, TheHandsSpeakTheTouchProfileTheHeadNone) {
  ASSERT_TRUE(open()) << log;
  // Within one instance equal strings give equal XrPath values, so the profile can be compared as
  // a number with what the runtime returns.
  const XrPath touch = path("/interaction_profiles/oculus/touch_controller");
  struct {
    const char* user;
    XrPath profile;
  } const cases[] = {
      {"/user/hand/left", touch},
      {"/user/hand/right", touch},
      {"/user/head", XR_NULL_PATH},
  };
  for (const auto& c : cases) {
    XrInteractionProfileState state{};
    state.type = XR_TYPE_INTERACTION_PROFILE_STATE;
    // A filler value: the head's XR_NULL_PATH then has to be written by the runtime and cannot be
    // left over from the zeroed struct.
    state.interactionProfile = 12345;
    EXPECT_EQ(xrGetCurrentInteractionProfile(xr.session, path(c.user), &state), XR_SUCCESS) << c.user;
    EXPECT_EQ(state.interactionProfile, c.profile) << c.user;
  }
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetTest, BoundSourcesAndTheirNamesByComponent) {
  ASSERT_TRUE(open()) << log;
  // The trigger action is bound to both hands' triggers, in the order the
  // bindings were suggested.
  XrBoundSourcesForActionEnumerateInfo info{};
  info.type = XR_TYPE_BOUND_SOURCES_FOR_ACTION_ENUMERATE_INFO;
  info.action = xr.trigger_action;
  XrPath sources[4] = {};
  uint32_t n = 0;
  // Room for four with two expected, so a count of 2 comes from the bindings and not from the
  // array's size.
  ASSERT_EQ(xrEnumerateBoundSourcesForAction(xr.session, &info, 4, &n, sources), XR_SUCCESS);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(sources[0], path("/user/hand/left/input/trigger/value"));
  EXPECT_EQ(sources[1], path("/user/hand/right/input/trigger/value"));

  // One flag asks for one part of the name; several flags give the parts joined by single spaces
  // in the order hand, profile, component. The sources need not belong to the trigger action: X
  // and the haptic output are named as well.
  struct {
    const char* source;
    XrInputSourceLocalizedNameFlags parts;
    const char* name;
  } const cases[] = {
      {"/user/hand/right/input/trigger/value", XR_INPUT_SOURCE_LOCALIZED_NAME_USER_PATH_BIT, "Right Hand"},
      {"/user/hand/right/input/trigger/value", XR_INPUT_SOURCE_LOCALIZED_NAME_INTERACTION_PROFILE_BIT,
       "Touch Controller"},
      {"/user/hand/right/input/trigger/value", XR_INPUT_SOURCE_LOCALIZED_NAME_COMPONENT_BIT, "Trigger"},
      {"/user/hand/left/input/x/click",
       XR_INPUT_SOURCE_LOCALIZED_NAME_USER_PATH_BIT | XR_INPUT_SOURCE_LOCALIZED_NAME_INTERACTION_PROFILE_BIT |
           XR_INPUT_SOURCE_LOCALIZED_NAME_COMPONENT_BIT,
       "Left Hand Touch Controller X"},
      {"/user/hand/left/output/haptic", XR_INPUT_SOURCE_LOCALIZED_NAME_COMPONENT_BIT, "Haptic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    XrInputSourceLocalizedNameGetInfo get{};
    get.type = XR_TYPE_INPUT_SOURCE_LOCALIZED_NAME_GET_INFO;
    get.sourcePath = path(c.source);
    get.whichComponents = c.parts;
    // The longest expected name, "Left Hand Touch Controller X", takes 28 characters and its zero,
    // 29 of the 64 bytes.
    char name[64] = "";
    ASSERT_EQ(xrGetInputSourceLocalizedName(xr.session, &get, sizeof name, &n, name), XR_SUCCESS);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(n, std::string(c.name).size() + 1);  // with its terminating zero
  }
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetTest, TheSystemAndItsStereoViews) {
  ASSERT_TRUE(open()) << log;
  XrSystemProperties sp{};
  sp.type = XR_TYPE_SYSTEM_PROPERTIES;
  ASSERT_EQ(xrGetSystemProperties(xr.instance, xr.system, &sp), XR_SUCCESS);
  EXPECT_EQ(sp.systemId, xr.system);
  // Compared with the runtime's own setting, so the test still holds when the fixture changes the
  // eye limit.
  EXPECT_EQ(sp.graphicsProperties.maxSwapchainImageWidth, txr_settings().eye_max);
  EXPECT_EQ(sp.graphicsProperties.maxLayerCount, 16u);
  EXPECT_TRUE(sp.trackingProperties.orientationTracking);
  EXPECT_TRUE(sp.trackingProperties.positionTracking);

  XrViewConfigurationType type{};
  uint32_t n = 0;
  // Has to succeed before the blend modes are asked for, because `type` as filled in here is the
  // argument of that call.
  ASSERT_EQ(xrEnumerateViewConfigurations(xr.instance, xr.system, 1, &n, &type), XR_SUCCESS);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(type, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO);
  XrEnvironmentBlendMode mode{};
  ASSERT_EQ(xrEnumerateEnvironmentBlendModes(xr.instance, xr.system, type, 1, &n, &mode), XR_SUCCESS);
  EXPECT_EQ(mode, XR_ENVIRONMENT_BLEND_MODE_OPAQUE);

  // xrStructureTypeToString takes no capacity, so the buffer must have the full size that OpenXR
  // fixes for it.
  char text[XR_MAX_STRUCTURE_NAME_SIZE] = "";
  ASSERT_EQ(xrStructureTypeToString(xr.instance, XR_TYPE_COMPOSITION_LAYER_QUAD, text), XR_SUCCESS);
  EXPECT_STREQ(text, "XR_TYPE_COMPOSITION_LAYER_QUAD");
  EXPECT_EQ(misuse(), "");
}

}  // namespace
