// What every fuzz target shares: a scratch folder to run a dialogue in, and
// the check that the numbers a program writes are numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

namespace qv_fuzz {

// The fuzzer's bytes as text.
std::string as_text(const std::uint8_t* data, std::size_t size);

// Runs dialogue on the answers (one a line) in the scratch folder, which
// holds only the files given (name, content) beforehand. The run may end in
// any way the suite's programs end (a fatal error with its message, the
// answers running out). Returns the files the run made or changed.
std::map<std::string, std::string> run_dialogue(const std::map<std::string, std::string>& files,
                                                const std::vector<std::string>& answers,
                                                const std::function<void(qv::Console&)>& dialogue);

// The lines of a file's text.
std::vector<std::string> lines_of(const std::string& text);

// Stops the run (a crash for the fuzzer) when text, written by the program
// into file, holds a field of asterisks, a NaN or an Inf. The unit texts
// m**2 and m**3 of headings are not numbers.
void expect_numbers(std::string_view file, std::string_view text);

// The lines of a QV data file the program wrote itself: the header after
// its label, the count line and the rows, and anything after them.
void expect_numbers_in_qv_file(std::string_view file, const std::string& text);

}  // namespace qv_fuzz
