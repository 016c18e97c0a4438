// The renderer settings shared by both rasterisers: the depth test's switch
// and its tolerance, read from the environment once, at first use. Each case
// runs in a child process, whose first use reads the environment it was
// given.
#include "video/render_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// In a fresh child: the settings with `depth` and `tol` ("VDL_DEPTH",
// "VDL_DEPTH_TOL"; null leaves one unset), then the switch turned to `set`;
// prints "on A keep K then B" and exits 0.
[[noreturn]] void report(const char* depth, const char* tol, int set) {
  if (depth)
    setenv("VDL_DEPTH", depth, 1);
  else
    unsetenv("VDL_DEPTH");
  if (tol)
    setenv("VDL_DEPTH_TOL", tol, 1);
  else
    unsetenv("VDL_DEPTH_TOL");
  const int on = vdl_depth_on();
  const float keep = vdl_depth_keep();
  vdl_depth_set(set);
  std::fprintf(stderr, "on %d keep %.6f then %d\n", on, double(keep), vdl_depth_on());
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(RenderSettings, DepthSwitchFromTheEnvironmentOrTheGameAndItsTolerance) {
  struct settings_case {
    const char* depth;
    const char* tol;
    int set;
    const char* expect;  // the child's report, after any log line
  };
  const settings_case cases[] = {
      // Unset: the game's default (on), and the switch follows the setter.
      {nullptr, nullptr, 0, "on 1 keep 0.980000 then 0"},
      {nullptr, nullptr, 1, "on 1 keep 0.980000 then 1"},
      // Set: on only for a first character '1', and the setter is ignored.
      {"1", nullptr, 0, "on 1 keep 0.980000 then 1"},
      {"10", nullptr, 0, "on 1 keep 0.980000 then 1"},
      {"0", nullptr, 1, "on 0 keep 0.980000 then 0"},
      {"2", nullptr, 1, "on 0 keep 0.980000 then 0"},
      {"", nullptr, 1, "on 0 keep 0.980000 then 0"},
      // The tolerance in percent, 0 to 100: 1 - value / 100.
      {nullptr, "2", 1, "on 1 keep 0.980000 then 1"},
      {nullptr, "0", 1, "on 1 keep 1.000000 then 1"},
      {nullptr, "100", 1, "on 1 keep 0.000000 then 1"},
      {nullptr, "37.5", 1, "on 1 keep 0.625000 then 1"},
      {nullptr, "99.99", 1, "on 1 keep 0.000100 then 1"},
      {nullptr, "-0", 1, "on 1 keep 1.000000 then 1"},
  };
  for (const settings_case& c : cases) {
    SCOPED_TRACE(std::string(c.depth ? c.depth : "-") + " " + (c.tol ? c.tol : "-"));
    EXPECT_EXIT(report(c.depth, c.tol, c.set), testing::ExitedWithCode(0), std::string("^") + c.expect + "\n$");
  }
  // Refused tolerances are logged and leave 2 %.
  for (const char* tol : {"100.01", "-0.01", "5x", "", "x", "1e999", "nan", "inf"}) {
    SCOPED_TRACE(tol);
    const std::string line =
        std::string("\\[3D\\] VDL_DEPTH_TOL=\"") + tol + "\" is not a percentage from 0 to 100; using 2\n";
    EXPECT_EXIT(report(nullptr, tol, 1), testing::ExitedWithCode(0), "^" + line + "on 1 keep 0.980000 then 1\n$");
  }
}

}  // namespace
