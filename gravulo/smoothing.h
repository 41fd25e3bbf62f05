// Smoothing of the sedimentation record: one least-squares polynomial over
// all 250 readings, or a moving least-squares polynomial (the digital filter)
// run a number of passes. The abscissa is the reading number. Numbers only.
#pragma once

#include <array>
#include <vector>

#include "common/checked.h"

namespace gravulo {

constexpr int kReadings = 250;

// One value per reading, indexed from 1 (element 0 unused).
using Readings = std::array<float, kReadings + 1>;

// The whole-range fit holds at most 25 coefficients.
constexpr int kMaxFitDegree = 24;

// Why a smoothing setting was refused, for the dialogue to word with the
// setting typed.
enum class SmoothingRefusal {
  degree_out_of_range,     // whole range: below 0 or above 24; filter: below 0
  degree_not_below_points, // filter: a window of g readings fits degree g-1 at most
  points_out_of_range,     // filter: the group must be odd, 1 to 249 readings
  passes_out_of_range,     // filter: below 0
};

// Replaces every y(i), i = 1 to 250, by the value at reading i of the
// least-squares polynomial of the given degree through all 250 readings.
// Leaves y as it is and returns the refusal for a degree outside 0 to 24.
qv::Checked<void, SmoothingRefusal> fit_whole_range(Readings& y, int degree);

// The moving-polynomial filter: in each pass every reading j from h+1 to
// 250-h (h = points div 2) becomes the value at j of the least-squares
// polynomial of the given degree through readings j-h to j+h as they were
// before that pass; the first and last h readings stay as they are. Leaves y
// as it is and returns the refusal for an impossible setting.
qv::Checked<void, SmoothingRefusal> filter_moving(Readings& y, int passes, int degree, int points);

// The weights that give a window's least-squares value at its centre from
// its readings (the smoothing weights of the filter), points of them.
std::vector<double> centre_weights(int degree, int points);

}  // namespace gravulo
