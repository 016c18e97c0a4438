// The unpack's temporary files: a name that does not fit is no name, and a
// leftover whose lock cannot be looked at is kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/testing/gone_process.h"
#include "core/testing/temp_dir.h"
#include "core/testing/unprivileged.h"
#include "rom/romzip.h"
#include "rom/romzip_internal.h"

namespace fs = std::filesystem;

namespace {

class RomzipTemp : public TempDirTest {};

// The number a made name ends with.
unsigned long number_of(const std::string& name) { return std::stoul(name.substr(name.rfind('-') + 1)); }

}  // namespace

// "<folder>/<row>.unpacking-<process>-<number>" is made when it fits the
// buffer with its closing zero, and is refused (empty) when one byte is
// missing; every call takes a new number.
TEST_F(RomzipTemp, ANameThatDoesNotFitIsRefused) {
  char big[200];
  ASSERT_EQ(romzip_temp_path("out", "alpha.bin", big, sizeof big), 1);
  const std::string head = "out/alpha.bin.unpacking-" + std::to_string(long(getpid())) + "-";
  ASSERT_EQ(std::string(big).rfind(head, 0), 0u) << big;
  const unsigned long first = number_of(big);
  // The next two names, in full.
  const std::string second = head + std::to_string(first + 1), third = head + std::to_string(first + 2);
  char out[200];
  out[0] = 'x';
  EXPECT_EQ(romzip_temp_path("out", "alpha.bin", out, second.size()), 0);
  EXPECT_EQ(std::string(out), "");
  EXPECT_EQ(romzip_temp_path("out", "alpha.bin", out, third.size() + 1), 1);
  EXPECT_EQ(std::string(out), third);
}

// A leftover this user may not open (here one made unreadable, under a
// process number that is gone) cannot be locked, so whether a copy of the
// program still writes it cannot be told: it stays, with a line in the log.
// Seen by a user whom the permissions bind.
TEST_F(RomzipTemp, ALeftoverThisUserMayNotOpenStays) {
  const pid_t gone = gone_process();
  ASSERT_GT(gone, 0);
  fs::create_directory("out");
  const std::string name = "out/alpha.bin.unpacking-" + std::to_string(long(gone)) + "-0";
  spit(name, std::string(64, 't'));
  const rom_file rows[] = {{"alpha.bin", 1000, nullptr, nullptr, 0, 0, nullptr}};
  ASSERT_EQ(unprivileged_give(dir_.string()), 1);
  fs::permissions(name, fs::perms::none);
  std::string said, why;
  if (!unprivileged_run(
          [&] {
            testing::internal::CaptureStderr();
            const int removed = eng_romzip_clear_leftovers("out", rows, 1);
            return std::to_string(removed) + " " + testing::internal::GetCapturedStderr();
          },
          &said, &why))
    GTEST_SKIP() << "no user whom the system's permissions bind: " << why;
  EXPECT_EQ(said, "0 [ROM] leaves " + name +
                      " as it is: whether a copy of the program still writes it cannot be told (Permission denied)\n");
  fs::permissions(name, fs::perms::owner_read);
  EXPECT_EQ(slurp(name), std::string(64, 't'));
}
