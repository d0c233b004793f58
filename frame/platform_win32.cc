#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "unicode_win32.h"

namespace frame {

void sleep_ms(unsigned ms) { Sleep(ms); }

std::FILE* open_for_reading(const std::string& path) {
  // Windows refuses to open a directory as a file, so fopen says it all.
  return _wfopen(system_path(path).c_str(), L"rb");
}

std::FILE* create_new_file(const std::string& path) {
  int fd = _wopen(system_path(path).c_str(),
                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd == -1) return nullptr;
  std::FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) _close(fd);
  return f;
}

// Links are rare on Windows and replacing one replaces the link itself;
// permissions there are the folder's, which a new file inherits.
std::string file_behind(const std::string& path) { return path; }

void copy_permissions(std::FILE*, const std::string&) {}

bool can_replace(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  return (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

bool replace_file(const std::string& source, const std::string& target) {
  // A plain rename does not replace an existing file on Windows.
  return MoveFileExW(system_path(source).c_str(), system_path(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool remove_file(const std::string& path) {
  return DeleteFileW(system_path(path).c_str()) != 0;
}

unsigned long process_id() { return GetCurrentProcessId(); }

}  // namespace frame
