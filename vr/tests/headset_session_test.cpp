// The headset session through the real OpenXR loader and the test runtime:
// start-up and teardown, start-up failures at each step, session states and
// their events, the display-rate negotiation and a lost session or instance.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "vr/neighbours.h"
#include "vr/scene.h"
#include "vr/tests/headset_fixture.h"
#include "vr/tests/validation_layer.h"

namespace {

using headset_test::HeadsetTest;

// Position of the first call of `name` at or after `from` in the call log.
size_t call_at(const char* name, size_t from = 0) {
  const auto& c = txr_calls();
  for (size_t i = from; i < c.size(); ++i)
    if (c[i] == name) return i;
  return c.size();
}

TEST_F(HeadsetTest, StartsThroughTheLoaderAndTearsDownInOrder) {
  ASSERT_TRUE(open()) << log;
  EXPECT_EQ(txr_application_name(), "Vandrel II VR");
  const auto& ext = txr_enabled_extensions();
  EXPECT_EQ(ext.size(), 3u);
  for (const char* e : {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME, XR_EXT_PERFORMANCE_SETTINGS_EXTENSION_NAME,
                        XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME})
    EXPECT_NE(std::find(ext.begin(), ext.end(), e), ext.end()) << e;
  EXPECT_TRUE(logs("[XR] supported refresh rates: 72 90 120 Hz\n")) << log;
  EXPECT_TRUE(logs("[XR] display preference 120 Hz; supported selection 120 Hz\n")) << log;
  EXPECT_TRUE(logs("[XR] swapchain sRGB (raw arcade values); sRGB write control available\n")) << log;
  EXPECT_TRUE(logs("[XR] menu layer 1120x728, 11 mip levels\n")) << log;
  EXPECT_TRUE(logs("[XR] Renderer initialized: 64x64 per eye; ")) << log;
  // Instance, session, local space, two aim spaces, two eyes and the menu
  // layer, the action set and its eleven actions.
  EXPECT_EQ(txr_live_objects(), 1 + 1 + 3 + 3 + 1 + 11);
  EXPECT_EQ(misuse(), "");

  const size_t start = txr_calls().size();
  close();
  EXPECT_EQ(txr_live_objects(), 0);
  EXPECT_EQ(misuse(), "");
  // Children before their parents: swapchains and spaces, then the session,
  // the action set and last the instance.
  const size_t swapchains = call_at("xrDestroySwapchain", start), spaces = call_at("xrDestroySpace", start),
               session = call_at("xrDestroySession", start), set = call_at("xrDestroyActionSet", start),
               instance = call_at("xrDestroyInstance", start);
  EXPECT_EQ(txr_count("xrDestroySwapchain"), 3);
  EXPECT_EQ(txr_count("xrDestroySpace"), 3);
  EXPECT_LT(swapchains, session);
  EXPECT_LT(spaces, session);
  EXPECT_LT(session, set);
  EXPECT_LT(set, instance);
  EXPECT_LT(instance, txr_calls().size());
  EXPECT_EQ(xr.window, nullptr);
  EXPECT_EQ(xr.instance, XR_NULL_HANDLE);
}

// A teardown after a teardown (a start-up that failed half-way, then the
// program's end) destroys nothing a second time.
TEST_F(HeadsetTest, ASecondTeardownDestroysNothingAgain) {
  ASSERT_TRUE(open_focused()) << log;
  close();
  // Every handle is let go of.
  EXPECT_EQ(xr.instance, XR_NULL_HANDLE);
  EXPECT_EQ(xr.session, XR_NULL_HANDLE);
  EXPECT_EQ(xr.local_space, XR_NULL_HANDLE);
  EXPECT_EQ(xr.action_set, XR_NULL_HANDLE);
  for (const XrSpace s : xr.aim_spaces) EXPECT_EQ(s, XR_NULL_HANDLE);
  for (const xr_eye& e : xr.eyes) {
    EXPECT_EQ(e.swapchain, XR_NULL_HANDLE);
    EXPECT_EQ(e.images, nullptr);
    EXPECT_EQ(e.image_count, 0u);
  }
  EXPECT_EQ(xr.menu_layer.swapchain, XR_NULL_HANDLE);
  logged([] {
    pz31_host_close();
    return 0;
  });
  EXPECT_EQ(txr_live_objects(), 0);
  EXPECT_EQ(txr_count("xrDestroySwapchain"), 3);
  EXPECT_EQ(txr_count("xrDestroySpace"), 3);
  EXPECT_EQ(txr_count("xrDestroySession"), 1);
  EXPECT_EQ(txr_count("xrDestroyActionSet"), 1);
  EXPECT_EQ(txr_count("xrDestroyInstance"), 1);
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetTest, SessionBeginsOnReadyAndFollowsItsStates) {
  ASSERT_TRUE(open()) << log;
  EXPECT_FALSE(fe.running);
  ASSERT_TRUE(frame()) << log;
  // IDLE, READY (begin), SYNCHRONIZED, VISIBLE, FOCUSED in one event pass.
  EXPECT_TRUE(logs("[XR] session state 1\n[XR] session state 2\n")) << log;
  EXPECT_TRUE(fe.running);
  EXPECT_TRUE(fe.focused);
  EXPECT_EQ(txr_count("xrBeginSession"), 1);
  // Both performance domains at sustained high, the preferred rate asked for.
  ASSERT_EQ(txr_performance().size(), 2u);
  EXPECT_EQ(txr_performance()[0].domain, XR_PERF_SETTINGS_DOMAIN_CPU_EXT);
  EXPECT_EQ(txr_performance()[1].domain, XR_PERF_SETTINGS_DOMAIN_GPU_EXT);
  for (const auto& p : txr_performance()) EXPECT_EQ(p.level, XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT);
  ASSERT_EQ(txr_rate_requests().size(), 1u);
  EXPECT_EQ(txr_rate_requests()[0], 120.0f);
  EXPECT_TRUE(logs("[XR] display request 120 Hz attempt 1: accepted (not yet confirmed)\n")) << log;

  // The runtime's change event arrives with the next pass; the period follows.
  host_xr_frame f{};
  ASSERT_TRUE(frame(&f)) << log;
  EXPECT_TRUE(logs("[XR] display changed 90 -> 120 Hz\n")) << log;
  EXPECT_EQ(f.display_period, 8333333);

  // Losing focus makes the inputs neutral; the session keeps running.
  txr_push_state(XR_SESSION_STATE_VISIBLE);
  ASSERT_TRUE(frame()) << log;
  EXPECT_FALSE(fe.focused);
  EXPECT_TRUE(fe.running);
  // Stopping ends the session; the runtime then goes idle.
  txr_push_state(XR_SESSION_STATE_STOPPING);
  ASSERT_TRUE(frame()) << log;
  EXPECT_FALSE(fe.running);
  EXPECT_EQ(txr_count("xrEndSession"), 1);
  // A state the runtime should never send is logged and changes nothing else.
  txr_push_state(XrSessionState(99));
  EXPECT_TRUE(logged([] { return host_events(); }));
  EXPECT_TRUE(logs("[XR] session state 99\n")) << log;
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetTest, ARetainedDisplayRateIsAskedForThreeTimesPerFocusThenLeft) {
  txr_settings().accept_rate_requests = false;
  ASSERT_TRUE(open_focused()) << log;
  // Display times two seconds apart: each frame reaches the next check.
  const XrTime t0 = 2000000000;
  txr_script_display_times({t0, t0 + 2100000000, t0 + 4200000000, t0 + 6300000000, t0 + 8400000000});
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(frame()) << log;
  EXPECT_TRUE(logs("[XR] display verified 90 Hz; requested 120 Hz\n")) << log;
  EXPECT_TRUE(logs("[XR] display request 120 Hz attempt 3: accepted (not yet confirmed)\n")) << log;
  EXPECT_TRUE(logs("[XR] runtime retained its display rate; no further requests this focus session\n")) << log;
  // One request when the session began, three in the focus period.
  EXPECT_EQ(txr_rate_requests().size(), 4u);
}

TEST_F(HeadsetTest, WithoutTheOptionalExtensionsNothingAsksForThem) {
  txr_settings().performance_extension = false;
  txr_settings().refresh_rate_extension = false;
  ASSERT_TRUE(open_focused()) << log;
  EXPECT_EQ(txr_enabled_extensions().size(), 1u);
  EXPECT_TRUE(txr_performance().empty());
  EXPECT_TRUE(txr_rate_requests().empty());
  EXPECT_EQ(txr_count("xrEnumerateDisplayRefreshRatesFB"), 0);
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetTest, TheSkipsPerformanceLevelAndItsFailureLine) {
  ASSERT_TRUE(open_focused()) << log;
  const size_t begun = txr_performance().size();  // the session's own two
  logged([] {
    xr_set_performance(1);
    xr_set_performance(0);
    return 0;
  });
  ASSERT_EQ(txr_performance().size(), begun + 2);
  EXPECT_EQ(txr_performance()[begun].domain, XR_PERF_SETTINGS_DOMAIN_CPU_EXT);
  EXPECT_EQ(txr_performance()[begun].level, XR_PERF_SETTINGS_LEVEL_BOOST_EXT);
  EXPECT_EQ(txr_performance()[begun + 1].domain, XR_PERF_SETTINGS_DOMAIN_CPU_EXT);
  EXPECT_EQ(txr_performance()[begun + 1].level, XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT);
  // A refusal is logged with the call as written, the level's choice included.
  txr_fail("xrPerfSettingsSetPerformanceLevelEXT", XR_ERROR_RUNTIME_FAILURE);
  logged([] {
    xr_set_performance(1);
    return 0;
  });
  EXPECT_TRUE(
      logs("[XR] set_performance(session,XR_PERF_SETTINGS_DOMAIN_CPU_EXT,boost?XR_PERF_SETTINGS_LEVEL_BOOST_EXT:"
           "XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT): XR_ERROR_RUNTIME_FAILURE\n"))
      << log;
  EXPECT_EQ(txr_performance().size(), begun + 2);
}

// The start-up's option lines from the options file: world size and view
// distance as written, the laser, the cover and the default hand by name,
// the gun angle with its sign; the left hand becomes the weapon hand.
TEST_F(HeadsetTest, TheStartUpLogsTheOptionsItRead) {
  spit("quest-options.cfg",
       "laser_enabled=0\nphysical_crouch=1\nleft_handed=1\ngun_pitch=-7\nworld_scale=80\nview_distance=35\n");
  ASSERT_TRUE(open()) << log;
  char scale[160];
  std::snprintf(scale, sizeof scale,
                "[VR SCALE] %.6f reconstructed units/metre; world size 80%%; view distance 35 cm\n",
                double(qvr_units_per_meter));
  EXPECT_TRUE(logs(scale)) << log;
  EXPECT_TRUE(
      logs("[OPTIONS] laser OFF; cover PHYSICAL; default hand LEFT; trigger handoff enabled (left menu: options)\n"))
      << log;
  EXPECT_TRUE(logs("[OPTIONS] gun angle -7 deg\n")) << log;
  EXPECT_EQ(fe.active_weapon_hand, 0u);
  EXPECT_FLOAT_EQ(qvr_world_scale, 0.8f);
  EXPECT_FLOAT_EQ(qvr_view_distance, 0.35f);
}

// When the session begins, the rate asked for and the display's current
// rate (a runtime that keeps its 90 Hz).
TEST_F(HeadsetTest, TheSessionsBeginLogsTheRequestedAndTheCurrentRate) {
  txr_settings().accept_rate_requests = false;
  ASSERT_TRUE(open_focused()) << log;
  EXPECT_TRUE(logs("[XR] display requested 120 Hz, current 90 Hz\n")) << log;
}

// A run that ends by exit() anywhere else than through the front end's
// close (a fatal stop, a trap) still gives the instance back, and with it
// everything made from it.
TEST_F(HeadsetTest, AnExitOutsideTheCloseStillDestroysTheInstance) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Registered before the front end's own step at exit, so it runs
        // after it.
        std::atexit([] { std::fprintf(stderr, "live objects at exit: %d\n", txr_live_objects()); });
        if (!open()) std::exit(2);
        std::fprintf(stderr, "live objects open: %d\n", txr_live_objects());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "live objects open: 20\nlive objects at exit: 0\n");
}

// The context's OpenGL version must lie within the runtime's range: a
// minimum of 4.3 (what the window asks for) and a maximum above any 4.x
// pass; a maximum of 4.2 below the context or a minimum of 5.0 above it
// fails the start-up with its line.
TEST_F(HeadsetTest, AnOpenGLVersionWithinTheRuntimesRangePasses) {
  txr_settings().gl_min = XR_MAKE_VERSION(4, 3, 0);
  txr_settings().gl_max = XR_MAKE_VERSION(4, 9, 0);
  ASSERT_TRUE(open()) << log;
  EXPECT_FALSE(logs("[XR] OpenGL version outside runtime range\n")) << log;
}
TEST_F(HeadsetTest, AnOpenGLVersionAboveTheRuntimesMaximumFails) {
  txr_settings().gl_max = XR_MAKE_VERSION(4, 2, 0);
  EXPECT_FALSE(open());
  EXPECT_TRUE(logs("[XR] OpenGL version outside runtime range\n")) << log;
  EXPECT_TRUE(logs("[XR] initialization failed: the headset's session could not be set up\n")) << log;
  EXPECT_EQ(txr_live_objects(), 0);
  EXPECT_EQ(xr.window, nullptr);
}
TEST_F(HeadsetTest, AnOpenGLVersionBelowTheRuntimesMinimumFails) {
  txr_settings().gl_min = XR_MAKE_VERSION(5, 0, 0);
  EXPECT_FALSE(open());
  EXPECT_TRUE(logs("[XR] OpenGL version outside runtime range\n")) << log;
  EXPECT_TRUE(logs("[XR] initialization failed: the headset's session could not be set up\n")) << log;
  EXPECT_EQ(txr_live_objects(), 0);
}

// Without sRGB the eyes take plain RGBA8; with neither 8-bit format the
// start-up fails with its line.
TEST_F(HeadsetTest, WithoutSRGBTheEyesTakeRGBA8) {
  txr_settings().formats = {0x881A /* RGBA16F */, 0x8058 /* RGBA8 */};
  ASSERT_TRUE(open()) << log;
  EXPECT_TRUE(logs("[XR] swapchain RGBA8 (legacy fallback); sRGB write control available\n")) << log;
  EXPECT_EQ(xr.format, 0x8058);
}
TEST_F(HeadsetTest, WithoutAnEightBitFormatTheStartUpFails) {
  txr_settings().formats = {0x881A /* RGBA16F */};
  EXPECT_FALSE(open());
  EXPECT_TRUE(logs("[XR] No supported 8-bit color swapchain\n")) << log;
  EXPECT_TRUE(logs("[XR] initialization failed: the headset's session could not be set up\n")) << log;
  EXPECT_EQ(txr_live_objects(), 0);
}

// The gun models: without the machine gun the pistol serves alone (with its
// line); without the first pistol model the second one serves; without
// either the start-up fails.
class GunModels : public HeadsetTest {
 protected:
  // A models folder holding only the named shipped models.
  void only(std::initializer_list<const char*> names) {
    const std::string exe = VDL_EXE;
    const std::string shipped = exe.substr(0, exe.rfind('/')) + "/models/";
    ASSERT_EQ(unlink("models"), 0);
    ASSERT_EQ(mkdir("models", 0755), 0);
    for (const char* n : names) ASSERT_EQ(symlink((shipped + n).c_str(), (std::string("models/") + n).c_str()), 0);
  }
};

TEST_F(GunModels, WithoutTheMachineGunThePistolServes) {
  only({"orsek-gun.vdgun"});
  ASSERT_TRUE(open()) << log;
  EXPECT_TRUE(logs("[GUN] Machine gun asset unavailable; using pistol fallback\n")) << log;
}
TEST_F(GunModels, WithoutTheFirstPistolTheSecondServes) {
  only({"player-gun.vdgun", "machine-gun.vdgun"});
  ASSERT_TRUE(open()) << log;
  EXPECT_FALSE(logs("[GUN] Machine gun asset unavailable")) << log;
}
TEST_F(GunModels, WithoutEitherPistolTheStartUpFails) {
  only({"machine-gun.vdgun"});
  EXPECT_FALSE(open());
  EXPECT_TRUE(logs("[XR] initialization failed: the gun model could not be loaded\n")) << log;
  EXPECT_EQ(txr_live_objects(), 0);
  EXPECT_EQ(xr.window, nullptr);
}

// Each failing step: the call's log line, the failure line, and nothing of
// the runtime's left alive after the teardown. (One start-up per test
// program run: the system's GL does not take many in one process.)
struct failing_step {
  const char* function;
  XrResult result;
  const char* line;
  const char* layer_line = nullptr;  // the line under the core validation layer, where it differs
  int skip = 0;                      // calls of the function that pass before the failing one
};

void PrintTo(const failing_step& s, std::ostream* out) { *out << s.function; }

class FailingStep : public HeadsetTest, public testing::WithParamInterface<failing_step> {};

TEST_P(FailingStep, TearsEverythingDown) {
  txr_fail(GetParam().function, GetParam().result, GetParam().skip);
  EXPECT_FALSE(open());
  const char* layer_line = GetParam().layer_line;
  EXPECT_TRUE(logs(GetParam().line) || (layer_line && validation_layer::enabled() && logs(layer_line))) << log;
  EXPECT_TRUE(logs("[XR] initialization failed: ")) << log;
  EXPECT_EQ(txr_live_objects(), 0);
  EXPECT_EQ(xr.window, nullptr);
  EXPECT_EQ(misuse(), "");
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, FailingStep,
    testing::Values(
        // The core validation layer misbehaves here: when the runtime's
        // xrCreateInstance fails it prints an internal error of its own and
        // hands back XR_ERROR_INITIALIZATION_FAILED (-6) in place of the
        // runtime's result. Either result is the front end's right answer.
        failing_step{"xrCreateInstance", XR_ERROR_RUNTIME_FAILURE, "[XR] xrCreateInstance(&ci,&instance): -2\n",
                     "[XR] xrCreateInstance(&ci,&instance): -6\n"},
        failing_step{"xrGetSystem", XR_ERROR_FORM_FACTOR_UNAVAILABLE,
                     "[XR] xrGetSystem(xr.instance, &si, &xr.system): XR_ERROR_FORM_FACTOR_UNAVAILABLE\n"},
        failing_step{"xrCreateSession", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrCreateSession(instance,&sci,&session): XR_ERROR_RUNTIME_FAILURE\n"},
        failing_step{"xrCreateReferenceSpace", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrCreateReferenceSpace(session,&rs,&local_space): XR_ERROR_RUNTIME_FAILURE\n"},
        failing_step{"xrAttachSessionActionSets", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrAttachSessionActionSets(session,&attach): XR_ERROR_RUNTIME_FAILURE\n"},
        failing_step{"xrCreateSwapchain", XR_ERROR_OUT_OF_MEMORY,
                     "[XR] xrCreateSwapchain(session,&ci,&eyes[i].swapchain): XR_ERROR_OUT_OF_MEMORY\n"},
        // The second eye's swapchain, after the first one was made.
        failing_step{"xrCreateSwapchain", XR_ERROR_OUT_OF_MEMORY,
                     "[XR] xrCreateSwapchain(session,&ci,&eyes[i].swapchain): XR_ERROR_OUT_OF_MEMORY\n", nullptr, 1},
        failing_step{"xrGetOpenGLGraphicsRequirementsKHR", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] requirements(xr.instance, xr.system, &req): XR_ERROR_RUNTIME_FAILURE\n"},
        failing_step{"xrCreateActionSet", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrCreateActionSet(instance,&ci,&action_set): XR_ERROR_RUNTIME_FAILURE\n"},
        failing_step{"xrCreateAction", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrCreateAction(action_set,&ci,out): XR_ERROR_RUNTIME_FAILURE\n"},
        // The last of the eleven actions (the recoil).
        failing_step{"xrCreateAction", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrCreateAction(action_set,&ci,out): XR_ERROR_RUNTIME_FAILURE\n", nullptr, 10},
        failing_step{"xrSuggestInteractionProfileBindings", XR_ERROR_PATH_UNSUPPORTED,
                     "[XR] xrSuggestInteractionProfileBindings(instance,&suggest): XR_ERROR_PATH_UNSUPPORTED\n"},
        failing_step{"xrCreateActionSpace", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrCreateActionSpace(session,&space,&aim_spaces[i]): XR_ERROR_RUNTIME_FAILURE\n"},
        failing_step{"xrCreateActionSpace", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrCreateActionSpace(session,&space,&aim_spaces[i]): XR_ERROR_RUNTIME_FAILURE\n", nullptr, 1},
        failing_step{"xrEnumerateSwapchainFormats", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrEnumerateSwapchainFormats(xr.session, 0, &n, nullptr): XR_ERROR_RUNTIME_FAILURE\n"},
        failing_step{"xrEnumerateSwapchainFormats", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrEnumerateSwapchainFormats(xr.session, n, &got, formats): XR_ERROR_RUNTIME_FAILURE\n",
                     nullptr, 1},
        failing_step{"xrEnumerateViewConfigurationViews", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrEnumerateViewConfigurationViews(xr.instance, xr.system, "
                     "XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &n, nullptr): XR_ERROR_RUNTIME_FAILURE\n"},
        failing_step{"xrEnumerateViewConfigurationViews", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrEnumerateViewConfigurationViews(xr.instance, xr.system, "
                     "XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 2, &n, v): XR_ERROR_RUNTIME_FAILURE\n",
                     nullptr, 1},
        failing_step{"xrEnumerateSwapchainImages", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrEnumerateSwapchainImages(e.swapchain, 0, &n, nullptr): XR_ERROR_RUNTIME_FAILURE\n"},
        failing_step{"xrEnumerateSwapchainImages", XR_ERROR_RUNTIME_FAILURE,
                     "[XR] xrEnumerateSwapchainImages(eyes[i].swapchain,n,&n,images): XR_ERROR_RUNTIME_FAILURE\n",
                     nullptr, 1}),
    [](const testing::TestParamInfo<failing_step>& info) {
      return std::string(info.param.function) + (info.param.skip ? "_" + std::to_string(info.param.skip) : "");
    });

TEST_F(HeadsetTest, TheMenuLayerFallsBackToOneMipLevel) {
  // Eyes first, then the menu layer: the third creation is the menu's.
  txr_fail("xrCreateSwapchain", XR_ERROR_VALIDATION_FAILURE, 2);
  ASSERT_TRUE(open()) << log;
  EXPECT_TRUE(logs("[XR] menu layer 1120x728, 1 mip levels\n")) << log;
  EXPECT_TRUE(xr.menu_layer.available);
}

// "VDVR_MENU_LAYER" turns the menu layer off when it is exactly "0" (each
// value a start of its own).
struct menu_layer_setting {
  const char* value;  // nullptr: unset
  bool layer;
};
class MenuLayerSetting : public HeadsetTest, public testing::WithParamInterface<menu_layer_setting> {};

TEST_P(MenuLayerSetting, TheMenuLayerIsOffOnlyForExactlyZero) {
  const menu_layer_setting& c = GetParam();
  if (c.value)
    setenv("VDVR_MENU_LAYER", c.value, 1);
  else
    unsetenv("VDVR_MENU_LAYER");
  const bool opened = open();
  unsetenv("VDVR_MENU_LAYER");
  ASSERT_TRUE(opened) << log;
  EXPECT_EQ(xr.menu_layer.available != 0, c.layer);
  EXPECT_EQ(logs("[XR] menu layer 1120x728, 11 mip levels\n"), c.layer) << log;
}

const menu_layer_setting kMenuLayerSettings[] = {{"0", false}, {nullptr, true}, {"1", true},
                                                 {"00", true}, {"", true},      {"0 ", true}};
const char* const kMenuLayerSettingNames[] = {"zero", "unset", "one", "two_zeros", "empty", "zero_space"};

INSTANTIATE_TEST_SUITE_P(Values, MenuLayerSetting, testing::ValuesIn(kMenuLayerSettings),
                         [](const testing::TestParamInfo<menu_layer_setting>& info) {
                           return std::string(kMenuLayerSettingNames[info.index]);
                         });

TEST_F(HeadsetTest, WithoutAMenuLayerTheMenuGoesIntoThePicture) {
  txr_fail("xrCreateSwapchain", XR_ERROR_VALIDATION_FAILURE, 2, 2);
  ASSERT_TRUE(open()) << log;
  EXPECT_TRUE(logs("[XR] menu layer unavailable; the menu is drawn into the picture\n")) << log;
  EXPECT_FALSE(xr.menu_layer.available);
  EXPECT_EQ(txr_live_objects(), 1 + 1 + 3 + 2 + 1 + 11);
}

TEST_F(HeadsetTest, ALostSessionEndsTheLoopAndTearsDown) {
  ASSERT_TRUE(open_focused()) << log;
  ASSERT_TRUE(frame()) << log;
  txr_lose_session();
  EXPECT_FALSE(frame());
  EXPECT_TRUE(fe.quit);
  EXPECT_EQ(pz31_host_frame(), 0);  // the loop ends at once from now on
  close();
  EXPECT_EQ(txr_live_objects(), 0);
  EXPECT_EQ(misuse(), "");
}

TEST_F(HeadsetTest, AFrameCallThatFailsEndsTheLoopWithItsLine) {
  ASSERT_TRUE(open_focused()) << log;
  txr_fail("xrWaitFrame", XR_ERROR_SESSION_LOST);
  EXPECT_FALSE(frame());
  EXPECT_TRUE(logs("[XR] xrWaitFrame(session,&wi,&frame): XR_ERROR_SESSION_LOST\n")) << log;
  txr_fail("xrEndFrame", XR_ERROR_RUNTIME_FAILURE);
  EXPECT_FALSE(frame());
  EXPECT_TRUE(logs("[XR] xrEndFrame(session,&ei): XR_ERROR_RUNTIME_FAILURE\n")) << log;
}

TEST_F(HeadsetTest, ALostInstanceEndsTheLoop) {
  ASSERT_TRUE(open_focused()) << log;
  txr_lose_instance();
  EXPECT_FALSE(frame());
  EXPECT_TRUE(fe.quit);
  close();
  EXPECT_EQ(txr_live_objects(), 0);
}

}  // namespace
