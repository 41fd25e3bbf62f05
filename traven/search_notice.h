// The "RUNNING, Please Wait" notice that blinks on the current screen line
// while a search runs.
#pragma once

#include <cstdint>
#include <functional>

#include "common/console.h"

namespace traven {

// Up to this many evaluated compositions the notice goes on at the 1st of
// every 20 and off at the 11th, record for record; beyond, it blinks a few
// times a second (a large search would otherwise write billions of records).
constexpr std::int64_t kNoticeExactCount = 100000;

class RunningNotice {
 public:
  // Seconds on a steady clock; tests pass their own.
  using Clock = std::function<double()>;
  explicit RunningNotice(qv::Console& con, Clock clock = {});

  // The search has evaluated this many compositions so far.
  void advance(std::int64_t evaluated);
  // The search is done: the line is blanked once more.
  void finish();

 private:
  void show(bool on);

  qv::Console& con_;
  Clock clock_;
  std::int64_t counted_ = 0;
  bool on_ = false;
  double last_shown_ = 0;
};

}  // namespace traven
