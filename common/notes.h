// What the numbers have to tell the user on the way (a counter file made
// afresh, a graph that can't be written), handed back to the dialogue, which
// shows it where the screen's order puts it.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "common/fields.h"

namespace qv {

// One thing to tell the user: a message, which the console breaks at blanks
// into lines of the screen, or records laid out already.
using Note = std::variant<std::string, Records>;

// The notes of one step, in the order they arose. A step that takes Notes&
// adds to it as it goes, so what it said before a failure is still there when
// it throws.
using Notes = std::vector<Note>;

}  // namespace qv
