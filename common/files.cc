#include "common/files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fatal.h"

namespace qv {
namespace fs = std::filesystem;

namespace {

std::atomic<bool> unnamed_allowed{true};

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~Descriptor() { reset(); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string error_text(int err) { return std::strerror(err); }

// A write beyond the file-size limit is to fail with EFBIG and be reported,
// not to end the program by its signal with the file half written.
void ignore_file_size_signal() {
  static const bool done = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)done;
}

fs::path folder_of(const fs::path& path) {
  fs::path dir = path.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

std::string kind_of_file(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// Opens an input file for reading without waiting for a writer (a FIFO) and
// checks that it is a regular file of a size the suite can use. Returns the
// descriptor in blocking mode, or an invalid one with why set.
Descriptor open_input(const fs::path& path, std::string& why) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.ok()) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) why = "there is no such file";
    else if (err == EACCES) why = "you have no permission to read it";
    else if (err == EISDIR) why = "it is a folder";
    else why = error_text(err);
    return Descriptor();
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    why = error_text(errno);
    return Descriptor();
  }
  if (S_ISDIR(st.st_mode)) {
    why = "it is a folder";
    return Descriptor();
  }
  if (!S_ISREG(st.st_mode)) {
    why = "it is " + kind_of_file(st.st_mode) + ", not a file of data";
    return Descriptor();
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxInputBytes) {
    why = "it holds " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(kMaxInputBytes) +
          " (16 MB) any file of the suite needs";
    return Descriptor();
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    why = error_text(errno);
    return Descriptor();
  }
  return fd;
}

bool write_all(int fd, std::string_view data, int& err) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The temporary name a writer of this process gives the new content of name
// while it is not yet complete or not yet in place.
const char* const kTempEnd = ".qvtmp";

std::string temporary_name(const std::string& name) {
  return name + "." + std::to_string(::getpid()) + kTempEnd;
}

bool is_temporary_of(const std::string& entry, const std::string& name) {
  const std::string end = kTempEnd;
  if (entry.size() <= name.size() + 1 + end.size()) return false;
  if (entry.compare(0, name.size(), name) != 0 || entry[name.size()] != '.') return false;
  if (entry.compare(entry.size() - end.size(), end.size(), end) != 0) return false;
  for (size_t i = name.size() + 1; i < entry.size() - end.size(); ++i)
    if (entry[i] < '0' || entry[i] > '9') return false;
  return true;
}

// Removes the temporary files of name left in the folder by a run that was
// killed. A writer holds a lock on its temporary file for as long as it runs,
// so a file nobody holds a lock on is a leftover.
void remove_stale_temporaries(int dirfd, const std::string& name) {
  const int listing = ::dup(dirfd);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  std::vector<std::string> candidates;
  while (const dirent* e = ::readdir(dir)) {
    if (is_temporary_of(e->d_name, name)) candidates.emplace_back(e->d_name);
  }
  ::closedir(dir);
  for (const std::string& entry : candidates) {
    Descriptor fd(::openat(dirfd, entry.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd.ok()) continue;
    struct stat held {}, named {};
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is at work
    if (::fstatat(dirfd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev)
      ::unlinkat(dirfd, entry.c_str(), 0);
  }
}

// Links the unnamed file fd into the folder as name; false with err set when
// it can't (EEXIST: the name is taken).
bool link_unnamed(int fd, int dirfd, const std::string& name, int& err) {
  if (::linkat(fd, "", dirfd, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  err = errno;
  if (err == EEXIST) return false;
  // Without the privilege AT_EMPTY_PATH asks for, the file is linked through
  // its entry in /proc.
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc.c_str(), dirfd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  err = errno;
  return false;
}

// Gives the named temporary file the name, never over an existing file.
bool name_temporary(int dirfd, const std::string& temp, const std::string& name, int& err) {
  if (::linkat(dirfd, temp.c_str(), dirfd, name.c_str(), 0) == 0) {
    ::unlinkat(dirfd, temp.c_str(), 0);
    return true;
  }
  err = errno;
  if (err == EEXIST) return false;
  // A file system without hard links: a rename that refuses to replace.
  if (::renameat2(dirfd, temp.c_str(), dirfd, name.c_str(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
  return false;
}

// A file being written: its folder, its name there and the open file, which
// is unnamed or has the temporary name temp.
struct Staged {
  fs::path path;
  std::string name;
  Descriptor dir;
  Descriptor file;
  std::string temp;  // empty for an unnamed file
  bool published = false;

  // Drops the new content (and the new file, once published).
  void discard() {
    if (!temp.empty()) ::unlinkat(dir.get(), temp.c_str(), 0);
    temp.clear();
    if (published) {
      struct stat mine {}, named {};
      if (::fstat(file.get(), &mine) == 0 && ::fstatat(dir.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
        ::unlinkat(dir.get(), name.c_str(), 0);
      published = false;
    }
    file.reset();
  }
};

// Opens a temporary file for the new content of name in the folder, locked
// against the removal of leftovers. Returns false with err set.
bool open_temporary(Staged& s, int& err) {
  if (unnamed_allowed) {
    Descriptor fd(::openat(s.dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.ok() && ::flock(fd.get(), LOCK_EX) == 0) {
      s.file = std::move(fd);
      return true;
    }
    // No unnamed files on this file system: a named one.
  }
  const std::string temp = temporary_name(s.name);
  for (int attempt = 0; attempt < 3; ++attempt) {
    Descriptor fd(
        ::openat(s.dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.ok()) {
      err = errno;
      return false;
    }
    if (::flock(fd.get(), LOCK_EX) != 0) {
      err = errno;
      ::unlinkat(s.dir.get(), temp.c_str(), 0);
      return false;
    }
    // A run removing leftovers may have taken it between its creation and
    // the lock: then it is made again.
    struct stat mine {}, named {};
    if (::fstat(fd.get(), &mine) == 0 && ::fstatat(s.dir.get(), temp.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
      s.file = std::move(fd);
      s.temp = temp;
      return true;
    }
  }
  err = EAGAIN;
  return false;
}

[[noreturn]] void already_exists(const std::string& shown) {
  throw FatalError("The file " + shown + " already exists; it has been left as it is. "
                   "The name counter has moved on, so running the program again uses the next name.");
}

// Opens the folder of a file to be written, and removes the leftovers of its
// name there.
bool open_folder(Staged& s, int& err) {
  s.dir = Descriptor(::open(folder_of(s.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!s.dir.ok()) {
    err = errno;
    return false;
  }
  remove_stale_temporaries(s.dir.get(), s.name);
  return true;
}

// The folder's new entries reach the disk (a file system that can't flush a
// folder has nothing to flush).
void flush_folder(int dirfd) { ::fsync(dirfd); }

}  // namespace

void use_unnamed_temporaries(bool allowed) { unnamed_allowed = allowed; }

Checked<std::string> read_input_file(const fs::path& path) {
  std::string reason;
  Descriptor fd = open_input(path, reason);
  if (!fd.ok()) return Refusal{reason};
  std::string all;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Refusal{error_text(errno)};
    }
    if (n == 0) break;
    all.append(buffer, static_cast<size_t>(n));
    // A file still growing while it is read.
    if (all.size() > kMaxInputBytes) {
      return Refusal{"it holds more than the " + std::to_string(kMaxInputBytes) +
                     " bytes (16 MB) any file of the suite needs"};
    }
  }
  return all;
}

std::string unreadable_reason(const fs::path& path) {
  std::string why;
  if (open_input(path, why).ok()) return {};
  return why;
}

Checked<std::vector<std::string>> read_text_lines(const fs::path& path) {
  Checked<std::string> content = read_input_file(path);
  if (!content) return content.refusal();
  std::string& all = *content;
  // A Ctrl-Z marks the end of the text in files of the DOS era.
  if (size_t z = all.find('\x1a'); z != std::string::npos) all.resize(z);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) {
    all += line;
    all += '\n';
  }
  return all;
}

void write_new_files(const std::vector<NewFile>& files) {
  ignore_file_size_signal();
  std::vector<Staged> staged(files.size());
  auto discard_all = [&] {
    for (Staged& s : staged) s.discard();
  };
  // Every file written in full and flushed before any gets its name.
  for (size_t i = 0; i < files.size(); ++i) {
    Staged& s = staged[i];
    s.path = files[i].path;
    s.name = s.path.filename().string();
    int err = 0;
    std::string why;
    struct stat st {};
    if (!open_folder(s, err)) {
      why = "its folder can't be opened (" + error_text(err) + ")";
    } else if (::fstatat(s.dir.get(), s.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      discard_all();
      already_exists(s.name);
    } else if (!open_temporary(s, err)) {
      why = error_text(err);
    } else if (!write_all(s.file.get(), files[i].content, err) || ::fsync(s.file.get()) != 0) {
      why = error_text(err != 0 ? err : errno);
    }
    if (!why.empty()) {
      discard_all();
      throw FatalError("The file " + s.name + " can't be written: " + why + "; no file of that name has been made" +
                       (files.size() > 1 ? ", nor any of the files written with it." : "."));
    }
  }
  for (size_t i = 0; i < staged.size(); ++i) {
    Staged& s = staged[i];
    int err = 0;
    const bool named = s.temp.empty() ? link_unnamed(s.file.get(), s.dir.get(), s.name, err)
                                      : name_temporary(s.dir.get(), s.temp, s.name, err);
    if (named) {
      s.temp.clear();
      s.published = true;
      continue;
    }
    std::string others;
    for (size_t j = 0; j < i; ++j) others += (others.empty() ? "" : ", ") + staged[j].name;
    discard_all();
    if (err == EEXIST && others.empty()) already_exists(s.name);
    throw FatalError("The file " + s.name + " can't be written: " +
                     (err == EEXIST ? std::string("a file of that name has appeared meanwhile") : error_text(err)) +
                     "; no file of that name has been made" +
                     (others.empty() ? std::string(".") : ", and " + others + ", written with it, has been removed."));
  }
  for (Staged& s : staged) flush_folder(s.dir.get());
}

void write_new_file(const fs::path& path, const std::vector<std::string>& lines) {
  write_new_files({NewFile{path, joined_lines(lines)}});
}

namespace {

[[noreturn]] void cannot_rewrite(const fs::path& target, const std::string& why) {
  throw FatalError("The file " + target.filename().string() + " can't be rewritten: " + why +
                   "; it is left as it was.");
}

}  // namespace

void replace_file_lines(const fs::path& path, const std::vector<std::string>& lines, const LineHook& after_line) {
  ignore_file_size_signal();
  std::error_code ec;
  // The file a link names is the one rewritten; the link stays.
  const fs::path target = fs::canonical(path, ec);
  if (ec) cannot_rewrite(path, ec.message());
  // A file the user has write-protected stays as it is, although the rename
  // below would get round the protection.
  if (::access(target.c_str(), W_OK) != 0) cannot_rewrite(target, error_text(errno));
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) cannot_rewrite(target, error_text(errno));

  Staged s;
  s.path = target;
  s.name = target.filename().string();
  int err = 0;
  if (!open_folder(s, err)) cannot_rewrite(target, "its folder can't be opened (" + error_text(err) + ")");
  if (!open_temporary(s, err))
    cannot_rewrite(target, "a new file can't be created beside it (" + error_text(err) + ")");
  try {
    std::size_t written = 0;
    for (const std::string& line : lines) {
      std::string record = line;
      record += '\n';
      if (!write_all(s.file.get(), record, err)) cannot_rewrite(target, error_text(err));
      ++written;
      if (after_line) after_line(written);
    }
    ::fchmod(s.file.get(), old.st_mode & 07777);
    // On the disk before it takes the old file's place.
    if (::fsync(s.file.get()) != 0) cannot_rewrite(target, error_text(errno));
    if (s.temp.empty()) {
      // An unnamed file can't be renamed: it gets a temporary name first.
      const std::string temp = temporary_name(s.name);
      if (!link_unnamed(s.file.get(), s.dir.get(), temp, err))
        cannot_rewrite(target, "the new file can't be put beside it (" + error_text(err) + ")");
      s.temp = temp;
    }
    if (::renameat(s.dir.get(), s.temp.c_str(), s.dir.get(), s.name.c_str()) != 0)
      cannot_rewrite(target, error_text(errno));
    s.temp.clear();
  } catch (...) {
    s.discard();
    throw;
  }
  flush_folder(s.dir.get());
}

void stop_if_name_taken(const fs::path& path, const std::string& refusal) {
  std::error_code error;
  if (fs::exists(path, error)) throw FatalError(refusal);
}

}  // namespace qv
