// The field reader: a line read by the QV header and count-line formats and
// in free form. Every number it accepts is finite and is written back in
// the suite's F and E forms in a way that reads back.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/fields.h"
#include "tests/fuzz/harness.h"

namespace {

void written_form_reads_back(double v) {
  if (!std::isfinite(v)) {
    std::fprintf(stderr, "a number read as %g\n", v);
    std::abort();
  }
  for (const std::string& written : {qv::format_e(v, 15, 8, 'D'), qv::format_e(v, 12, 5), qv::format_e(v, 10, 3)}) {
    qv_fuzz::expect_numbers("E field", written);
    double back = 0;
    if (!qv::parse_number(written, back) || !std::isfinite(back)) {
      std::fprintf(stderr, "%.17g is written as \"%s\", which does not read back\n", v, written.c_str());
      std::abort();
    }
  }
  const std::string fixed = qv::format_f(v, 10, 3);
  double back = 0;
  if (fixed.find('*') == std::string::npos && !qv::parse_number(fixed, back)) {
    std::fprintf(stderr, "%.17g is written as \"%s\", which does not read back\n", v, fixed.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line = qv_fuzz::as_text(data, size);
  std::string label;
  float ssa = 0, sf = 0;
  double zrx = 0, sum = 0;
  if (!qv::read_record(line, "A12,15X,F8.5,7X,E12.5,6X,F5.2", label, ssa, zrx, sf)) {
    written_form_reads_back(ssa);
    written_form_reads_back(zrx);
    written_form_reads_back(sf);
  }
  int count = 0;
  float dl = 0, ds = 0, n = 0;
  if (!qv::read_record(line, "I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8", count, dl, ds, n, sum)) {
    written_form_reads_back(dl);
    written_form_reads_back(sum);
  }
  for (std::string_view token : qv::free_form_tokens(line)) {
    double d = 0;
    float f = 0;
    if (qv::parse_number(token, d)) written_form_reads_back(d);
    if (qv::parse_number(token, f)) written_form_reads_back(f);
    int i = 0;
    (void)qv::parse_integer(token, i);
  }
  return 0;
}
