#include "traven/dialogue.h"

namespace traven {

void run(qv::Console& con) { qv::opening(con, "TRAVEN"); }

}  // namespace traven
