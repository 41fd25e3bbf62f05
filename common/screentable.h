// The distribution table on the screen: its heading and its rows as echoed,
// and the writer that stores a table in a new file and gives the screen's
// echo of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/disttable.h"
#include "common/fields.h"
#include "common/qvfile.h"

namespace qv {

// The rows as echoed, each a screen record of its own.
std::vector<std::string> screen_rows(const DistTable& t, const QvLayout& layout = {});

// The table on the screen: its heading (after two line ends), then the rows
// as echoed.
Records screen_table(const DistTable& t, const QvLayout& layout = {});

// Creates the file as new and writes the table in it; gives the screen
// table (the writer's second pass echoes every written row under the
// heading). Nothing is to be shown when the file can't be written: FatalError.
Records store_table(const std::string& file_name, std::string_view label, double shape_factor, const DistTable& t,
                    const QvLayout& layout = {});

}  // namespace qv
