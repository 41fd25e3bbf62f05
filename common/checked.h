// What a check gives back: the value the caller goes on with, or the reason
// it can't be had. The caller computes from the value the check returns, so
// nothing is worked out once to be checked and again to be used.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qv {

// Why a file, a value or a distribution can't be used: the message, word for
// word, as the user reads it or as the caller puts it after naming the file
// (and the line) it is about; and the line of the file it is about (0 when
// it is about no one line).
struct Refusal {
  std::string message;
  int line = 0;

  bool operator==(const Refusal&) const = default;
};

// A value of type T, or why there is none. Why is a Refusal wherever the
// check can word the message itself; a program whose messages name what only
// its dialogue knows (the file the rows came from) refuses with its own
// reason code and words it there.
template <class T, class Why = Refusal>
class [[nodiscard]] Checked {
 public:
  Checked(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  Checked(Why why) : held_(std::in_place_index<1>, std::move(why)) {}

  bool ok() const { return held_.index() == 0; }
  bool has_value() const { return ok(); }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& operator*() & { return std::get<0>(held_); }
  const T& operator*() const& { return std::get<0>(held_); }
  T&& operator*() && { return std::get<0>(std::move(held_)); }
  T* operator->() { return &std::get<0>(held_); }
  const T* operator->() const { return &std::get<0>(held_); }

  // The value, or otherwise when there is none.
  T value_or(T otherwise) const { return ok() ? std::get<0>(held_) : std::move(otherwise); }

  // Why there is no value; only when !ok().
  const Why& refusal() const { return std::get<1>(held_); }

 private:
  std::variant<T, Why> held_;
};

// A check that has nothing to hand on: passed, or why not.
template <class Why>
class [[nodiscard]] Checked<void, Why> {
 public:
  Checked() = default;
  Checked(Why why) : why_(std::move(why)) {}

  bool ok() const { return !why_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Why& refusal() const { return *why_; }

 private:
  std::optional<Why> why_;
};

// The passed check, for a function returning Checked<void>.
inline Checked<void> passed() { return {}; }

}  // namespace qv
