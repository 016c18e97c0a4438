// ROM set-up and loading: the folder check and the user's message when files
// are missing, and the byte order each loader produces from synthetic files.
#include "rom/rom_setup.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/descriptor.h"
#include "core/file_lock.h"
#include "core/memory.h"
#include "core/testing/gone_process.h"
#include "rom/romzip.h"
#include "rom/tests/zip_writer.h"

namespace fs = std::filesystem;

namespace {

u8 pat(u32 file, u32 k) { return u8(k * 7 + file * 31 + (k >> 8) + (k >> 16)); }

void write_bytes(const fs::path& p, u64 offset, const std::vector<u8>& bytes) {
  std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(std::streamoff(offset));
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file of the given size holding pat(file, k) at byte k over [from, to)
// ranges; the rest is a hole that reads as zero.
void make_file(const fs::path& p, u64 size, u32 file, std::initializer_list<std::pair<u64, u64>> ranges) {
  { std::ofstream create(p, std::ios::binary); }
  fs::resize_file(p, size);
  for (auto [from, to] : ranges) {
    std::vector<u8> b(to - from);
    for (u64 k = from; k < to; ++k) b[k - from] = pat(file, u32(k));
    write_bytes(p, from, b);
  }
}

void make_full(const fs::path& p, u64 size, u32 file) { make_file(p, size, file, {{0, size}}); }

void write_whole(const fs::path& p, const zw::bytes& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

const rom_file& row(int n) { return vdl_game.chips[n - 1]; }  // rows count from 1

// A relative folder path of exactly `len` characters (components of at most
// 200), created with its parents.
std::string long_folder(size_t len, char fill) {
  std::string p;
  while (len - p.size() > 201) p += std::string(200, fill) + "/";
  p += std::string(len - p.size(), fill);
  fs::create_directories(p);
  return p;
}

class RomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    std::string templ = (fs::path(::testing::TempDir()) / "vdl-rom-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    fs::current_path(dir_);
    vdl_rom_error[0] = 0;
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Every file of the table at its size (sparse, no data written).
  void make_set() {
    fs::create_directory("extracted");
    for (u32 i = 0; i < vdl_game.chip_count; ++i)
      make_file(fs::path("extracted") / row(i + 1).name, row(i + 1).size, i, {});
  }

  std::string setup(int* ok) {
    ::testing::internal::CaptureStderr();
    *ok = vdl_rom_setup("extracted", ".");
    return ::testing::internal::GetCapturedStderr();
  }

  fs::path old_cwd_;
  fs::path dir_;
};

TEST_F(RomTest, MissingFolderTellsTheUserWhereTheSetGoes) {
  int ok = -1;
  const std::string log = setup(&ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(
      log.rfind("[ROM] extracted/boot-odd.bin missing: looking for vandrel2.zip (here, roms/, beside the program)\n",
                0),
      0u)
      << log;
  EXPECT_NE(log.find("\n[ROM] Put vandrel2.zip (Vandrel II, US ZQL3 Ver. B) in the roms/ folder beside the game.\n"),
            std::string::npos)
      << log;

  // The whole box: the two archives need the plural, the reason names the
  // first missing file and every folder searched once by its full path, and
  // no parenthesis is doubled.
  const std::string here = fs::current_path().string();
  EXPECT_EQ(std::string(vdl_rom_error),
            "Vandrel 2 needs its ROM files (no game data is included).\n\nPut vandrel2.zip (Vandrel II, US ZQL3 Ver. "
            "B) in the \"roms\" folder next to the game, then start it again.\n\nstill missing boot-odd.bin -- no "
            "vandrel2.zip found (looked in: " +
                here + ", " + here +
                "/roms)\n\nThe I/O board's program comes in orsek_zqlio.zip: put it in the \"roms\" folder too. Or "
                "put the 22 files themselves into the \"extracted\" folder next to the game (" +
                here + "/extracted). docs/ROM_CHECKSUMS.md lists them.");
  EXPECT_EQ(std::string(vdl_rom_error).find("))"), std::string::npos);
}

// The box names the six folders searched by their whole paths however long
// each is: the AppImage's, the start folder and the program's, each with its
// "roms", of 4,090 and 4,095 characters (the longest the system takes). An
// archive's name after any of them is longer than the system takes: that
// folder and archive are not searched, and counted after the folders (the
// first seven kept).
TEST_F(RomTest, TheBoxNamesSixFoldersAsLongAsTheSystemTakesWhole) {
  // An absolute path of 4,090 characters in components of at most 200 that
  // does not exist.
  auto absent = [](char fill) {
    std::string p;
    while (4090 - p.size() > 201) p += "/" + std::string(200, fill);
    p += "/" + std::string(4090 - p.size() - 1, fill);
    return p;
  };
  const std::string app = absent('a'), start = absent('s'), base = absent('b');
  ASSERT_EQ(app.size(), 4090u);
  setenv("APPIMAGE", (app + "/Game.AppImage").c_str(), 1);
  std::snprintf(eng_romzip_start_dir, sizeof eng_romzip_start_dir, "%s", start.c_str());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_rom_setup("extracted", base.c_str()), 0);
  ::testing::internal::GetCapturedStderr();
  eng_romzip_start_dir[0] = 0;
  unsetenv("APPIMAGE");
  EXPECT_EQ(std::string(vdl_rom_error),
            "Vandrel 2 needs its ROM files (no game data is included).\n\nPut vandrel2.zip (Vandrel II, US ZQL3 Ver. "
            "B) in the \"roms\" folder next to the game, then start it again.\n\nstill missing boot-odd.bin -- no "
            "vandrel2.zip found (looked in: " +
                app + ", " + app + "/roms, " + start + ", " + start + "/roms, " + base + ", " + base +
                "/roms; 7 folders not searched (the log names them))\n\nThe I/O board's program comes in "
                "orsek_zqlio.zip: put it in the \"roms\" folder too. Or "
                "put the 22 files themselves into the \"extracted\" folder next to the game (" +
                fs::current_path().string() + "/extracted). docs/ROM_CHECKSUMS.md lists them.");
}

// A relative folder is named by its full path while that path, in its
// parentheses, fits the room the box keeps for it: up to 4,096 characters.
// A longer one is named by the folder alone, never cut short.
TEST_F(RomTest, ARelativeFolderIsNamedByItsFullPathUpTo4096Characters) {
  const std::string here = fs::current_path().string();
  for (const size_t full : {size_t(4095), size_t(4096), size_t(4097), size_t(4098)}) {
    SCOPED_TRACE(full);
    // A folder that is not there, in components of at most 200 characters.
    const size_t len = full - here.size() - 1;
    std::string folder;
    while (len - folder.size() > 201) folder += std::string(200, 'r') + "/";
    folder += std::string(len - folder.size(), 'r');
    ASSERT_EQ((here + "/" + folder).size(), full);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vdl_rom_setup(folder.c_str(), "."), 0);
    ::testing::internal::GetCapturedStderr();
    const std::string box = vdl_rom_error;
    const std::string end = "into the \"" + folder + "\" folder next to the game" +
                            (full <= 4096 ? " (" + here + "/" + folder + ")" : std::string()) +
                            ". docs/ROM_CHECKSUMS.md lists them.";
    ASSERT_GE(box.size(), end.size()) << box;
    EXPECT_EQ(box.substr(box.size() - end.size()), end);
  }
}

// The word about the set's second archive is for a user who does not have
// it: with that archive found (and unpacked), the box asks only for what is
// missing.
TEST_F(RomTest, TheSecondArchiveIsAskedForOnlyWhenItIsNotThere) {
  fs::create_directory("roms");
  zw::writer io;
  zw::member m = zw::deflated(row(4).name, zw::bytes(size_t(row(4).size), 0));
  m.level = 1;
  io.add(m);
  write_whole("roms/orsek_zqlio.zip", io.finish());
  int ok = -1;
  ::testing::internal::CaptureStdout();
  const std::string log = setup(&ok);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(fs::exists(fs::path("extracted") / row(4).name)) << log;
  const std::string box = vdl_rom_error;
  EXPECT_EQ(box.find("orsek_zqlio.zip: put it"), std::string::npos) << box;
  EXPECT_EQ(box.find("The I/O board's program"), std::string::npos) << box;
  EXPECT_NE(box.find("\n\nOr put the 22 files themselves into the \"extracted\" folder next to the game (" +
                     fs::current_path().string() + "/extracted). docs/ROM_CHECKSUMS.md lists them."),
            std::string::npos)
      << box;
}

// Archives that are there but cannot be unpacked: the headline says so, not
// that the files are missing, and the user's files stay as they were.
TEST_F(RomTest, WriteFailureIsNoMissingSet) {
  fs::create_directory("roms");
  const zw::bytes arc = zw::archive({zw::stored(row(1).name, zw::bytes(row(1).size, 7))});
  write_whole("roms/vandrel2.zip", arc);
  write_whole("extracted", {1, 2, 3});  // the folder's name is taken by a file
  int ok = -1;
  ::testing::internal::CaptureStdout();
  const std::string log = setup(&ok);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok, 0);
  const std::string why =
      "cannot write extracted (Not a directory): check the folder \"extracted\" and the disk it is on";
  EXPECT_EQ(std::string(vdl_rom_error),
            "Vandrel 2 could not unpack its ROM files into the \"extracted\" folder.\n\n" + why + ".");
  EXPECT_NE(log.find("[ROM] " + why + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Put "), std::string::npos) << log;
  std::ifstream a("roms/vandrel2.zip", std::ios::binary), e("extracted", std::ios::binary);
  EXPECT_TRUE(zw::bytes(std::istreambuf_iterator<char>(a), {}) == arc);
  EXPECT_TRUE(zw::bytes(std::istreambuf_iterator<char>(e), {}) == (zw::bytes{1, 2, 3}));
}

TEST_F(RomTest, LogNamesEveryArchiveUnpacked) {
  {
    // Zero-filled stand-ins at the real sizes; the I/O-board program comes in
    // the set's second archive.
    zw::writer set, io;
    for (u32 i = 0; i < vdl_game.chip_count; ++i) {
      zw::member m = zw::deflated(row(i + 1).name, zw::bytes(size_t(row(i + 1).size), 0));
      m.level = 1;
      (i == 3 ? io : set).add(m);
    }
    // Under the names a browser or another system gives them: found by the
    // second pass, and named as they are.
    fs::create_directory("roms");
    write_whole("Vandrel2 (1).zip", set.finish());
    write_whole("roms/ORSEK_ZQLIO.ZIP", io.finish());
  }
  int ok = -1;
  ::testing::internal::CaptureStdout();
  const std::string log = setup(&ok);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok, 1);
  const std::string here = fs::current_path().string();
  EXPECT_EQ(log,
            "[ROM] extracted/boot-odd.bin missing: looking for vandrel2.zip (here, roms/, beside the program)\n"
            "[ROM] unpacked 21 files from " +
                here +
                "/Vandrel2 (1).zip into extracted/\n"
                "[ROM] unpacked 1 file from " +
                here +
                "/roms/ORSEK_ZQLIO.ZIP into extracted/\n"
                "[ROM] unpacked " +
                here + "/Vandrel2 (1).zip, " + here + "/roms/ORSEK_ZQLIO.ZIP into extracted/\n");
}

TEST_F(RomTest, FilesOfAnotherSizeCountAsMissing) {
  make_set();
  fs::remove("extracted/texture-2.bin");
  fs::resize_file("extracted/io-board.bin", row(4).size + 1);
  fs::resize_file("extracted/wave-low.bin", row(22).size - 1);
  EXPECT_STREQ(eng_romzip_missing("extracted", vdl_game.chips, vdl_game.chip_count)->name, "io-board.bin");

  int ok = -1;
  setup(&ok);
  EXPECT_EQ(ok, 0);
}

TEST_F(RomTest, CompleteSetPassesSilently) {
  make_set();
  std::snprintf(vdl_rom_error, sizeof vdl_rom_error, "left from before");
  int ok = -1;
  EXPECT_EQ(setup(&ok), "");
  EXPECT_EQ(ok, 1);
  EXPECT_STREQ(vdl_rom_error, "");
  EXPECT_EQ(eng_romzip_missing("extracted", vdl_game.chips, vdl_game.chip_count), nullptr);
}

// Every start clears what an unpack cut short left in the folder, also when
// no file is missing: the pieces nobody holds, never those of a copy of the
// program that still writes them and holds their locks (here this process,
// on a descriptor of its own), whatever process number their names carry
// (both that of a process that is gone here).
TEST_F(RomTest, EveryStartRemovesThePiecesOfAnUnpackCutShort) {
  make_set();
  const pid_t child = gone_process();
  ASSERT_GT(child, 0);
  const std::string gone = "extracted/texture-1.bin.unpacking-" + std::to_string(child) + "-4";
  const std::string running = "extracted/texture-2.bin.unpacking-" + std::to_string(child) + "-5";
  make_file(gone, 4096, 1, {{0, 4096}});
  make_file(running, 100, 2, {{0, 100}});
  const int held = open(running.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(vdl_temp_lock(held, 1), 1);
  int ok = -1;
  EXPECT_EQ(setup(&ok), "[ROM] removed " + gone + " (4096 bytes), left by an unpack that was cut short (process " +
                            std::to_string(child) + " that wrote it holds its lock no more)\n");
  EXPECT_EQ(ok, 1);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(running));
  close(held);
}

// A file of the set that stands there but is not the game's is named in the
// log with what is wrong with it.
TEST_F(RomTest, AFileThatIsThereButWrongIsNamed) {
  make_set();
  fs::resize_file(fs::path("extracted") / row(1).name, 100);
  int ok = -1;
  const std::string log = setup(&ok);
  EXPECT_EQ(ok, 0);
  EXPECT_NE(log.find("[ROM] extracted/boot-odd.bin missing: looking for vandrel2.zip (here, roms/, beside the "
                     "program)\n[ROM] extracted/boot-odd.bin is 100 bytes, 2097152 expected\n"),
            std::string::npos)
      << log;
  EXPECT_NE(std::string(vdl_rom_error)
                .find("still missing boot-odd.bin -- extracted/boot-odd.bin is 100 bytes, "
                      "2097152 expected; no vandrel2.zip found"),
            std::string::npos)
      << vdl_rom_error;
  EXPECT_EQ(fs::file_size(fs::path("extracted") / row(1).name), 100u);
}

TEST_F(RomTest, ReadWantsTheFirstLengthBytes) {
  fs::create_directory("extracted");
  make_full("extracted/short.bin", 10, 1);
  make_full("extracted/long.bin", 20, 2);
  ASSERT_EQ(mkfifo("extracted/pipe.bin", 0644), 0);
  fs::create_directory("extracted/folder.bin");
  u8 buf[16] = {};
  struct {
    const char* name;
    int ok;
    const char* log;
  } cases[] = {
      {"short.bin", 0, "[ROM] extracted/short.bin: 10 of 16 bytes\n"},
      {"none.bin", 0, "[ROM] cannot read extracted/none.bin\n"},
      // Never waited on, never read as a file.
      {"pipe.bin", 0, "[ROM] cannot read extracted/pipe.bin: it is a named pipe (FIFO), not a regular file\n"},
      {"folder.bin", 0, "[ROM] cannot read extracted/folder.bin: it is a folder, not a regular file\n"},
      {"long.bin", 1, ""},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vdl_rom_read("extracted", c.name, buf, sizeof buf), c.ok) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log);
  }
  for (u32 k = 0; k < 16; ++k) EXPECT_EQ(buf[k], pat(2, k));
}

TEST_F(RomTest, BootInterleavesRowTwoIntoEvenBytes) {
  fs::create_directory("extracted");
  const u32 half = vdl_game.boot_rom_size / 2;
  make_full(fs::path("extracted") / row(1).name, half, 1);
  std::vector<u8> buf(vdl_game.boot_rom_size, 0xCC);
  // With one file absent the target is left as it was.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_rom_boot("extracted", buf.data()), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[ROM] cannot read extracted/boot-even.bin\n");
  EXPECT_EQ(buf, std::vector<u8>(vdl_game.boot_rom_size, 0xCC));

  make_full(fs::path("extracted") / row(2).name, half, 2);
  ASSERT_EQ(vdl_rom_boot("extracted", buf.data()), 1);
  EXPECT_EQ(buf[0], pat(2, 0));
  EXPECT_EQ(buf[1], pat(1, 0));
  EXPECT_EQ(buf[2], pat(2, 1));
  EXPECT_EQ(buf[3], pat(1, 1));
  for (u32 k = 0; k < half; ++k) {
    ASSERT_EQ(buf[2 * k], pat(2, k)) << k;
    ASSERT_EQ(buf[2 * k + 1], pat(1, k)) << k;
  }
}

TEST_F(RomTest, SubProgramWordsAreSwapped) {
  fs::create_directory("extracted");
  make_full(fs::path("extracted") / row(3).name, row(3).size, 3);
  std::vector<u8> buf(0x80000 + 2, 0xCC);
  EXPECT_EQ(vdl_rom_sub("extracted", buf.data(), 0x7FFFF), 0);
  EXPECT_EQ(buf[0], 0xCC);
  ASSERT_EQ(vdl_rom_sub("extracted", buf.data(), 0x80000), 1);
  for (u32 k = 0; k < 0x80000; k += 2) {
    ASSERT_EQ(buf[k], pat(3, k + 1)) << k;
    ASSERT_EQ(buf[k + 1], pat(3, k)) << k;
  }
  EXPECT_EQ(buf[0x80000], 0xCC);
}

TEST_F(RomTest, IoProgramCopiesOnlyTheLengthAsked) {
  fs::create_directory("extracted");
  make_full(fs::path("extracted") / row(4).name, row(4).size, 4);
  std::vector<u8> buf(0x40000 + 1, 0xCC);
  EXPECT_EQ(vdl_rom_io("extracted", buf.data(), 0x40001), 0);
  EXPECT_EQ(buf[0], 0xCC);
  ASSERT_EQ(vdl_rom_io("extracted", buf.data(), vdl_game.io_rom_size), 1);
  for (u32 k = 0; k < vdl_game.io_rom_size; ++k) ASSERT_EQ(buf[k], pat(4, k)) << k;
  EXPECT_EQ(buf[vdl_game.io_rom_size], 0xCC);
  ASSERT_EQ(vdl_rom_io("extracted", buf.data(), 0x40000), 1);
  EXPECT_EQ(buf[0x3FFFF], pat(4, 0x3FFFF));
  EXPECT_EQ(buf[0x40000], 0xCC);
}

TEST_F(RomTest, DataRomFillsBothBanksFromEvenAndOddFiles) {
  fs::create_directory("extracted");
  constexpr u64 kHalf = 0x800000, kEdge = 0x10000;
  for (u32 i = 0; i < 4; ++i)
    make_file(fs::path("extracted") / vdl_game.data_roms[i], kHalf, 10 + i, {{0, kEdge}, {kHalf - kEdge, kHalf}});
  std::memset(vdl_data, 0xCC, VDL_DATA_SIZE);
  ASSERT_EQ(vdl_load_data("extracted"), 1);
  for (u32 bank = 0; bank < 2; ++bank) {
    const u8* b = vdl_data + bank * 0x1000000;
    const u32 even = 10 + 2 * bank, odd = even + 1;
    for (u64 k : {u64(0), u64(1), kEdge - 1, kHalf - kEdge, kHalf - 1}) {
      ASSERT_EQ(b[2 * k], pat(even, u32(k))) << bank << " " << k;
      ASSERT_EQ(b[2 * k + 1], pat(odd, u32(k))) << bank << " " << k;
    }
    EXPECT_EQ(b[2 * kEdge], 0);  // the hole in the middle, not left-over memory
  }

  fs::remove(fs::path("extracted") / vdl_game.data_roms[3]);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_load_data("extracted"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[VDL] cannot read extracted/data-b-low.bin\n");
  // A short file fails the same way.
  make_file(fs::path("extracted") / vdl_game.data_roms[3], kHalf - 1, 13, {});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_load_data("extracted"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[VDL] cannot read extracted/data-b-low.bin\n");
  // A named pipe is not waited on.
  fs::remove(fs::path("extracted") / vdl_game.data_roms[3]);
  ASSERT_EQ(mkfifo((fs::path("extracted") / vdl_game.data_roms[3]).c_str(), 0644), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_load_data("extracted"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[VDL] cannot read extracted/data-b-low.bin: it is a named pipe (FIFO), not a regular file\n");
}

// The loaders join folder and name into a path of at most 1,023 characters:
// one that fits is read, one a character longer is refused with its log line
// (never cut short into another file's path), even where the file exists.
TEST_F(RomTest, PathsUpToTheBufferAreReadAndLongerOnesRefused) {
  const std::string name = row(4).name;  // io-board.bin
  const std::string fits = long_folder(1023 - 1 - name.size(), 'f');
  const std::string over = long_folder(1024 - 1 - name.size(), 'o');
  for (const std::string& folder : {fits, over}) make_full(fs::path(folder) / name, row(4).size, 4);
  std::vector<u8> buf(16, 0xCC);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_rom_read(fits.c_str(), name.c_str(), buf.data(), 16), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(buf[15], pat(4, 15));
  std::fill(buf.begin(), buf.end(), 0xCC);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_rom_read(over.c_str(), name.c_str(), buf.data(), 16), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[ROM] cannot read " + over + "/" + name + "\n");
  EXPECT_EQ(buf[0], 0xCC);

  // The data ROM's loader: the longest of its four names decides.
  const std::string longest = vdl_game.data_roms[0];  // data-a-high.bin
  const std::string data_fits = long_folder(1023 - 1 - longest.size(), 'g');
  const std::string data_over = long_folder(1024 - 1 - longest.size(), 'p');
  for (const std::string& folder : {data_fits, data_over})
    for (u32 i = 0; i < 4; ++i) make_file(fs::path(folder) / vdl_game.data_roms[i], 0x800000, 10 + i, {{0, 16}});
  std::memset(vdl_data, 0xCC, 32);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_load_data(data_fits.c_str()), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(vdl_data[0], pat(10, 0));
  EXPECT_EQ(vdl_data[1], pat(11, 0));
  std::memset(vdl_data, 0xCC, 32);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_load_data(data_over.c_str()), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[VDL] cannot read " + data_over + "/" + longest + "\n");
  EXPECT_EQ(vdl_data[0], 0xCC);
}

}  // namespace

namespace {

void put_be32(u8* p, u32 v) { p[0] = u8(v >> 24), p[1] = u8(v >> 16), p[2] = u8(v >> 8), p[3] = u8(v); }
void put_be16(u8* p, u32 v) { p[0] = u8(v >> 8), p[1] = u8(v); }

}  // namespace

// Which ROM file the code at a guest address came from: a segment that the
// boot code loads from the program image (the last one loaded there wins; a
// segment's zero-filled rest and a segment of a type that is not loaded are
// no ROM code), the boot ROM itself, or the data ROM, each with the byte of
// the files that hold it.
TEST(RomCodeSource, NamesTheFileAndTheByteTheCodeCameFrom) {
  std::memset(vdl_boot, 0, vdl_game.boot_rom_size);
  u8* img = vdl_boot + 0x20000;
  put_be32(img, 0x7F454C46u);
  img[4] = 1, img[5] = 2;
  put_be16(img + 0x12, 8);
  put_be32(img + 0x1C, 0x34);  // program headers right after the file header
  put_be16(img + 0x2A, 0x20);
  put_be16(img + 0x2C, 3);
  put_be16(img + 0x2E, 0x28);
  const struct {
    u32 type, offset, vaddr, filesz, memsz;
  } segments[] = {
      {1, 0x1000, 0x80010000u, 0x2000, 0x3000},
      {1, 0x8000, 0x80011000u, 0x100, 0x100},  // over the first one
      {2, 0x9000, 0x80020000u, 0x100, 0x100},  // a type the boot code does not load
  };
  for (u32 i = 0; i < 3; ++i) {
    u8* h = img + 0x34 + 0x20 * i;
    put_be32(h, segments[i].type);
    put_be32(h + 4, segments[i].offset);
    put_be32(h + 8, segments[i].vaddr);
    put_be32(h + 16, segments[i].filesz);
    put_be32(h + 20, segments[i].memsz);
  }
  const std::string boot_files = "the boot ROM files boot-even.bin and boot-odd.bin";
  const std::string nowhere =
      " lies in no part of the game program that the boot code loads from the boot ROM files boot-even.bin and "
      "boot-odd.bin";
  const struct {
    u32 pc;
    int found;
    std::string text;
  } cases[] = {
      // Image offset 0x1010 is boot ROM byte 0x21010: byte 0x10808 of each file.
      // Past the second segment, the first one's again: image offset 0x2100.
      {0x80010010u, 1,
       "the code at pc 80010010 was loaded from the game program in " + boot_files + ", at byte 0x10808 of each"},
      {0x80011020u, 1,
       "the code at pc 80011020 was loaded from the game program in " + boot_files + ", at byte 0x14010 of each"},
      {0xA0011020u, 1,
       "the code at pc A0011020 was loaded from the game program in " + boot_files + ", at byte 0x14010 of each"},
      {0x80011100u, 1,
       "the code at pc 80011100 was loaded from the game program in " + boot_files + ", at byte 0x11080 of each"},
      {0x80012800u, 0, "pc 80012800" + nowhere},
      {0x80020010u, 0, "pc 80020010" + nowhere},
      {0xBFC01234u, 1, "the code at pc BFC01234 stands in the boot ROM: " + boot_files + ", at byte 0x91A of each"},
      {0x88000011u, 1, "the code at pc 88000011 stands in the data ROM: the file data-a-low.bin, at byte 0x8"},
      {0x8A000004u, 1, "the code at pc 8A000004 stands in the data ROM: the file data-b-high.bin, at byte 0x2"},
  };
  for (const auto& c : cases) {
    char text[400];
    EXPECT_EQ(vdl_rom_code_source(c.pc, text, sizeof text), c.found) << std::hex << c.pc;
    EXPECT_EQ(std::string(text), c.text);
  }
  // An image that fails the boot code's check loads nothing.
  img[0] = 0;
  char text[400];
  EXPECT_EQ(vdl_rom_code_source(0x80010010u, text, sizeof text), 0);
  EXPECT_EQ(std::string(text), "pc 80010010" + nowhere);
}
