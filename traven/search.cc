/*
 * Hands each search to the threaded engine, calling usable_cpus() afresh every time.
 */
#include "traven/search.h"

#include "traven/search_cpus.h"
#include "traven/search_engine.h"

namespace traven {

SearchResult run_search(const SearchInput& input, const ProgressFn& progress) {
  return run_search_on_threads(input, progress, usable_cpus());
}

}  // namespace traven
