// Data files made as the data-entry program makes them from its models: the
// model's CPFT on the grid, its points from DL down, the distribution table
// and the file's lines, all by the data-entry program's own code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/disttable.h"
#include "common/qvfile.h"
#include "datumo/models.h"
#include "fitron/datafile.h"

namespace fitron_test {

enum class Model { ZentraVolm, Andreasen, LogNormal };

// One model distribution: Z-V DL, Ds, n; Andreasen DL, n (b unused);
// log-normal D99 (a) and GSD (b). The parameters as typed.
struct ModelCase {
  Model model;
  float a, b, c;
  float shape_factor = 1;
};

// The file's lines, or nullopt when the data-entry program would refuse the
// parameters.
inline std::optional<std::vector<std::string>> model_file_lines(const ModelCase& m, const std::string& label = "MODEL") {
  qv::Distribution d;
  switch (m.model) {
    case Model::ZentraVolm: {
      const auto cm = datumo::zv_values(m.a, m.b, m.c);
      if (!cm) return std::nullopt;
      const int first = datumo::first_index(m.a);
      d = datumo::take_points(*cm, first, datumo::zv_last_index(first, m.b));
      break;
    }
    case Model::Andreasen: {
      const int first = datumo::first_index(m.a);
      d = datumo::take_points(datumo::andreasen_values(m.a, m.c), first, datumo::andreasen_last_index(first));
      break;
    }
    case Model::LogNormal: {
      const datumo::LogNormal p = datumo::complete_log_normal(m.a, m.b, -1);
      const datumo::ModelValues cm = datumo::log_normal_values(p);
      const int first = datumo::first_index(p.d99_um);
      d = datumo::take_points(cm, first, datumo::log_normal_last_index(first, cm));
      break;
    }
  }
  if (datumo::too_few_rows(d)) return std::nullopt;
  const qv::DistTable table = qv::compute_table(d.size, d.cpft, d.count, m.shape_factor);
  return qv::qv_file_lines(label, m.shape_factor, table);
}

// The rows FITRON reads from that file.
inline fitron::Rows model_rows(const ModelCase& m) {
  const auto lines = model_file_lines(m);
  return lines ? fitron::parse_data_file("MODEL.DAT", *lines).rows : fitron::Rows{};
}

}  // namespace fitron_test
