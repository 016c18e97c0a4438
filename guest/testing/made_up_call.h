// A made-up call of a routine the charge check measures, for the check's own
// tests: its path run by a function with the vocabulary, and the faults the
// check finds as it returns.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/registry.h"
#include "guest/testing/charge_check.h"

namespace made_up_call {

// The faults of a call of `start`, entered at its start, that runs `path`
// and returns.
inline std::vector<std::string> faults_of(u32 start, const std::function<void()>& path) {
  charge_check::faults.clear();
  charge_check::reported.clear();
  const kq_routine* r = kq_routine_at(start);
  EXPECT_TRUE(r && r->start == start);
  if (!r) return {"no routine"};
  kq_pc = start;
  charge_check::call_entered(r, start);
  path();
  charge_check::call_left();
  std::vector<std::string> f = charge_check::faults;
  charge_check::faults.clear();
  charge_check::reported.clear();
  return f;
}

// No fault where `fault` is null, else a first fault that tells it.
inline void expect_fault(const std::vector<std::string>& f, const char* fault) {
  if (!fault) {
    EXPECT_TRUE(f.empty()) << f[0];
    return;
  }
  ASSERT_FALSE(f.empty());
  EXPECT_NE(f[0].find(fault), std::string::npos) << f[0];
}

}  // namespace made_up_call
