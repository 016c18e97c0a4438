// The topic table of guest/README.md against the guest sources: every topic
// folder has its row, every row names a folder, and each row's address ranges
// are the runs of the folder's GUEST_ROUTINE registrations in address order
// (a run ends where a routine of another folder comes between).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders under guest/ that hold no topic: the tests' fixture and the checks
// over every routine.
const std::set<std::string> kNotTopics = {"testing", "tests"};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct registration {
  uint32_t start, last;
  std::string folder;
};

std::vector<registration> registrations(const fs::path& root) {
  std::vector<registration> out;
  const std::regex reg(R"(GUEST_ROUTINE\(\s*([0-9A-Fa-f]{8})\s*,\s*([0-9A-Fa-f]{8}))");
  for (const auto& top : fs::directory_iterator(root)) {
    if (!top.is_directory()) continue;
    const std::string folder = top.path().filename().string();
    for (const auto& e : fs::recursive_directory_iterator(top.path())) {
      if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
      if (e.path().string().find("/tests/") != std::string::npos) continue;
      const std::string text = read_file(e.path());
      for (std::sregex_iterator m(text.begin(), text.end(), reg), end; m != end; ++m)
        out.push_back({uint32_t(std::stoul((*m)[1].str(), nullptr, 16)),
                       uint32_t(std::stoul((*m)[2].str(), nullptr, 16)), folder});
    }
  }
  std::sort(out.begin(), out.end(), [](const registration& a, const registration& b) { return a.start < b.start; });
  return out;
}

// The runs of one folder's routines in the address order of all routines.
std::string runs_of(const std::vector<registration>& all, const std::string& folder) {
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  bool open = false, broken = false;
  for (const registration& r : all) {
    if (r.folder != folder) {
      broken = open;
      continue;
    }
    if (open && !broken) {
      runs.back().second = std::max(runs.back().second, r.last);
    } else {
      runs.push_back({r.start, r.last});
      open = true;
    }
    broken = false;
  }
  if (runs.empty()) return "—";
  std::string s;
  for (const auto& [a, b] : runs) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%08X-%08X", s.empty() ? "" : ", ", unsigned(a), unsigned(b));
    s += buf;
  }
  return s;
}

std::map<std::string, std::string> table_rows(const std::string& readme) {
  std::map<std::string, std::string> rows;
  const std::regex row(R"(^\| `([a-z0-9_]+)` \| [^|]* \| ([^|]*) \|$)");
  std::istringstream in(readme);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, row)) rows[m[1].str()] = m[2].str();
  }
  return rows;
}

TEST(TopicTable, EveryTopicFolderHasItsRowWithItsRegistrationRuns) {
  const fs::path root = VDL_GUEST_SOURCES;
  const std::map<std::string, std::string> rows = table_rows(read_file(root / "README.md"));
  ASSERT_GT(rows.size(), 100u) << "the table of guest/README.md was not found";
  const std::vector<registration> all = registrations(root);

  std::set<std::string> folders;
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory() && !kNotTopics.count(e.path().filename().string()))
      folders.insert(e.path().filename().string());

  for (const std::string& f : folders) {
    const auto it = rows.find(f);
    if (it == rows.end()) {
      ADD_FAILURE() << "guest/" << f << "/ has no row in the topic table of guest/README.md";
      continue;
    }
    EXPECT_EQ(it->second, runs_of(all, f)) << "address ranges of guest/" << f << "/";
  }
  for (const auto& [name, ranges] : rows)
    EXPECT_TRUE(folders.count(name)) << "the topic table names guest/" << name << "/, which is not a topic folder";
}

}  // namespace
