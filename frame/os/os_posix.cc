#include "os.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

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

sigset_t held_mask;  // the signal mask from before the hold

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
  const sigset_t set = interruption_set();
  sigprocmask(SIG_BLOCK, &set, &held_mask);
}

void release_interruptions() { sigprocmask(SIG_SETMASK, &held_mask, nullptr); }

void remove_file_in_handler(const char* path) { unlink(path); }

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

std::FILE* create_new_file(const std::string& path) {
  return stream_for(
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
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

bool sync_file(std::FILE* file) {
  if (fsync(fileno(file)) == 0) return true;
  // A file system that cannot sync has nothing to report.
  return errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}

void sync_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) return;
  fsync(fd);
  close(fd);
}

bool replace_file(const std::string& source, const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

FolderLock::FolderLock(const std::string& folder)
    : folder_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  while (folder_ != -1 && flock(folder_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(folder_);
      folder_ = -1;
    }
  }
}

FolderLock::~FolderLock() {
  if (folder_ != -1) close(folder_);
}

bool FolderLock::held() const { return folder_ != -1; }

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void show_utf8_on_console() {}

}  // namespace frame::os
