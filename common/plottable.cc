/*
 * Merges the separate point lists of a graph into one table whose rows share an X column. The
 * table is first reset to the program's marker, the first line is copied in as it stands, and
 * every later line is walked against the rows already there with one cursor on each side. Both
 * sides must ascend in X for that walk to put points in order. Cells that get no point keep the
 * marker.
 */
#include "common/plottable.h"


namespace qv {

float empty_marker(PlotProgram program) {
  return program == PlotProgram::Curveprep ? kCurveprepEmpty : kPointprepEmpty;
}

bool PlotLine::add(float px, float py) {
  if (count >= kLinePoints) return false;
  ++count;
  x[static_cast<size_t>(count)] = px;
  y[static_cast<size_t>(count)] = py;
  return true;
}

// Compacts the line in place: kept never runs ahead of i, so no point is overwritten before it has
// been read.
void drop_points_without_x(PlotLine& line) {
  int kept = 0;
  for (int i = 1; i <= line.count; ++i) {
    auto from = static_cast<size_t>(i);
    // Written as a negated test so that a NaN size is dropped too.
    if (!(line.x[from] > 0.0f)) continue;
    auto to = static_cast<size_t>(++kept);
    line.x[to] = line.x[from];
    line.y[to] = line.y[from];
  }
  line.count = kept;
}

PlotTable::PlotTable(float empty_marker) : empty(empty_marker) {
  x.fill(empty_marker);
  for (auto& r : y) r.fill(empty_marker);
}

MergeStatus merge_lines(const std::vector<PlotLine>& lines, PlotProgram program, bool first_two_paired,
                        PlotTable& table) {
  table = PlotTable(empty_marker(program));
  const int nl = static_cast<int>(lines.size());
  if (nl > kPlotLines) return MergeStatus::TooManyLines;
  if (nl == 0) return MergeStatus::Merged;
  auto at = [](int i) { return static_cast<size_t>(i); };

  // The first line (and its partner of the same file) fills rows 1..n1.
  const PlotLine& first = lines[0];
  // The partner's Y cells are read by the first line's row numbers; its own count and X values are
  // not looked at.
  const bool paired = first_two_paired && nl >= 2;
  if (first.count > kPlotRows) return MergeStatus::TooManyRows;
  for (int i = 1; i <= first.count; ++i) {
    table.x[at(i)] = first.x[at(i)];
    table.y[at(i)][1] = first.y[at(i)];
    if (paired) table.y[at(i)][2] = lines[1].y[at(i)];
  }
  table.rows = first.count;

  for (int l = paired ? 3 : 2; l <= nl; ++l) {
    const PlotLine& line = lines[at(l - 1)];
    int p = 1;
    int i = 1;
    while (i <= line.count) {
      const float px = line.x[at(i)];
      const float py = line.y[at(i)];
      if (p > table.rows) {
        // Below the rows in use every row is empty: the point goes there.
        if (p > kPlotRows) return MergeStatus::TooManyRows;
        table.x[at(p)] = px;
        table.y[at(p)][at(l)] = py;
        table.rows = p;
        ++p;
        ++i;
        continue;
      }
      const float xp = table.x[at(p)];
      if (px < xp) {
        if (table.rows >= kPlotRows) return MergeStatus::TooManyRows;
        ++table.rows;
        // Works from the bottom up so that each row is copied before it is overwritten. With rows
        // 10 and 20, a point at 15 moves 20 to row 3 and takes row 2. Columns after l still hold
        // the marker and need no copy.
        for (int r = table.rows; r > p; --r) {
          table.x[at(r)] = table.x[at(r - 1)];
          for (int c = 1; c <= l; ++c) table.y[at(r)][at(c)] = table.y[at(r - 1)][at(c)];
        }
        table.y[at(p)].fill(table.empty);
        table.x[at(p)] = px;
        table.y[at(p)][at(l)] = py;
        ++p;
        ++i;
      } else if (px == xp) {
        // Moving p on as well means a repeated X within one line goes to a further row instead of
        // overwriting this cell.
        table.y[at(p)][at(l)] = py;
        ++p;
        ++i;
      } else if (table.row_empty(p)) {
        table.x[at(p)] = px;
        table.y[at(p)][at(l)] = py;
        ++p;
        ++i;
      } else if (program == PlotProgram::Curveprep && xp < 0.0f) {
        ++i;  // a point facing a negative X cell is dropped
      } else {
        ++p;
      }
    }
  }
  return MergeStatus::Merged;
}

bool x_present(PlotProgram program, float x) {
  return program == PlotProgram::Pointprep ? x != kPointprepEmpty : x > 0.0f;
}

}  // namespace qv
