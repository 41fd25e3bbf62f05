/*
 * Runs the workers on their own threads while the calling thread waits and reports, so progress is
 * called from that one thread alone.
 */
#include "traven/search_pool.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace traven {

void run_worker_threads(int threads, const std::function<void(int)>& work,
                        const std::function<std::int64_t()>& done, const ProgressFn& progress) {
  std::mutex mutex;
  std::condition_variable finished;
  int running = threads;
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) {
    pool.emplace_back([&, i] {
      work(i);
      std::lock_guard<std::mutex> lock(mutex);
      if (--running == 0) finished.notify_all();
    });
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    std::int64_t shown = -1;
    while (running > 0) {
      // Waiting releases the mutex, which a worker needs to count itself out.
      finished.wait_for(lock, std::chrono::milliseconds(40));
      if (progress) {
        const std::int64_t now = done();
        if (now != shown && running > 0) {
          shown = now;
          // Released so that a slow progress call holds up no worker; a finish signalled meanwhile
          // is not lost, as the loop tests running again.
          lock.unlock();
          progress(now);
          lock.lock();
        }
      }
    }
  }
  for (std::thread& t : pool) t.join();
}

}  // namespace traven
