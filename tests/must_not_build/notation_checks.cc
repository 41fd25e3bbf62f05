// Records whose notation doesn't fit their values or variables: compiled
// once for each CASE, every case but 0 must stop the build, with the check
// that refuses it named in the diagnostic. Case 0 holds the records that
// must build: formats of each kind that fit.
#include <string>

#include "common/fields.h"

namespace {

[[maybe_unused]] void records_of_case() {
  [[maybe_unused]] const std::string line = "    12   0.74170";
  [[maybe_unused]] std::string label;
  [[maybe_unused]] int count = 0;
  [[maybe_unused]] float ssa = 0;
  [[maybe_unused]] double zrx = 0;
#if CASE == 0
  // An integer read as a real, fewer variables than fields, texts passed
  // over by their length, groups and repeats.
  qv::read_record(line, "I5,20X,F10.3,4X,F5.3", count, ssa);
  qv::read_record(line, "F5.0", ssa);
  qv::read_record(line, "\"SSA= \",F8.5,2(1X,E12.5)", ssa, zrx);
  qv::read_record(line, "A12,15X,F8.5", label, ssa);
  (void)qv::record("A12,\" SSA= \",F8.5,I5", "ZV TEST", ssa, count);
  (void)qv::records("/,\" Enter : \",\\");
  constexpr auto spans = qv::field_spans<2>("10X,F10.0,3X,F8.2");
  static_assert(spans[1].first == 23 && spans[1].width == 8);
#elif CASE == 1
  qv::read_record(line, "F8.5", label);  // a number read into a text
#elif CASE == 2
  qv::read_record(line, "F5.1", count);  // an int read by a real field
#elif CASE == 3
  qv::read_record(line, "I5", count, ssa);  // more variables than fields
#elif CASE == 4
  qv::read_record(line, "I5/F8.5", count, ssa);  // a reading format of two records
#elif CASE == 5
  qv::read_record(line, "F8", ssa);  // a real field without its decimals
#elif CASE == 6
  qv::read_record(line, "2(F8.5,1X", ssa);  // an open group
#elif CASE == 7
  (void)qv::record("I5", "text");  // a text written into an I field
#elif CASE == 8
  (void)qv::records("\" Enter : \",\\,I5", count);  // a prompt that is not the last record
#elif CASE == 9
  constexpr auto spans = qv::field_spans<3>("10X,F10.0,3X,F8.2");  // fewer fields than spans
#elif CASE == 10
  constexpr auto spans = qv::field_spans<2>("A,F8.2");  // a field without columns
#endif
}

}  // namespace
