// What DATUMO asks and prints: the opening, the introductory screens, the
// type question, label and shape factor, the model parameters, the typed
// entry with its corrections menu, the table and the file.
#pragma once

#include "common/console.h"
#include "datumo/models.h"

namespace datumo {

// The whole program: opening, then one distribution after another until the
// user declines another.
void run(qv::Console& con);

// The five introductory screens (4 and 5 only after "A" on screen 2).
void introductory_screens(qv::Console& con);

// What kind of distribution comes next.
enum class DistType { Experimental = 0, ZentraVolm = 1, LogNormal = 2, Andreasen = 3 };
DistType ask_type(qv::Console& con);

// The parameter dialogues of the models. For Z-V, nonpositive_n counts the
// non-positive moduli typed for this distribution: the first is refused, a
// second one is taken (n = 0 never is). Andreasen refuses n <= 0 every time.
qv::Distribution ask_zentra_volm(qv::Console& con, int& nonpositive_n);
qv::Distribution ask_andreasen(qv::Console& con);
qv::Distribution ask_log_normal(qv::Console& con);

// Typed points with the corrections menu, the order repair and the
// conversion onto the grid.
qv::Distribution experimental_entry(qv::Console& con);

// One distribution of the main loop, from the type question to the closing
// lines.
void one_distribution(qv::Console& con);

}  // namespace datumo
