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

}  // namespace pointprep
