// The count line of a fitted QV data file: the row count followed by the
// fitted DL, Ds and n of the Z-V distribution and the sum of squares,
//   I5,"       LEAST SQS DL=",F10.3," Ds=",<Ds field>," n=",F6.4," SUM SQS=",D15.8
// FITRON writes it; ZRX reads it and copies it into its output file.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// The smallest Ds the five columns of the Ds field (40-44) hold with two
// significant digits ("10E-9").
constexpr double kMinWrittenDs_um = 1.0e-8;

// The Ds field, five columns: F5.3 from 0.1 um up; below that an exponent
// form without a decimal point and with two significant digits ("35E-5" for
// 3.5E-4 um), which the suite's readers take as it stands. A Ds below 1E-8
// um is written as 1E-8 ("10E-9"); a Ds of 0 or below (no fit) as 0.000.
std::string ds_field(double ds_um);

// The whole count line, 77 columns. A Ds field given as text (five columns
// copied from another count line) is written as it stands unless blank.
std::string fitted_count_line(int count, double dl_um, double ds_um, double n, double sum_of_squares,
                              std::string_view ds_text = {});

// The count line's fitted values as a reader takes them
// (I5,20X,F10.3,4X,F5.3,3X,F6.4,9X,D15.8; blank fields read as 0).
struct FittedValues {
  int count = 0;
  float dl_um = 0;
  float ds_um = 0;
  float n = 0;
  double sum_of_squares = 0;
};
// False when a field holds no number.
bool read_fitted_count_line(const std::string& line, FittedValues& out);

}  // namespace qv
