// The desktop window's events through the event pass: quitting, Escape for
// the menu, the menu keys only while it is open and the game keys only while
// it is closed, the aiming cycle of "l", and held keys that repeat doing
// nothing again.
#include <SDL.h>

#include <string>

#include "vr/host.h"
#include "vr/tests/front_end_fixture.h"

namespace {

using fe_test::FrontEndTest;

class WindowKeys : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    fe.desktop = 1;
    fe.focused = 1;
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    FrontEndTest::TearDown();
  }
  // One key press, then one event pass; its result.
  static u8 press(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    return host_events();
  }
};

TEST_F(WindowKeys, GameKeysWhileTheMenuIsClosedAndNotTheMenuKeys) {
  EXPECT_EQ(press(SDLK_5), 1);
  EXPECT_EQ(fe.coin_frames, 48);
  fe.coin_frames = 0;
  press(SDLK_c);
  EXPECT_EQ(fe.coin_frames, 48);
  fe.coin_frames = 0;
  press(SDLK_5, KMOD_NONE, 1);  // a held key's repeat
  EXPECT_EQ(fe.coin_frames, 0);
  press(SDLK_r);
  EXPECT_EQ(fe.recenter_requested, 1);
  for (SDL_Keycode k :
       {SDLK_BACKSPACE, SDLK_TAB, SDLK_RETURN, SDLK_KP_ENTER, SDLK_RIGHT, SDLK_LEFT, SDLK_UP, SDLK_DOWN})
    press(k);
  EXPECT_EQ(fe.kb_back + fe.kb_select, 0);
  EXPECT_EQ(fe.kb_tab, 0);
  EXPECT_EQ(fe.kb_nav_x, 0);
  EXPECT_EQ(fe.kb_nav_y, 0);
  EXPECT_EQ(fe.paused, 0);
}

// "l" steps the aiming aid LASER -> OFF -> TRACER -> LASER, each saved and
// logged.
TEST_F(WindowKeys, TheAimingKeyStepsThroughTheThreeAids) {
  ASSERT_EQ(fe.options.laser_enabled, 1);
  EXPECT_EQ(logged([] { press(SDLK_l); }), "[OPTIONS] aiming OFF; saved 1\n");
  EXPECT_EQ(fe.options.laser_enabled + fe.options.tracer_enabled, 0);
  EXPECT_EQ(logged([] { press(SDLK_l); }), "[OPTIONS] aiming TRACER; saved 1\n");
  EXPECT_EQ(fe.options.tracer_enabled, 1);
  EXPECT_EQ(logged([] { press(SDLK_l); }), "[OPTIONS] aiming LASER; saved 1\n");
  EXPECT_EQ(fe.options.laser_enabled, 1);
  EXPECT_EQ(fe.options.tracer_enabled, 0);
}

// Escape opens the menu; then each menu key gives its own step and the game
// keys do nothing; Escape closes it again.
TEST_F(WindowKeys, MenuKeysWhileTheMenuIsOpenAndNotTheGameKeys) {
  press(SDLK_ESCAPE);
  ASSERT_EQ(fe.paused, 1);
  const struct {
    SDL_Keycode key;
    Uint16 mod;
    int back, tab, select, nav_x, nav_y;
  } cases[] = {
      {SDLK_BACKSPACE, KMOD_NONE, 1, 0, 0, 0, 0}, {SDLK_TAB, KMOD_NONE, 0, 1, 0, 0, 0},
      {SDLK_TAB, KMOD_LSHIFT, 0, -1, 0, 0, 0},    {SDLK_TAB, KMOD_RSHIFT, 0, -1, 0, 0, 0},
      {SDLK_RETURN, KMOD_NONE, 0, 0, 1, 0, 0},    {SDLK_KP_ENTER, KMOD_NONE, 0, 0, 1, 0, 0},
      {SDLK_RIGHT, KMOD_NONE, 0, 0, 0, 1, 0},     {SDLK_LEFT, KMOD_NONE, 0, 0, 0, -1, 0},
      {SDLK_UP, KMOD_NONE, 0, 0, 0, 0, 1},        {SDLK_DOWN, KMOD_NONE, 0, 0, 0, 0, -1},
  };
  for (const auto& c : cases) {
    fe.kb_back = fe.kb_select = 0;
    fe.kb_tab = fe.kb_nav_x = fe.kb_nav_y = 0;
    press(c.key, c.mod);
    EXPECT_EQ(fe.kb_back, c.back) << SDL_GetKeyName(c.key) << " " << c.mod;
    EXPECT_EQ(fe.kb_tab, c.tab) << SDL_GetKeyName(c.key) << " " << c.mod;
    EXPECT_EQ(fe.kb_select, c.select) << SDL_GetKeyName(c.key) << " " << c.mod;
    EXPECT_EQ(fe.kb_nav_x, c.nav_x) << SDL_GetKeyName(c.key) << " " << c.mod;
    EXPECT_EQ(fe.kb_nav_y, c.nav_y) << SDL_GetKeyName(c.key) << " " << c.mod;
  }
  // Steps add up within a pass, a repeat adds nothing.
  fe.kb_nav_x = 0;
  press(SDLK_RIGHT);
  press(SDLK_RIGHT);
  press(SDLK_RIGHT, KMOD_NONE, 1);
  EXPECT_EQ(fe.kb_nav_x, 2);
  for (SDL_Keycode k : {SDLK_5, SDLK_c, SDLK_l, SDLK_r}) press(k);
  EXPECT_EQ(fe.coin_frames, 0);
  EXPECT_EQ(fe.recenter_requested, 0);
  EXPECT_EQ(fe.options.laser_enabled, 1);
  press(SDLK_ESCAPE);
  EXPECT_EQ(fe.paused, 0);
}

TEST_F(WindowKeys, ClosingTheWindowQuits) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  EXPECT_EQ(host_events(), 0);
  EXPECT_EQ(fe.quit, 1);
  fe.quit = 0;
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  EXPECT_EQ(host_events(), 0);
  EXPECT_EQ(fe.quit, 1);
}

}  // namespace
