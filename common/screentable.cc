#include "common/screentable.h"

#include "common/files.h"

namespace qv {

// The rows as written, each a screen record of its own: the size field's
// leading blank is its carriage control, as the heading's first blank is.
std::vector<std::string> screen_rows(const DistTable& t, const QvLayout& layout) {
  return table_rows(t, layout, false);
}

Records screen_table(const DistTable& t, const QvLayout& layout) {
  Records screen = table_heading(2);
  for (std::string& row : screen_rows(t, layout)) screen.lines.push_back(std::move(row));
  return screen;
}

Records store_table(const std::string& file_name, std::string_view label, double shape_factor, const DistTable& t,
                    const QvLayout& layout) {
  write_new_file(file_name, qv_file_lines(label, shape_factor, t, layout));
  return screen_table(t, layout);
}

}  // namespace qv
