// The table of seam.h, which starts out with the system's own calls
// (system_file_calls.h, defined in os_posix.cc and os_win32.cc), and the
// operations of os.h that change files, each one call through it.
#include "seam.h"

#include "system_file_calls.h"

namespace frame::os {

constexpr FileCalls kSystemFileCalls = {
    SystemFileCalls::create,
    SystemFileCalls::rename_held,
    SystemFileCalls::remove_held,
    SystemFileCalls::replace_file,
    SystemFileCalls::rename_exclusively,
    SystemFileCalls::link_file,
    SystemFileCalls::remove_file,
    SystemFileCalls::sync_file,
    SystemFileCalls::sync_folder,
};
constinit FileCalls file_calls = kSystemFileCalls;

std::FILE* HeldFile::create(const std::string& path) {
  return file_calls.create(*this, path);
}

bool HeldFile::rename(const std::string& to, bool replace) {
  return file_calls.rename_held(*this, to, replace);
}

bool HeldFile::remove() { return file_calls.remove_held(*this); }

bool replace_file(const std::string& source, const std::string& target) {
  return file_calls.replace_file(source, target);
}

bool rename_exclusively(const std::string& source, const std::string& target) {
  return file_calls.rename_exclusively(source, target);
}

Linked link_file(const std::string& source, const std::string& target) {
  return file_calls.link_file(source, target);
}

bool remove_file(const std::string& path) {
  return file_calls.remove_file(path);
}

bool sync_file(std::FILE* file) { return file_calls.sync_file(file); }

void sync_folder(const std::string& folder) { file_calls.sync_folder(folder); }

}  // namespace frame::os
