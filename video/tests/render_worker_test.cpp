// The frame hand-off: what a frame end snapshots, the one-frame latency of
// the display lists, the ordering between the emulation thread, the worker
// and the readers, a clean shutdown, and in-between frames. The build and
// rasterise steps are replaced by recording fakes; one of them can be held
// so that a build is in progress for as long as a test needs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::atomic<int> rasters;  // pictures the fake rasteriser drew

void fake_raster(const built_frame* f, u32* picture) {
  ++rasters;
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
// The system thread id of the calling thread, for let_run.
pid_t this_thread_id() { return pid_t(syscall(SYS_gettid)); }

// True when the system shows the thread asleep (blocked in a wait).
bool thread_asleep(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'S';
}

// Gives another thread every chance to run (and, were it not blocked, to
// finish) without relying on time: until it has finished, or the system has
// shown it asleep at a hundred looks in a row, or 20,000 looks have passed.
// On a busy machine each look may wait for a time slice of its own, so the
// wait ends as soon as the thread is seen blocked.
void let_run(const std::atomic<bool>& done, const std::atomic<pid_t>& tid) {
  int asleep = 0;
  for (int i = 0; i < 20000 && !done && asleep < 100; ++i) {
    const pid_t t = tid;
    asleep = t != 0 && thread_asleep(t) ? asleep + 1 : 0;
    std::this_thread::yield();
  }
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
    rasters = 0;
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

TEST_F(RenderWorkerTest, PictureIsDrawnWhenReadAndOncePerFrame) {
  // Frame ends alone draw nothing; the first read of a frame draws its
  // picture, a second read of the same frame gives the same picture again.
  frame();
  frame();
  frame();
  EXPECT_EQ(rasters, 0);
  std::vector<u32> picture(PIC_W * PIC_H);
  vdl_frame_rgba_wait(picture.data());
  EXPECT_EQ(picture[0], 0x00100003u);
  EXPECT_EQ(rasters, 1);
  std::fill(picture.begin(), picture.end(), 0u);
  vdl_frame_rgba(picture.data());
  EXPECT_EQ(picture[PIC_W * PIC_H - 1], 0x00100003u);
  EXPECT_EQ(rasters, 1);

  // Built frame 1 is built again (build 5 after 4 in the other): its old
  // picture (build 3) is not shown.
  frame();
  frame();
  vdl_frame_rgba_wait(picture.data());
  EXPECT_EQ(picture[0], 0x00100005u);
  EXPECT_EQ(rasters, 2);

  // With the software picture off, no picture is drawn.
  frame();
  vdl_render_soft(0);
  vdl_frame_rgba_wait(picture.data());
  EXPECT_EQ(rasters, 2);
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
  // Red registers as `red_regs` says, green k / 2, blue 9: with red 2k at
  // index 128 the registers give red 0 (256 wraps), green 64 and blue 9.
  enum { RED_NONE, RED_2K, RED_ONLY_0, RED_ONLY_255 };
  struct gamma_case {
    const char* name;
    const char* gamma;  // "VDL_GAMMA", or null
    const char* pic;    // "VDL_PIC", or null
    int red_regs;
    int index;
    int red, green, blue;  // expected entries at `index`
    const char* log;       // expected in the log, or null (then no word of VDL_PIC)
  };
  const char* const refused = "is not strength,exponent,brightness in percent";
  const gamma_case cases[] = {
      {"registers", nullptr, nullptr, RED_2K, 100, 200, 50, 9, nullptr},
      {"red all zero: identity", nullptr, nullptr, RED_NONE, 100, 100, 100, 100, nullptr},
      {"red entry 0 alone set: identity", nullptr, nullptr, RED_ONLY_0, 100, 100, 100, 100, nullptr},
      {"red entry 255 alone set: registers", nullptr, nullptr, RED_ONLY_255, 100, 0, 50, 9, nullptr},
      {"VDL_GAMMA=0: identity", "0", nullptr, RED_2K, 100, 100, 100, 100, nullptr},
      {"VDL_GAMMA=1: registers", "1", nullptr, RED_2K, 100, 200, 50, 9, nullptr},
      {"VDL_PIC unchanged", nullptr, "100,100,100", RED_NONE, 77, 77, 77, 77, nullptr},
      {"exponent 2 squares", nullptr, "100,50,100", RED_NONE, 128, 64, 64, 64, nullptr},
      {"brightness 50", nullptr, "100,100,50", RED_NONE, 255, 128, 128, 128, nullptr},
      {"bad setting", nullptr, "100,0,100", RED_NONE, 128, 128, 128, 128, "[3D] VDL_PIC=100,0,100 is not"},
      // 9 - 128 = -119; x 300 / 100 + 128 = -229: a NaN power, stored as 0.
      {"negative base under a fractional power", nullptr, "300,150,100", RED_2K, 128, 0, 0, 0, nullptr},
      // Each value's range on both sides of both ends.
      {"strength 0: identity", nullptr, "0,100,100", RED_2K, 128, 128, 128, 128, nullptr},
      {"strength -1 refused", nullptr, "-1,100,100", RED_2K, 128, 0, 64, 9, refused},
      // (64 - 128) x 10 + 128 = -512: below 0.
      {"strength 1000", nullptr, "1000,100,100", RED_2K, 128, 0, 0, 0, nullptr},
      {"strength 1001 refused", nullptr, "1001,100,100", RED_2K, 128, 0, 64, 9,
       "[3D] VDL_PIC=1001,100,100 is not strength,exponent,brightness in percent (exponent 1-1000, the others "
       "0-1000); using 100,100,100\n"},
      // (64 / 255) ^ 100 and (9 / 255) ^ 100 are far below 1 / 510.
      {"exponent 1", nullptr, "100,1,100", RED_2K, 128, 0, 0, 0, nullptr},
      // 255 x (64 / 255) ^ 0.1 = 222.08, 255 x (9 / 255) ^ 0.1 = 182.53.
      {"exponent 1000", nullptr, "100,1000,100", RED_2K, 128, 0, 222, 183, nullptr},
      {"exponent 1001 refused", nullptr, "100,1001,100", RED_2K, 128, 0, 64, 9, refused},
      {"brightness 0", nullptr, "100,100,0", RED_2K, 128, 0, 0, 0, nullptr},
      {"brightness -1 refused", nullptr, "100,100,-1", RED_2K, 128, 0, 64, 9, refused},
      {"brightness 1000: ten times, held at 255", nullptr, "100,100,1000", RED_2K, 128, 0, 255, 90, nullptr},
      {"brightness 1001 refused", nullptr, "100,100,1001", RED_2K, 128, 0, 64, 9, refused},
      // 9 x 0.5 = 4.5 rounds up.
      {"brightness 50 on the registers", nullptr, "100,100,50", RED_2K, 128, 0, 32, 5, nullptr},
      {"a character after the three refused", nullptr, "100,100,50x", RED_2K, 128, 0, 64, 9, refused},
      {"two values refused", nullptr, "100,50", RED_2K, 128, 0, 64, 9, refused},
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
      u8 red = 0;
      if (c.red_regs == RED_2K) red = u8(2 * k);  // wrapping
      if (c.red_regs == RED_ONLY_0 && k == 0) red = 200;
      if (c.red_regs == RED_ONLY_255 && k == 255) red = 200;
      regs[0x200 + 2 * k + 1] = red;
      regs[0x400 + 2 * k + 1] = u8(k / 2);
      regs[0x600 + 2 * k + 1] = 9;
    }
    testing::internal::CaptureStderr();
    const built_frame* f = frame();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->gamma_r[c.index], c.red);
    EXPECT_EQ(f->gamma_g[c.index], c.green);
    EXPECT_EQ(f->gamma_b[c.index], c.blue);
    if (c.log) {
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("VDL_PIC"), std::string::npos) << log;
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

// The whole of a file, or "" when it cannot be read.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder in the test's temporary folder.
std::string fresh_folder() {
  std::string t = testing::TempDir() + "vdl_render_XXXXXX";
  if (!mkdtemp(t.data())) return "";
  return t;
}

TEST_F(RenderWorkerTest, RegisterBankDumpAtTheNamedFrameEnd) {
  // The bank holds the number of the frame end (from 0) in every byte, so
  // that the file tells which frame end wrote it.
  struct dump_case {
    const char* value;
    bool work_folder;  // "work/" exists in the current folder
    int frame_ends;
    int dumped_at;    // the frame end whose bank is in the file, -1 none
    const char* log;  // expected in the log
  };
  const dump_case cases[] = {
      {"2", true, 4, 2, "[K5M1] frame 2 -> work/k5m1ram.bin\n"},
      {"0", true, 2, 0, "[K5M1] frame 0 -> work/k5m1ram.bin\n"},
      {"2", false, 4, -1, "[K5M1] cannot write work/k5m1ram.bin (No such file or directory)\n"},
      {"x2", true, 3, -1, "[3D] VDL_K5M1RAM=x2 is not a frame number; no K5M1 dump\n"},
      {"2 ", true, 3, -1, "[3D] VDL_K5M1RAM=2  is not a frame number; no K5M1 dump\n"},
      {"-1", true, 3, -1, "[3D] VDL_K5M1RAM=-1 is not a frame number; no K5M1 dump\n"},
      {"", true, 3, -1, "[3D] VDL_K5M1RAM= is not a frame number; no K5M1 dump\n"},
  };
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  for (const dump_case& c : cases) {
    SCOPED_TRACE(std::string("VDL_K5M1RAM=\"") + c.value + "\"" + (c.work_folder ? "" : ", no folder"));
    SetUp();
    const std::string dir = fresh_folder();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);
    if (c.work_folder) {
      ASSERT_EQ(mkdir("work", 0755), 0);
    }
    setenv("VDL_K5M1RAM", c.value, 1);
    testing::internal::CaptureStderr();
    for (int k = 0; k < c.frame_ends; ++k) {
      std::memset(k5m1(), 0xA0 + k, 0x800);
      frame();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string file = slurp("work/k5m1ram.bin");
    ASSERT_EQ(chdir(old_cwd), 0);
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_EQ(log.find("[K5M1]"), log.rfind("[K5M1]")) << log;  // once only
    if (c.dumped_at < 0) {
      EXPECT_TRUE(file.empty());
    } else {
      EXPECT_EQ(file, std::string(0x800, char(0xA0 + c.dumped_at)));
    }
    std::filesystem::remove_all(dir);
    TearDown();
  }
}

TEST_F(RenderWorkerTest, InBetweenPicturesOfEveryNthFrame) {
  // The fake rasteriser paints the build number into the picture: the
  // first pixel of m<frame>.ppm is (0x10, 0, build). With one in-between
  // frame, frame end k (from 2 on) builds 2k - 2 and its in-between frame
  // 2k - 1; with two, 3k - 3 and then 3k - 2 (t = 1/3) and 3k - 1 (2/3).
  struct shot_case {
    const char* what;
    const char* every;  // after "<folder>:"
    int rate;
    std::vector<int> files;  // frame: build in its first pixel, 0 = no file
    const char* log;         // expected in the log, or null
  };
  const shot_case cases[] = {
      {"every second frame", "2", 60, {0, 0, 3, 0, 7}, nullptr},
      {"every frame", "1", 60, {0, 0, 3, 5, 7}, nullptr},
      {"two in-between frames: the one at t = 1/3", "1", 150, {0, 0, 3, 6, 9}, nullptr},
      {"every 0th frame refused", "0", 60, {0, 0, 0, 0, 0}, "is not folder:N with N above 0; no in-between pictures\n"},
      {"a count that is not a number refused", "2x", 60, {0, 0, 0, 0, 0}, "is not folder:N"},
  };
  for (const shot_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    setenv("VDL_SMOOTH", "1", 1);
    const std::string dir = fresh_folder();
    ASSERT_FALSE(dir.empty());
    const std::string value = dir + ":" + c.every;
    setenv("VDL_MIDSHOTS", value.c_str(), 1);
    vdl_smooth_rate(c.rate);
    testing::internal::CaptureStderr();
    for (int k = 1; k <= 4; ++k) frame();
    const std::string log = testing::internal::GetCapturedStderr();
    for (int k = 1; k <= 4; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "/m%05d.ppm", k);
      const std::string file = slurp(dir + name);
      const int build = c.files[size_t(k)];
      if (!build) {
        EXPECT_TRUE(file.empty()) << name;
        continue;
      }
      const std::string head = "P6\n640 480\n255\n";
      ASSERT_EQ(file.size(), head.size() + size_t(PIC_W) * PIC_H * 3) << name;
      EXPECT_EQ(file.substr(0, head.size()), head) << name;
      EXPECT_EQ(file.substr(head.size(), 3), std::string({'\x10', '\0', char(build)})) << name;
    }
    if (c.log) {
      EXPECT_NE(log.find("[3D] VDL_MIDSHOTS=" + value + " " + c.log), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("VDL_MIDSHOTS"), std::string::npos) << log;
    }
    std::filesystem::remove_all(dir);
    TearDown();
  }
  // A folder is needed before the colon, and a colon at all.
  for (const char* value : {":2", "2"}) {
    SCOPED_TRACE(value);
    SetUp();
    setenv("VDL_MIDSHOTS", value, 1);
    testing::internal::CaptureStderr();
    frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("[3D] VDL_MIDSHOTS=") + value + " is not folder:N"), std::string::npos) << log;
    TearDown();
  }
}

TEST_F(RenderWorkerTest, ListLogAndTheSmoothingSwitch) {
  // "[RL]" names the frame ends before this one and the entries taken.
  setenv("VDL_RLLOG", "1", 1);
  testing::internal::CaptureStderr();
  model_at(11, 0);
  model_at(12, 0);
  frame();
  frame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[RL] frame 0 entries 0\n[RL] frame 1 entries 2\n"), std::string::npos) << log;
  TearDown();

  // The switch turns in-between frames on and off unless "VDL_SMOOTH" is
  // set, whose first character then decides.
  struct switch_case {
    const char* env;  // or null
    int set;          // -1: not called
    int on;
  };
  const switch_case cases[] = {
      {nullptr, -1, 0}, {nullptr, 1, 1}, {nullptr, 0, 0}, {"1", -1, 1}, {"1", 0, 1},
      {"0", 1, 0},      {"10", -1, 1},   {"01", 1, 0},    {"2", -1, 0}, {"", 1, 0},
  };
  for (const switch_case& c : cases) {
    SCOPED_TRACE(std::string(c.env ? c.env : "unset") + " set " + std::to_string(c.set));
    SetUp();
    if (c.env) setenv("VDL_SMOOTH", c.env, 1);
    if (c.set >= 0) vdl_smooth_set(c.set);
    EXPECT_EQ(vdl_smooth_on(), c.on);
    model_at(7, 100);
    frame();
    model_at(7, 120);
    frame();
    frame();
    EXPECT_EQ(vdl_built_mid_count(), c.on);
    TearDown();
  }
}

TEST_F(RenderWorkerTest, NoWaitPictureIsTheFrontFramesAndListCountsAreBounded) {
  frame();
  frame();
  hold();
  ++kq_frame;
  vdl_render_frame_end();  // build 3 in progress
  wait_started(3);
  std::vector<u32> picture(PIC_W * PIC_H);
  vdl_frame_rgba(picture.data());  // does not wait: the front frame, build 2
  EXPECT_EQ(picture[0], 0x00100002u);
  EXPECT_EQ(picture[PIC_W * PIC_H - 1], 0x00100002u);
  release();
  vdl_frame_rgba_wait(picture.data());
  EXPECT_EQ(picture[7], 0x00100003u);

  // A count below 0 takes nothing; one above the capacity takes the list.
  struct count_case {
    s32 count, taken;
  };
  const count_case cases[] = {{-3, 0},
                              {0, 0},
                              {1, 1},
                              {s32(RENDER_MAX_ENTRIES), s32(RENDER_MAX_ENTRIES)},
                              {s32(RENDER_MAX_ENTRIES) + 1, s32(RENDER_MAX_ENTRIES)}};
  for (const count_case& c : cases) {
    SCOPED_TRACE(c.count);
    const u32 entries_before = vdl_render_entries;
    vdl_render[vdl_render_cur].count = c.count;
    frame();
    const built_frame* f = frame();
    EXPECT_EQ(f->entry_count, c.taken);
    EXPECT_EQ(vdl_render_entries - entries_before, u32(c.taken));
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
  std::atomic<pid_t> tid{0};
  std::thread reader([&] {
    tid = this_thread_id();
    got = vdl_built_latest_wait();
    note("reader");
    returned = true;
  });
  let_run(returned, tid);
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
  std::atomic<pid_t> tid{0};
  std::thread emulation([&] {
    tid = this_thread_id();
    ++kq_frame;
    vdl_render_frame_end();
    note("frame end 2");
    returned = true;
  });
  let_run(returned, tid);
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
  std::atomic<pid_t> tid{0};
  std::thread stopper([&] {
    tid = this_thread_id();
    vdl_render_shutdown();
    note("stopped");
    returned = true;
  });
  let_run(returned, tid);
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

// ---- in-between frames, entry by entry -------------------------------------

// A model entry's pose: translation, matrix rows, scale and blend factor.
struct pose {
  s32 t[3];
  s16 m[9];
  float scale;
  s16 blend;
};

render_entry model_entry(u16 model, const pose& p) {
  render_entry e;
  std::memset(&e, 0, sizeof e);
  e.type = 1;
  e.m.model = model;
  std::memcpy(e.m.translation, p.t, sizeof p.t);
  std::memcpy(e.m.matrix, p.m, sizeof p.m);
  e.m.scale = p.scale;
  e.blend_factor = p.blend;
  return e;
}

// Fills the list being filled, as the chip would during a frame.
void put_list(const std::vector<render_entry>& entries) {
  render_list& l = vdl_render[vdl_render_cur];
  l.count = s32(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) l.entries[i] = entries[i];
}

void expect_pose(const render_entry& e, const pose& p, const char* what) {
  SCOPED_TRACE(what);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(e.m.translation[k], p.t[k]) << "translation " << k;
  for (int k = 0; k < 9; ++k) EXPECT_EQ(e.m.matrix[k], p.m[k]) << "matrix " << k;
  EXPECT_FLOAT_EQ(e.m.scale, p.scale);
  EXPECT_EQ(e.blend_factor, p.blend);
}

// Rows of distinct values, no zero, none equal to its mirror element.
constexpr s16 kRows[9] = {7919, -3571, 2741, -1223, 6007, 4421, 3301, 5503, -6899};
// Three rows that each turn by 13 to 17 degrees and change length between
// the two frames; `kLerpedRows` is their in-between at t = 1/2, worked out
// row by row as the direction lerped and normalised times the length lerped:
// row 0 (2000, -3000, 6000), length 7000, to (5000, -2000, 11000), length
// 12247.4: direction 0.5 x (0.28571, -0.42857, 0.85714) + 0.5 x (0.40825,
// -0.16330, 0.89815) = (0.34698, -0.29594, 0.87765), of length 0.97185;
// length 9623.7: (3376.2, -2879.5, 8539.7).
constexpr s16 kOldRows[9] = {2000, -3000, 6000, -5000, 7000, 3000, 9000, 2000, -3000};
constexpr s16 kNewRows[9] = {5000, -2000, 11000, -4000, 7000, 5000, 8000, 3000, -1000};
constexpr s16 kLerpedRows[9] = {3376, -2880, 8540, -4544, 7053, 4010, 8562, 2557, -1961};

// The three other models of each frame: matched and unchanged, so that one
// cut among the four keeps the interpolated list.
std::vector<render_entry> with_others(const render_entry& first) {
  std::vector<render_entry> list = {first};
  for (u16 m = 8; m <= 10; ++m) list.push_back(model_entry(m, {{s32(m) * 100, -7, 5}, {}, 1.0f, 0}));
  for (size_t i = 1; i < list.size(); ++i) std::memcpy(list[i].m.matrix, kRows, sizeof kRows);
  return list;
}

// The old list, then the new one; the third frame end builds the new list
// with its in-between frame against the old.
class InBetweenTest : public RenderWorkerTest {
 protected:
  void SetUp() override {
    RenderWorkerTest::SetUp();
    setenv("VDL_SMOOTH", "1", 1);
  }
  const built_frame* between(const std::vector<render_entry>& old_list, const std::vector<render_entry>& new_list,
                             int index = 0) {
    put_list(old_list);
    frame();
    put_list(new_list);
    frame();
    frame();
    return vdl_built_mid(index);
  }
};

TEST_F(InBetweenTest, ModelEntriesAreLerpedOrCutByTheirMoves) {
  struct mid_case {
    const char* what;
    pose old_p, new_p;
    bool cut;
    pose expect;  // when not cut (a cut leaves the new pose)
  };
  pose p0 = {{300, -400, 1200}, {}, 1.5f, 100};
  pose p1 = {{340, -430, 1230}, {}, 2.25f, 301};
  std::memcpy(p0.m, kOldRows, sizeof p0.m);
  std::memcpy(p1.m, kNewRows, sizeof p1.m);
  // Moved by (40, -30, 30), 58.3: lerped; the blend factor 200.5 rounds up.
  pose lerped = {{320, -415, 1215}, {}, 1.875f, 201};
  std::memcpy(lerped.m, kLerpedRows, sizeof lerped.m);
  auto at = [](s32 x, s32 y, s32 z, float scale = 1.5f, s16 blend = 100) {
    pose p = {{x, y, z}, {}, scale, blend};
    std::memcpy(p.m, kRows, sizeof p.m);
    return p;
  };
  // Row `r` of the pose replaced.
  auto row = [](pose p, int r, s16 a, s16 b, s16 c) {
    p.m[3 * r] = a, p.m[3 * r + 1] = b, p.m[3 * r + 2] = c;
    return p;
  };
  const pose far_new = row(at(110, 200, 300, 2.25f, 301), 1, -4000, 7000, 5000);
  const mid_case cases[] = {
      {"rows, translation, scale and blend factor lerped", p0, p1, false, lerped},
      // (-22.5, -16.5, 13.5) and -200.5 round away from zero.
      {"halves round away from zero", at(0, 0, 0, 1.5f, -100), at(-45, -33, 27, 1.5f, -301), false,
       at(-23, -17, 14, 1.5f, -201)},
      {"moved exactly 64: lerped", at(10, -20, 30), at(74, -20, 30, 2.25f, 301), false, at(42, -20, 30, 1.875f, 201)},
      {"moved 65, more than a third of 83.2: cut", at(10, -20, 30), at(75, -20, 30, 2.25f, 301), true, {}},
      // (40, -40, 40) is 69.3 long: more than 64 only with all three axes.
      {"moved 69.3 on three axes: cut", at(0, 0, 0), at(40, -40, 40), true, {}},
      {"moved 62.4 on three axes: lerped", at(0, 0, 0), at(36, -36, 36), false, at(18, -18, 18)},
      {"moved 100, under a third of either: lerped", at(1000, -50, 20), at(1100, -50, 20), false, at(1050, -50, 20)},
      // 250 is more than a third of the old 600.4 but not of the new 850.3.
      {"moved 250, under a third of the new: lerped", at(600, -20, 10), at(850, -20, 10), false, at(725, -20, 10)},
      {"moved 250, under a third of the old: lerped", at(850, -20, 10), at(600, -20, 10), false, at(725, -20, 10)},
      // From (1200, 1600, 0), 2000 long, to (1800, 2400, 0), 3000 long: moved
      // exactly 1000, a third of the new; from (1194, 1592, 0) it moved 1010.
      {"moved exactly a third of the longer: lerped", at(1200, 1600, 0), at(1800, 2400, 0), false, at(1500, 2000, 0)},
      {"moved 1010, past a third of 3000: cut", at(1194, 1592, 0), at(1800, 2400, 0), true, {}},
      // Row 2 from (10000, 3000, -2000) to (4542, 7000, -1000): cosine
      // 0.76586, below 0.766.
      {"last row turned past the cosine bound: cut",
       row(at(100, 200, 300), 2, 10000, 3000, -2000),
       row(at(110, 200, 300, 2.25f, 301), 2, 4542, 7000, -1000),
       true,
       {}},
      // Row 0 to (3877, 6000, -1000): cosine 0.76645; direction (0.75367,
      // 0.56795, -0.16660) / 0.96097, length (10630.1 + 7211.7) / 2.
      {"first row turned within the cosine bound: lerped", row(at(100, 200, 300), 0, 10000, 3000, -2000),
       row(at(110, 200, 300, 2.25f, 301), 0, 3877, 6000, -1000), false,
       row(at(105, 200, 300, 1.875f, 201), 0, 7016, 5288, -1551)},
      {"new row shorter than 1: the old row", at(100, 200, 300), row(far_new, 1, 0, 0, 0), false,
       at(105, 200, 300, 1.875f, 201)},
      {"old row shorter than 1: the old row", row(at(100, 200, 300), 1, 0, 0, 0), far_new, false,
       row(at(105, 200, 300, 1.875f, 201), 1, 0, 0, 0)},
      // Row 2 (9000, 2000, -3000), length 9539.4, to (1, 0, 0): direction
      // (0.97174, 0.10483, -0.15724) / 0.99526, length 4770.2.
      // Rows (32767, +-10000, 0), 34259.9 long, meet in (1, 0, 0) x 34259.9:
      // held at 32767, and at -32768 on the negative side.
      {"rows longer than 16 bits are clamped", row(row(at(100, 200, 300), 0, 32767, 10000, 0), 1, 10000, -32767, 0),
       row(row(at(110, 200, 300, 2.25f, 301), 0, 32767, -10000, 0), 1, -10000, -32767, 0), false,
       row(row(at(105, 200, 300, 1.875f, 201), 0, 32767, 0, 0), 1, 0, -32768, 0)},
      {"a row of length 1 is lerped", row(at(100, 200, 300), 2, 9000, 2000, -3000),
       row(at(110, 200, 300, 2.25f, 301), 2, 1, 0, 0), false, row(at(105, 200, 300, 1.875f, 201), 2, 4760, 509, -764)},
  };
  for (const mid_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const built_frame* mid = between(with_others(model_entry(7, c.old_p)), with_others(model_entry(7, c.new_p)));
    ASSERT_NE(mid, nullptr);
    ASSERT_EQ(mid->entry_count, 4);
    expect_pose(mid->entries[0], c.cut ? c.new_p : c.expect, c.cut ? "cut" : "lerped");
    EXPECT_EQ(mid->entries[1].m.translation[0], 800);  // the unchanged models stay
    EXPECT_EQ(vdl_smooth_cuts, 1u);                    // only the first, unmatched frame was replaced
    TearDown();
  }
}

TEST_F(InBetweenTest, EntriesMatchByTheirKeysInOrder) {
  // Model 7 moves from x = 100 to 120: 110 when matched, 120 when not.
  struct key_case {
    const char* what;
    void (*change)(render_entry& e);  // applied to the new entry
    s32 expect;
  };
  const key_case cases[] = {
      {"the same key", [](render_entry&) {}, 110},
      {"another model", [](render_entry& e) { e.m.model = 17; }, 120},
      {"another second model", [](render_entry& e) { e.m.model2 = 3; }, 120},
      {"priority 1", [](render_entry& e) { e.absolute_priority = 1; }, 120},
      {"priority 8: only its low three bits count", [](render_entry& e) { e.absolute_priority = 8; }, 110},
      {"mirrored", [](render_entry& e) { e.m.mirror = 1; }, 120},
      {"mirror 2: only its low bit counts", [](render_entry& e) { e.m.mirror = 2; }, 110},
      {"transposed", [](render_entry& e) { e.m.transposed = 1; }, 120},
      {"viewport width", [](render_entry& e) { e.vp_size_x = 321; }, 120},
      {"viewport height", [](render_entry& e) { e.vp_size_y = 241; }, 120},
      {"blend factor: not in the key", [](render_entry& e) { e.blend_factor = 77; }, 110},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const pose p = {{100, 3, -5}, {}, 1.0f, 0};
    render_entry o = model_entry(7, p);
    std::memcpy(o.m.matrix, kRows, sizeof kRows);
    o.vp_size_x = 320;
    o.vp_size_y = 240;
    render_entry n = o;
    n.m.translation[0] = 120;
    c.change(n);
    const built_frame* mid = between(with_others(o), with_others(n));
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->entries[0].m.translation[0], c.expect);
    TearDown();
  }
  // Two old entries of one key are taken in their order: the first new entry
  // gets the first old one.
  SetUp();
  render_entry a = model_entry(7, {{100, 3, -5}, {}, 1.0f, 0});
  std::memcpy(a.m.matrix, kRows, sizeof kRows);
  render_entry b = a;
  b.m.translation[0] = 1000;
  std::vector<render_entry> old_list = with_others(a), new_list = with_others(a);
  old_list.push_back(b);
  new_list.push_back(b);
  new_list[0].m.translation[0] = 120;
  new_list[4].m.translation[0] = 1020;
  const built_frame* mid = between(old_list, new_list);
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->entries[0].m.translation[0], 110);
  EXPECT_EQ(mid->entries[4].m.translation[0], 1010);
}

TEST_F(InBetweenTest, TooFewMatchesOrTooManyCutsTakeTheNewListWhole) {
  // Old models 7..10, each at x = 100 x model; in the new list model 8, the
  // first entry, moved from 800 to 810 (805 when lerped, 810 when the list is
  // taken whole), the others as the case says.
  struct replace_case {
    const char* what;
    u16 models[4];  // of the new list (old: 7, 8, 9, 10)
    bool jump_7;    // model 7 jumps far: a cut
    bool replaced;
  };
  const replace_case cases[] = {
      {"four matched", {8, 7, 9, 10}, false, false},
      {"two of four matched: kept", {8, 9, 19, 20}, false, false},
      {"one of four matched: replaced", {8, 18, 19, 20}, false, true},
      {"four matched, one cut: kept", {8, 7, 9, 10}, true, false},
      {"three matched, one cut: replaced", {8, 7, 9, 20}, true, true},
  };
  for (const replace_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::vector<render_entry> old_list, new_list;
    for (u16 m = 7; m <= 10; ++m) old_list.push_back(model_entry(m, {{s32(m) * 100, 3, -5}, {}, 1.0f, 0}));
    for (u16 m : c.models) {
      s32 x = s32(m) * 100;
      if (m == 8) x += 10;
      if (m == 7 && c.jump_7) x = 90000;
      new_list.push_back(model_entry(m, {{x, 3, -5}, {}, 1.0f, 0}));
    }
    for (auto* l : {&old_list, &new_list})
      for (render_entry& e : *l) std::memcpy(e.m.matrix, kRows, sizeof kRows);
    const built_frame* mid = between(old_list, new_list);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->entries[0].m.translation[0], c.replaced ? 810 : 805);
    EXPECT_EQ(vdl_smooth_frames, 2u);
    EXPECT_EQ(vdl_smooth_cuts, c.replaced ? 2u : 1u);
    TearDown();
  }
}

TEST_F(InBetweenTest, TwoInBetweenFramesFromRate150) {
  pose p0 = {{300, -400, 1200}, {}, 1.5f, 100};
  pose p1 = {{340, -430, 1230}, {}, 2.25f, 301};
  std::memcpy(p0.m, kOldRows, sizeof p0.m);
  std::memcpy(p1.m, kNewRows, sizeof p1.m);
  // t = 1/3 and 2/3 (rows as at t = 1/2, with weights 2/3 and 1/3, then 1/3
  // and 2/3: row 0 gets lengths 8749.1 and 10498.3).
  pose third = {{313, -410, 1210}, {2885, -3005, 7694, -4707, 7047, 3673, 8723, 2383, -2301}, 1.75f, 167};
  pose two_thirds = {{327, -420, 1220}, {3895, -2669, 9377, -4371, 7047, 4344, 8388, 2719, -1630}, 2.0f, 234};
  vdl_smooth_rate(150);
  put_list(with_others(model_entry(7, p0)));
  frame();
  put_list(with_others(model_entry(7, p1)));
  frame();
  frame();
  ASSERT_EQ(vdl_built_mid_count(), 2);
  ASSERT_NE(vdl_built_mid(0), nullptr);
  ASSERT_NE(vdl_built_mid(1), nullptr);
  EXPECT_EQ(vdl_built_mid(2), nullptr);
  EXPECT_EQ(vdl_built_mid(-1), nullptr);
  expect_pose(vdl_built_mid(0)->entries[0], third, "t = 1/3");
  expect_pose(vdl_built_mid(1)->entries[0], two_thirds, "t = 2/3");
  EXPECT_EQ(vdl_smooth_frames, 2u);  // the first in-between frame of each frame end
  // Below 150 a single one, at t = 1/2.
  TearDown();
  SetUp();
  vdl_smooth_rate(149);
  between(with_others(model_entry(7, p0)), with_others(model_entry(7, p1)));
  ASSERT_EQ(vdl_built_mid_count(), 1);
  EXPECT_EQ(vdl_built_mid(1), nullptr);
  EXPECT_EQ(vdl_built_mid(0)->entries[0].m.translation[0], 320);
}

TEST_F(InBetweenTest, ImmediatePolygonsLerpTheirVerticesOrAreCut) {
  struct vertex {
    s32 x, y, z;
  };
  struct poly_case {
    const char* what;
    u16 poly_word;  // vertex count in bits 8-11
    vertex old_v[4], new_v[4];
    bool cut;
    vertex expect[4];
  };
  const poly_case cases[] = {
      {"three vertices lerped, the fourth left",
       0x0300,
       {{100, 200, 300}, {-400, 500, 600}, {700, -800, 900}, {30, 40, 50}},
       {{120, 190, 330}, {-380, 510, 570}, {740, -820, 930}, {50, 60, 70}},
       false,
       {{110, 195, 315}, {-390, 505, 585}, {720, -810, 915}, {50, 60, 70}}},
      {"a count of 15 lerps four",
       0x0F00,
       {{100, 200, 300}, {-400, 500, 600}, {700, -800, 900}, {30, 40, 50}},
       {{120, 190, 330}, {-380, 510, 570}, {740, -820, 930}, {50, 60, 70}},
       false,
       {{110, 195, 315}, {-390, 505, 585}, {720, -810, 915}, {40, 50, 60}}},
      // The fourth vertex moves by 100 to (140, 0, 60): 152.3 from the
      // origin, a third of it 50.8.
      {"the fourth vertex moved far near the origin: cut",
       0x0400,
       {{100, 200, 300}, {-400, 500, 600}, {700, -800, 900}, {40, 0, 60}},
       {{120, 190, 330}, {-380, 510, 570}, {740, -820, 930}, {140, 0, 60}},
       true,
       {}},
      // (1100, 0, 60): 1101.6 from the origin.
      {"moved 100 far from the origin: lerped",
       0x0400,
       {{100, 200, 300}, {-400, 500, 600}, {700, -800, 900}, {1000, 0, 60}},
       {{120, 190, 330}, {-380, 510, 570}, {740, -820, 930}, {1100, 0, 60}},
       false,
       {{110, 195, 315}, {-390, 505, 585}, {720, -810, 915}, {1050, 0, 60}}},
      // To (300, 0, 0): a third of its distance is 100; moved 120 is more
      // (cut, though not half of it), moved 100 is not (lerped).
      {"moved 120 at 300 from the origin: cut",
       0x0400,
       {{100, 200, 300}, {-400, 500, 600}, {700, -800, 900}, {180, 0, 0}},
       {{120, 190, 330}, {-380, 510, 570}, {740, -820, 930}, {300, 0, 0}},
       true,
       {}},
      {"moved exactly a third of 300: lerped",
       0x0400,
       {{100, 200, 300}, {-400, 500, 600}, {700, -800, 900}, {200, 0, 0}},
       {{120, 190, 330}, {-380, 510, 570}, {740, -820, 930}, {300, 0, 0}},
       false,
       {{110, 195, 315}, {-390, 505, 585}, {720, -810, 915}, {250, 0, 0}}},
      {"moved exactly 64 near the origin: lerped",
       0x0400,
       {{100, 200, 300}, {-400, 500, 600}, {700, -800, 900}, {-30, 10, 0}},
       {{120, 190, 330}, {-380, 510, 570}, {740, -820, 930}, {34, 10, 0}},
       false,
       {{110, 195, 315}, {-390, 505, 585}, {720, -810, 915}, {2, 10, 0}}},
  };
  for (const poly_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    render_entry o;
    std::memset(&o, 0, sizeof o);
    o.type = 2;
    o.p.poly_word = s16(c.poly_word);
    o.p.colour = 0x0300;
    o.p.attr = 0x0400;
    render_entry n = o;
    for (int k = 0; k < 4; ++k) {
      o.p.x[k] = c.old_v[k].x, o.p.y[k] = c.old_v[k].y, o.p.z[k] = c.old_v[k].z;
      n.p.x[k] = c.new_v[k].x, n.p.y[k] = c.new_v[k].y, n.p.z[k] = c.new_v[k].z;
    }
    const built_frame* mid = between({o}, {n});
    ASSERT_NE(mid, nullptr);
    ASSERT_EQ(mid->entry_count, 1);
    const render_entry& e = mid->entries[0];
    for (int k = 0; k < 4; ++k) {
      const vertex& v = c.cut ? c.new_v[k] : c.expect[k];
      EXPECT_EQ(e.p.x[k], v.x) << k;
      EXPECT_EQ(e.p.y[k], v.y) << k;
      EXPECT_EQ(e.p.z[k], v.z) << k;
    }
    TearDown();
  }
  // The key: polygon word, colour word and the low 24 bits of the attribute
  // word; a polygon whose key differs is left as in the new frame.
  struct key_case {
    const char* what;
    s16 poly_word;
    s32 colour, attr;
    s32 expect;
  };
  const key_case keys[] = {
      {"the same key", 0x0300, 0x0300, 0x0400, 110},
      {"another polygon word", 0x0301, 0x0300, 0x0400, 120},
      {"another colour", 0x0300, 0x0301, 0x0400, 120},
      {"another attribute", 0x0300, 0x0300, 0x0401, 120},
      {"attribute bit 24: not in the key", 0x0300, 0x0300, 0x01000400, 110},
  };
  for (const key_case& c : keys) {
    SCOPED_TRACE(c.what);
    SetUp();
    render_entry o;
    std::memset(&o, 0, sizeof o);
    o.type = 2;
    o.p.poly_word = 0x0300;
    o.p.colour = 0x0300;
    o.p.attr = 0x0400;
    for (int k = 0; k < 3; ++k) o.p.x[k] = 100, o.p.y[k] = 200 + k, o.p.z[k] = 300;
    render_entry n = o;
    n.p.poly_word = c.poly_word;
    n.p.colour = c.colour;
    n.p.attr = c.attr;
    n.p.x[0] = 120;
    const built_frame* mid = between({o}, {n});
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->entries[0].p.x[0], c.expect);
    TearDown();
  }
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
