// What the files that write the stage's objects share: the script words
// every object script uses, the command table's codes and the object lists
// the stage script brings in.
#pragma once
#include <vector>

#include "tools/demo_set/guest_image.h"

namespace demo {

constexpr u32 kScriptEnd = 0xFFFFFFFFu;  // ends a script, a sub-script or a list

// The handlers of the script commands the objects' scripts use (a command
// word names its handler by its code, `command` below).
constexpr u32 kNoOp = 0x800B751Cu;
constexpr u32 kCallShort = 0x800B7810u;      // calls word 1 with the body, on until it answers non-zero
constexpr u32 kCallLong = 0x800B7884u;       // calls word 1 with a1, a2 = words 2, 3 until done
constexpr u32 kLoadWord = 0x800B7DE4u;       // register (bits 12-15) := the word at the address in word 1
constexpr u32 kStoreWord = 0x800B7E88u;      // the word at the address in word 2 := word 1
constexpr u32 kStoreRegister = 0x800B7ECCu;  // the word at the address in word 1 := register (bits 16-19)
constexpr u32 kCompare = 0x800B8D7Cu;        // the register's flags against the immediate in word 1
constexpr u32 kSetImmediate = 0x800B8744u;   // register (bits 12-15) := word 1
constexpr u32 kAndImmediate = 0x800B8B84u;   // register (bits 12-15) &= word 1
constexpr u32 kOrImmediate = 0x800B8C2Cu;    // register (bits 12-15) |= word 1
constexpr u32 kCreateList = 0x800B9C4Cu;     // creates every entry of a key list
constexpr u32 kActivate = 0x800BA330u;       // activate now as the type in the upper half
constexpr u32 kActivateOnKey = 0x800BA3C8u;  // activate as the upper half's type on a player key match
constexpr u32 kSetPosition = 0x800BA46Cu;    // relative position from words +4, +8, +12
constexpr u32 kSetAngles = 0x800BA4ECu;      // relative angles from halfwords +0, +4, +6
constexpr u32 kEndObject = 0x800BA60Cu;      // ends the object whose key is word 1
constexpr u32 kWaitFrames = 0x800BA850u;     // waits the frames in its upper half
constexpr u32 kAttach = 0x800BCC30u;         // hang on the part (upper half) of the object whose id word 1 names
constexpr u32 kActionPick = 0x800BEE00u;     // (object, table, entries): files one entry's action
constexpr u32 kStartAction = 0x800C6458u;    // starts the action in the upper half and goes on
constexpr u32 kFrameRoutine = 0x800C7D64u;   // per-frame routine: the code in its upper half

// The program's tables and routines the object types and kinds name.
constexpr u32 kPartLayouts = 0x80230360u;    // word per multi-part type 1..584
constexpr u32 kKindTable = 0x8014FFC4u;      // 8 bytes per kind: data word, handler
constexpr u32 kReleasingHead = 0x800FE1C0u;  // a head that runs its script and releases a removed object
constexpr u32 kRootFramePart = 0x800D729Cu;  // a part that sits on its object's root and runs its hook
constexpr u32 kCoinsCounted = 0x802F3D24u;   // the coins the game has counted

// The command code whose handler is `handler`: the code the command table
// already gives it, or the first free code, which then gets it.
u32 command_code(guest_image& img, u32 handler);
// A command word: `bits` (operand fields) with the code of `handler`.
u32 command(guest_image& img, u32 handler, u32 bits = 0);
// "Branch always" to the command itself: the script waits there.
u32 wait_here();
// The routine-call commands at `at`, always taken: the short form (8
// bytes) calls `routine` with the body in a0, the long form (16 bytes) with
// a1 and a2 too; each is taken again each frame until the routine answers
// non-zero.
void call_short(guest_image& img, u32 at, u32 routine);
void call_long(guest_image& img, u32 at, u32 routine, u32 a1, u32 a2);
// The load command at `at` (8 bytes): register `reg` := the word at `addr`.
void load_word(guest_image& img, u32 at, u32 reg, u32 addr);
// A word of the set's data that holds `value`; its address.
u32 data_word(guest_image& img, u32 value);
// The script of an object with the id `id` that calls each of `routines`
// in turn (the short form), then waits there; its key word.
u32 calling_script(guest_image& img, u16 id, const std::vector<u32>& routines);

// A part entry of a multi-part type's layout (24 bytes): the part's model,
// no second model, its handler and its contact routine (0: none).
u32 part_entry(guest_image& img, u32 handler, u16 model, u32 contact = 0);
// Names `items` as the layout of `type`, a type no other road has taken
// (the generator stops where two roads pick one type).
void put_type_layout(guest_image& img, u32 type, u32 items);
// The layout of `type` as one record (part 0) with `handler`, drawn with
// `model`.
void one_record_type(guest_image& img, u32 type, u16 model, u32 handler);
// The layout of `type` as a head and one part on it (its parent the head,
// part number 1, second number 1): the 24 bytes at `items`, which the caller
// has taken from the image, name the entries `head` and `part`, and the
// type's word of the layout table names `items`.
void two_record_layout(guest_image& img, u32 type, u32 items, u32 head, u32 part);

// A list of key words (script starts), ended by kScriptEnd.
u32 key_list(guest_image& img, const std::vector<u32>& keys);

// The constants the objects' routines read: matrix scales, angle
// conversions, the view parameters' divisors.
void put_object_constants(guest_image& img);
// The kind table the spawners read, its model sequence, and the creation
// by type's jump table.
void put_kind_table(guest_image& img);
// The shared routine table the scripts' coded routines run through, and the
// flash colours and per-frame routines the script commands choose from.
void put_routine_table(guest_image& img);
// Objects that each run one script command on real operands, then end; and
// objects that call one script-called routine each frame until it answers
// done. `peer_key` is the key word of a live object of the stage (its first
// halfword is that object's id). Each returns a list of key words.
u32 put_command_objects(guest_image& img, u32 peer_key);
// The script of the second player's companion object (its id `id`): the
// commands whose shared routine the object's player set chooses, then two
// that wait.
u32 put_second_player_companion(guest_image& img, u16 id);
u32 put_routine_callers(guest_image& img);
// Object types from `first_type` on (multi-part types, a head and a group
// of parts with the program's part handlers each, and one-record types
// with object handlers) and one object per type that activates as it;
// returns their list of key words.
u32 put_part_objects(guest_image& img, u32 first_type);
// Shooters: one object per shot spawner of the program, each of a type
// whose part runs the spawner once an action is filed on it; the object
// files the action and ends. Returns their list of key words.
u32 put_shooters(guest_image& img);
// One target: a multi-part type `type` of a head and one part on its root
// (both drawn with `model`) whose part entry names `hit_test` and its data
// `hit_data`, and the object that activates as it, scores 100 points after
// each frame in which it was hit and, after its frames, brings in the list
// `next` (0: none) and ends. `odd`: its head asks for the response table's
// odd entries. Returns the object's list of key words.
u32 put_target(guest_image& img, u32 type, u16 model, u32 hit_test, u32 hit_data, bool odd, u32 next);
// Targets: objects, one at a time, whose one part is tested against the
// shot as a sphere around its position; each hit of one answers through a
// response class of its own; the last brings in the list `next`. Returns
// their list of key words.
u32 put_targets(guest_image& img, u32 next);
// The targets after those: one for each of the program's other hit tests
// (the cylinders, the offset sphere, the box, the face lists) and one whose
// part the shot tests against its model, with the constants those tests
// read, the model's faces and the sound cues' case table. Returns their
// list of key words.
u32 put_volume_targets(guest_image& img);

// The stage's second road (a game started after more coins): the kinds
// whose handler words are the record state stubs and the tumbling copies'
// set-ups, with the object that spawns them; returns its key word.
u32 put_spawned_kinds(guest_image& img);
// The emitter that makes a spawn group of the stubs' kinds, with the
// emitter's dispatch tables; returns its key word.
u32 put_emitter_group(guest_image& img);
// The track bank of track number 258 and the object whose head plays it
// and whose parts open their tracks from it; returns its key word.
u32 put_track_bank_object(guest_image& img);
// The swing groups' objects and the object that calls their request
// routines; returns their key words.
std::vector<u32> put_swing_group_objects(guest_image& img);
// The chain-spawning carrier, with its followers' constants and starting
// directions; returns its key word.
u32 put_carrier_chain_object(guest_image& img);
// The stage's third road (a game started after still more coins): its
// objects' list of key words.
u32 put_third_road(guest_image& img);
// The third road's objects that aim at an open player through the
// spot-or-player decision; returns their key words.
std::vector<u32> put_aimed_decisions(guest_image& img);
// The handlers' road (a game started after six coins): the gate object of
// the third road that brings in objects whose handlers only a type's
// record entry names; returns its key word.
u32 put_handler_road(guest_image& img);
// The attached emitters' road (a game started after exactly eight coins,
// in place of the handlers' road): its objects' list of key words.
u32 put_attached_emitters(guest_image& img);
// The attract road (a game started after exactly ten coins): the object that stores
// the scene and state entries the attract cycle after the game runs;
// returns its list of key words.
u32 put_attract_road(guest_image& img);
// The sound-CPU road (a game started after exactly eleven coins): objects
// whose scripts call the sound interface's routines that only the
// program's data names; returns their list of key words.
u32 put_sound_cpu_calls(guest_image& img);
// The math calls' road (a game started after exactly thirteen coins, in
// place of the handlers' road): its objects' list of key words.
u32 put_math_calls(guest_image& img);
// The chips' block road (a game started after exactly sixteen coins): the
// K7B3's and K8W2's block transfers and the K7B3's table search called by
// scripts; its objects' list of key words.
u32 put_chip_block_calls(guest_image& img);
// The draws' road (a game started after exactly nine coins, in place of
// the handlers' road): its objects' list of key words.
u32 put_draws_road(guest_image& img);
// Objects of the draws' road whose routines only a table of the program's
// data reaches (an entry of the shared routine table, a part entry's id
// block); their key words are added to `keys`.
void put_table_reached_objects(guest_image& img, std::vector<u32>& keys);
// The draws' road's target whose script shows its points once it has been
// hit; its key word.
u32 put_point_popup_target(guest_image& img);
// The player callbacks' road (a game started after exactly twelve coins, sent on
// by the handlers' road's gate): the object that spawns the two-player
// event's record and the callbacks' object; returns their list of key
// words.
u32 put_player_callbacks(guest_image& img);
// The particle table's road (a game started after exactly fifteen coins,
// sent on by the handlers' road's gate): the object that has the whole
// particle table freed and the one that has the game-state block's two
// partial resets called; returns their list of key words.
u32 put_particle_table_clear(guest_image& img);
// The text window's road (a game started after exactly fourteen coins):
// objects whose scripts call the text windows' cursor and attribute
// routines that only the program's data names; returns their list of key
// words.
u32 put_text_window_calls(guest_image& img);
// The system calls' road (a game started after exactly twenty-two coins):
// objects whose scripts call the link's, the gun marks', the checksum
// page's and the music's routines that no code calls; returns their list of
// key words.
u32 put_system_calls(guest_image& img);
// The commands at `at` (64 bytes) by which the object that runs them sets
// `set` and clears `clear` in its own script flags, found through the
// current object word (registers 6 and 7 are overwritten). Returns the
// address after them.
u32 put_own_flags(guest_image& img, u32 at, u32 set, u32 clear);
// The cabinet awards' road (a game started after exactly twenty-three
// coins): objects that award points to the other cabinet's player and to
// both players, and an aiming part given a player to aim at; returns their
// list of key words.
u32 put_cabinet_awards(guest_image& img);
// The flow calls' road (a game started after exactly twenty coins): objects
// whose scripts call the game-flow routines that only the program's data
// names; returns their list of key words.
u32 put_flow_calls(guest_image& img);
// The printers' road (a game started after exactly nineteen coins): objects
// whose scripts call the text layer's scroll setters, the system layer's
// side bar and its removal, the buffered window's copy onto the text layer
// and the status display's centre panel; returns their list of key words.
u32 put_printer_calls(guest_image& img);
// The builders' road (a game started after exactly eighteen coins): objects
// whose scripts call the model-draw layer's routines that no code calls, and
// the track-posed part of the second draw mode; their list of key words.
u32 put_builder_calls(guest_image& img);
// The object calls' road (a game started after exactly twenty-one coins):
// the spare-object command, and objects whose scripts call the pool's,
// the effects' and the multi-part objects' routines that only the
// program's data names, with a multi-part type of two such part routines;
// returns their list of key words.
u32 put_object_calls(guest_image& img);
// The 3D queue's calls (a game started after exactly seventeen coins):
// objects whose scripts call the command queue library's chip-port, model
// sum and packet-address routines; returns their list of key words.
u32 put_render_calls(guest_image& img);

}  // namespace demo
