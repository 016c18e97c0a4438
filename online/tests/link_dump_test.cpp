// The link dump ("VDVR_LINKDUMP"): one line per completed packet (the frame,
// the word count and each word's low byte), in the file from the first
// packet on. The dump is a trace of one run, not a file the copy keeps for
// itself: it takes no lock, so nothing is left beside it, and a second copy
// started with the same dump writes its own in its place while the first
// still runs.
//
// Each copy is a child process of its own that starts from the test's state,
// where no packet was completed yet (the dump is opened at the first packet
// a process completes); the copies tell the test how they fared over pipes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/testing/held_child.h"
#include "core/testing/temp_dir.h"
#include "online/tests/link_fixture.h"

namespace fs = std::filesystem;

namespace {

// Completes one packet of the bytes at the frame on a chip of its own; true
// when the dump then holds exactly `want` and nothing else stands beside it.
bool dump_one(u32 frame, const std::vector<u8>& bytes, const fs::path& dump, const std::string& want) {
  kq_frame = frame;
  test_chip t;
  lc_set_enabled(t.get(), true);
  guest_send(t.get(), t.ram.data(), packet_words(bytes));
  return slurp(dump) == want && folder_names(dump.parent_path()) == dump.filename().string();
}

class LinkDump : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    dump_ = dir_ / "linkdump.txt";
    setenv("VDVR_LINKDUMP", dump_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VDVR_LINKDUMP");
    TempDirTest::TearDown();
  }
  fs::path dump_;
};

TEST_F(LinkDump, EachCopyWritesItsOwnDumpAndLeavesNothingBesideIt) {
  // The first copy's dump stays open until the test lets it end.
  held_child first;
  EXPECT_EQ(first.start([&] {
    return dump_one(7, {0x5A, 0x01, 0x02}, dump_, "7 3 5A 01 02\n");
  }),
            1)
      << "the first copy's dump: " << slurp(dump_) << "; in its folder: " << folder_names(dir_);

  // The second copy, while the first still runs.
  const pid_t second = fork();
  if (second == 0) _exit(dump_one(9, {0x0B, 0xC0}, dump_, "9 2 0B C0\n") ? 0 : 1);
  int status = -1;
  EXPECT_GT(second, 0);
  if (second > 0) {
    EXPECT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the second copy's dump: " << slurp(dump_) << "; in its folder: " << folder_names(dir_);
  }

  EXPECT_EQ(first.end(), 1);
}

}  // namespace
