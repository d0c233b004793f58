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

#include "frame/run.h"
#include "temporaries.h"

namespace frame {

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
  const int saved_errno = errno;
  remove_registered_temporaries();
  // Ends the process by the same signal, so that whoever started it sees
  // the real cause.
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  errno = saved_errno;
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

void remove_file_now(const char* path) { unlink(path); }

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

std::string follow_links(const std::string& path) {
  // As many links as the system itself would follow, and no more: a loop
  // of links leaves the path as it was, which then cannot be written.
  constexpr int kMaxLinks = 40;
  std::string behind = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    if (lstat(behind.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return behind;
    char link[PATH_MAX];
    const ssize_t n = readlink(behind.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof link) return path;
    const std::string to(link, static_cast<std::size_t>(n));
    const auto slash = behind.rfind('/');
    // A relative link leads on from the folder that holds it.
    behind = to.front() == '/' || slash == std::string::npos
                 ? to
                 : behind.substr(0, slash + 1) + to;
  }
  return path;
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
  // Only root may give a file away; any other run may still give it the
  // group of the file it replaces where it belongs to that group, and
  // otherwise the file stays the run's own.
  struct stat own;
  if (fstat(fd, &own) == 0 &&
      (own.st_uid != st.st_uid || own.st_gid != st.st_gid) &&
      fchown(fd, st.st_uid, st.st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
  }
  return fchmod(fd, st.st_mode & 0777) == 0;  // no set-id or sticky bits
}

bool sync_file(std::FILE* file) {
  if (fsync(fileno(file)) == 0) return true;
  // A file system that cannot sync has nothing to report.
  return errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}

void sync_folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) return;
  fsync(fd);
  close(fd);
}

bool replace_file(const std::string& source, const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

std::intptr_t lock_folder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) return kNoLock;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return kNoLock;
    }
  }
  return fd;
}

void unlock_folder(std::intptr_t lock) {
  if (lock != kNoLock) close(static_cast<int>(lock));
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

}  // namespace frame
