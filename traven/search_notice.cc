/*
 * Turns the search's running count into blinking records on the console line: advance works out
 * which on and off switches the count has passed, writes each one up to kNoticeExactCount, then
 * toggles by the clock instead.
 */
#include "traven/search_notice.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

namespace traven {

namespace {

constexpr std::string_view kNoticeOn = "\"+ RUNNING, Please Wait\"";
constexpr std::string_view kNoticeOff = "\"+                     \"";  // "+" and 21 blanks

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RunningNotice::RunningNotice(qv::Console& con, Clock clock)
    : con_(con), clock_(clock ? std::move(clock) : Clock(steady_seconds)) {}

void RunningNotice::show(bool on) {
  con_.put(on ? qv::record(kNoticeOn) : qv::record(kNoticeOff));
  on_ = on;
}

void RunningNotice::advance(std::int64_t evaluated) {
  // Record for record: on at counts 1, 21, 41, ..., off at 11, 31, ...
  const std::int64_t exact_end = std::min(evaluated, kNoticeExactCount);
  while (counted_ < exact_end) {
    const std::int64_t phase = counted_ % 20;  // the last count's place in its cycle of 20, 0 for 20
    // Jumps straight to the next switch: from 0 to 1 (on), from 1 to 11 (off), from 11 to 21 (on
    // again).
    const std::int64_t next = counted_ + (phase < 1 ? 1 - phase : phase < 11 ? 11 - phase : 21 - phase);
    if (next > exact_end) {
      counted_ = exact_end;
      break;
    }
    counted_ = next;
    show(next % 20 == 1);
    last_shown_ = clock_();
  }
  // The loop has brought counted_ to kNoticeExactCount by now, so a count that has not grown
  // writes nothing.
  if (evaluated > counted_ && evaluated > kNoticeExactCount) {
    const double now = clock_();
    if (now - last_shown_ >= 0.25) {
      show(!on_);
      last_shown_ = now;
    }
    counted_ = evaluated;
  }
}

void RunningNotice::finish() { show(false); }

}  // namespace traven
