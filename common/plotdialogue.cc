/*
 * Asks a graph's questions on the console and shows what naming and drawing the graph have to say.
 * The merge_and_name and script_and_draw here wrap the overloads that take no Console, which do
 * the work and hand back notes or messages to show.
 */
#include "common/plotdialogue.h"

#include "common/dialogue_pieces.h"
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
    // most serves only the hint below; a larger number ends the loop too and is cut at kPlotLines,
    // so 9 becomes 6.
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

std::optional<PlotNames> merge_and_name(Console& con, const std::filesystem::path& dir,
                                        const std::vector<PlotLine>& lines, const PlotLayout& layout,
                                        bool first_two_paired, PlotTable& table) {
  return with_notes_shown(
      con, [&](Notes& notes) { return merge_and_name(notes, dir, lines, layout, first_two_paired, table); });
}

void script_and_draw(Console& con, const std::filesystem::path& dir, const std::string& data_file_name,
                     const std::vector<std::string>& data_lines, GraphKind kind) {
  // The drawing is finished before anything is shown, so an exception from it leaves the screen
  // without the notice that the data is stored.
  const GraphDrawing drawing = script_and_draw(dir, data_file_name, data_lines, kind);
  for (const std::string& m : drawing.messages) con.message(m);
  show_stored(con, data_file_name);
  if (!drawing.record.empty()) con.message(drawing.record);
}

}  // namespace qv
