// The menu host callbacks: the fourteen settings with their clamping, what
// each applies at once, saving the whole options file, the log lines, a
// failed save, the four actions, and the status fields.
#include "vr/menu_host.h"

#include <filesystem>

#include "vr/front_end.h"
#include "vr/input_word.h"
#include "vr/scene.h"
#include "vr/tests/front_end_fixture.h"

namespace {

using fe_test::calls;
using fe_test::FrontEndTest;

class MenuHost : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    play();
    qvr_scene_reset();
  }
  void TearDown() override {
    qvr_scene_reset();
    FrontEndTest::TearDown();
  }
  static std::string set(int item, int value) {
    return logged([&] { menu_set(item, value); });
  }
  static qoptions saved() {
    qoptions o;
    qoptions_load("quest-options.cfg", &o);
    return o;
  }
};

TEST_F(MenuHost, DefaultsReadBack) {
  const int expected[15] = {1, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 100, 100, 0, 0};
  calls().partner_volume = 100;
  for (int i = 0; i < 15; ++i) EXPECT_EQ(menu_get(i), expected[i]) << i;
  EXPECT_EQ(menu_get(-1), 0);
  calls().partner_volume = 150;
  EXPECT_EQ(menu_get(12), 150);
}

TEST_F(MenuHost, WorldSizeIsClampedAppliedSavedAndLoggedOnce) {
  EXPECT_EQ(set(7, 10), "[OPTIONS] world size 25%; saved 1\n");
  EXPECT_EQ(fe.options.world_scale, 25);
  EXPECT_EQ(qvr_world_scale, 0.25f);
  EXPECT_EQ(saved().world_scale, 25);
  std::filesystem::remove("quest-options.cfg");
  EXPECT_EQ(set(7, 25), "");
  EXPECT_FALSE(std::filesystem::exists("quest-options.cfg"));
  EXPECT_EQ(set(7, 1000), "[OPTIONS] world size 400%; saved 1\n");
  EXPECT_EQ(qvr_world_scale, 4.0f);
  EXPECT_EQ(set(8, 150), "[OPTIONS] view distance 100 cm; saved 1\n");
  EXPECT_EQ(qvr_view_distance, 1.0f);
  EXPECT_EQ(saved().view_distance, 100);
}

TEST_F(MenuHost, ValuesOutsideAChoiceChangeNothing) {
  EXPECT_EQ(set(5, 2), "");
  EXPECT_EQ(set(5, -1), "");
  EXPECT_EQ(set(9, 6), "");
  EXPECT_EQ(set(9, -1), "");
  EXPECT_EQ(set(14, 1), "");
  EXPECT_EQ(set(-1, 1), "");
  EXPECT_FALSE(std::filesystem::exists("quest-options.cfg"));
  EXPECT_EQ(set(5, 1), "[OPTIONS] P2 selected for next app start; current P1\n");
  EXPECT_EQ(menu_get(5), 1);
  EXPECT_EQ(saved().player_side, 2);
  EXPECT_EQ(set(9, 3), "[OPTIONS] resolution 2550 X 2640 per eye; saved 1; restart to apply\n");
  EXPECT_EQ(saved().resolution, 3);
}

// Every preset of the Graphics page's resolution row is stored, saved and
// logged with its size per eye (the six presets of the options file, 0 the
// headset's own size): the last one as the others, and one past it is
// refused with nothing stored, saved or logged.
TEST_F(MenuHost, EveryResolutionPresetIsStoredSavedAndLoggedAndOnePastTheLastIsRefused) {
  const char* const sizes[6] = {"DEFAULT", "1280 X 1344", "1680 X 1760", "2550 X 2640", "2940 X 3080", "3360 X 3520"};
  for (int preset : {1, 2, 3, 4, 5, 0, 5}) {
    SCOPED_TRACE(preset);
    EXPECT_EQ(set(9, preset),
              "[OPTIONS] resolution " + std::string(sizes[preset]) + " per eye; saved 1; restart to apply\n");
    EXPECT_EQ(fe.options.resolution, preset);
    EXPECT_EQ(menu_get(9), preset);
    EXPECT_EQ(saved().resolution, preset);
  }
  std::filesystem::remove("quest-options.cfg");
  EXPECT_EQ(set(9, 6), "");
  EXPECT_EQ(fe.options.resolution, 5);
  EXPECT_FALSE(std::filesystem::exists("quest-options.cfg"));
}

TEST_F(MenuHost, AimingAid) {
  fe.tracer.active = 1;
  EXPECT_EQ(set(1, 7), "[OPTIONS] aiming OFF; saved 1\n");
  EXPECT_EQ(menu_get(1), 2);
  EXPECT_EQ(fe.tracer.active, 0);
  EXPECT_EQ(set(1, 1), "[OPTIONS] aiming TRACER; saved 1\n");
  EXPECT_EQ(menu_get(1), 1);
  EXPECT_EQ(set(1, 0), "[OPTIONS] aiming LASER; saved 1\n");
  EXPECT_EQ(menu_get(1), 0);
  EXPECT_EQ(saved().laser_enabled, 1);
  EXPECT_EQ(saved().tracer_enabled, 0);
  // Laser wins when both are set.
  fe.options.tracer_enabled = 1;
  EXPECT_EQ(menu_get(1), 0);
}

TEST_F(MenuHost, GunAngleAndOffsets) {
  EXPECT_EQ(set(2, -61), "[OPTIONS] gun angle -60 deg; saved 1\n");
  EXPECT_EQ(set(2, 15), "[OPTIONS] gun angle +15 deg; saved 1\n");
  fe.tracer.active = 1;
  EXPECT_EQ(set(3, 500), "");  // saved, not logged
  EXPECT_EQ(fe.tracer.active, 0);
  EXPECT_EQ(set(4, -201), "");
  const qoptions o = saved();
  EXPECT_EQ(o.gun_pitch, 15);
  EXPECT_EQ(o.gun_offset_y_mm, 200);
  EXPECT_EQ(o.gun_offset_z_mm, -200);
}

// Each clamped item on both sides: one past an end gives the end, the end
// itself stays.
TEST_F(MenuHost, ClampedItemsHoldBothEnds) {
  const struct {
    int item, lo, hi;
  } items[] = {{2, -60, 60}, {3, -200, 200}, {4, -200, 200}, {7, 25, 400}, {8, 0, 100}, {11, 0, 100}};
  for (const auto& k : items) {
    const struct {
      int value, read;
    } steps[] = {{k.lo - 1, k.lo}, {k.hi + 1, k.hi}, {k.lo, k.lo}, {k.hi, k.hi}, {k.lo + 1, k.lo + 1}};
    for (const auto& st : steps) {
      set(k.item, st.value);
      EXPECT_EQ(menu_get(k.item), st.read) << "item " << k.item << " set to " << st.value;
    }
  }
}

TEST_F(MenuHost, FilteringVolumeSkipCoverAndVoice) {
  EXPECT_EQ(set(10, 1), "[OPTIONS] texture filtering OFF; saved 1\n");
  EXPECT_EQ(menu_get(10), 1);
  EXPECT_EQ(calls().filters, std::vector<int>{0});
  EXPECT_EQ(set(10, 0), "[OPTIONS] texture filtering ON; saved 1\n");
  EXPECT_EQ(calls().filters, (std::vector<int>{0, 1}));

  EXPECT_EQ(set(11, 130), "");  // clamped to 100, the default: no change
  EXPECT_EQ(set(11, 40), "[OPTIONS] game volume 40%; saved 1\n");
  fe.paused = 1;
  EXPECT_EQ(set(11, 30), "[OPTIONS] game volume 30%; saved 1\n");  // paused alone: silent
  calls().session = true;
  set(11, 20);  // paused online: heard
  EXPECT_EQ(calls().volumes, (std::vector<int>{40, 0, 20}));

  EXPECT_EQ(set(13, 5), "[OPTIONS] skip start-up on; saved 1\n");
  EXPECT_EQ(menu_get(13), 1);
  EXPECT_EQ(calls().startup_skip, std::vector<int>{1});

  fe.cover_calibration_pending = 1;
  EXPECT_EQ(set(6, 3), "[OPTIONS] cover PHYSICAL; saved 1\n");
  EXPECT_EQ(fe.cover_calibration_pending, 0);
  fe.cover_calibration_pending = 1;
  EXPECT_EQ(set(6, 0), "[OPTIONS] cover GRIP; saved 1\n");
  EXPECT_EQ(fe.cover_calibration_pending, 1);

  std::filesystem::remove("quest-options.cfg");
  EXPECT_EQ(set(12, 250), "");
  EXPECT_EQ(calls().online_volumes, std::vector<int>{250});
  EXPECT_FALSE(std::filesystem::exists("quest-options.cfg"));
}

TEST_F(MenuHost, SwitchingTheWeaponHandWhileTheTriggerIsHeldFiresNothing) {
  fe.trigger = 1.0f;
  fe.fire_triggers[1][1] = 1;
  fe.fire_triggers[0][0] = 1;
  fe.shot_pending = 1;
  fe.fire_output_down = 1;
  fe.coin_frames = 30;
  fe.recoil_started = 99;
  fe.gun_tracked = fe.aim_valid = 1;
  fe.coin_button = fe_button{1, 1};
  fe.kb_select = 1;
  vdl_inputs = IN_TRIGGER;
  EXPECT_EQ(set(0, 0), "[OPTIONS] weapon hand LEFT; saved 1\n");
  EXPECT_EQ(fe.active_weapon_hand, 0u);
  EXPECT_EQ(calls().stops, std::vector<u32>{1});
  EXPECT_EQ(vdl_inputs, 0);
  EXPECT_EQ(fe.trigger, 0.0f);
  EXPECT_EQ(fe.fire_triggers[1][1] + fe.fire_triggers[0][0] + fe.shot_pending + fe.fire_output_down, 0);
  EXPECT_EQ(fe.coin_frames, 0);
  EXPECT_EQ(fe.recoil_started, 0u);
  EXPECT_EQ(fe.gun_tracked + fe.aim_valid + fe.coin_button.valid + fe.coin_button.down + fe.kb_select, 0);
  pz31_input_update();
  EXPECT_EQ(vdl_inputs, 0);
  EXPECT_EQ(menu_get(0), 0);
  // Without a running session no haptic call is made.
  fe.running = 0;
  set(0, 1);
  EXPECT_EQ(fe.active_weapon_hand, 1u);
  EXPECT_EQ(calls().stops.size(), 1u);
}

TEST_F(MenuHost, AFailedSaveKeepsTheValueAndShowsIt) {
  std::filesystem::create_directory("quest-options.cfg");  // cannot be replaced by a file
  const std::string log = set(7, 200);
  EXPECT_NE(log.find("[OPTIONS] world size 200%; saved 0\n"), std::string::npos) << log;
  EXPECT_EQ(qvr_world_scale, 2.0f);
  EXPECT_EQ(fe.options_saved, 0);
  menu_host_status();
  EXPECT_EQ(menu_host.options_saved, 0);
  std::filesystem::remove("quest-options.cfg");
  EXPECT_EQ(set(7, 150), "[OPTIONS] world size 150%; saved 1\n");
  menu_host_status();
  EXPECT_EQ(menu_host.options_saved, 1);
}

TEST_F(MenuHost, Actions) {
  fe.paused = 1;
  fe.trigger = 1.0f;
  fe.game_deadline = 77;
  fe.kb_tab = 2;
  fe.options.game_volume = 60;
  vdl_inputs = IN_PEDAL;
  menu_action(0);
  EXPECT_EQ(fe.paused, 0);
  EXPECT_EQ(fe.trigger, 0.0f);
  EXPECT_EQ(fe.game_deadline, 0);
  EXPECT_EQ(fe.kb_tab, 0);
  EXPECT_EQ(vdl_inputs, 0);
  EXPECT_EQ(calls().volumes.back(), 60);

  fe.paused = 1;
  menu_action(1);
  EXPECT_EQ(calls().restart_calls, 1);
  EXPECT_EQ(fe.paused, 0);

  fe.menu_placed = 1;
  menu_action(2);
  EXPECT_EQ(fe.recenter_requested, 1);
  EXPECT_EQ(fe.menu_placed, 0);

  EXPECT_EQ(logged([] { menu_action(4); }), "");
  EXPECT_EQ(fe.quit, 0);
  EXPECT_EQ(logged([] { menu_action(3); }), "[OPTIONS] restart app\n");
  EXPECT_EQ(calls().leave_calls, 1);
  EXPECT_EQ(fe.restart_app, 1);
  EXPECT_EQ(fe.quit, 1);
}

TEST_F(MenuHost, StatusFields) {
  EXPECT_EQ(menu_host.menu_get, menu_get);
  fe.boot_player_side = 2;
  fe.boot_resolution = 2;
  fe.active_w = 1680;
  fe.active_h = 1760;
  menu_host_status();
  EXPECT_EQ(menu_host.boot_side, 1);
  EXPECT_EQ(menu_host.boot_resolution, 2);
  EXPECT_EQ(menu_host.eye_width, 1680);
  EXPECT_EQ(menu_host.preset_not_applied, 0);
  EXPECT_STREQ(menu_host.talk_key, "STICK CLICK");
  fe.active_w = 1440;
  menu_host_status();
  EXPECT_EQ(menu_host.preset_not_applied, 1);
  fe.active_w = 0;  // no headset
  fe.desktop = 1;
  menu_host_status();
  EXPECT_EQ(menu_host.preset_not_applied, 0);
  EXPECT_STREQ(menu_host.talk_key, "V");
  fe.boot_resolution = 0;
  fe.active_w = 1440;
  menu_host_status();
  EXPECT_EQ(menu_host.preset_not_applied, 0);
}

// The preset counts as not applied when the boot preset is 1 to 5, a
// headset size is known and either side differs from the preset's: each
// side alone, presets 1 and 5 on their sizes and one off, and the values
// past either end, which name no preset. The status carries both sides of
// the eye size and the last save's result.
TEST_F(MenuHost, StatusFieldsForEachSideAndEachEndOfThePresets) {
  const struct {
    int preset;
    s32 w, h;
    u8 not_applied;
  } cases[] = {
      {2, 1680, 1760, 0}, {2, 1680, 1750, 1}, {2, 1670, 1760, 1}, {1, 1280, 1344, 0},  {1, 1280, 1345, 1},
      {5, 3360, 3520, 0}, {5, 3361, 3520, 1}, {6, 1000, 1000, 0}, {-1, 1000, 1000, 0},
  };
  for (const auto& c : cases) {
    fe.boot_resolution = c.preset;
    fe.active_w = c.w;
    fe.active_h = c.h;
    fe.options_saved = u8(c.not_applied ^ 1);
    menu_host_status();
    EXPECT_EQ(menu_host.preset_not_applied, c.not_applied) << c.preset << " " << c.w << "x" << c.h;
    EXPECT_EQ(menu_host.eye_width, c.w);
    EXPECT_EQ(menu_host.eye_height, c.h);
    EXPECT_EQ(menu_host.options_saved, c.not_applied ^ 1);
  }
}

}  // namespace
