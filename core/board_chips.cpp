// The board's small chips as the main CPU sees them: the geometry chip's
// status word, K4F6, the priority/depth-cue chip K7B3 and K8W2 (memories
// behind an address port), the link chip's register window and a constant
// status read; plus the renderer's views of K7B3 memory.
#include <cstring>

#include "core/board.h"
#include "core/board_ctl.h"
#include "core/descriptor.h"
#include "core/env.h"
#include "core/irq.h"
#include "core/log.h"
#include "core/runtime.h"
#include "online/link_chip.h"

namespace {

// K7B3 word addresses: region A, region B, SRAM, then the PCZ table; one
// array so that a word address indexes it directly.
constexpr u32 K7B3_SRAM = 0x200000u;
constexpr u32 K7B3_PCZ = 0x220000u;
constexpr u32 K7B3_WORDS = 0x220200u;
// K8W2 word addresses (address AND 0xFFFFF): RAM 0, RAM 1, RAM 2.
constexpr u32 K8W2_WORDS = 0x88000u;

struct k4f6_state {
  u16 addr;
  u32 shift;  // written, never read
  u32 flag;
  u16 ram[65536];
};

struct k7b3_state {
  u16 mem[K7B3_WORDS];
  u32 addr;
  u16 toggle;
};

struct k8w2_state {
  u16 mem[K8W2_WORDS];
  u32 addr;
};

k4f6_state k4f6;
k7b3_state k7b3;
u16 k7b3_bank, k7b3_flags;
k8w2_state k8w2;

int pcz_log_mode = -1;  // "VDL_PCZLOG": -1 not looked up yet

void k7b3_store(u16 value) {
  const u32 a = k7b3.addr;
  if (a < K7B3_WORDS) {
    u16& w = k7b3.mem[a];
    if (a >= K7B3_PCZ && w != value) {
      if (pcz_log_mode < 0) pcz_log_mode = vdl_env_set("VDL_PCZLOG");
      if (pcz_log_mode) vdl_log("[PCZ] frame %u pc %08X: [%03X] %04X -> %04X\n", kq_frame, kq_pc, a & 0x1FFu, w, value);
    }
    w = value;
  }
  ++k7b3.addr;
}

// The K8W2 data port advances the address by one word after every read and
// write: the guest's block routines set the address once and then move a run
// of consecutive words through the port.
u16 k8w2_load() {
  const u32 a = k8w2.addr & 0xFFFFFu;
  ++k8w2.addr;
  return a < K8W2_WORDS ? k8w2.mem[a] : 0xFFFFu;
}

void k8w2_store(u16 value) {
  const u32 a = k8w2.addr & 0xFFFFFu;
  if (a < K8W2_WORDS) k8w2.mem[a] = value;
  ++k8w2.addr;
}

}  // namespace

int vdl_chips_read(u32 phys, int size, u32* value) {
  if (size == 4 && phys == 0x01000028u) {
    *value = 1;  // geometry chip status
    return 1;
  }
  if (size != 2) return 0;
  if (phys >= 0x06400000u && phys <= 0x0640000Fu) {
    if (phys & 1) return 0;
    return vdl_k3j6_read((phys - 0x06400000u) / 2, value);
  }
  switch (phys) {
    case 0x02000000u:
      *value = vdl_game.k4f6_status | (k4f6.flag ? 0x8000u : 0u);
      return 1;
    case 0x02000002u:
      *value = k4f6.addr;
      return 1;
    case 0x02000006u:
      k4f6.flag = 0;
      *value = 0;
      return 1;
    case 0x02000008u:
      *value = k4f6.ram[k4f6.addr];
      return 1;
    case 0x0C000006u:
      *value = 2;
      return 1;  // ready
    case 0x0C000010u:
      *value = k7b3.addr & 0xFFFFu;
      return 1;
    case 0x0C000012u:
      *value = k7b3.addr >> 16;
      return 1;
    case 0x0C000014u:
      *value = k7b3.addr < K7B3_WORDS ? k7b3.mem[k7b3.addr] : 0xFFFFu;
      return 1;
    case 0x0C000018u:
      k7b3.toggle ^= 1;
      *value = k7b3.toggle;
      return 1;
    case 0x0C400000u:
      *value = k8w2_load();
      return 1;
    case 0x0C400004u:
      *value = k8w2.addr >> 16;
      return 1;
    case 0x0C400006u:
      *value = k8w2.addr & 0xFFFFu;
      return 1;
    case 0x0E800000u:
      *value = 3;
      return 1;
    default:
      return 0;
  }
}

int vdl_chips_write(u32 phys, int size, u32 value) {
  if (size != 2) return 0;
  const u16 v = u16(value);
  if (phys >= 0x06400000u && phys <= 0x0640000Fu) {
    if (phys & 1) return 0;
    vdl_k3j6_write((phys - 0x06400000u) / 2, v);
    return 1;
  }
  switch (phys) {
    case 0x02000002u:
      k4f6.addr = v;
      return 1;
    case 0x02000004u:
      k4f6.shift = (k4f6.shift << 16) | v;
      return 1;
    case 0x02000006u:
      k4f6.shift = 0;
      k4f6.flag = 1;
      return 1;
    case 0x02000008u:
      k4f6.ram[k4f6.addr] = v;
      return 1;
    case 0x0200000Eu:
      vdl_irq_set(IRQ_K3P7, 0);
      return 1;
    case 0x0C000000u:
      k7b3_bank = v;
      return 1;
    case 0x0C000004u:
      k7b3_flags = v;
      return 1;
    case 0x0C000010u:
      k7b3.addr = (k7b3.addr & 0xFFFF0000u) | v;
      return 1;
    case 0x0C000012u:
      k7b3.addr = (k7b3.addr & 0xFFFFu) | (u32(v) << 16);
      return 1;
    case 0x0C000014u:
      k7b3_store(v);
      return 1;
    case 0x0C400000u:
      k8w2_store(v);
      return 1;
    case 0x0C400004u:
      k8w2.addr = (k8w2.addr & 0xFFFFu) | (u32(v) << 16);
      return 1;
    case 0x0C400006u:
      k8w2.addr = (k8w2.addr & 0xFFFF0000u) | v;
      return 1;
    default:
      return 0;
  }
}

int vdl_chips_owns(u32 phys) {
  return (phys >= 0x01000028u && phys <= 0x0100002Bu) || (phys >= 0x02000000u && phys <= 0x02000009u) ||
         (phys >= 0x06400000u && phys <= 0x0640000Fu) || (phys >= 0x0C000004u && phys <= 0x0C000019u) ||
         (phys >= 0x0C400000u && phys <= 0x0C400007u) || phys == 0x0E800000u;
}

u16* vdl_k7b3_sram() { return k7b3.mem + K7B3_SRAM; }
u16* vdl_k7b3_pcz() { return k7b3.mem + K7B3_PCZ; }
u16* vdl_k7b3_pcz_live() { return k7b3.mem + K7B3_PCZ + ((k7b3_bank & 4) ? 256 : 0); }
int vdl_k7b3_cz_on() { return k7b3_flags & 1; }

void vdl_board_reset() {
  std::memset(&k4f6, 0, sizeof k4f6);
  std::memset(&k7b3, 0, sizeof k7b3);
  std::memset(&k8w2, 0, sizeof k8w2);
  k7b3_bank = k7b3_flags = 0;
  vdl_ctl_reset();
}
