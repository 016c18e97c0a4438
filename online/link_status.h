// The link's health for the online menu and the online test script: the
// link chip's counters beside the guest's own link words.
#pragma once
#include "core/types.h"

// Health of the link, filled by vdl_link_get_status; the counters run from
// program start and are never cleared.
struct link_status {
  u8 enabled;
  u8 guest_link;    // guest link-state byte (0x802F3502) non-zero
  u16 lag;          // guest halfword 0x802F3504
  u16 state;        // guest halfword 0x802CEDDC
  u32 tx;           // packets the guest completed, repeats included
  u32 rx;           // packets delivered into link RAM
  u32 dropped;      // packets dropped from the receive queue for room
  u32 bad;          // partner frames with a malformed packet area
  u32 unframeable;  // reserved, always 0
  u32 game_errors;  // sum of the guest halfwords 0x802CEDE2/E4/E8
  u32 skipped;      // partner packet ids missed
};

void vdl_link_get_status(link_status* s);
