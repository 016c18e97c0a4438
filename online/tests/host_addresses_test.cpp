// The host's page lists the machine's own IPv4 addresses from its network
// interfaces, whatever the host name is said to be. The test runs in
// network, mount and host-name namespaces of its own: two pairs of virtual
// links with addresses of its choosing (nothing is sent on them), and a
// hosts file of its own at /etc/hosts that names the host at 127.0.1.1 only,
// as a fresh Debian install does. Read from the host name, that gives no
// address at all.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/testing/own_etc.h"
#include "core/testing/shell_run.h"
#include "net/sock.h"
#include "online/tests/session_fixture.h"

using namespace sessiontest;

namespace {

bool write_file(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return ok;
}

// Network and host-name namespaces of the process's own (as root at once,
// otherwise inside a user namespace where the user is root), the hosts file
// in place (core/testing/own_etc.h) and the host name set, and the links
// made. "" when done, else why not.
std::string own_machine() {
  const int all = CLONE_NEWNET | CLONE_NEWUTS;
  if (unshare(all) != 0) {
    const int first = errno;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | all) != 0)
      return std::string("the system lets this test make no namespaces of its own (") + std::strerror(first) +
             "; in a user namespace: " + std::strerror(errno) + ")";
    if (!write_file("/proc/self/setgroups", "deny") ||
        !write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
      return std::string("cannot map the user in its own user namespace (") + std::strerror(errno) + ")";
  }
  const std::string why = own_etc_files({{"hosts", "127.0.0.1 localhost\n127.0.1.1 vdl-host\n"}});
  if (!why.empty()) return "cannot put a hosts file of its own in place: " + why;
  if (sethostname("vdl-host", 8) != 0) return std::string("cannot name the host (") + std::strerror(errno) + ")";
  // vdl0 and vdl2 (the peers) come before vdl1 and vdl3 in the system's
  // order; the second pair stays down.
  const char* const steps[] = {
      "ip link set lo up",
      "ip link add vdl1 type veth peer name vdl0",
      "ip link add vdl3 type veth peer name vdl2",
      "ip link set vdl0 up",
      "ip link set vdl1 up",
      "ip addr add 100.64.0.5/10 dev vdl0",
      "ip addr add 10.77.0.1/24 dev vdl1",
      "ip addr add 192.168.50.1/24 dev vdl2",
      "ip addr add 10.9.9.9/24 dev vdl3",
  };
  for (const char* s : steps)
    if (shell_run(std::string(s) + " 2>&1") != 0) return std::string("'") + s + "' failed";
  return "";
}

std::string g_why_not = "not set up";

class HostAddresses : public SessionTest {
 protected:
  // Once per process, while it has a single thread.
  static void SetUpTestSuite() {
    static const std::string why_not = own_machine();
    g_why_not = why_not;
  }
  void SetUp() override {
    if (!g_why_not.empty()) GTEST_SKIP() << g_why_not;
    SessionTest::SetUp();
    start_online("ME", 1);
    online_address_source(nullptr);
  }
  void TearDown() override {
    if (!g_why_not.empty()) return;
    online_address_source(no_addresses);
    SessionTest::TearDown();
  }
  // Hosting on the local network: what the host's page lists.
  static std::vector<std::string> page(std::vector<int>* vpn) {
    leave();
    vdl_online_host_lan();
    online_view v;
    vdl_online_get_view(&v);
    EXPECT_EQ(v.state, ONLINE_VIEW_HOSTING);
    std::vector<std::string> listed;
    for (int i = 0; i < v.addr_count; ++i) {
      listed.push_back(v.addr[i]);
      vpn->push_back(v.addr_vpn[i]);
    }
    return listed;
  }
  static void change(const char* how, const char* address, const char* link) {
    ASSERT_EQ(shell_run(std::string("ip addr ") + how + " " + address + " dev " + link + " 2>&1"), 0) << address;
  }
};

using List = std::vector<std::string>;

// The hosts file names the host at 127.0.1.1 only; the page lists the
// links' addresses all the same, the local-network one first although the
// system lists it second, and none of the link that is down.
TEST_F(HostAddresses, TheHostsPageListsTheInterfacesAddressesLanFirst) {
  std::vector<int> vpn;
  EXPECT_EQ(page(&vpn), (List{"10.77.0.1", "100.64.0.5"}));
  EXPECT_EQ(vpn, (std::vector<int>{0, 1}));
}

// Both sides of each local-network range's edges, link-local and loopback
// addresses (dropped) and a link that is down: the local-network ones come
// first, then the rest, each in the system's order (link by link, each
// link's in the order they were added); the page shows the first three.
TEST_F(HostAddresses, LanRangesComeFirstAndThePageShowsThree) {
  const struct {
    const char* address;
    const char* link;
  } added[] = {{"172.15.255.1/24", "vdl0"}, {"172.16.0.1/24", "vdl0"},  {"169.254.7.7/16", "vdl0"},
               {"192.169.0.1/24", "vdl0"},  {"9.255.255.1/24", "vdl0"}, {"172.31.255.254/24", "vdl1"},
               {"172.32.0.1/24", "vdl1"},   {"192.168.0.9/24", "vdl1"}, {"11.0.0.1/24", "vdl1"},
               {"127.0.1.1/8", "lo"}};
  for (const auto& a : added) change("add", a.address, a.link);
  char out[16][20];
  const int n = sock_own_ipv4(out, 16);
  const List all(out, out + n);
  EXPECT_EQ(all, (List{"172.16.0.1", "10.77.0.1", "172.31.255.254", "192.168.0.9", "100.64.0.5", "172.15.255.1",
                       "192.169.0.1", "9.255.255.1", "172.32.0.1", "11.0.0.1"}));
  EXPECT_EQ(sock_own_ipv4(out, 0), 0);
  std::vector<int> vpn;
  EXPECT_EQ(page(&vpn), (List{"172.16.0.1", "10.77.0.1", "172.31.255.254"}));
  EXPECT_EQ(vpn, (std::vector<int>{0, 0, 0}));
  for (const auto& a : added) change("del", a.address, a.link);
}

}  // namespace
