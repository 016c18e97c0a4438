// Guest data of the small routines that post and read the game's mailbox
// words: the request halfword of a record, the two game-state words whose
// bits the setters raise, the model tables of the threshold swaps and the
// routines of other parts of the program they hand on to.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/part_tracks/part_tracks.h"
#include "guest/program_addresses.h"

namespace state_mailboxes {

using namespace object_record;  // the object record's shared layout

// ---- record fields ------------------------------------------------------------------------------
// MAILBOX_FIRST_RUN and PLAYER_CHOICE: views of the layout.
constexpr u16 kRequestFlag = 0x8000;
constexpr u16 kRequestValue = 0x7FFF;

// ---- game-state words ----------------------------------------------------------------------------
using prog::kGameState;
using prog::kStateFields;
using prog::kPartCommandWord;
constexpr u32 kStopBit = 0x00800000u;  // bit 23 of kPartCommandWord

// ---- program data: the models a threshold swap puts in place ----------------------------------------
constexpr u32 kSwapTableA = 0x80240240u;  // u16 per model 5643 .. 5660
constexpr u32 kSwapTableB = 0x80240268u;  // u16 per model 6060 .. 6075
constexpr u32 kSwapFirstA = 5643, kSwapCountA = 18;
constexpr u32 kSwapFirstB = 6060, kSwapCountB = 16;

// ---- routines of other parts of the program ------------------------------------------------------------
using part_tracks::kPartRoutine;  // (part): the key-framed part step and draw
using prog::kOfferEvent67;

}  // namespace state_mailboxes
