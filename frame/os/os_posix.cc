#include "os.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "system_file_calls.h"
#include "temporaries.h"

namespace frame::os {

namespace {

// The signals that end a process by default and that a user or the system
// sends to stop a run: Ctrl-C, Ctrl-\, a closed terminal, kill, a closed
// pipe, a file grown past its limit.
constexpr int kInterruptions[] = {SIGHUP,  SIGINT,  SIGQUIT,
                                  SIGPIPE, SIGTERM, SIGXFSZ};

sigset_t interruption_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kInterruptions) sigaddset(&set, sig);
  return set;
}

void on_interruption(int sig) {
  remove_registered_temporaries();
  // Ends the process by the same signal, so that whoever started it sees
  // the real cause.
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void open_if_closed(int fd) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  if (null != -1 && null != fd) {
    dup2(null, fd);
    close(null);
  }
}

// A stream for writing on `fd`, which it then owns; nullptr when `fd` is
// -1 or no stream can be made (errno tells why).
std::FILE* stream_for(int fd) {
  if (fd == -1) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) close(fd);
  return f;
}

// Gives the file `fd` the owner and group of `like`, or else its group, as
// far as this process may: only root may give a file away, and any other
// run may still give it the group of the file it replaces where it belongs
// to that group. Otherwise the file stays the run's own. True when it
// belongs to the owner and group of `like`.
bool give_owner_of(int fd, const struct stat& like) {
  struct stat own;
  if (fstat(fd, &own) != 0) return false;
  if (own.st_uid == like.st_uid && own.st_gid == like.st_gid) return true;
  if (fchown(fd, like.st_uid, like.st_gid) == 0) return true;
  return fchown(fd, static_cast<uid_t>(-1), like.st_gid) == 0 &&
         own.st_uid == like.st_uid;
}

// Whether the open file `fd` is the one that `path` names, so that a file
// that was removed, or another in its place, is not held by mistake.
bool same_file(int fd, const std::string& path) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Locks the file `fd` just created as `path`. False when another run took
// it in the instant before; true on a file system without locks, where
// no run can take it either.
bool hold_new(int fd, const std::string& path) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    return errno != EWOULDBLOCK && errno != EINTR;
  return same_file(fd, path);
}

// Holds nest: the outermost one blocks the signals, and its release
// restores the mask from before it.
sigset_t held_mask;  // the signal mask from before the hold
int hold_depth = 0;

}  // namespace

void sleep_ms(unsigned ms) {
  timespec left{static_cast<time_t>(ms / 1000),
                static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
}

void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) open_if_closed(fd);
  struct sigaction action {};
  action.sa_handler = on_interruption;
  action.sa_mask = interruption_set();
  for (int sig : kInterruptions) {
    struct sigaction old {};
    // A signal that was ignored when the run started (nohup, a shell's
    // trap) stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(sig, &action, nullptr);
  }
}

void hold_interruptions() {
  if (hold_depth++ != 0) return;
  const sigset_t set = interruption_set();
  sigprocmask(SIG_BLOCK, &set, &held_mask);
}

void release_interruptions() {
  if (--hold_depth == 0) sigprocmask(SIG_SETMASK, &held_mask, nullptr);
}

// A file that another program has open is renamed and removed all the
// same: nothing ever waits.
void listen_to_waits(WaitListener*) {}

bool held_by_another_program(int) { return false; }

std::string full_path_for_messages(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);
  if (full == nullptr) return path;
  std::string result(full);
  std::free(full);
  return result;
}

std::FILE* open_for_reading(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return nullptr;
  // A directory opens on POSIX but cannot be read as a file.
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

TargetKind target_kind(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? TargetKind::kAbsent : TargetKind::kRefused;
  TargetKind kind;
  if (S_ISREG(st.st_mode))
    kind = TargetKind::kFile;
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    kind = TargetKind::kDevice;
  else
    return TargetKind::kRefused;
  // Opening for writing without truncating asks the system what the run
  // would be allowed to do, for root as for any other user.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd == -1) return TargetKind::kRefused;
  close(fd);
  return kind;
}

std::optional<std::string> link_destination(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    return std::nullopt;
  char link[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), link, sizeof link);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof link) return "";
  return std::string(link, static_cast<std::size_t>(n));
}

std::FILE* open_device(const std::string& path) {
  return stream_for(open(path.c_str(), O_WRONLY | O_CLOEXEC));
}

bool give_attributes_of(std::FILE* file, const std::string& like) {
  const int fd = fileno(file);
  struct stat st;
  if (stat(like.c_str(), &st) != 0) {
    // A new file gets what the process's file mode mask leaves of rw-rw-rw-.
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0;
  }
  give_owner_of(fd, st);
  return fchmod(fd, st.st_mode & 0777) == 0;  // no set-id or sticky bits
}

bool SystemFileCalls::sync_file(std::FILE* file) {
  if (fsync(fileno(file)) == 0) return true;
  // A file system that cannot sync has nothing to report.
  return errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}

void SystemFileCalls::sync_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) return;
  fsync(fd);
  close(fd);
}

bool SystemFileCalls::replace_file(const std::string& source,
                                   const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool SystemFileCalls::rename_exclusively(const std::string& source,
                                         const std::string& target) {
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(),
                RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system without that rename: a second name, which is never made
  // over an existing file, and then the first one removed.
  if (link(source.c_str(), target.c_str()) == 0) {
    if (unlink(source.c_str()) == 0) return true;
    const int error = errno;
    unlink(target.c_str());
    errno = error;
    return false;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) return false;
  // Nor links (a FAT volume): look first. Nothing there keeps another
  // process from making the name in between.
  if (exists(target)) {
    errno = EEXIST;
    return false;
  }
  return replace_file(source, target);
}

Linked SystemFileCalls::link_file(const std::string& source,
                                  const std::string& target) {
  if (link(source.c_str(), target.c_str()) == 0) return Linked::kLinked;
  // EPERM: a file system without links, or a file that the kernel lets
  // only its owner link to (protected hard links).
  return errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP ||
                 errno == ENOSYS || errno == EMLINK || errno == EXDEV
             ? Linked::kUnsupported
             : Linked::kFailed;
}

bool may_rename(const std::string& path) {
  struct stat file, folder;
  const std::string holder = path.find('/') == std::string::npos
                                 ? std::string(".")
                                 : path.substr(0, path.rfind('/') + 1);
  if (lstat(path.c_str(), &file) != 0 || stat(holder.c_str(), &folder) != 0)
    return true;  // the rename itself says what is wrong
  const uid_t me = geteuid();
  return (folder.st_mode & S_ISVTX) == 0 || me == 0 || file.st_uid == me ||
         folder.st_uid == me;
}

bool SystemFileCalls::remove_file(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::vector<std::string>> names_in_folder(
    const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
      names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

HeldFile::~HeldFile() { release(); }

std::FILE* SystemFileCalls::create(HeldFile& file, const std::string& path) {
  file.release();
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd == -1) return nullptr;
  if (!hold_new(fd, path)) {
    // A run took it for a leftover in the instant before the lock, and
    // removes it: the caller tries another name.
    close(fd);
    errno = EEXIST;
    return nullptr;
  }
  // The stream writes through a descriptor of its own, so that closing it
  // keeps the lock, which belongs to the open file that both share.
  std::FILE* stream = stream_for(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (stream == nullptr) {
    const int error = errno;
    unlink(path.c_str());
    close(fd);
    errno = error;
    return nullptr;
  }
  file.lock_ = fd;
  file.path_ = path;
  return stream;
}

HeldFile::Taken HeldFile::take_over(const std::string& path) {
  release();
  // Never through a link, never waiting on a pipe, and read or write,
  // whichever its permissions allow: a lock needs only an open file.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd == -1 && errno == EACCES)
    fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd == -1) return errno == ENOENT ? Taken::kGone : Taken::kUnknown;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Taken::kUnknown;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const Taken taken = errno == EWOULDBLOCK ? Taken::kHeld : Taken::kUnknown;
    close(fd);
    return taken;
  }
  if (!same_file(fd, path)) {
    // Removed or renamed since it was opened: whoever did so had it.
    close(fd);
    return exists(path) ? Taken::kUnknown : Taken::kGone;
  }
  lock_ = fd;
  path_ = path;
  return Taken::kTaken;
}

bool SystemFileCalls::rename_held(HeldFile& file, const std::string& to,
                                  bool replace) {
  if (!(replace ? replace_file(file.path_, to)
                : rename_exclusively(file.path_, to)))
    return false;
  file.path_ = to;
  return true;
}

bool SystemFileCalls::remove_held(HeldFile& file) {
  if (!remove_file(file.path_)) return false;
  file.release();
  return true;
}

void HeldFile::remove_in_handler() const { unlink(path_.c_str()); }

void HeldFile::release() {
  if (lock_ != -1) close(lock_);
  lock_ = -1;
  path_.clear();
}

bool HeldFile::held() const { return lock_ != -1; }

FolderLock::~FolderLock() {
  if (folder_ != -1) close(folder_);
}

FolderLock::Result FolderLock::prepare(const std::string& folder) {
  folder_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ == -1)
    return errno == ENOENT || errno == ENOTDIR ? Result::kMissing
                                               : Result::kFailed;
  struct stat st;
  if (fstat(folder_, &st) != 0) return Result::kFailed;
  identity_ = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  return Result::kReady;
}

FolderLock::Result FolderLock::take(unsigned wait_ms) {
  if (wait_ms == kForever) {
    while (flock(folder_, LOCK_EX) != 0)
      if (errno != EINTR) return Result::kFailed;
    return Result::kTaken;
  }
  // No lock call waits for a while and no longer: ask again and again.
  constexpr unsigned kStepMs = 20;
  for (unsigned waited = 0;; waited += kStepMs) {
    if (flock(folder_, LOCK_EX | LOCK_NB) == 0) return Result::kTaken;
    if (errno != EWOULDBLOCK) return Result::kFailed;
    if (waited >= wait_ms) return Result::kBusy;
    sleep_ms(kStepMs);
  }
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void show_utf8_on_console() {}

}  // namespace frame::os
