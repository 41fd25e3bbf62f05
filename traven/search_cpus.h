// How many worker threads a search starts: as many as the CPUs the process
// may run on, and no more than a CPU quota of its control group allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace traven {

// A control group's CPU quota: quota microseconds of CPU time every period
// microseconds (so quota/period CPUs).
struct CpuQuota {
  std::int64_t quota_us = 0;
  std::int64_t period_us = 0;
};

// The worker count for affinity_cpus CPUs to run on (0 or less when
// unknown) and an optional quota: the smaller of the two, whole CPUs of the
// quota rounded down, at least 1.
int worker_count(int affinity_cpus, std::optional<CpuQuota> quota);

// The quota in a cgroup v2 cpu.max file ("max 100000" when none is set).
std::optional<CpuQuota> quota_from_cpu_max(std::string_view text);
// The quota in cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us files
// (a quota of -1 when none is set).
std::optional<CpuQuota> quota_from_cfs(std::string_view quota_text, std::string_view period_text);

// The worker count for this process: sched_getaffinity and the quota of its
// control group (v2 or v1), read now.
int usable_cpus();

}  // namespace traven
