// TRAVEN's search on the screen: the heading over the kept list, the
// "RUNNING, Please Wait" notice while the search runs, and the kept list.
#pragma once

#include "common/console.h"
#include "traven/search.h"

namespace traven {

// Heading, progress notice, search and printout on the console; then the
// caller goes on to the mixing loop.
void search_dialogue(qv::Console& con, const SearchInput& input);

}  // namespace traven
