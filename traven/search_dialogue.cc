/*
 * Runs one search and prints its kept list on the console. The heading goes out first, then a
 * running notice is fed the count of compositions evaluated while run_search works, and the rows
 * follow once the notice is finished. The search mode picks the labels, the number format and the
 * order of the rows.
 */
#include "traven/search_dialogue.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/fields.h"
#include "traven/search_notice.h"

namespace traven {

namespace {

// Writes one record of a format whose number of fields depends on N.
void put_record(qv::Console& con, std::string_view fmt, const std::vector<qv::FieldArg>& args) {
  con.emit(qv::format_records(fmt, args));
}

// The heading over the kept list: the value column's label and one column
// label per distribution, 7 columns wide.
void show_heading(qv::Console& con, const SearchInput& input) {
  const bool densest = input.mode == SearchMode::DensestPacking;
  if (densest) {
    con.write("/\" MIN THEOR. %\"");
  } else {
    con.write("/\"             \"");
  }
  std::vector<std::string> labels;
  for (int k = 1; k <= input.n; ++k) labels.push_back("%DST " + std::to_string(k));
  std::vector<qv::FieldArg> args;
  // The arguments are built from views into labels, so the list is complete before the first view
  // is taken: a later push_back could move the strings.
  args.emplace_back(std::string_view(densest                                ? "POROSITY"
                                     : input.mode == SearchMode::TargetZrx ? "   ZRX  "
                                                                           : "   SSA  "));
  for (const std::string& label : labels) args.emplace_back(std::string_view(label));
  put_record(con, "1X,A8,1X,10A7", args);
  con.write("\" \"");
}

// Fractions are shares of 1, so one above 1.1 can't belong to a composition and marks a slot
// nothing was kept in; the margin leaves room for rounding.
bool empty_slot(const KeptSlot& slot) { return slot.fraction[1] > 1.1f || slot.fraction[2] > 1.1f; }

void show_slot(qv::Console& con, std::string_view fmt, const KeptSlot& slot, int n) {
  if (empty_slot(slot)) return;
  std::vector<qv::FieldArg> args{slot.value};
  // Fractions are indexed from 1 and printed as percentages: 0.25 comes out as 25.0. The formats
  // have room for ten of them after the value.
  for (int k = 1; k <= n; ++k) args.emplace_back(100.0 * static_cast<double>(slot.fraction[static_cast<size_t>(k)]));
  put_record(con, fmt, args);
}

// Target searches: largest value first, the target between the two halves.
void show_target_list(qv::Console& con, const SearchInput& input, const SearchResult& result) {
  const bool zrx = input.mode == SearchMode::TargetZrx;
  const std::string_view fmt = zrx ? "1X,E9.4,10F7.1" : "1X,F9.5,10F7.1";
  // The upper half is stored from the target outwards, so it is read backwards, 10 down to 1;
  // slots 11 to 20 already run downwards from the target.
  for (int slot = 10; slot >= 1; --slot) show_slot(con, fmt, result.slots[static_cast<size_t>(slot)], input.n);
  const double target = zrx ? input.zrx_target : static_cast<double>(input.ssa_target);
  if (zrx) {
    con.write("1X,E9.4", target);
  } else {
    con.write("1X,F9.5", target);
  }
  for (int slot = 11; slot <= 20; ++slot) show_slot(con, fmt, result.slots[static_cast<size_t>(slot)], input.n);
}

void show_densest_list(qv::Console& con, const SearchInput& input, const SearchResult& result) {
  for (int slot = 1; slot <= 20; ++slot) show_slot(con, "1X,F9.5,10F7.1", result.slots[static_cast<size_t>(slot)], input.n);
}

}  // namespace

void search_dialogue(qv::Console& con, const SearchInput& input) {
  show_heading(con, input);
  RunningNotice notice(con);
  // The callback holds notice by reference, so notice has to outlive the search.
  const SearchResult result = run_search(input, [&](std::int64_t evaluated) { notice.advance(evaluated); });
  notice.finish();
  if (input.mode == SearchMode::DensestPacking) show_densest_list(con, input, result);
  else show_target_list(con, input, result);
}

}  // namespace traven
