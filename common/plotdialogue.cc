#include "common/plotdialogue.h"

#include "common/questions.h"

namespace qv {

void show_no_point_in_range(Console& con) {
  con.write("//\"  No point of these lines lies in the plot's range: the graph has no rows.\"");
}

void show_stored(Console& con, std::string_view data_file_name) {
  con.write("//\" This data is stored on \",A30,//", data_file_name);
}

int ask_graph_count(Console& con, Format<> prompt_fmt, int most) {
  int count = 0;
  for (;;) {
    con.write(prompt_fmt);
    if (con.read_free(count) && count > 0) break;
    con.message(whole_number_hint(1, most));
  }
  if (count > kPlotLines) {
    con.write("//\"  Maximum number of files is 6.\"");
    count = kPlotLines;
  }
  return count;
}

std::array<std::string, 2> ask_titles(Console& con) {
  con.write("//\" Enter two title lines: \"");
  std::array<std::string, 2> titles;
  titles[0] = con.read_text(80);
  titles[1] = con.read_text(80);
  return titles;
}

}  // namespace qv
