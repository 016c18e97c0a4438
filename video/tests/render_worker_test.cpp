// The frame hand-off: what a frame end snapshots, the one-frame latency of
// the display lists, the ordering between the emulation thread, the worker
// and the readers, a clean shutdown, and in-between frames. The build and
// rasterise steps are replaced by recording fakes; one of them can be held
// so that a build is in progress for as long as a test needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/board.h"
#include "core/irq.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "video/builder.h"
#include "video/k3p7.h"
#include "video/render.h"

namespace {

// ---- the fake build step ---------------------------------------------------

std::mutex gm;
std::condition_variable gcv;
bool held;  // builds wait while set
int builds_started;
std::vector<std::string> events;
std::vector<int> mid_flags;  // `building_mid` at each build

void note(const std::string& e) {
  std::lock_guard<std::mutex> lock(gm);
  events.push_back(e);
}

// Marks each built frame with its build number in the polygon count.
void fake_build(built_frame* f) {
  std::unique_lock<std::mutex> lock(gm);
  const int n = ++builds_started;
  events.push_back("build " + std::to_string(n));
  gcv.notify_all();
  while (held) gcv.wait(lock);
  f->poly_count = n;
  mid_flags.push_back(building_mid);
  events.push_back("built " + std::to_string(n));
}

void fake_raster(const built_frame* f, u32* picture) {
  std::fill(picture, picture + PIC_W * PIC_H, 0x00100000u + u32(f->poly_count));
}

void hold() {
  std::lock_guard<std::mutex> lock(gm);
  held = true;
}
void release() {
  std::lock_guard<std::mutex> lock(gm);
  held = false;
  gcv.notify_all();
}
void wait_started(int n) {
  std::unique_lock<std::mutex> lock(gm);
  while (builds_started < n) gcv.wait(lock);
}
// Gives another thread plenty of chances to run (and, were it not blocked,
// to finish) without relying on time.
void let_run(const std::atomic<bool>& done) {
  for (int i = 0; i < 20000 && !done; ++i) std::this_thread::yield();
}
size_t position(const std::string& e) {
  std::lock_guard<std::mutex> lock(gm);
  return size_t(std::find(events.begin(), events.end(), e) - events.begin());
}

// ---- guest-side helpers ----------------------------------------------------

void pio(std::initializer_list<u16> words) {
  for (u16 w : words) vdl_k3p7_pio(w);
}

// A model entry: model number, translation (x, 0, 0) through vector 1.
void model_at(u16 model, s32 x) {
  pio({0x0057, 1, u16(u32(x) >> 16), u16(x), 0, 0, 0, 0});
  pio({0x8003, model, 0, 1});
}

u8* k5m1() { return vdl_vram_ptr(0x06A08000u); }

const char* const kEnv[] = {"VDL_SMOOTH", "VDL_GAMMA", "VDL_PIC", "VDL_RLLOG", "VDL_K5M1RAM", "VDL_MIDSHOTS"};

class RenderWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kEnv) unsetenv(v);
    vdl_render_reset();
    vdl_k3p7_reset();
    kq_runtime_reset(1 << 20);
    vdl_board_reset();
    vdl_screen_reset();
    kq_frame = 0;
    std::memset(vram_mem, 0, sizeof vram_mem);
    {
      std::lock_guard<std::mutex> lock(gm);
      held = false;
      builds_started = 0;
      events.clear();
      mid_flags.clear();
    }
    vdl_render_build_fn = fake_build;
    vdl_render_raster_fn = fake_raster;
  }
  void TearDown() override {
    release();
    vdl_render_shutdown();
    for (const char* v : kEnv) unsetenv(v);
  }
  // A frame end followed by waiting for its build.
  const built_frame* frame() {
    ++kq_frame;
    vdl_render_frame_end();
    return vdl_built_latest_wait();
  }
};

TEST_F(RenderWorkerTest, NothingBeforeTheFirstFrameEnd) {
  EXPECT_EQ(vdl_built_latest_wait(), nullptr);
  EXPECT_EQ(vdl_built_latest(), nullptr);
  std::vector<u32> picture(PIC_W * PIC_H, 0xFFFFFFFFu);
  vdl_frame_rgba_wait(picture.data());
  EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](u32 p) { return p == 0; }));
  vdl_render_shutdown();  // nothing to stop
}

TEST_F(RenderWorkerTest, ListsAreBuiltOneFrameAfterTheyWereFilled) {
  model_at(11, 0);  // filled before frame end 1
  const built_frame* f1 = frame();
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(f1->entry_count, 0);  // frame end 1 takes the list filled before it started
  EXPECT_EQ(vdl_render_cur, 1);
  EXPECT_EQ(vdl_render[1].count, 0);

  model_at(22, 0);
  const built_frame* f2 = frame();
  ASSERT_EQ(f2->entry_count, 1);
  EXPECT_EQ(f2->entries[0].m.model, 11);
  EXPECT_EQ(vdl_render_cur, 0);
  EXPECT_EQ(vdl_render[0].count, 0);  // the list just taken is emptied for filling

  const built_frame* f3 = frame();
  ASSERT_EQ(f3->entry_count, 1);
  EXPECT_EQ(f3->entries[0].m.model, 22);

  // The two built frames alternate, each build marks its own frame.
  EXPECT_NE(f1, f2);
  EXPECT_EQ(f1, f3);
  EXPECT_EQ(f3->poly_count, 3);
  EXPECT_EQ(vdl_render_frames, 3u);
  EXPECT_EQ(vdl_render_entries, 2u);

  // The picture is the front frame's software picture, or the GPU's when
  // the software picture is off.
  std::vector<u32> picture(PIC_W * PIC_H);
  vdl_frame_rgba_wait(picture.data());
  EXPECT_EQ(picture[12345], 0x00100003u);
  vdl_render_soft(0);
  vdl_frame_rgba_wait(picture.data());
  EXPECT_EQ(picture[12345], 0u);  // the GPU read-back (no GPU here)
}

TEST_F(RenderWorkerTest, SnapshotCopiesTheChipsState) {
  u8* regs = k5m1();
  for (int r = 0; r < 64; ++r) regs[r] = u8(0xC0 + r);
  for (int k = 0; k < 256; ++k) {
    regs[0x200 + 2 * k + 1] = u8(255 - k);
    regs[0x400 + 2 * k] = 0xEE;  // high bytes are not read
    regs[0x400 + 2 * k + 1] = u8(k / 2);
    regs[0x600 + 2 * k + 1] = u8(k ^ 0x5A);
  }
  for (int c = 0; c < 3; ++c) {
    u8* plane = vdl_vram_ptr(0x06A10000u + 0x10000u * u32(c));
    plane[2 * 7 + 1] = u8(0x11 * (c + 1));
    plane[2 * 32767 + 1] = u8(0x80 + c);
  }
  u8* text = vdl_vram_ptr(0x06800000u);
  text[0] = 0x12;
  text[0x1FFFF] = 0x34;
  vdl_k7b3_sram()[5] = 0xBEEF;
  vdl_chips_write(0x0C000000u, 2, 4);  // live PCZ half: entries 256-511
  vdl_chips_write(0x0C000004u, 2, 1);  // depth cueing on
  vdl_k7b3_pcz()[256 + 3] = 0x1234;
  vdl_screen_write(0x06820002u, 2, 0x0010);  // Y scroll

  const built_frame* f = frame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::memcmp(f->k5m1_regs, regs, 64), 0);
  EXPECT_EQ(f->gamma_r[0], 255);
  EXPECT_EQ(f->gamma_r[200], 55);
  EXPECT_EQ(f->gamma_g[201], 100);
  EXPECT_EQ(f->gamma_b[3], 3 ^ 0x5A);
  EXPECT_EQ(f->palette[7], 0x00112233u);
  EXPECT_EQ(f->palette[32767], 0x00808182u);
  EXPECT_EQ(f->palette[8], 0u);
  EXPECT_EQ(f->text_vram[0], 0x12);
  EXPECT_EQ(f->text_vram[0x1FFFF], 0x34);
  EXPECT_EQ(f->k7b3_sram[5], 0xBEEF);
  EXPECT_EQ(f->pcz_live[3], 0x1234);
  EXPECT_EQ(f->cz_on, 1);
  EXPECT_EQ(f->yscroll, 16);
  EXPECT_EQ(f->scroll_ring[(16 + 4) & 0x3FF], 164);  // X scroll 0 plus the fixed offset
}

TEST_F(RenderWorkerTest, GammaTablesAndPictureSettings) {
  struct gamma_case {
    const char* name;
    const char* gamma;  // "VDL_GAMMA", or null
    const char* pic;    // "VDL_PIC", or null
    bool red_registers;
    int index;
    int red, green;  // expected entries at `index`
    const char* log;  // expected in the log, or null
  };
  const gamma_case cases[] = {
      {"registers", nullptr, nullptr, true, 100, 200, 50, nullptr},
      {"red all zero: identity", nullptr, nullptr, false, 100, 100, 100, nullptr},
      {"VDL_GAMMA=0: identity", "0", nullptr, true, 100, 100, 100, nullptr},
      {"VDL_PIC unchanged", nullptr, "100,100,100", false, 77, 77, 77, nullptr},
      {"exponent 2 squares", nullptr, "100,50,100", false, 128, 64, 64, nullptr},
      {"brightness 50", nullptr, "100,100,50", false, 255, 128, 128, nullptr},
      {"bad setting", nullptr, "100,0,100", false, 128, 128, 128, "[3D] VDL_PIC=100,0,100 is not"},
      {"negative base under a fractional power", nullptr, "300,150,100", true, 128, 0, 0, nullptr},
  };
  for (const gamma_case& c : cases) {
    SCOPED_TRACE(c.name);
    vdl_render_reset();
    vdl_render_build_fn = fake_build;
    vdl_render_raster_fn = fake_raster;
    unsetenv("VDL_GAMMA");
    unsetenv("VDL_PIC");
    if (c.gamma) setenv("VDL_GAMMA", c.gamma, 1);
    if (c.pic) setenv("VDL_PIC", c.pic, 1);
    u8* regs = k5m1();
    for (int k = 0; k < 256; ++k) {
      regs[0x200 + 2 * k + 1] = c.red_registers ? u8(2 * k) : 0;  // red 2k (wrapping)
      regs[0x400 + 2 * k + 1] = u8(k / 2);
      regs[0x600 + 2 * k + 1] = 9;
    }
    testing::internal::CaptureStderr();
    const built_frame* f = frame();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->gamma_r[c.index], c.red);
    EXPECT_EQ(f->gamma_g[c.index], c.green);
    if (c.log) {
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
  }
}

// Configuration keys as a table; a key not in it gives the default.
struct cfg_key {
  const char* key;
  int value;
};
std::vector<cfg_key> cfg_keys;
int cfg_lookup(const char* key, int def) {
  for (const cfg_key& k : cfg_keys)
    if (std::strcmp(k.key, key) == 0) return k.value;
  return def;
}

TEST_F(RenderWorkerTest, PictureSettingsFromConfigurationKeys) {
  // Red registers 2k (wrapping), green k / 2: index 100 holds red 200 and
  // green 50, index 200 red 144 and green 100.
  struct pic_case {
    const char* name;
    std::vector<cfg_key> keys;
    int index;
    int red, green;
  };
  const pic_case cases[] = {
      {"no keys: unchanged, VDL_PIC replaced", {}, 100, 200, 50},
      {"strength 50 halves the change", {{"pic_k5m1", 50}}, 100, 150, 75},
      {"strength above 100 held at 100", {{"pic_k5m1", 150}}, 100, 200, 50},
      {"strength below 0 held at 0: identity", {{"pic_k5m1", -5}}, 100, 100, 100},
      {"exponent below 50 held at 50: squares", {{"pic_gamma", 20}}, 100, 157, 10},
      {"exponent above 200 held at 200: square roots", {{"pic_gamma", 250}}, 100, 226, 113},
      {"brightness below 50 held at 50", {{"pic_bright", 40}}, 200, 72, 50},
      {"brightness above 150 held at 150", {{"pic_bright", 200}}, 200, 216, 150},
  };
  for (const pic_case& c : cases) {
    SCOPED_TRACE(c.name);
    vdl_render_reset();
    vdl_render_build_fn = fake_build;
    vdl_render_raster_fn = fake_raster;
    setenv("VDL_PIC", "100,100,50", 1);  // what the keys replace
    u8* regs = k5m1();
    for (int k = 0; k < 256; ++k) {
      regs[0x200 + 2 * k + 1] = u8(2 * k);
      regs[0x400 + 2 * k + 1] = u8(k / 2);
      regs[0x600 + 2 * k + 1] = 9;
    }
    cfg_keys = c.keys;
    vdl_render_pic_load(cfg_lookup);
    const built_frame* f = frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->gamma_r[c.index], c.red);
    EXPECT_EQ(f->gamma_g[c.index], c.green);
  }
}

TEST_F(RenderWorkerTest, ReadersWaitForTheBuildInProgress) {
  frame();  // frame 1 is the front frame
  hold();
  ++kq_frame;
  vdl_render_frame_end();  // returns at once: the worker builds frame 2
  wait_started(2);
  EXPECT_EQ(vdl_built_latest()->poly_count, 1);  // the no-wait reader sees the front frame

  std::atomic<bool> returned{false};
  const built_frame* got = nullptr;
  std::thread reader([&] {
    got = vdl_built_latest_wait();
    note("reader");
    returned = true;
  });
  let_run(returned);
  EXPECT_FALSE(returned);
  release();
  reader.join();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->poly_count, 2);
  EXPECT_LT(position("built 2"), position("reader"));
}

TEST_F(RenderWorkerTest, FrameEndWaitsForThePreviousBuild) {
  hold();
  ++kq_frame;
  vdl_render_frame_end();
  wait_started(1);
  std::atomic<bool> returned{false};
  std::thread emulation([&] {
    ++kq_frame;
    vdl_render_frame_end();
    note("frame end 2");
    returned = true;
  });
  let_run(returned);
  EXPECT_FALSE(returned);
  release();
  emulation.join();
  const built_frame* f = vdl_built_latest_wait();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->poly_count, 2);  // no frame is skipped
  EXPECT_LT(position("built 1"), position("frame end 2"));
  EXPECT_EQ(builds_started, 2);
}

TEST_F(RenderWorkerTest, ShutdownFinishesTheBuildAndLeavesNoWaiters) {
  hold();
  ++kq_frame;
  vdl_render_frame_end();
  wait_started(1);
  std::atomic<bool> returned{false};
  std::thread stopper([&] {
    vdl_render_shutdown();
    note("stopped");
    returned = true;
  });
  let_run(returned);
  EXPECT_FALSE(returned);
  release();
  stopper.join();
  EXPECT_LT(position("built 1"), position("stopped"));

  // Readers no longer wait, the finished frame stays readable, a second stop
  // does nothing, and the next frame end starts a new worker.
  ASSERT_NE(vdl_built_latest_wait(), nullptr);
  EXPECT_EQ(vdl_built_latest_wait()->poly_count, 1);
  vdl_render_shutdown();
  EXPECT_EQ(frame()->poly_count, 2);
}

// A forked child (a death test here) inherits no worker: it must neither
// wait for the parent's nor hang joining it at exit, and it can start its own.
TEST_F(RenderWorkerTest, ForkedChildRunsAndExitsCleanly) {
  frame();
  EXPECT_EXIT(
      {
        vdl_render_frame_end();
        vdl_built_latest_wait();
        std::exit(7);
      },
      testing::ExitedWithCode(7), "");
  EXPECT_EQ(frame()->poly_count, 2);  // the parent's worker goes on
}

TEST_F(RenderWorkerTest, FullListIsLoggedOncePerFrame) {
  for (u32 k = 0; k <= RENDER_MAX_ENTRIES + 1; ++k) pio({0x8003, 5, 0, 0});
  kq_frame = 41;
  testing::internal::CaptureStderr();
  vdl_render_frame_end();
  vdl_render_frame_end();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[3D] frame 41: display list full, 2 entries dropped\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("display list full"), log.rfind("display list full")) << log;
  EXPECT_EQ(vdl_built_latest_wait()->entry_count, s32(RENDER_MAX_ENTRIES));
}

TEST_F(RenderWorkerTest, InBetweenFramesInterpolateMatchedEntries) {
  setenv("VDL_SMOOTH", "1", 1);
  auto fill = [](s32 x7, s32 x8) {
    model_at(7, x7);
    model_at(8, x8);
    model_at(9, 0);
    model_at(10, 0);
  };
  fill(100, 0);
  frame();  // builds an empty list: no old frame, no in-between frame
  EXPECT_EQ(vdl_built_mid_count(), 0);
  fill(120, 10000);
  frame();  // the first positions against the empty frame: nothing matches
  ASSERT_EQ(vdl_built_mid_count(), 1);
  EXPECT_EQ(vdl_smooth_cuts, 1u);
  fill(5000, 20000);
  frame();  // the second positions against the first

  // Model 7 moved by 20 and is interpolated; model 8 jumped and is cut; one
  // cut among four matched models keeps the interpolated list.
  ASSERT_EQ(vdl_built_mid_count(), 1);
  const built_frame* mid = vdl_built_mid(0);
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(vdl_built_mid(1), nullptr);
  ASSERT_EQ(mid->entry_count, 4);
  EXPECT_EQ(mid->entries[0].m.translation[0], 110);
  EXPECT_EQ(mid->entries[1].m.translation[0], 10000);
  EXPECT_EQ(vdl_built_latest()->entries[0].m.translation[0], 120);
  EXPECT_EQ(vdl_smooth_frames, 2u);
  EXPECT_EQ(vdl_smooth_cuts, 1u);
  EXPECT_EQ(mid_flags, (std::vector<int>{0, 0, 1, 0, 1}));

  // Two cuts among four: the new list is taken whole.
  frame();
  ASSERT_EQ(vdl_built_mid_count(), 1);
  EXPECT_EQ(vdl_built_mid(0)->entries[0].m.translation[0], 5000);
  EXPECT_EQ(vdl_smooth_frames, 3u);
  EXPECT_EQ(vdl_smooth_cuts, 2u);
}

TEST_F(RenderWorkerTest, NoInBetweenFramesWithoutTheSetting) {
  model_at(7, 100);
  frame();
  model_at(7, 120);
  frame();
  frame();
  EXPECT_EQ(vdl_built_mid_count(), 0);
  EXPECT_EQ(vdl_built_mid(0), nullptr);
  EXPECT_EQ(vdl_smooth_on(), 0);
}

}  // namespace
