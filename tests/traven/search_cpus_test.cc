// How many workers a search starts, from the CPUs it may run on and a
// control group's CPU quota.
#include <gtest/gtest.h>

#include <sched.h>

#include <optional>

#include "traven/search_cpus.h"

namespace traven {
namespace {

TEST(SearchWorkers, FewestOfAffinityAndQuota) {
  struct Case {
    int affinity;
    std::optional<CpuQuota> quota;
    int workers;
  };
  const Case cases[] = {
      {2, std::nullopt, 2},                 // taskset -c 0,1 on a larger machine
      {15, std::nullopt, 15},
      {15, CpuQuota{200000, 100000}, 2},    // a container limited to 2 CPUs
      {15, CpuQuota{150000, 100000}, 1},    // 1.5 CPUs: whole CPUs only
      {15, CpuQuota{50000, 100000}, 1},     // half a CPU still runs one worker
      {4, CpuQuota{800000, 100000}, 4},     // a quota above the affinity
      {0, std::nullopt, 1},                 // affinity unknown
      {-1, CpuQuota{300000, 100000}, 1},
      {8, CpuQuota{0, 100000}, 8},          // no quota in effect
      {8, CpuQuota{100000, 0}, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(worker_count(c.affinity, c.quota), c.workers)
        << c.affinity << " CPUs, quota " << (c.quota ? c.quota->quota_us : -1) << "/"
        << (c.quota ? c.quota->period_us : -1);
}

TEST(SearchWorkers, QuotaFilesOfBothControlGroupVersions) {
  const auto v2 = quota_from_cpu_max("200000 100000\n");
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->quota_us, 200000);
  EXPECT_EQ(v2->period_us, 100000);
  EXPECT_FALSE(quota_from_cpu_max("max 100000\n"));
  EXPECT_FALSE(quota_from_cpu_max(""));
  const auto v1 = quota_from_cfs("350000\n", "100000\n");
  ASSERT_TRUE(v1);
  EXPECT_EQ(worker_count(15, v1), 3);
  EXPECT_FALSE(quota_from_cfs("-1\n", "100000\n"));
}

TEST(SearchWorkers, ThisProcessRunsAtLeastOne) {
  const int workers = usable_cpus();
  EXPECT_GE(workers, 1);
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_LE(workers, CPU_COUNT(&set));
}

}  // namespace
}  // namespace traven
