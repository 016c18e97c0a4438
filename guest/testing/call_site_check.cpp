// The call-site check of guest/testing/call_site_check.h.
#include "guest/testing/call_site_check.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "guest/testing/call_sites.h"

namespace call_site_check {

u64 compared = 0, wrong = 0;

namespace {

// The table by caller and callee, then site.
const std::vector<call_sites::site>& by_pair() {
  static const std::vector<call_sites::site> rows = [] {
    std::vector<call_sites::site> v(call_sites::kSites, call_sites::kSites + call_sites::kSitesCount);
    std::sort(v.begin(), v.end(), [](const call_sites::site& a, const call_sites::site& b) {
      return std::tie(a.caller, a.callee, a.at) < std::tie(b.caller, b.callee, b.at);
    });
    return v;
  }();
  return rows;
}

// The row the table gives for the call at `at`, or null.
const call_sites::site* at_site(u32 at) {
  const call_sites::site* b = call_sites::kSites;
  const call_sites::site* e = b + call_sites::kSitesCount;
  const call_sites::site* it = std::lower_bound(b, e, at, [](const call_sites::site& s, u32 a) { return s.at < a; });
  return it != e && it->at == at ? it : nullptr;
}

// The sites the table gives for calls of `callee` by `caller` (a site 0
// first: the descriptions give only some of them).
std::vector<u32> sites_of(u32 caller, u32 callee) {
  const std::vector<call_sites::site>& rows = by_pair();
  auto it = std::lower_bound(
      rows.begin(), rows.end(), std::make_pair(caller, callee),
      [](const call_sites::site& s, const std::pair<u32, u32>& k) { return std::make_pair(s.caller, s.callee) < k; });
  std::vector<u32> v;
  for (; it != rows.end() && it->caller == caller && it->callee == callee; ++it) v.push_back(it->at);
  return v;
}

}  // namespace

std::string seen(u32 caller, u32 range, u32 callee, u32 site) {
  std::vector<u32> given = sites_of(caller, callee);
  if (given.empty() && range != caller) given = sites_of(range, callee);
  const call_sites::site* here = at_site(site);
  const bool own = here && (here->caller == caller || here->caller == range);
  if (given.empty() && !own) return {};
  // A site the descriptions give for a call without naming what it calls,
  // or a call whose site they do not give where they give only some of the
  // sites of its pair: nothing to compare.
  if (own && here->callee == 0) return {};
  const bool partial = !given.empty() && given.front() == 0;
  if (partial && !own) return {};
  ++compared;
  if (own && here->callee == callee) return {};
  ++wrong;
  char line[200];
  if (own) {
    std::snprintf(line, sizeof line, "the call at %08X goes to %08X, where its description calls %08X", site, callee,
                  here->callee);
    return line;
  }
  std::string list;
  for (const u32 s : given) {
    char a[12];
    std::snprintf(a, sizeof a, "%s%08X", list.empty() ? "" : ", ", s);
    list += a;
  }
  std::snprintf(line, sizeof line, "calls %08X from %08X; its description gives the site%s ", callee, site,
                given.size() > 1 ? "s" : "");
  return line + list;
}

}  // namespace call_site_check
