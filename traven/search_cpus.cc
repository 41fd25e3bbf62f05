/*
 * Works out a thread count by taking the CPUs in the process's affinity mask and capping them with
 * the tightest CPU quota on its control groups. The process's group paths come from
 * /proc/self/cgroup; each path is walked up to its root, and the text of the quota files found
 * there is parsed into a CpuQuota. An empty optional means no limit is known, so a file that can't
 * be read or parsed drops out of the comparison instead of stopping the search.
 */
#include "traven/search_cpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace traven {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The whole trimmed text has to be one number: "100000\n" gives 100000, while "max", "12x", an
// empty text or a value beyond 64 bits gives nullopt.
std::optional<std::int64_t> whole(std::string_view s) {
  s = trim(s);
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::string> read_text(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// With 150000/100000 against 50000/20000 the products are 3e9 and 5e9, so the first (1.5 CPUs
// against 2.5) is kept. The comparison holds only for periods above 0, which both parsers check.
std::optional<CpuQuota> tighter(std::optional<CpuQuota> a, std::optional<CpuQuota> b) {
  if (!a) return b;
  if (!b) return a;
  // a.quota/a.period < b.quota/b.period, without division.
  return a->quota_us * b->period_us <= b->quota_us * a->period_us ? a : b;
}

// The quota of this process's control group and of the groups above it
// (the tightest applies), for the hierarchy mounted at root: v2 when
// version2, else v1's cpu controller.
std::optional<CpuQuota> group_quota(const std::string& root, std::string path, bool version2) {
  std::optional<CpuQuota> best;
  for (;;) {
    const std::string dir = root + (path == "/" ? "" : path);
    if (version2) {
      if (auto text = read_text(dir + "/cpu.max")) best = tighter(best, quota_from_cpu_max(*text));
    } else {
      auto q = read_text(dir + "/cpu.cfs_quota_us");
      auto p = read_text(dir + "/cpu.cfs_period_us");
      if (q && p) best = tighter(best, quota_from_cfs(*q, *p));
    }
    // Tested after the read, so the mount's own directory is looked at too: "/a/b" reads /a/b,
    // then /a, then the root.
    if (path.empty() || path == "/") break;
    const size_t slash = path.rfind('/');
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
  return best;
}

std::optional<CpuQuota> process_quota() {
  std::optional<CpuQuota> best;
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    // hierarchy-id:controllers:path
    const size_t a = line.find(':');
    const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1);
    const std::string path = line.substr(b + 1);
    // The v2 hierarchy's line has no controllers, as in "0::/path"; v1 lines name theirs.
    if (controllers.empty()) {
      best = tighter(best, group_quota("/sys/fs/cgroup", path, true));
    } else {
      std::stringstream names(controllers);
      for (std::string name; std::getline(names, name, ',');) {
        // Whole names are compared, so "cpuset" and "cpuacct" don't match.
        if (name != "cpu") continue;
        for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpuacct,cpu"})
          best = tighter(best, group_quota(mount, path, false));
      }
    }
  }
  return best;
}

}  // namespace

int worker_count(int affinity_cpus, std::optional<CpuQuota> quota) {
  std::int64_t count = affinity_cpus > 0 ? affinity_cpus : 1;
  // Both parts must be above 0 before the division. 250000/100000 allows 2 workers; 50000/100000
  // rounds down to 0 and is raised to 1.
  if (quota && quota->quota_us > 0 && quota->period_us > 0)
    count = std::min(count, std::max<std::int64_t>(1, quota->quota_us / quota->period_us));
  return static_cast<int>(std::max<std::int64_t>(1, count));
}

std::optional<CpuQuota> quota_from_cpu_max(std::string_view text) {
  text = trim(text);
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const auto quota = whole(text.substr(0, blank));  // "max": no quota
  const auto period = whole(text.substr(blank + 1));
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return CpuQuota{*quota, *period};
}

std::optional<CpuQuota> quota_from_cfs(std::string_view quota_text, std::string_view period_text) {
  const auto quota = whole(quota_text);
  const auto period = whole(period_text);
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return CpuQuota{*quota, *period};
}

int usable_cpus() {
  int affinity = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) affinity = CPU_COUNT(&set);
  // hardware_concurrency may itself return 0, which worker_count turns into 1.
  if (affinity <= 0) affinity = static_cast<int>(std::thread::hardware_concurrency());
  return worker_count(affinity, process_quota());
}

}  // namespace traven
