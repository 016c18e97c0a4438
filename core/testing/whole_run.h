// Whole runs of the program on the demonstration ROM set, for the tests
// that drive it: a fresh set in a scratch folder, the program run headless
// for a bounded number of emulated frames (as many guest instructions as
// those frames take) with the given environment, and what the run left
// behind: its exit code, its log, the RAM program's routines it entered and
// the first 4 MB of main RAM at its end.
//
// Include from a test program whose target defines VDL_DEMO_SET and
// VDL_WHOLE_RUN (every test program named core_whole_*).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/testing/shell_run.h"
#include "core/testing/whole_union.h"

namespace whole_test {

constexpr double kInstructionsPerFrame = 2826920.25;  // 169,344,000 / 59.906
constexpr int kTimeoutSeconds = 500;

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A 640 x 480 screenshot as 0xRRGGBB pixels, row by row; empty when the file
// is missing or not a whole picture of that size.
inline std::vector<u32> read_ppm(const std::string& path) {
  constexpr u32 kWidth = 640, kHeight = 480;
  const std::string d = slurp(path);
  const std::string head = "P6\n640 480\n255\n";
  std::vector<u32> px;
  if (d.size() != head.size() + kWidth * kHeight * 3 || d.compare(0, head.size(), head) != 0) return px;
  px.resize(kWidth * kHeight);
  for (u32 i = 0; i < kWidth * kHeight; ++i) {
    const u8* p = reinterpret_cast<const u8*>(d.data() + head.size() + 3 * i);
    px[i] = u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
  }
  return px;
}

// What a run left behind.
struct whole_run {
  int code = -1;
  std::string log;
  std::vector<u32> routines;  // starts of the RAM program's routines entered
  std::vector<u8> ram;        // main RAM's first 4 MB at the end
  std::string dir;

  u32 word(u32 addr) const {
    const u32 p = addr & 0x003FFFFFu;
    return p + 4 <= ram.size() ? u32(ram[p]) << 24 | u32(ram[p + 1]) << 16 | u32(ram[p + 2]) << 8 | ram[p + 3] : 0;
  }
  s32 sword(u32 addr) const { return s32(word(addr)); }
  u16 half(u32 addr) const { return u16(word(addr) >> 16); }
  // Count from the exit summary: "... N traps, N FP exceptions ...".
  long summary(const char* what) const {
    const size_t at = log.rfind(std::string(" ") + what);
    if (at == std::string::npos) return -1;
    const size_t start = log.rfind(' ', at - 1);
    return std::strtol(log.c_str() + start + 1, nullptr, 10);
  }
  u32 frames() const { return u32(summary("frames,")); }
};

// Reads what the run in `r.dir` left: its log, the routines it entered and
// its RAM copy.
inline void read_run(whole_run& r) {
  r.log = slurp(r.dir + "/vdl.log");
  std::istringstream list(slurp(r.dir + "/whole-run.txt"));
  std::string line;
  std::getline(list, line);
  while (std::getline(list, line)) r.routines.push_back(u32(std::strtoul(line.c_str(), nullptr, 16)));
  const std::string ram = slurp(r.dir + "/whole-run-ram.bin");
  r.ram.assign(ram.begin(), ram.end());
  // What the run entered goes into this test's block of the union, if any.
  union_record::add(r.routines);
}

// The runs' folders (a set, the program and what it wrote: about 120 MB
// each) are removed when the test program ends with no test failed, and
// kept for a look at what went wrong otherwise; a test that removes its
// own folder early loses nothing by it.
class run_folders final : public ::testing::Environment {
 public:
  static void keep_until_passed(const std::string& dir) {
    static run_folders* const all = static_cast<run_folders*>(::testing::AddGlobalTestEnvironment(new run_folders));
    all->dirs_.push_back(dir);
  }
  void TearDown() override {
    if (::testing::UnitTest::GetInstance()->Failed()) return;
    for (const std::string& dir : dirs_) shell_run("rm -rf " + dir);
  }

 private:
  std::vector<std::string> dirs_;
};

// Writes a fresh set (in the form `set_options` choose), runs the program on
// it for `frames` frames with the given environment settings. A fraction of
// a frame ends the run within a frame, for what lives only between two of
// the frame's passes.
inline whole_run run_whole(const char* name, double frames, const std::string& env = "",
                           const std::string& set_options = "") {
  whole_run r;
  char tmpl[] = "/tmp/vdl-whole-XXXXXX";
  if (!mkdtemp(tmpl)) return r;
  r.dir = tmpl;
  run_folders::keep_until_passed(r.dir);
  if (shell_run(std::string(VDL_DEMO_SET) + " " + set_options + " " + r.dir) != 0) return r;
  if (shell_run("cp " + std::string(VDL_WHOLE_RUN) + " " + r.dir + "/vdl") != 0) return r;
  const unsigned long long limit = (unsigned long long)(frames * kInstructionsPerFrame);
  const std::string run = "./vdl --headless " + std::to_string(limit);
  r.code = shell_run("cd " + r.dir + " && timeout " + std::to_string(kTimeoutSeconds) + " env -u VDL_INSTANCE " + env +
                     " " + run + " >stdout.txt 2>stderr.txt </dev/null");
  read_run(r);
  std::printf("[WHOLE] %s: %zu routines entered, %u frames, exit code %d\n", name, r.routines.size(), r.frames(),
              r.code);
  return r;
}

// Routines of the RAM program the descriptions name.
inline u32 ram_program_routines() {
  u32 n = 0;
  for (u32 i = 0; i < kq_known_count; ++i)
    if (kq_known_routines[i].start < 0xA0000000u) ++n;
  return n;
}

// Every run: it ended at its instruction limit with the exit summary, with
// no trap, no FP exception and no jump to an unknown address.
inline void expect_clean(const whole_run& r) {
  EXPECT_EQ(r.code, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
  EXPECT_EQ(r.summary("traps,"), 0);
  EXPECT_EQ(r.summary("FP exceptions"), 0);
  EXPECT_EQ(r.log.find("no known instruction"), std::string::npos);
  EXPECT_EQ(r.log.find("not written yet"), std::string::npos);
}

// ---- the game's state words -------------------------------------------------------------
constexpr u32 kFrameCounter = 0x802CED10u;   // passes of the main loop
constexpr u32 kTopMode = 0x802CED8Cu;        // top-level mode
constexpr u32 kSoundRunning = 0x802CEFB0u;   // s16: 1-10 while the sound CPU runs
constexpr u32 kMemoryResults = 0x802D2F50u;  // 17 results of 8 bytes
constexpr u32 kSceneByte = 0x8033B1F4u;      // the set-up mode's scene
constexpr u32 kCredits = 0x802CEE40u;
constexpr u32 kActiveHead = 0x802CEEACu;  // s16: the object pool's active list
constexpr u32 kPool = 0x802F4DB0u;        // records of 696 bytes: handler +0, next +6, flags +8
constexpr u32 kPoolRecordSize = 696;
constexpr u32 kPoolRecords = 400;

constexpr u32 kAnyHandler = 0;

// The first live pool record whose handler is `handler` (any, for
// kAnyHandler) and whose id (the script block's +130, record +154) is
// `id`; 0 when there is none.
inline u32 live_record_of(const whole_run& r, u32 handler, u16 id) {
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if ((handler == kAnyHandler || r.word(rec) == handler) && r.half(rec + 154) == id && !(r.half(rec + 8) & 0x8000u))
      return rec;
  }
  return 0;
}

// The live pool record whose id is `id`, whatever its handler.
inline u32 live_record_by_id(const whole_run& r, u16 id) { return live_record_of(r, kAnyHandler, id); }

// Script register k of the pool record `rec` (the script block's +60).
inline u32 script_register(const whole_run& r, u32 rec, u32 k) { return r.word(rec + 84 + 4 * k); }

// The main frames of the log's "sub-CPU started" lines, in order.
inline std::vector<long> sound_cpu_starts(const whole_run& r) {
  std::vector<long> frames;
  const std::string mark = "sub-CPU started (main frame ";
  for (size_t at = r.log.find(mark); at != std::string::npos; at = r.log.find(mark, at + 1))
    frames.push_back(std::strtol(r.log.c_str() + at + mark.size(), nullptr, 10));
  return frames;
}

inline bool entered(const whole_run& r, u32 routine) {
  for (u32 a : r.routines)
    if (a == routine) return true;
  return false;
}

// ---- inputs (the I/O board's switch word and the gun position) -----------------------------------
constexpr u32 kCoins = 0x01, kTrigger = 0x10, kPedal = 0x20;

// One input held for `frames` frames from `first` (a VDL_PRESS entry).
inline std::string press(u32 bits, u32 first, u32 frames) {
  char b[40];
  std::snprintf(b, sizeof b, "%x@%u+%u,", bits, first, frames);
  return b;
}
// `n` coins inserted one every `gap` frames from frame 560, six frames each:
// the count the handlers' gate reads between frames 1,500 and 1,700.
inline std::string gate_coins(u32 n, u32 gap = 20) {
  std::string s;
  for (u32 i = 0; i < n; ++i) s += press(kCoins, 560 + gap * i, 6);
  return s;
}
// Trigger pulls of three frames, every `step` frames in [first, end).
inline std::string pulls(u32 first, u32 end, u32 step) {
  std::string s;
  for (u32 f = first; f < end; f += step) s += press(kTrigger, f, 3);
  return s;
}

}  // namespace whole_test
