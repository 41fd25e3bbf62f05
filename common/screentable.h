// The distribution table on the screen: its heading and its rows as echoed,
// and the writer that stores a table in a new file and shows it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/disttable.h"
#include "common/qvfile.h"

namespace qv {

// The screen table heading (after two line ends) and the rows as echoed.
void show_table_heading(Console& con);
std::vector<std::string> screen_rows(const DistTable& t, const QvLayout& layout = {});

// Writes the screen heading, creates the file as new and writes it, echoing
// every written row to the screen (the writer's two passes).
void store_table(Console& con, const std::string& file_name, std::string_view label, double shape_factor,
                 const DistTable& t, const QvLayout& layout = {});

}  // namespace qv
