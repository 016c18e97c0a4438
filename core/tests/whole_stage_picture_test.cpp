// The stage's picture on a whole run: the software picture of stage frames
// (screenshots of the run, "VDL_SHOTLIST"), checked against the colours the
// set's models must show by the palette, shade and gamma rules, in the
// places the frame's polygons cover, frame by frame.
//
// The set's models (tools/demo_set/stage_models.h): each class of model
// draws with a colour bank of its own and the set's four-tile texture, so
// that a model shows the pens 1-4 of its bank. A pixel of such a polygon is
// palette[bank x 256 + pen] (the start-up palette, read here from the set's
// data ROM), shaded at full strength (the shade 64 is clamped to 63: each
// channel x 63 >> 6), with no depth cue (the models' attribute bit 31), no
// fade or polygon colour (registers 0x00-0x04 and 0x34 are 0 in the stage),
// then through the frame's gamma tables (the start-up curve at RAM
// 0x802021B8 in all three channels; all-zero red entries 1-255 stand for
// the identity). The colours are exact; what may differ from frame to frame
// is where each model lands, which the frame's polygon dump ("VDL_POLYDUMP",
// each polygon's model and its box on the screen) tells: every pixel of a
// model's colours must lie within the boxes of that model's class, one
// pixel of slack for the edges' rounding.
#include <array>
#include <map>

#include "core/descriptor.h"
#include "core/testing/whole_run.h"
#include "tools/demo_set/stage_models.h"

namespace {

using namespace whole_test;
using namespace demo_stage;

constexpr u32 W = 640, H = 480;

// The class of a model number: its colour bank.
u32 class_of(u32 model) { return bank_of_model(model); }

struct box {
  double x0, x1, y0, y1;
};

// "[POLY] i entry e type t model m  x a..b y c..d ..." of the dumped frame.
std::map<u32, std::vector<box>> polygon_boxes(const std::string& log, u32* count) {
  std::map<u32, std::vector<box>> out;
  *count = 0;
  for (size_t at = log.find("[POLY] "); at != std::string::npos; at = log.find("[POLY] ", at + 1)) {
    int i, e, t;
    u32 m;
    box b;
    if (std::sscanf(log.c_str() + at, "[POLY] %d entry %d type %d model %u x %lf..%lf y %lf..%lf", &i, &e, &t, &m,
                    &b.x0, &b.x1, &b.y0, &b.y1) != 8)
      continue;
    ++*count;
    if (t == 1) out[class_of(m)].push_back(b);
  }
  return out;
}

// "[K5M1] N: r00 r02 ... r3E | list n": register 0x3E and the list length.
bool k5m1_line(const std::string& log, u32 frame, u32* reg3e, int* list) {
  const size_t at = log.find("[K5M1] " + std::to_string(frame) + ":");
  if (at == std::string::npos) return false;
  const char* p = log.c_str() + log.find(':', at) + 1;
  u32 v = 0;
  for (int r = 0; r < 32; ++r) {
    int used = 0;
    if (std::sscanf(p, " %x%n", &v, &used) != 1) return false;
    p += used;
  }
  *reg3e = v;
  return std::sscanf(p, " | list %d", list) == 1;
}

class StagePicture : public ::testing::Test {
 protected:
  // Frames of the stage (from frame 1,713 on the display list holds the
  // stage's 30-70 entries a frame) and one of the attract's opening, where
  // the 3D layer is off while the list holds an entry.
  static constexpr u32 kStage[3] = {1800, 1900, 2050};
  static constexpr u32 kLayerOff = 560;
  static constexpr u32 kDumped = 1900;

  static void SetUpTestSuite() {
    run_ = new whole_run(run_whole("stage picture", 2060,
                                   "VDL_PRESS=1@600+6,1@640+6 VDL_SHOTLIST=.:560,1800,1900,2050 "
                                   "VDL_POLYDUMP=f1900 VDL_K5M1FRAMES=550:2050"));
    // The expected colour of every pen of every model bank.
    const std::string a_high = slurp(run_->dir + "/extracted/data-a-high.bin");
    const std::string a_low = slurp(run_->dir + "/extracted/data-a-low.bin");
    auto data_a = [&](u32 o) -> u32 {
      const std::string& f = (o & 1) ? a_low : a_high;
      return (o >> 1) < f.size() ? u8(f[o >> 1]) : 0;
    };
    u8 gamma[256];
    bool red_zero = true;
    for (u32 k = 0; k < 256; ++k) {
      gamma[k] = u8(run_->word(0x802021B8u + (k & ~3u)) >> (24 - 8 * (k & 3)));
      if (k) red_zero = red_zero && gamma[k] == 0;
    }
    for (u32 k = 0; k < 256 && red_zero; ++k) gamma[k] = u8(k);
    for (u32 b = kBoxBank; b < kBoxBank + kBanks; ++b)
      for (u32 p = kFirstPen; p < kFirstPen + kPens; ++p) {
        const u32 e = b * 256 + p;
        u32 c = 0;
        for (u32 plane = 0; plane < 3; ++plane) c = c << 8 | gamma[data_a(plane * 0x8000 + e) * 63 >> 6];
        colours_->emplace(c, b);
      }
  }
  static void TearDownTestSuite() {
    if (!::testing::UnitTest::GetInstance()->Failed()) shell_run("rm -rf " + run_->dir);
    delete run_;
  }
  static std::vector<u32> picture(u32 frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%05u.ppm", frame);
    return read_ppm(run_->dir + name);
  }
  // Pixels of each model bank's colours, and of each bank's pens.
  struct counts {
    std::map<u32, long> bank;
    std::map<u32, std::set<u32>> pens;
    long all = 0;
  };
  static counts count(const std::vector<u32>& px) {
    counts c;
    for (u32 v : px) {
      const auto it = colours_->find(v);
      if (it == colours_->end()) continue;
      ++c.bank[it->second];
      c.pens[it->second].insert(v);
      ++c.all;
    }
    return c;
  }
  static whole_run* run_;
  static std::map<u32, u32>* colours_;
};
whole_run* StagePicture::run_ = nullptr;
std::map<u32, u32>* StagePicture::colours_ = new std::map<u32, u32>();

TEST_F(StagePicture, TheRunReachedTheStageCleanly) {
  expect_clean(*run_);
  EXPECT_EQ(run_->sword(kTopMode), 6);  // play
  // 128 colours, no two alike: a bank read in place of another shows.
  EXPECT_EQ(colours_->size(), size_t(kBanks) * kPens);
}

// In each stage frame the 3D layer is on, the list holds the stage's
// entries, and the picture shows several of the set's models, each in the
// pens of its texture: an eighth of the picture at least is model colours
// (the rest: the background, the text layer, the far grid).
TEST_F(StagePicture, EveryStageFrameShowsTheModelsInTheirOwnColours) {
  for (u32 f : kStage) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    u32 reg = 0;
    int list = 0;
    ASSERT_TRUE(k5m1_line(run_->log, f, &reg, &list));
    EXPECT_EQ(reg & 1, 1u) << "3D layer off";
    EXPECT_GE(list, 20);
    const std::vector<u32> px = picture(f);
    ASSERT_EQ(px.size(), size_t(W * H));
    const counts c = count(px);
    EXPECT_GE(c.all, long(W * H / 8));
    long banks_seen = 0;
    for (const auto& [bank, n] : c.bank)
      if (n >= 50) {
        ++banks_seen;
        EXPECT_GE(c.pens.at(bank).size(), 2u) << "bank " << bank << ": its texture's tiles";
      }
    EXPECT_GE(banks_seen, 2);
  }
}

// In the dumped frame every pixel of a model class's colours lies where the
// frame's polygons of that class are, and every class whose colours show
// has polygons there.
TEST_F(StagePicture, ModelColoursLieWithinTheirModelsProjectedBoxes) {
  u32 polys = 0;
  const auto boxes = polygon_boxes(run_->log, &polys);
  EXPECT_GE(polys, 20u);  // a stage frame's own polygons
  const std::vector<u32> px = picture(kDumped);
  ASSERT_EQ(px.size(), size_t(W * H));
  std::map<u32, long> outside, inside;
  for (u32 y = 0; y < H; ++y)
    for (u32 x = 0; x < W; ++x) {
      const auto it = colours_->find(px[y * W + x]);
      if (it == colours_->end()) continue;
      const u32 bank = it->second;
      bool in = false;
      const auto b = boxes.find(bank);
      if (b != boxes.end())
        for (const box& r : b->second)
          in = in || (x + 1.0 >= r.x0 && x <= r.x1 + 1.0 && y + 1.0 >= r.y0 && y <= r.y1 + 1.0);
      ++(in ? inside : outside)[bank];
    }
  for (const auto& [bank, n] : outside) EXPECT_EQ(n, 0) << "bank " << bank << " outside its models";
  EXPECT_GE(inside.size(), 2u);
}

// The opening's frame with the 3D layer off draws none of its list.
TEST_F(StagePicture, NoModelIsDrawnWhileTheThreeDLayerIsOff) {
  u32 reg = 1;
  int list = 0;
  ASSERT_TRUE(k5m1_line(run_->log, kLayerOff, &reg, &list));
  ASSERT_EQ(reg & 1, 0u);
  ASSERT_GE(list, 1);
  const std::vector<u32> px = picture(kLayerOff);
  ASSERT_EQ(px.size(), size_t(W * H));
  EXPECT_EQ(count(px).all, 0);
}

}  // namespace
