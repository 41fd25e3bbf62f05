// Files on the disk: input files read only when they are plain files of a
// sensible size, new files that appear whole or not at all, and an existing
// file rewritten so that it is always either the old file or the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/checked.h"

namespace qv {

// No file the suite reads comes near this: 100 rows of a QV data file, 250
// readings of an export, a ZRX table are a few kilobytes.
inline constexpr std::uintmax_t kMaxInputBytes = 16u * 1024u * 1024u;

// The whole content of an input file. Only a regular file (a link to one is
// followed) of at most kMaxInputBytes is read; it is opened without waiting,
// so a FIFO or a device typed as a file name never hangs the program.
// Refused with what is wrong, in words that follow "The file NAME can't be
// opened: ".
Checked<std::string> read_input_file(const std::filesystem::path& path);

// Why an input file can't be read ("there is no such file", "it is a
// folder", "it is not a plain file but a FIFO", "it holds 20971520 bytes, more
// than the 16777216 any file of the suite needs", ...); empty when it can be.
std::string unreadable_reason(const std::filesystem::path& path);

// The lines of a text file without their line ends: CR LF and LF accepted,
// a Ctrl-Z end mark and what follows it dropped. Refused as read_input_file
// refuses a file it can't read.
Checked<std::vector<std::string>> read_text_lines(const std::filesystem::path& path);

// The lines of a file joined, each ended by "\n".
std::string joined_lines(const std::vector<std::string>& lines);

// One new file: where it goes and its bytes.
struct NewFile {
  std::filesystem::path path;
  std::string content;
};

// Creates new files, all of them or none. Each is written in full under a
// temporary name in its own folder (an unnamed file where the file system has
// them, else PATH.<process>.qvtmp created as new), flushed to the disk, and
// only then linked under its name, never over an existing file. A name taken
// already, a full disk, a file-size limit: FatalError naming the file that
// failed and saying what is wrong, and none of the files exists afterwards.
// Temporary files left by a run that was killed are removed when their name
// is next used.
void write_new_files(const std::vector<NewFile>& files);

// One new file holding lines (each ended by "\n"), as write_new_files.
void write_new_file(const std::filesystem::path& path, const std::vector<std::string>& lines);

// Called after each line written to the new file (with the number of lines
// written so far); a test uses it to break off a rewrite midway.
using LineHook = std::function<void(std::size_t lines_written)>;

// Replaces the content of an existing file by lines (each ended by "\n").
// The lines go to a new file in the same folder, which is flushed to the
// disk and then renamed over the file: at every moment the folder holds the
// old file or the new one, complete. The file's permissions are kept; a link
// names the file rewritten. Throws FatalError naming the file when the new
// file can't be written or put in place; the old file is then unchanged.
void replace_file_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                        const LineHook& after_line = {});

// Stops the run (a FatalError with the program's own refusal) when a file of
// the name just handed out for a new file is there already: a file is never
// written over an old one.
void stop_if_name_taken(const std::filesystem::path& path, const std::string& refusal);

// Tests only: false makes the writers use named temporary files, as on a
// file system without unnamed ones.
void use_unnamed_temporaries(bool allowed);

}  // namespace qv
