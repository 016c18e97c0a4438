// The program as tests run it whole: the same start-up and run as `vdl`,
// with two observations added for the test harness. Every guest routine the
// run enters is noted through the registry's resolve hook, and at the
// process exit (whatever ends it) the harness writes into the working
// directory "whole-run.txt" (the count of routines of the RAM program
// entered, then their start addresses) and "whole-run-ram.bin" (the first
// 4 MB of main RAM, where the program keeps its state).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/memory.h"
#include "core/registry.h"
#include "core/registry_hook.h"
#include "core/startup.h"

namespace {

constexpr u32 kRamProgramEnd = 0x80400000u;  // the RAM program's code lies below
std::vector<u32>* entered;
std::vector<u8>* seen;

void note(u32 target) {
  const kq_routine* r = kq_routine_at(target);
  if (!r || r->start < 0x80000000u || r->start >= kRamProgramEnd) return;
  const u32 k = (r->start - 0x80000000u) >> 2;
  if ((*seen)[k]) return;
  (*seen)[k] = 1;
  entered->push_back(r->start);
}

void report() {
  if (std::FILE* f = std::fopen("whole-run.txt", "w")) {
    std::fprintf(f, "%zu routines entered\n", entered->size());
    for (u32 a : *entered) std::fprintf(f, "%08X\n", a);
    std::fclose(f);
  }
  if (std::FILE* f = std::fopen("whole-run-ram.bin", "wb")) {
    std::fwrite(vdl_ram, 1, 0x400000, f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Never freed: the exit handler reads them after main's locals are gone.
  entered = new std::vector<u32>();
  seen = new std::vector<u8>((kRamProgramEnd - 0x80000000u) >> 2, 0);
  kq_resolve_hook = note;
  std::atexit(report);
  return vdl_main(argc, argv);
}
