// Writes the demonstration ROM set: every file of the set at its size in
// <folder>/extracted, with a program image (a big-endian MIPS ELF file in the
// boot ROM) whose data segments hold the tables, constants and pointers the
// program reads from power-on to a started game, and data ROMs holding what
// that road draws and plays. It is a test fixture, not game data: where the
// program's own data would come with a ROM set, the topic files pick
// plausible values and say so beside them.
//
//   vdl_demo_set [--chip-checks | --joinable | --long-linked-stage] FOLDER
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/descriptor.h"
#include "tools/demo_set/boot_rom.h"
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/elf_writer.h"

std::vector<u8>& demo::rom_set::file(const char* name) {
  for (u32 i = 0; i < vdl_game.chip_count; ++i)
    if (std::strcmp(vdl_game.chips[i].name, name) == 0) return files[i];
  std::fprintf(stderr, "no ROM file %s in the set\n", name);
  std::abort();
}

int main(int argc, char** argv) {
  static const char usage[] =
      "usage: %s [--chip-checks | --joinable | --long-linked-stage] FOLDER\n"
      "Writes the demonstration ROM set, a test fixture and no game data, into FOLDER/extracted\n"
      "(tools/demo_set/README.md tells how to run the program on it). With --chip-checks the\n"
      "power-on checks also test the chips' memories and the geometry chip's, the link's and\n"
      "the timer's interrupts. With --joinable a cabinet in its attract cycle takes the other\n"
      "cabinet's linked play for a game it may join (link agreement code 5). With\n"
      "--long-linked-stage the linked stage lasts as long as single play's.\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(usage, argv[0]);
    return 0;
  }
  const bool chip_checks = argc == 3 && std::strcmp(argv[1], "--chip-checks") == 0;
  const bool joinable = argc == 3 && std::strcmp(argv[1], "--joinable") == 0;
  const bool long_linked_stage = argc == 3 && std::strcmp(argv[1], "--long-linked-stage") == 0;
  const char* folder = argc == 2 ? argv[1] : (chip_checks || joinable || long_linked_stage) ? argv[2] : nullptr;
  // A word written as an option is no folder: "./-x" names such a folder.
  if (!folder || folder[0] == '-' || !folder[0]) {
    std::fprintf(stderr, usage, argv[0]);
    return 2;
  }
  const std::string dir = std::string(folder) + "/extracted";
  mkdir(folder, 0755);
  mkdir(dir.c_str(), 0755);

  demo::guest_image img;
  demo::put_startup_tables(img);
  demo::put_maths_constants(img);
  demo::put_render_tables(img);
  demo::put_link_tables(img);
  demo::put_mode_tables(img);
  demo::put_scene_tables(img, joinable);
  demo::put_flow_tables(img);
  demo::put_sound_tables(img);
  demo::put_start_screen_tables(img);
  demo::put_test_page_tables(img);
  demo::put_picture_tables(img);
  demo::put_routine_panels(img);
  const u32 grid = demo::put_scenery_tables(img);
  demo::put_world_model_face(img);
  const u32 stage_script = demo::put_object_tables(img);
  demo::put_thrown_projectile_target(img);
  demo::put_route_tables(img, grid, stage_script, long_linked_stage);
  demo::put_id_tables(img, stage_script);
  demo::put_player_tables(img);
  demo::put_game_end_tables(img);
  demo::put_memory_test_tables(img, chip_checks);
  demo::put_interrupt_check_tables(img, chip_checks);
  demo::put_demo_play_nodes(img);
  demo::put_play_start_routines(img);
  demo::put_road_tables(img);
  demo::put_linked_objects(img);
  if (joinable) {
    demo::put_stage_state_slots(img, stage_script);
    demo::put_companion_values(img, stage_script);
  }
  demo::put_route_end(img);
  img.cover_room();

  demo::boot_rom boot = demo::boot_rom_make("DEMO SET");
  const std::vector<u8> elf = demo::elf_write(img, demo::kProgramEntry);
  if (elf.size() > demo::boot_rom_image_room(boot)) {
    std::fprintf(stderr, "%s: the program image (%zu bytes) does not fit the boot ROM\n", argv[0], elf.size());
    return 1;
  }
  std::copy(elf.begin(), elf.end(), boot.b.begin() + demo::kImageOffset);

  demo::rom_set set;
  set.files.resize(vdl_game.chip_count);
  for (u32 i = 2; i < vdl_game.chip_count; ++i) set.files[i].assign(vdl_game.chips[i].size, 0);

  demo::put_sound_cpu_rom(set.files[2]);
  demo::put_wave_rom(set.file("wave-low.bin"));
  demo::put_io_board_rom(set.files[3]);
  demo::put_point_rom(set);
  demo::put_data_rom(set);
  demo::put_scroll_text_pictures(set);
  demo::put_render_call_values(set);
  demo::put_data_rom_files(set);
  demo::put_stage_rom(set);

  bool ok = demo::boot_rom_write(boot, dir);
  for (u32 i = 2; ok && i < vdl_game.chip_count; ++i)
    ok = demo::write_file(dir + "/" + vdl_game.chips[i].name, set.files[i]);
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write the ROM set into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
