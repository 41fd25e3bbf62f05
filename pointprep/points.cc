#include "pointprep/points.h"

#include <utility>

namespace pointprep {

void order_points(qv::PlotLine& line) {
  auto& x = line.x;
  auto& y = line.y;
  int& n = line.count;
  auto at = [](int i) { return static_cast<size_t>(i); };
  int m = 2;
  while (m <= n) {
    if (x[at(m - 1)] > x[at(m)]) {
      std::swap(x[at(m - 1)], x[at(m)]);
      std::swap(y[at(m - 1)], y[at(m)]);
      --m;
      if (m == 1) m = 3;  // the first pair is in order now
    } else if (x[at(m - 1)] < x[at(m)]) {
      ++m;
    } else {
      // A repeated X: the later point goes, the ones after it move up.
      for (int k = m; k < n; ++k) {
        x[at(k)] = x[at(k + 1)];
        y[at(k)] = y[at(k + 1)];
      }
      --n;
    }
  }
}

bool plot_has_rows(const std::vector<qv::PlotLine>& lines) {
  qv::PlotTable table(qv::kPointprepEmpty);
  // A merge that needs too many rows has points to plot; it is refused later.
  if (qv::merge_lines(lines, qv::PlotProgram::Pointprep, false, table) != qv::MergeStatus::Merged) return true;
  qv::PlotLayout layout;
  layout.program = qv::PlotProgram::Pointprep;
  for (int row = 1; row <= qv::kPlotRows; ++row)
    if (qv::row_record(layout, table, row, static_cast<int>(lines.size()))) return true;
  return false;
}

}  // namespace pointprep
