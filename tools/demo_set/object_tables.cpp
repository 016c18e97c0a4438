// The stage's objects: the script-command table, the condition arms of the
// script machine, the common frame script, the part layouts of the
// multi-part types and the object scripts a route node names.
//
// The route node's key is a stage script that brings in every object of a
// list. Each listed object's script activates it as one multi-part type
// (its parameter), which turns its record into the head of that type's
// object: the head takes the handler of the type's layout entry, so each
// type runs one object handler of the program. Which command code selects
// which handler, the condition arms' order, the types' handlers, models and
// the scripts are this set's own choices (they come with a ROM set); the
// state tables of the handlers' steps hold the code addresses they name.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kCommandTable = 0x8023F6F0u;   // 256 handler addresses by command code
constexpr u32 kConditionArms = 0x80135B40u;  // 16 arm entries by condition code
constexpr u32 kFrameScript = 0x8023FC40u;    // run before every object's own script
constexpr u32 kRestartScript = 0x8023FC54u;  // where a restarted object's script goes on
constexpr u32 kTypeCount = 584;
constexpr u32 kDefaultHandler = 0x80030DA0u;  // runs the object's script each frame
// The sliding parts' step: its state dispatch, states 1-6.
constexpr u32 kSlideStates = 0x80135E90u;
constexpr u32 kSlideTargets[6] = {0x800E7A90u, 0x800E7CDCu, 0x800E7B40u, 0x800E7BD0u, 0x800E7CDCu, 0x800E7C58u};
// The spawn command's case table: its six selector cases, in the routine.
constexpr u32 kSpawnCases = 0x80135DE0u;
constexpr u32 kSpawnCaseEntries[6] = {0x800E4FF4u, 0x800E5028u, 0x800E5038u, 0x800E5040u, 0x800E5048u, 0x800E5050u};

// Command codes of this set (chosen).
enum : u32 {
  C_NOP = 0x01,          // no operation
  C_BRANCH = 0x02,       // conditional branch
  C_ACTIVATE = 0x03,     // activate now with parameter A (the multi-part type)
  C_CREATE_LIST = 0x04,  // create every entry of a list
  C_RESUME = 0x05,       // the common frame script's end: the object's own script resumes
};
constexpr u32 kFirstFreeCode = 0x06;
constexpr u32 kEventToKey = 0x800BB7CCu, kReleaseByKeys = 0x800B9D88u, kNoKey = 0xFFFFFFFFu;
// The stage script's choice of road: the word it loads (the bookkeeping's
// count of coins), the count up to which the first road is taken (a game
// started with more coins takes the second), and the length of the test
// (load, compare and branch) and of the second, third and handlers' roads
// together (the second and third roads' own tests, then a list creation and
// the wait for each).
constexpr u32 kFirstRoadCoins = 3;  // not the list creation's code, which the id table's walk looks for
constexpr u32 kGreater = 14;        // condition code of the arm GT
constexpr u32 kRoadTest = 20, kSecondRoad = kRoadTest + 12 + kRoadTest + 12 + 12;
// A game started with more than this many coins takes the third road (the
// second road's test, at its start), and with more than kThirdRoadCoins the
// handlers' road (the third road's test, at its start).
constexpr u32 kSecondRoadCoins = 4, kThirdRoadCoins = 5;
constexpr u32 kShootersPause = 120;  // frames between the last wave and the shooters
constexpr u32 kTargetsPause = 30;    // frames between the last wave and the targets, of that pause
constexpr u32 kCommands[][2] = {
    {0x00, 0x800B751Cu},  // a zero word is a no-op too
    {C_NOP, 0x800B751Cu},         {C_BRANCH, 0x800B79E4u}, {C_ACTIVATE, 0x800BA330u},
    {C_CREATE_LIST, 0x800B9C4Cu}, {C_RESUME, 0x800B7710u},
};

// Condition arms in code order (chosen): T, F, HI, LS, CC, CS, NE, EQ, VC,
// VS, PL, MI, GE, LT, GT, LE.
constexpr u32 kArms[16] = {0x800B7334u, 0x800B732Cu, 0x800B731Cu, 0x800B7314u, 0x800B730Cu, 0x800B7304u,
                           0x800B72FCu, 0x800B72F4u, 0x800B72ECu, 0x800B72E4u, 0x800B72DCu, 0x800B72D4u,
                           0x800B72BCu, 0x800B729Cu, 0x800B726Cu, 0x800B7258u};
constexpr u32 kAlways = 0;

// Object handlers the stage's types run, one type each (a head record
// without parts), in type order from type 1: handlers that run on a plain
// head record with this set's zeroed fields. Handlers that need fields a
// spawner or a part layout of a real set fills in (a follow-up routine, a
// track, a divisor) are left out.
constexpr u32 kTypeHandlers[] = {
    0x80022E54u,  // name_entry/screen_elements
    0x80024C34u,  // ranking_display/scroll_and_models
    0x80024D44u,  // ranking_display/scroll_and_models
    0x80024F7Cu,  // ranking_display/display_rows
    0x8002FCECu,  // menus/menu_values
    0x80041480u,  // carried_objects/attached_object
    0x800450D8u,  // track_followers/companion_track_object
    0x80046938u,  // bouncing_pieces/piece_handlers
    0x80048344u,  // part_tracks/track_driven_parts
    0x80048D48u,  // multipart_models/event_parts
    0x800496A8u,  // multipart_models/hidden_parts
    0x80049DB8u,  // multipart_models/event_parts
    0x8004A748u,  // multipart_models/hidden_parts
    0x8004AE88u,  // multipart_models/swinging_parts
    0x8004B510u,  // multipart_models/swinging_parts
    0x8004BBC8u,  // multipart_models/object_model_parts
    0x8004C4ACu,  // multipart_models/anchored_parts
    0x8004CAECu,  // multipart_models/anchored_parts
    0x8004D12Cu,  // linked_parts/span_models
    0x8004DCB0u,  // linked_parts/linked_part_pose
    0x8004E3F0u,  // linked_parts/span_models
    0x8004F074u,  // linked_parts/anchor_span
    0x8004FE70u,  // linked_parts/aimed_parts
    0x80050C14u,  // linked_parts/aimed_parts
    0x80051B34u,  // aiming_parts/two_turn_aimer
    0x800531F0u,  // aiming_parts/posed_parts
    0x800539F4u,  // aiming_parts/spawning_parts
    0x80054140u,  // aiming_parts/tilting_aimers
    0x8005550Cu,  // aiming_parts/tilting_aimers
    0x800568D8u,  // turning_parts/swivel_part
    0x800580A0u,  // turning_parts/tracking_part
    0x80059194u,  // turning_parts/relay_part
    0x8005A42Cu,  // turning_parts/selector_part
    0x800646BCu,  // multipart_placement/track_transforms
    0x80064CE8u,  // projected_models/part_handlers
    0x80064D28u,  // projected_models/part_handlers
    0x800665F4u,  // projected_models/upright_attached_model
    0x80067690u,  // spawning_attachments/part_pose
    0x80068310u,  // spawning_attachments/flattened_part
    0x80068508u,  // spawning_attachments/spawning_attachment
    0x8006A0A8u,  // spawning_attachments/bouncing_object
    0x8006A6E4u,  // spawning_attachments/handler_counterparts
    0x8006C90Cu,  // hinged_paths/attached_object
    0x8006D5A8u,  // hinged_paths/part_record
    0x80071298u,  // flights/launch_countdown
    0x80071404u,  // flights/carried_launch
    0x80079AD8u,  // effect_kinds/player_events
    0x80079C14u,  // effect_kinds/model_point_effect
    0x80079E58u,  // effect_kinds/player_events
    0x80079E7Cu,  // effect_kinds/player_events
    0x80079E84u,  // effect_kinds/player_events
    0x80079E8Cu,  // effect_kinds/player_events
    0x8007C848u,  // effect_spawns/ballistic_spinner
    0x80085500u,  // drawn_records/sequence_draws
    0x80085B34u,  // drawn_records/parent_following
    0x80085E04u,  // drawn_records/parent_following
    0x80085F1Cu,  // drawn_records/dip_setups
    0x80086020u,  // drawn_records/dip_setups
    0x80086124u,  // drawn_records/dip_setups
    0x8008624Cu,  // drawn_records/dip_setups
    0x80086344u,  // drawn_records/dip_setups
    0x8008643Cu,  // drawn_records/dip_setups
    0x8008654Cu,  // drawn_records/dip_setups
    0x800871A0u,  // drawn_records/player_offset_draws
    0x8008754Cu,  // drawn_records/player_offset_draws
    0x8008778Cu,  // drawn_records/model_sequences
    0x80087AB8u,  // drawn_records/facing_sequence
    0x80088180u,  // sequence_handlers/state_stubs
    0x800886E8u,  // sequence_handlers/facing_blends
    0x80088A54u,  // sequence_handlers/facing_blends
    0x80089C78u,  // sequence_handlers/follow_marker
    0x80089FB0u,  // record_setters/parent_offset
    0x8008A28Cu,  // record_setters/frame_table_sprites
    0x8008A5D8u,  // record_setters/frame_table_sprites
    0x8008A6BCu,  // record_setters/frame_table_sprites
    0x8008A714u,  // record_setters/attached_sprites
    0x8008AFA4u,  // record_setters/frame_table_variant
    0x8008B138u,  // record_setters/tumbling_copies
    0x8008B734u,  // record_setters/tumbling_copies
    0x8008B8A4u,  // record_setters/tumbling_copies
    0x800B3BB8u,  // object_sounds/sound_set
    0x800D2FB4u,  // swing_handlers/menu_values
    0x800D2FE4u,  // swing_handlers/menu_values
    0x800D303Cu,  // swing_handlers/menu_values
    0x800D3100u,  // swing_handlers/selected_player_model
    0x800D327Cu,  // swing_handlers/swinging_objects
    0x800D342Cu,  // swing_handlers/attached_object
    0x800D4DC8u,  // swing_handlers/tipping_objects
    0x800DA934u,  // aim_model_parts/axis_turn_aimer
    0x800DB9A0u,  // aim_model_parts/tilt_aimer
    0x800DE260u,  // tracked_model_parts/rigid_part
    0x800DF68Cu,  // emitting_parts/spawning_part
    0x800E0144u,  // emitting_parts/measured_part
    0x800E0B54u,  // emitting_parts/lagging_part
    0x800E17D0u,  // keyed_drawn_spawns/view_turned_spawns
    0x800E1A00u,  // keyed_drawn_spawns/view_turned_spawns
    0x800E1B24u,  // requested_part_draws/request_part
    0x800E2184u,  // requested_part_draws/height_part
    0x800E2850u,  // requested_part_draws/follow_part
    0x800E33D0u,  // ground_aligned_parts/ground_part
    0x800E3AA8u,  // sounding_attached_parts/sounding_part
    0x800E4070u,  // sounding_attached_parts/timed_part
    0x800E4A84u,  // sounding_attached_parts/raised_part
    0x800E50B0u,  // hanging_objects/hanging_object_frame
    0x800E5D80u,  // hanging_objects/view_tested_hanging_object
    0x800E6E7Cu,  // jointed_part_poses/track_parts
    0x800E789Cu,  // jointed_part_poses/rigid_parts
    0x800E817Cu,  // sliding_parts/slide_controls
    0x800E82B8u,  // sliding_parts/slide_controls
    0x800E82F4u,  // sliding_parts/slide_controls
    0x800E832Cu,  // sliding_parts/slide_controls
    0x800E8368u,  // sliding_parts/slide_controls
    0x800E8414u,  // sliding_parts/slide_controls
    0x800E8560u,  // sliding_parts/slide_controls
    0x800E859Cu,  // sliding_parts/slide_controls
    0x800E85C8u,  // sliding_parts/two_way_slides
    0x800E8AF8u,  // sliding_parts/two_way_slides
    0x800E8C18u,  // sliding_parts/two_way_slides
    0x800E8CBCu,  // sliding_parts/two_way_slides
    0x800E8CE4u,  // sliding_parts/two_way_slides
    0x800E8D00u,  // sliding_parts/two_way_slides
    0x800E8D28u,  // sliding_parts/two_way_slides
    0x800E8D44u,  // sliding_parts/two_stage_slides
    0x800E94E4u,  // sliding_parts/two_stage_slides
    0x800E966Cu,  // sliding_parts/two_stage_slides
    0x800E974Cu,  // sliding_parts/two_stage_slides
    0x800E9774u,  // sliding_parts/two_stage_slides
    0x800E9790u,  // sliding_parts/two_stage_slides
    0x800E97B8u,  // sliding_parts/two_stage_slides
    0x800E97D4u,  // sliding_parts/two_stage_slides
    0x800E9810u,  // jointed_part_poses/trigger_sound_parts
    0x800E9FE0u,  // spinning_parts/spinning_part
    0x800EC514u,  // spinning_parts/held_parts
    0x800EC5A4u,  // spinning_parts/held_parts
    0x800EEA78u,  // pulsing_parts/pulsing_models
    0x800EFFB4u,  // cued_animated_parts/animated_part
    0x800F0810u,  // cued_animated_parts/secondary_model_part
    0x800F1284u,  // targeting_parts/turning_part
    0x800F1D7Cu,  // stretched_draws/spanned_model
    0x800F27D8u,  // stretched_draws/stretched_draw
    0x800F3624u,  // stretched_draws/limit_squash_draw
    0x800F4428u,  // stretched_draws/limit_set_handlers
    0x800F4458u,  // stretched_draws/fixed_turn_point_draw
    0x800F50A0u,  // spawning_steps/scatter_step
    0x800F5474u,  // spawning_steps/part_group_step
    0x800FA870u,  // view_facing_parts/view_facing_part
    0x800FDE94u,  // track_posed_parts/landing_part
    0x800FE180u,  // detach_and_projection/handlers
    0x800FE1C0u,  // detach_and_projection/handlers
    0x800FE2B8u,  // heading_tracking/target_tracking
    0x800FE8DCu,  // heading_tracking/axis_sway
    0x800FEB10u,  // placement_steps/roll_response
    0x800FEC80u,  // placement_steps/angle_blend
    0x800FED2Cu,  // placement_steps/tracked_placement
    0x800FFBC8u,  // placement_steps/tracked_placement
    0x800FFC18u,  // attached_placement/attached_transforms
    0x80102770u,  // attached_placement/attached_pose
    0x80103428u,  // attached_placement/attached_pose
    0x80103450u,  // screen_point_models/screen_point_members
    0x801034D4u,  // screen_point_models/screen_point_members
    0x80103618u,  // screen_point_models/screen_point_members
    0x8010374Cu,  // screen_point_models/screen_point_members
    0x80103878u,  // screen_point_models/screen_point_members
    0x80103A6Cu,  // screen_point_models/screen_point_members
    0x80103B94u,  // screen_point_models/player_marker
    0x80103ED4u,  // screen_point_models/screen_point_members
    0x8010565Cu,  // amount_popups/popups
    0x801074D8u,  // carrier_placed_objects/variant_model_carrier
    0x8010837Cu,  // swings_and_aims/swing_steps
    0x80108510u,  // swings_and_aims/swinging_object
    0x80109D90u,  // swings_and_aims/aiming_object
    0x8010AEA0u,  // swings_and_aims/attached_part
    0x8010BC24u,  // root_posed_parts/morph_in_parts
    0x8010BD54u,  // root_posed_parts/morph_in_parts
    0x8010BED4u,  // root_posed_parts/morph_in_parts
    0x8010C2F8u,  // root_posed_parts/fixed_offset_part
    0x8010C5B0u,  // hinged_parts/part_placement
    0x8010C83Cu,  // hinged_parts/part_placement
    0x8010D0D0u,  // hinged_parts/part_handlers
    0x8010D3CCu,  // hinged_parts/part_handlers
    0x8010D40Cu,  // hinged_parts/part_handlers
    0x8010D5E4u,  // root_posed_parts/root_driven_poses
    0x8010D9E0u,  // root_posed_parts/root_driven_poses
    0x8010E084u,  // hinged_parts/part_handlers
    0x8010E0C4u,  // hinged_parts/part_handlers
    0x8010E100u,  // hinged_parts/part_handlers
    0x8010E2E4u,  // system_objects/track_mover
    0x8010E564u,  // system_objects/attached_parts
    0x8010E744u,  // system_objects/track_mover
    0x8010EE90u,  // system_objects/screen_objects
    0x8010EFF0u,  // system_objects/screen_objects
    0x8010F198u,  // system_objects/screen_objects
};

// Further script commands, codes from kFirstFreeCode on in this order, each
// run once by an object of its own on zero operands: commands that keep to
// the object on zeroed operands. Those that would follow a zero operand as
// a script or routine address are left out.
constexpr u32 kTriedCommands[] = {
    0x800B74B8u,  // object_scripts/contexts
    0x800B752Cu,  // object_scripts/branches
    0x800B75CCu,  // object_scripts/branches
    0x800B761Cu,  // object_scripts/contexts
    0x800B7A48u,  // object_scripts/branches
    0x800B7BA0u,  // object_scripts/branches
    0x800B7C84u,  // object_scripts/branches
    0x800B7D50u,  // object_scripts/branches
    0x800B7DE4u,  // object_scripts/loads_stores
    0x800B7E88u,  // object_scripts/loads_stores
    0x800B7ECCu,  // object_scripts/loads_stores
    0x800B7F6Cu,  // object_scripts/loads_stores
    0x800B8130u,  // object_scripts/counter_transfers
    0x800B8274u,  // object_scripts/counter_transfers
    0x800B82D8u,  // object_scripts/counter_transfers
    0x800B976Cu,  // object_scripts/register_misc
    0x800B9960u,  // object_scripts/register_misc
    0x800B9A64u,  // object_scripts/object_creation
    0x800B9B8Cu,  // object_scripts/object_creation
    0x800B9D88u,  // object_scripts/object_creation
    0x800B9F28u,  // object_scripts/register_misc
    0x800BA138u,  // script_commands/object_removal
    0x800BA1ECu,  // script_commands/waits_and_signals
    0x800BA60Cu,  // script_commands/object_removal
    0x800BA760u,  // script_commands/record_fields
    0x800BA9E4u,  // script_commands/waits_and_signals
    0x800BAAB0u,  // script_commands/world_tests
    0x800BAB58u,  // script_commands/world_tests
    0x800BB698u,  // script_commands/follow_ups_and_events
    0x800BB7CCu,  // script_commands/follow_ups_and_events
    0x800BB91Cu,  // script_commands/actions
    0x800BBB50u,  // script_commands/actions
    0x800BBC38u,  // script_commands/actions
    0x800BBD48u,  // script_commands/actions
    0x800BBE84u,  // script_commands/actions
    0x800BBF6Cu,  // script_commands/follow_ups_and_events
    0x800BCD80u,  // script_aiming/part_values
    0x800BD0CCu,  // script_aiming/part_presets
    0x800BD2FCu,  // script_aiming/object_settings
    0x800BD438u,  // script_aiming/object_settings
    0x800BD5B0u,  // script_aiming/object_settings
    0x800BD65Cu,  // script_aiming/shared_routines
    0x800BD7B4u,  // script_aiming/shared_routines
    0x800BD958u,  // script_aiming/voice_selector
    0x800BDA5Cu,  // script_aiming/point_awards
    0x800BDFB0u,  // script_aiming/point_display
    0x800BE200u,  // script_aiming/flag_commands
    0x800BE2D0u,  // script_aiming/move
    0x800C0D1Cu,  // target_decisions/decision_commands
    0x800C0EA0u,  // target_decisions/decision_commands
    0x800C1024u,  // target_decisions/decision_commands
    0x800C115Cu,  // target_decisions/decision_commands
    0x800C1290u,  // target_decisions/scripted_aim_orders
    0x800C1798u,  // target_decisions/action_aim_events
    0x800C25B8u,  // target_decisions/scripted_aim_orders
    0x800C2A40u,  // target_decisions/short_aim_orders
    0x800C2D7Cu,  // target_decisions/keyed_aim_commands
    0x800C35DCu,  // target_decisions/keyed_aim_commands
    0x800C62A4u,  // action_commands/action_scripts
    0x800C6350u,  // action_commands/action_scripts
    0x800C6458u,  // action_commands/action_scripts
    0x800C6E1Cu,  // action_commands/action_scripts
    0x800C6F30u,  // action_commands/action_scripts
    0x800C7060u,  // action_commands/game_state_setters
    0x800C70E4u,  // action_commands/colour_commands
    0x800C72C0u,  // action_commands/game_state_setters
    0x800C72F8u,  // action_commands/game_state_setters
    0x800C7330u,  // action_commands/game_state_setters
    0x800C7380u,  // action_commands/value_commands
    0x800C7518u,  // action_commands/value_commands
    0x800C7EB4u,  // action_commands/value_slots
    0x800C8054u,  // action_commands/value_slots
    0x800C81CCu,  // action_commands/channel_commands
    0x800C81E8u,  // action_commands/channel_commands
    0x800C82C0u,  // action_commands/channel_commands
    0x800C82E4u,  // action_commands/channel_commands
    0x800C8318u,  // action_commands/value_slots
    0x800C8594u,  // action_commands/flag_bits
    0x800C85D0u,  // action_commands/sound_commands
    0x800C86E8u,  // action_commands/sound_commands
    0x800C8824u,  // action_commands/sound_commands
    0x800C8900u,  // action_commands/sound_commands
    0x800C8AB0u,  // action_commands/flag_bits
    0x800C8B0Cu,  // action_commands/sound_commands
    0x800C8B4Cu,  // action_commands/sound_commands
    0x800C8BA0u,  // action_commands/sound_commands
    0x800CB2E0u,  // script_steps/timed_waits
    0x800CB2FCu,  // script_steps/timed_waits
    0x800CB390u,  // script_steps/placement_motion
    0x800CB3FCu,  // script_steps/placement_motion
    0x800CB484u,  // script_steps/shared_view_mode
    0x800CB51Cu,  // script_steps/view_transitions
    0x800CB758u,  // script_steps/view_transitions
    0x800CB7D4u,  // script_steps/view_transitions
    0x800CB818u,  // script_steps/view_transitions
    0x800CB85Cu,  // script_steps/placement_motion
    0x800CB9B0u,  // script_steps/timed_waits
    0x800CBA40u,  // script_steps/placement_motion
    0x800CBA7Cu,  // script_steps/timed_waits
    0x800CBC10u,  // script_steps/placement_motion
    0x800CBC48u,  // script_steps/placement_motion
    0x800CBC58u,  // script_steps/timed_waits
    0x800CBC78u,  // script_steps/timed_waits
    0x800CC5B0u,  // script_steps/decision_entries
    0x800CC5D0u,  // script_steps/decision_entries
    0x800CC5F0u,  // script_steps/eased_value
    0x800CC6C8u,  // script_steps/eased_value
    0x800CC6FCu,  // script_steps/eased_value
    0x800F75E8u,  // part_commands/command_bit_setters
    0x800F7608u,  // part_commands/command_bit_setters
    0x800F7624u,  // part_commands/command_bit_setters
    0x800F7644u,  // part_commands/command_bit_setters
    0x800F7660u,  // part_commands/command_bit_setters
    0x800F7694u,  // part_commands/command_bit_setters
    0x800F76C4u,  // part_commands/command_bit_setters
    0x800F76F4u,  // part_commands/command_bit_setters
    0x800F7724u,  // part_commands/command_bit_setters
    0x800F7754u,  // part_commands/command_bit_setters
    0x800F8614u,  // part_commands/command_bit_setters
    0x800F8630u,  // part_commands/command_bit_setters
    0x800F8650u,  // part_commands/command_bit_setters
    0x800F866Cu,  // part_commands/command_bit_setters
};

// Of those, the ones that wait on zero operands (they never step over
// themselves there), each the last of its object's commands; so are all the
// step routines and the game-state word's setters (from 0x800CB2E0 on).
constexpr u32 kWaitingTried[] = {
    0x800BA138u, 0x800BB698u, 0x800BBB50u, 0x800BE2D0u, 0x800C6350u, 0x800C7060u, 0x800C7330u, 0x800C7518u,
};
constexpr u32 kFirstStepRoutine = 0x800CB2E0u;
bool waits_on_zero(u32 handler) {
  if (handler >= kFirstStepRoutine) return true;
  for (u32 w : kWaitingTried)
    if (w == handler) return true;
  return false;
}

// A one-record layout: item 0 names an entry with the handler and a model.
u32 layout(guest_image& img, u32 handler, u16 model) {
  const u32 entry = img.alloc(24);
  img.w16(entry + 0, model);
  img.w16(entry + 2, 0xFFFF);  // no second model
  img.w32(entry + 4, handler);
  img.w32(entry + 8, 0);  // no contact routine
  img.w32(entry + 12, 0);
  img.w32(entry + 16, 0);
  img.w32(entry + 20, 0);
  const u32 items = img.alloc(12);
  img.w32(items + 0, entry);
  img.w16(items + 4, 1);  // one record
  img.w16(items + 6, 0);  // part number
  img.w16(items + 8, 0);
  return items;
}

}  // namespace

u32 wait_here() { return (0xFFFFu << 16) | (kAlways << 8) | C_BRANCH; }

u32 command_code(guest_image& img, u32 handler) {
  for (u32 c = 0; c < 256; ++c)
    if (img.r32(kCommandTable + 4 * c) == handler) return c;
  for (u32 c = kFirstFreeCode; c < 256; ++c)
    if (img.r32(kCommandTable + 4 * c) == 0) {
      img.w32(kCommandTable + 4 * c, handler);
      return c;
    }
  std::fprintf(stderr, "the command table has no free code for %08X\n", handler);
  std::abort();
}

u32 command(guest_image& img, u32 handler, u32 bits) { return (bits & ~0xFFu) | command_code(img, handler); }

void call_short(guest_image& img, u32 at, u32 routine) {
  img.w32(at + 0, command(img, kCallShort));  // condition 0: always
  img.w32(at + 4, routine);
}

void call_long(guest_image& img, u32 at, u32 routine, u32 a1, u32 a2) {
  img.w32(at + 0, command(img, kCallLong));  // condition 0: always
  img.w32(at + 4, routine);
  img.w32(at + 8, a1);
  img.w32(at + 12, a2);
}

void load_word(guest_image& img, u32 at, u32 reg, u32 addr) {
  img.w32(at + 0, command(img, kLoadWord, reg << 12));
  img.w32(at + 4, addr);
}

u32 data_word(guest_image& img, u32 value) {
  const u32 w = img.alloc(4);
  img.w32(w, value);
  return w;
}

u32 calling_script(guest_image& img, u16 id, const std::vector<u32>& routines) {
  const u32 s = img.alloc(4 + 8 * u32(routines.size()) + 4);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  u32 at = s + 4;
  for (u32 r : routines) {
    call_short(img, at, r);
    at += 8;
  }
  img.w32(at, wait_here());
  return s;
}

u32 put_object_tables(guest_image& img) {
  for (const auto& c : kCommands) img.w32(kCommandTable + 4 * c[0], c[1]);
  for (u32 i = 0; i < 16; ++i) img.w32(kConditionArms + 4 * i, kArms[i]);
  img.w32(kFrameScript, C_RESUME);
  // The fixed script a restarted object runs (chosen): it waits there.
  img.w32(kRestartScript, wait_here());
  for (u32 i = 0; i < 6; ++i) img.w32(kSlideStates + 4 * i, kSlideTargets[i]);
  for (u32 i = 0; i < 6; ++i) img.w32(kSpawnCases + 4 * i, kSpawnCaseEntries[i]);

  // Every type has a layout; those past the handler list keep running
  // their scripts under the default handler.
  const u32 plain = layout(img, kDefaultHandler, 0x10);
  for (u32 t = 1; t <= kTypeCount; ++t) img.w32(kPartLayouts + 4 * t, plain);
  const u32 n = sizeof kTypeHandlers / sizeof kTypeHandlers[0];
  for (u32 i = 0; i < n; ++i) put_type_layout(img, i + 1, layout(img, kTypeHandlers[i], u16(i & 15)));

  // One object per type: its script activates it as that type (the type is
  // also the object's id, the command word's upper half), then waits.
  const u32 list = img.alloc(4 * (n + 1));
  for (u32 i = 0; i < n; ++i) {
    const u32 s = img.alloc(12);
    img.w32(s + 0, ((i + 1) << 16) | C_ACTIVATE);
    img.w32(s + 4, 0xFFFFFFFFu);  // no action once activated
    img.w32(s + 8, wait_here());
    img.w32(list + 4 * i, s);
  }
  img.w32(list + 4 * n, 0xFFFFFFFFu);

  // Further commands on zero operands, a few to an object (the pool's
  // records are not given back while the stage runs): each command is
  // followed by its zero operand words (no-ops when it steps over less, the
  // register switch's 36 bytes at most), then the next; the object ends
  // after the last. A command that waits on zero operands closes its
  // object's chain.
  const u32 m = sizeof kTriedCommands / sizeof kTriedCommands[0];
  static_assert(kFirstFreeCode + sizeof kTriedCommands / sizeof kTriedCommands[0] <= 256);
  for (u32 i = 0; i < m; ++i) img.w32(kCommandTable + 4 * (kFirstFreeCode + i), kTriedCommands[i]);
  constexpr u32 kChain = 20, kCommandWords = 9;
  std::vector<std::vector<u32>> chains(1);
  for (u32 i = 0; i < m; ++i) {
    if (chains.back().size() == kChain) chains.emplace_back();
    chains.back().push_back(kFirstFreeCode + i);
    if (waits_on_zero(kTriedCommands[i]) && i + 1 < m) chains.emplace_back();
  }
  std::vector<u32> keys;
  for (const std::vector<u32>& chain : chains) {
    const u32 s = img.alloc(4 * (2 + u32(chain.size()) * kCommandWords));
    img.w32(s + 0, ((0x0800u + u32(keys.size())) << 16) | C_NOP);  // the object's id, then no operation
    for (u32 k = 0; k < chain.size(); ++k) {
      const u32 at = s + 4 + 4 * kCommandWords * k;
      img.w32(at, chain[k]);
      for (u32 w = 1; w < kCommandWords; ++w) img.w32(at + 4 * w, 0);
      // The event command's key: none, so that the event goes to the
      // object itself (key 0 would name the first object whose key is 0,
      // which is not the same object on two linked copies).
      if (kTriedCommands[chain[k] - kFirstFreeCode] == kEventToKey) img.w32(at + 4, kNoKey);
      // The release's key list: none (-1, the empty list). A list at
      // address 0 would take the program's own words for keys, up to the
      // first -1 among them: about 290,000 walks of the object list, each
      // ending at the first live object with that key, quick while one
      // whose key is 0 stands near the list's head and otherwise hundreds
      // of frames without a pass of the main loop, and each releasing an
      // object whose key a program word happens to equal.
      if (kTriedCommands[chain[k] - kFirstFreeCode] == kReleaseByKeys) img.w32(at + 4, kNoKey);
    }
    img.w32(s + 4 + 4 * kCommandWords * u32(chain.size()), kScriptEnd);
    keys.push_back(s);
  }
  const u32 list2 = key_list(img, keys);

  // The stage script: id 0x0FFF. On its first road it brings in the
  // objects in waves, 30 frames apart: the types and the zero-operand
  // commands, then the commands with operands, then the routine callers,
  // then the further object types; 120 frames on the shooters; then it
  // waits. Its second road brings in the second road's objects at once.
  put_object_constants(img);
  put_kind_table(img);
  put_routine_table(img);
  const u32 waves[] = {list2, put_command_objects(img, img.r32(list)), put_routine_callers(img),
                       put_part_objects(img, n + 1)};
  const u32 pause = command(img, kWaitFrames, 30u << 16);
  const u32 stage = img.alloc(kRoadTest + 8 + 12 * 5 + 12 + 4 + kSecondRoad);
  // First the choice of road: when more than kFirstRoadCoins coins have
  // been counted by the stage's start, the script goes to the second road,
  // at its end; else on.
  img.w32(stage + 0, command(img, kLoadWord, 0x0FFFu << 16));  // register 0 := the coins counted
  img.w32(stage + 4, kCoinsCounted);
  img.w32(stage + 8, command(img, kCompare));  // register 0 against the immediate
  img.w32(stage + 12, kFirstRoadCoins);
  const u32 road = stage + kRoadTest + 8 + 12 * 5 + 12 + 4;
  img.w32(stage + 16, (u32(u16((road - (stage + 20)) / 4)) << 16) | (kGreater << 8) | C_BRANCH);
  img.w32(stage + kRoadTest, C_CREATE_LIST);
  img.w32(stage + kRoadTest + 4, list);
  u32 at = stage + kRoadTest + 8;
  for (u32 w : waves) {
    if (w != list2) img.w32(at, pause), at += 4;
    img.w32(at, C_CREATE_LIST);
    img.w32(at + 4, w);
    at += 8;
  }
  // The targets come next, one at a time; then the shooters, once the
  // other objects have taken their records; they take their turns one at
  // a time.
  img.w32(at, command(img, kWaitFrames, kTargetsPause << 16));
  img.w32(at + 4, C_CREATE_LIST);
  img.w32(at + 8, put_targets(img, put_volume_targets(img)));
  at += 12;
  img.w32(at, command(img, kWaitFrames, (kShootersPause - kTargetsPause) << 16));
  img.w32(at + 4, C_CREATE_LIST);
  img.w32(at + 8, put_shooters(img));
  at += 12;
  img.w32(at, wait_here());
  // The second road: the spawned kinds' spawner, the emitter, the swing
  // groups' objects, the chain-spawning carrier, the track bank's object, then the script waits.
  std::vector<u32> second = {put_spawned_kinds(img), put_emitter_group(img)};
  for (u32 key : put_swing_group_objects(img)) second.push_back(key);
  second.push_back(put_carrier_chain_object(img));
  second.push_back(put_track_bank_object(img));
  // The second road's own test: more than kSecondRoadCoins coins take the
  // third road, after it.
  const u32 third = road + kRoadTest + 12;
  img.w32(road + 0, command(img, kLoadWord, 0x0FFFu << 16));
  img.w32(road + 4, kCoinsCounted);
  img.w32(road + 8, command(img, kCompare));
  img.w32(road + 12, kSecondRoadCoins);
  img.w32(road + 16, (u32(u16((third - (road + 20)) / 4)) << 16) | (kGreater << 8) | C_BRANCH);
  img.w32(road + kRoadTest + 0, C_CREATE_LIST);
  img.w32(road + kRoadTest + 4, key_list(img, second));
  img.w32(road + kRoadTest + 8, wait_here());
  // The third road's own test: more than kThirdRoadCoins coins take the
  // handlers' road, after it.
  const u32 fourth = third + kRoadTest + 12;
  img.w32(third + 0, command(img, kLoadWord, 0x0FFFu << 16));
  img.w32(third + 4, kCoinsCounted);
  img.w32(third + 8, command(img, kCompare));
  img.w32(third + 12, kThirdRoadCoins);
  img.w32(third + 16, (u32(u16((fourth - (third + 20)) / 4)) << 16) | (kGreater << 8) | C_BRANCH);
  img.w32(third + kRoadTest + 0, C_CREATE_LIST);
  img.w32(third + kRoadTest + 4, put_third_road(img));
  img.w32(third + kRoadTest + 8, wait_here());
  img.w32(fourth + 0, C_CREATE_LIST);
  img.w32(fourth + 4, key_list(img, {put_handler_road(img)}));
  img.w32(fourth + 8, wait_here());
  return stage;
}

// The state slots the joinable form gives the stage script's object
// (chosen): slot A with 2 entries in its first list and 3 in its second,
// slot B with 1 and 4, each slot's entries (16 bytes: the point x, y, z,
// two bytes not read, the action code) in a table of its own. The counts
// differ from one another and from a fresh object's bytes, and the two
// tables' addresses from each other and from a fresh object's -1.
constexpr u32 kSlotFirst[2] = {2, 1}, kSlotSecond[2] = {3, 4};
constexpr u32 kSetStateSlots = 0x800BE6B4u;  // slots by bits 8-9, first count bits 16-23, second 24-31
constexpr u32 kSubScriptCall = 0x800B797Cu;  // sub-script call on a condition (bits 8-11)

void put_stage_state_slots(guest_image& img, u32 stage) {
  // The second road (after the first road's test; its own test, then its
  // list creation and its wait).
  const u32 road = stage + 20 + 4 * u32(s16(img.r32(stage + 16) >> 16));
  const u32 list = img.r32(road + kRoadTest + 4);
  const u32 sub = img.alloc(8 + 2 * 8 + 4);
  img.w32(sub + 0, C_CREATE_LIST);
  img.w32(sub + 4, list);
  for (u32 slot = 0; slot < 2; ++slot) {
    const u32 entries = kSlotFirst[slot] + kSlotSecond[slot];
    const u32 table = img.alloc(16 * entries);
    for (u32 k = 0; k < entries; ++k) {
      const u32 e = table + 16 * k;
      img.w32(e + 0,
              slot ? 0x0200u * (k + 1) : 0u - 0x0200u * (k + 1));  // x: slot A's to the left, slot B's to the right
      img.w32(e + 4, 0x0180u);
      img.w32(e + 8, 0x0C00u + 0x0100u * k);
      img.w32(e + 12, 1 + k + 8 * slot);  // bytes 12-13 not read; action codes 1-5 and 9-13
    }
    img.w32(sub + 8 + 8 * slot,
            command(img, kSetStateSlots, kSlotSecond[slot] << 24 | kSlotFirst[slot] << 16 | (1u << slot) << 8));
    img.w32(sub + 12 + 8 * slot, table);
  }
  img.w32(sub + 24, kScriptEnd);  // back to the road's wait
  img.w32(road + kRoadTest + 0, command(img, kSubScriptCall, kAlways << 8));
  img.w32(road + kRoadTest + 4, sub);
}

}  // namespace demo
