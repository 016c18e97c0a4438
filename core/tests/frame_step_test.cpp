// The frame step at vblank: the order of scripted inputs and replay, the pc
// log, the periodic backup save, and the window-mode part (weapon model, RAM
// watch and dump, the player and elapsed-time lines, the frame limit).
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/backup.h"
#include "core/frame_step.h"
#include "core/frame_step_internal.h"
#include "core/inputs.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "vr/front_end_internal.h"
#include "vr/host.h"

namespace fs = std::filesystem;

namespace {

const char* const kSettings[] = {"VDL_PRESS",    "VDL_AIM",       "VDL_ANALOG",   "VDL_REEL",       "VDL_TEXTDUMP",
                                 "VDL_PCLOG",    "VDVR_RAMWATCH", "VDVR_RAMDUMP", "VDL_MAX_FRAMES", "VDL_REPLAY",
                                 "VDL_GPU_GATE", "VDL_SHOT",      "VDL_SHOTS",    "VDL_SHOTLIST",   "VDL_BACKUP"};

void be32(u32 guest, u32 v) { be32_store(vdl_ram + (guest & 0xFFFFFF), v); }

class FrameStep : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* n : kSettings) unsetenv(n);
    frame_step_reset();
    std::memset(vdl_ram, 0, VDL_RAM_SIZE);
    vdl_inputs = 0;
    kq_frame = 0;
  }
  void TearDown() override {
    for (const char* n : kSettings) unsetenv(n);
    frame_step_reset();
    TempDirTest::TearDown();
  }
  static void vblank(u32 frame) {
    kq_frame = frame;
    vdl_on_vblank(frame);
  }
};

TEST_F(FrameStep, ScriptedPressHoldsItsSpanAndReplayComesAfterIt) {
  setenv("VDL_PRESS", "10@100+5", 1);
  for (u32 f = 95; f <= 110; ++f) {
    vdl_inputs = 0x4321;
    vblank(f);
    EXPECT_EQ(vdl_inputs, (f >= 100 && f <= 104) ? 0x10 : 0) << f;
  }
  // The replay's line is applied after the scripted word of the same frame.
  frame_step_reset();
  std::ofstream("in.rec") << "F 1 0040 10 20 0\nF 3 0080 10 20 0\n";
  setenv("VDL_PRESS", "1@1+10", 1);
  setenv("VDL_REPLAY", "in.rec", 1);
  testing::internal::CaptureStderr();
  vblank(1);
  EXPECT_EQ(vdl_inputs, 0x40);
  vblank(2);
  EXPECT_EQ(vdl_inputs, 0x1);  // no replay line for frame 2: the scripted word stays
  testing::internal::GetCapturedStderr();
}

TEST_F(FrameStep, PcLogNamesTheFrameAndGuestPc) {
  setenv("VDL_PCLOG", "", 1);
  kq_pc = 0x8000ABCD;
  testing::internal::CaptureStderr();
  vblank(7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[PC] frame 7 pc 8000ABCD\n");
}

TEST_F(FrameStep, BackupIsSavedEveryThreeHundredFrames) {
  setenv("VDL_BACKUP", (dir_ / "b.nv").c_str(), 1);
  vram_mem[5] = 0;
  testing::internal::CaptureStderr();
  vdl_backup_load(0);
  testing::internal::GetCapturedStderr();
  if (!vdl_backup_path()) GTEST_SKIP() << "the backup file module is not in this build";
  vram_mem[5] = 0x42;  // the game changes its backup RAM after the load
  testing::internal::CaptureStderr();
  vblank(299);
  EXPECT_FALSE(fs::exists("b.nv"));
  vblank(300);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[NV] backup RAM saved to"), std::string::npos);
  EXPECT_TRUE(fs::exists("b.nv"));
  vram_mem[5] = 0;
  vdl_backup_reset();
}

TEST_F(FrameStep, WindowFrameAtThreeHundredLogsPlayerStateAndStopsAtTheLimit) {
  be32(0x802CEE28, 1);                                   // local slot 1
  be32(0x802F3FD4, 1);                                   // route
  be32(0x802F3FD0, 2);                                   // mode
  vdl_ram[(0x802F4060 + 1140 + 883) & 0xFFFFFF] = 0x08;  // slot 1 holds the machine gun
  vdl_ram[0x100] = 5;
  setenv("VDVR_RAMWATCH", "100, 2CEE2B,zz", 1);
  setenv("VDVR_RAMDUMP", "12,x,300", 1);
  setenv("VDL_MAX_FRAMES", "300", 1);
  EXPECT_EXIT(
      {
        if (!std::freopen("child.log", "w", stderr)) std::exit(9);
        frame_window_step(300);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string log = slurp("child.log");
  // In this order: the watch list is read before the first frame's work.
  const char* lines[] = {
      "[RAM] VDVR_RAMWATCH: \"zz\" is no RAM offset; the list ends there\n",
      "[WEAPON] frame 300: MACHINE GUN (arcade player state)\n",
      "[RAM] frame 300 000100: -1 -> 5\n",
      "[RAM] frame 300 2CEE2B: -1 -> 1\n",
      "[PLAYER] frame 300: local slot 1 route 1 mode 2\n[VDLVR] frame 300 elapsed ",
      "[VDLVR] normal shutdown at frame 300\n",
  };
  size_t at = 0;
  for (const char* line : lines) {
    const size_t pos = log.find(line, at);
    ASSERT_NE(pos, std::string::npos) << line << "\n---\n" << log;
    at = pos;
  }
  EXPECT_EQ(fs::file_size("ram-300.bin"), VDL_RAM_SIZE);
}

TEST_F(FrameStep, WindowFrameBetweenThePeriodsLogsNoPlayerLines) {
  setenv("VDL_MAX_FRAMES", "10", 1);
  EXPECT_EXIT(
      {
        if (!std::freopen("child.log", "w", stderr)) std::exit(9);
        frame_window_step(299);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string log = slurp("child.log");
  EXPECT_EQ(log.rfind("[VDLVR] normal shutdown at frame 299\n", 0), 0u) << log;
  EXPECT_EQ(log.find("[PLAYER]"), std::string::npos);
  EXPECT_EQ(log.find("[WEAPON]"), std::string::npos);  // the pistol stays selected
}

// The lamp latch's bit 0 is the gun's recoil output, handed on as bit 1 of
// the front end's output word; no other latch bit is.
TEST_F(FrameStep, RecoilLatchBitReachesTheFrontEndAsBitOne) {
  struct Case {
    u8 latch;
    u16 out;
  } cases[] = {{0xFE, 0}, {0x01, 2}, {0xFF, 2}, {0x02, 0}};
  for (const Case& c : cases) {
    fe.out_previous = 0xABCD;
    vdl_out_poll(c.latch);
    EXPECT_EQ(fe.out_previous, c.out) << int(c.latch);
  }
  fe.out_previous = 0;
}

// The front end's event pass stands in for the rest of the host frame: it
// marks the log and asks to quit, so a step that gets past the frame limit
// ends right after it.
u8 events_then_quit() {
  std::fputs("[EVENTS]\n", stderr);
  return 0;
}
void no_online_service() {}

// Runs the window-mode step of `frame` in a child that logs to child.log;
// the log up to the end of its shutdown line (the exit's own summary lines
// follow it).
std::string window_step_log(u32 frame) {
  EXPECT_EXIT(
      {
        if (!std::freopen("child.log", "w", stderr)) std::exit(9);
        host_svc.events = events_then_quit;
        host_svc.online_service = no_online_service;
        frame_window_step(frame);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string log = slurp("child.log");
  const std::string end = "normal shutdown at frame " + std::to_string(frame) + "\n";
  const size_t at = log.find(end);
  return at == std::string::npos ? log : log.substr(0, at + end.size());
}

TEST_F(FrameStep, FrameLimitStopsOnItsFrameAndAfterButNotBefore) {
  setenv("VDL_MAX_FRAMES", "1234", 1);
  struct Case {
    u32 frame;
    bool passes;  // the step gets past the limit to the front end's frame
  } cases[] = {{1233, true}, {1234, false}, {1235, false}};
  for (const Case& c : cases) {
    const std::string log = window_step_log(c.frame);
    const std::string end = "[VDLVR] normal shutdown at frame " + std::to_string(c.frame) + "\n";
    EXPECT_EQ(log, (c.passes ? "[EVENTS]\n" : "") + end) << c.frame;
  }
  setenv("VDL_MAX_FRAMES", "12x", 1);
  EXPECT_EQ(window_step_log(1235),
            "[VDLVR] VDL_MAX_FRAMES \"12x\" is no frame number; ignored\n[EVENTS]\n"
            "[VDLVR] normal shutdown at frame 1235\n");
}

TEST_F(FrameStep, RamDumpOnItsFramesOnly) {
  setenv("VDVR_RAMDUMP", "7, 1234", 1);
  setenv("VDL_MAX_FRAMES", "1", 1);
  for (u32 frame : {1233u, 1235u, 6u, 8u}) {
    window_step_log(frame);
    EXPECT_FALSE(fs::exists("ram-" + std::to_string(frame) + ".bin")) << frame;
  }
  vdl_ram[0x123456] = 0x77;
  window_step_log(1234);
  const std::string dump = slurp("ram-1234.bin");
  ASSERT_EQ(dump.size(), VDL_RAM_SIZE);
  EXPECT_EQ(dump[0x123456], 0x77);
}

TEST_F(FrameStep, FrameZeroLogsNoPlayerLines) {
  setenv("VDL_MAX_FRAMES", "0", 1);
  EXPECT_EQ(window_step_log(0), "[VDLVR] normal shutdown at frame 0\n");
}

TEST_F(FrameStep, WeaponComesFromTheLocalSlotsRecordOnly) {
  // Slot 0's record has every weapon bit but the machine gun's; slot 1's and
  // slot 2's (past the two records) have only that bit.
  vdl_ram[(0x802F4060 + 883) & 0xFFFFFF] = 0xF7;
  vdl_ram[(0x802F4060 + 1140 + 883) & 0xFFFFFF] = 0x08;
  vdl_ram[(0x802F4060 + 2 * 1140 + 883) & 0xFFFFFF] = 0x08;
  setenv("VDL_MAX_FRAMES", "5", 1);
  for (u32 slot : {0u, 2u}) {
    be32(0x802CEE28, slot);
    EXPECT_EQ(window_step_log(7), "[VDLVR] normal shutdown at frame 7\n") << slot;  // the pistol stays
  }
}

TEST_F(FrameStep, RamWatchTakesSixteenOffsetsWithinMainRam) {
  // Seventeen offsets; the first names its offset with the top bits set.
  std::string list = "80000104";
  for (u32 i = 1; i < 17; ++i) {
    char hex[16];
    std::snprintf(hex, sizeof hex, ",%X", 0x200 + i);
    list += hex;
  }
  for (u32 i = 0; i < 17; ++i) vdl_ram[i == 0 ? 0x104 : 0x200 + i] = u8(10 + i);
  setenv("VDVR_RAMWATCH", list.c_str(), 1);
  setenv("VDL_MAX_FRAMES", "1", 1);
  std::string want;
  want += "[RAM] frame 2 000104: -1 -> 10\n";
  for (u32 i = 1; i < 16; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[RAM] frame 2 %06X: -1 -> %u\n", 0x200 + i, 10 + i);
    want += buf;
  }
  EXPECT_EQ(window_step_log(2), want + "[VDLVR] normal shutdown at frame 2\n");
}

TEST_F(FrameStep, TextLayerDumpedOnItsFrameOnly) {
  u8* bank = vdl_vram_ptr(0x06800000u);
  ASSERT_NE(bank, nullptr);
  for (u32 i = 0; i < 0x20000; ++i) bank[i] = u8(i * 13 + (i >> 9));
  setenv("VDL_TEXTDUMP", "4:t.bin", 1);
  vblank(3);
  EXPECT_FALSE(fs::exists("t.bin"));
  vblank(4);
  EXPECT_EQ(slurp("t.bin"), std::string(reinterpret_cast<const char*>(bank), 0x20000));
  fs::remove("t.bin");
  vblank(5);
  EXPECT_FALSE(fs::exists("t.bin"));

  // A second name of the user's file (a hard link) at the dump's name: the
  // dump takes the name, the user's file keeps its text.
  frame_step_reset();
  spit("notes.txt", "the player's notes");
  ASSERT_EQ(link("notes.txt", "t.bin"), 0);
  vblank(4);
  EXPECT_EQ(slurp("notes.txt"), "the player's notes");
  EXPECT_EQ(slurp("t.bin"), std::string(reinterpret_cast<const char*>(bank), 0x20000));
  fs::remove("t.bin");
  fs::remove("notes.txt");

  frame_step_reset();
  setenv("VDL_TEXTDUMP", "t.bin", 1);
  testing::internal::CaptureStderr();
  vblank(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[VDL] VDL_TEXTDUMP \"t.bin\" needs FRAME:PATH; nothing is dumped\n");

  // A junk frame is no frame 0 or 4: nothing is dumped, and the log says so.
  for (const char* junk : {"4x:t.bin", "-4:t.bin", ":t.bin"}) {
    frame_step_reset();
    setenv("VDL_TEXTDUMP", junk, 1);
    testing::internal::CaptureStderr();
    for (u32 f = 1; f <= 5; ++f) vblank(f);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("[VDL] VDL_TEXTDUMP \"") + junk + "\": \""), std::string::npos) << log;
    EXPECT_NE(log.find("\" is no frame number from 1 up; nothing is dumped\n"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists("t.bin")) << junk;
  }
  // A path that cannot be written is said at the start and at its frame.
  frame_step_reset();
  setenv("VDL_TEXTDUMP", "2:gone/t.bin", 1);
  testing::internal::CaptureStderr();
  vblank(1);
  vblank(2);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[VDL] VDL_TEXTDUMP \"2:gone/t.bin\": the dump cannot be written (gone: No such file or "
                     "directory)\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[VDL] frame 2: cannot write the text dump gone/t.bin (No such file or directory)\n"),
            std::string::npos)
      << log;
  std::memset(bank, 0, 0x20000);
}

}  // namespace
