// The count line of a fitted QV data file: the row count followed by the
// fitted DL, Ds and n of the Z-V distribution and the sum of squares,
//   I5,"       LEAST SQS DL=",F10.3," Ds=",<Ds field>," n=",F6.4," SUM SQS=",D15.8
// FITRON writes it; ZRX reads it and copies it into its output file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/fields.h"

namespace qv {

// The smallest Ds the five columns of the Ds field (40-44) hold with two
// significant digits ("10E-9").
constexpr double kMinWrittenDs_um = 1.0e-8;

// The Ds field, five columns: F5.3 from 0.1 um up; below that an exponent
// form without a decimal point and with two significant digits ("35E-5" for
// 3.5E-4 um), which the suite's readers take as it stands. A Ds below 1E-8
// um is written as 1E-8 ("10E-9"); a Ds of 0 or below (no fit) as 0.000.
std::string ds_field(double ds_um);

// The notation of the whole count line as it is written, the Ds field given
// as its five characters. Readers that keep the Ds field's text take its
// columns from it.
inline constexpr std::string_view kFittedCountLineFormat =
    "I5,\"       LEAST SQS DL=\",F10.3,\" Ds=\",A5,\" n=\",F6.4,\" SUM SQS=\",D15.8";

// The whole count line, 77 columns. A Ds field given as text (five columns
// copied from another count line) is written as it stands unless blank.
std::string fitted_count_line(int count, double dl_um, double ds_um, double n, double sum_of_squares,
                              std::string_view ds_text = {});

// The count line's fitted values as a reader takes them
// (I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8; blank fields read as 0). DL, Ds
// and n are read straight into Real: float where a 4-byte variable takes
// them (ZRX, FITRON's check of what it writes), double where the file's
// digits are kept whole (the whole-table reader).
template <class Real>
struct FittedValues {
  Real dl_um = 0;
  Real ds_um = 0;
  Real n = 0;
  double sum_of_squares = 0;
  int count = 0;  // the row count at the line's start
};

// Whether the fit's fields are read from any count line, or only from one
// that says "LEAST SQS" (FITRON's mark of a fit).
enum class FitMark {
  NotNeeded,  // the fields are read by their columns whatever the line says
  Needed,     // a line without the mark carries no fit: all 0, never refused
};

// Reads the count line's fitted values into out; the first field that holds
// no number when one can't be read (its text and column, for the message).
template <class Real>
std::optional<FieldError> read_fitted_count_line(std::string_view line, FittedValues<Real>& out, FitMark mark) {
  out = FittedValues<Real>{};
  if (mark == FitMark::Needed && line.find("LEAST SQS") == std::string_view::npos) return std::nullopt;
  FittedValues<Real> read;
  if (auto bad = read_record(line, "I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8", read.count, read.dl_um, read.ds_um,
                             read.n, read.sum_of_squares))
    return bad;
  out = read;
  return std::nullopt;
}

}  // namespace qv
