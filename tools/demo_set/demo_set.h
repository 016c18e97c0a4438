// What the topic files of the demonstration set write: the program's tables
// into the RAM image, and the contents of the data, texture, point, sound
// and wave ROMs.
#pragma once
#include <vector>

#include "tools/demo_set/guest_image.h"

namespace demo {

// The 32 MB data ROM as the program reads it (bank A then bank B), and the
// other ROM files by their row in the set's file table.
struct rom_set {
  std::vector<u8> data;
  std::vector<std::vector<u8>> files;  // indexed by the file table's row
  void d32(u32 offset, u32 v) { be32_store(&data[offset], v); }
  void d16(u32 offset, u16 v) { be16_store(&data[offset], v); }
  // The file of the set's file table with this name.
  std::vector<u8>& file(const char* name);
};

// Program tables, one function per topic.
void put_startup_tables(guest_image& img);
void put_maths_constants(guest_image& img);
void put_render_tables(guest_image& img);
void put_link_tables(guest_image& img);
void put_mode_tables(guest_image& img);
// The set-up mode's tables. With `joinable` (the set's third form) the
// other cabinet's linked play gives link agreement code 5, as its play
// alone does: a cabinet in its attract cycle then finds a linked game it
// may join, and asks for its state.
void put_scene_tables(guest_image& img, bool joinable);
void put_flow_tables(guest_image& img);
// The demonstration plays' data: the records' route nodes of the timed game
// states, copies of the linked route's nodes (after put_route_tables).
void put_demo_play_nodes(guest_image& img);
// The routine pairs of those nodes and the working block their first start
// resets (after put_demo_play_nodes).
void put_play_start_routines(guest_image& img);
// Roads of the route no other table opens (after every other table).
void put_road_tables(guest_image& img);
void put_sound_tables(guest_image& img);
void put_start_screen_tables(guest_image& img);
void put_test_page_tables(guest_image& img);
// The display chip's start-up image, the glyph sets and colour set kept in
// RAM, the attract's panels and their pictures.
void put_picture_tables(guest_image& img);
// The panels that routines of the program draw (their routine word names
// the routine) and the tile entries the strip shows of them; the panel
// strip of the demonstration plays names the printers' panels.
constexpr u32 kStripLargeDigitsPanel = 28, kStripMediumDigitsPanel = 29, kStripTimePanel = 30, kStripNamePanel = 31,
              kStripMarksPanel = 32;
void put_routine_panels(guest_image& img);
// The stage's tile grid (its address returned) and the route that names it.
u32 put_scenery_tables(guest_image& img);
// The scenery's placed model that a shot can meet (its faces in the model
// face table, tag 7) and the constants of the random spawner that a world
// hit of that code runs.
constexpr u16 kWorldModel = 0x1F8;
void put_world_model_face(guest_image& img);
// The route and its nodes. With `long_linked_stage` (the set's fourth
// form) the linked stage lasts as long as single play's, long enough for
// both linked players' lives to run out at the firing spot.
void put_route_tables(guest_image& img, u32 grid, u32 stage_script, bool long_linked_stage);
// The scrolling text's object, its line table and the tables behind its
// pictures; returns the object's script. Its pictures go into the data ROM
// (after put_data_rom, before put_data_rom_files).
u32 put_scroll_text(guest_image& img);
// The strip of model pairs a later node draws, the flip panel rows and what
// the scenery's turned copy reads.
void put_strip_tables(guest_image& img);
// The command entries the later stage nodes attach to the player record,
// node by node: its first-track and its second-track entry. `id_at` holds
// the id of an object the node brings in, `key` is that object's key.
struct record_command_pair {
  u32 first, second;
};
u32 record_command_nodes();
record_command_pair record_commands(guest_image& img, u32 node, u32 id_at, u32 key);
// The constants the commands' routines read.
void put_record_command_constants(guest_image& img);
// The player's tracks (by id in the track-bank table the route nodes name),
// the settings' defaults and the segment step's constants.
constexpr u32 kPlayerApproachTrack = 640, kPlayerSpotTrack = 641;
void put_player_tables(guest_image& img);
// The game's end: the continue prompt, name entry, rankings and results.
void put_game_end_tables(guest_image& img);
// The stage's objects: command and layout tables, scripts; returns the
// stage script the route's nodes name.
u32 put_object_tables(guest_image& img);
// The joinable form's state slots: the stage script's second road fills
// both state slots of the stage script's object after its list creation
// (a sub-script call in the list creation's place), so that the object
// carries slot words and counts other than a fresh object's.
void put_stage_state_slots(guest_image& img, u32 stage_script);
// The end of the first character's linked way: a node whose condition
// enters the result of this cabinet's own player (after every other table).
void put_route_end(guest_image& img);
// The joinable form's linked node companions: the first's height value and
// second id set before its script, and a second companion, its pair
// partner, with values of its own, values a fresh object does not hold.
void put_companion_values(guest_image& img, u32 stage_script);
// The thrown projectiles' sphere descriptor (as targets of a shot) and the
// points of the player action their hit runs.
void put_thrown_projectile_target(guest_image& img);
// The id table by which linked cabinets name the entries they create
// objects from: the stage script and the entries its lists create.
void put_id_tables(guest_image& img, u32 stage_script);
// The id table's entry for the set-up entry `key` (its first halfword is
// the id).
void put_id_entry(guest_image& img, u32 key);
// The linked stage's objects that tell the other cabinet what their
// commands do, reached from the linked node's companion after more coins.
void put_linked_objects(guest_image& img);
// The power-on checks' tables. With `chip_checks` (the set's second form)
// the memory test also tests memories of the chips through their own
// access records, and the interrupt check also checks the geometry chip's,
// the link's and the timer's interrupts.
void put_memory_test_tables(guest_image& img, bool chip_checks);
void put_interrupt_check_tables(guest_image& img, bool chip_checks);
// The linked stage's shared objects with parts, reached from the linked
// objects' sub-script after still more coins; returns its sub-script.
u32 put_linked_parts(guest_image& img);

// The sub-CPUs' ROMs, and the wave the sound data plays.
void put_sound_cpu_rom(std::vector<u8>& rom);
void put_wave_rom(std::vector<u8>& wave_low);
void put_io_board_rom(std::vector<u8>& rom);

// The other ROMs.
void put_point_rom(rom_set& set);
// The data ROM: sizes `set.data` and fills the start-up palette, the colour
// sets and the font; whatever else writes `set.data` comes after it and
// before put_data_rom_files, which cuts it into the four data-ROM files.
void put_data_rom(rom_set& set);
void put_data_rom_files(rom_set& set);
void put_scroll_text_pictures(rom_set& set);
// The per-model values the 3D queue's calls read for the pool's bodies (the
// model numbers their script calls pass), far past the set's models.
void put_render_call_values(rom_set& set);
// The stage models' palette banks (straight into the data-ROM files, after
// put_data_rom_files), texture tiles and tile map.
void put_stage_rom(rom_set& set);

}  // namespace demo
