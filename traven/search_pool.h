// The worker threads of a search and the progress shown while they run.
#pragma once

#include <cstdint>
#include <functional>

#include "traven/search.h"

namespace traven {

// Runs work(i) on threads i = 0..threads-1 and, while any of them runs,
// hands progress the count done() gives whenever it has changed since it
// was last shown, looking every 40 ms; returns when all have ended.
void run_worker_threads(int threads, const std::function<void(int)>& work,
                        const std::function<std::int64_t()>& done, const ProgressFn& progress);

}  // namespace traven
