#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace frame {

void sleep_ms(unsigned ms) {
  timespec left{static_cast<time_t>(ms / 1000),
                static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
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

std::FILE* create_new_file(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd == -1) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) close(fd);
  return f;
}

std::string file_behind(const std::string& path) {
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

void copy_permissions(std::FILE* file, const std::string& like) {
  struct stat st;
  if (stat(like.c_str(), &st) == 0)
    fchmod(fileno(file), st.st_mode & 0777);  // no set-id or sticky bits
}

bool can_replace(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;
  // Opening for writing without truncating asks the system what the run
  // would be allowed to do, for root as for any other user.
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd == -1) return false;
  close(fd);
  return true;
}

bool replace_file(const std::string& source, const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool remove_file(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

}  // namespace frame
