/*
 * Repeats a question until its answer can be used, and passes the messages of lower steps to the
 * console. Both file loops end only when read_text_lines gives the file's lines, which go back
 * together with the name. The corrections loop leaves all changes to the list to the callbacks of
 * its menu and ends only when all_correct agrees.
 */
#include "common/dialogue_pieces.h"

#include <system_error>

#include "common/fields.h"
#include "common/files.h"
#include "common/nextname.h"
#include "common/questions.h"
#include "common/fatal.h"

namespace qv {

OpenedFile ask_until_file_opens(Console& /*con*/, const FileNameQuestion& ask,
                                const std::function<void(const std::string& name)>& refuse) {
  for (;;) {
    std::optional<std::string> name = ask();
    // No name means that the question has already refused the answer and said so, hence no message
    // here.
    if (!name) continue;
    if (Checked<std::vector<std::string>> lines = read_text_lines(*name))
      return OpenedFile{std::move(*name), std::move(*lines)};
    refuse(*name);
  }
}

OpenedFile ask_until_file_opens(Console& con, const FileNameQuestion& ask, std::string_view blank_hint) {
  for (;;) {
    std::optional<std::string> name = ask();
    if (!name) continue;
    if (name->empty() && !blank_hint.empty()) {
      con.message(std::string(blank_hint));
      continue;
    }
    Checked<std::vector<std::string>> lines = read_text_lines(*name);
    if (lines) return OpenedFile{std::move(*name), std::move(*lines)};
    con.message(cannot_open_message(*name, lines.refusal().message));
  }
}

void show_screen_lines(Console& con, std::initializer_list<std::string_view> lines, std::string_view margin) {
  for (std::string_view line : lines) con.put(std::string(margin).append(line));
}

bool is_one_of(char c, std::string_view letters) {
  for (const char letter : letters) {
    if (c == letter) return true;
    // A capital in letters also takes its small form: "Y1" matches 'Y', 'y' and '1'. A small
    // letter there matches only itself.
    if (letter >= 'A' && letter <= 'Z' && c == letter - 'A' + 'a') return true;
  }
  return false;
}

void ask_corrections(Console& con, Format<> explanation, Format<> short_prompt, const CorrectionsMenu& menu) {
  bool explain = true;
  for (;;) {
    con.write(explain ? explanation : short_prompt);
    explain = false;
    // Counted afresh each round, because enter_all and add_point change the list.
    const int count = menu.count();
    int answer = 0;
    if (!con.read_free(answer)) {
      con.message(menu.hint());
      continue;
    }
    if (answer < -2 || answer > count + 1) {
      if (menu.hint_out_of_range) con.message(menu.hint());
      explain = true;
      continue;
    }
    if (answer == -2) {
      menu.show();
      continue;
    }
    if (answer == -1) {
      menu.enter_all();
      explain = true;
      continue;
    }
    if (answer == 0) {
      if (menu.all_correct()) return;
      continue;
    }
    // With 5 points, answer 6 adds a point and falls through to correct(6), which asks for its
    // values; a refused addition must not get there.
    if (answer == count + 1 && !menu.add_point()) continue;
    menu.correct(answer);
  }
}

void show_notes(Console& con, const Notes& notes) {
  for (const Note& note : notes) {
    if (const std::string* text = std::get_if<std::string>(&note)) con.message(*text);
    else con.emit(std::get<Records>(note));
  }
}

std::string NEXTNAME(Console& con, std::string_view counter_file, std::string_view prefix,
                     const std::filesystem::path& dir) {
  // The inner call passes Notes, so it picks the other overload and doesn't recurse.
  return with_notes_shown(con, [&](Notes& notes) { return NEXTNAME(notes, counter_file, prefix, dir); });
}

}  // namespace qv
