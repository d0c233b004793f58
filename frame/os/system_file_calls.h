// The system's own calls of the table of seam.h, which os_posix.cc and
// os_win32.cc define. The operations of os.h reach them through the table
// (seam.cc), and these call one another directly, so that each operation
// is one call of the table.
#pragma once

#include <cstdio>
#include <string>

#include "os.h"

namespace frame::os {

struct SystemFileCalls {
  static std::FILE* create(HeldFile& file, const std::string& path);
  static bool rename_held(HeldFile& file, const std::string& to, bool replace);
  static bool remove_held(HeldFile& file);
  static bool replace_file(const std::string& source,
                           const std::string& target);
  static bool rename_exclusively(const std::string& source,
                                 const std::string& target);
  static Linked link_file(const std::string& source, const std::string& target);
  static bool remove_file(const std::string& path);
  static bool sync_file(std::FILE* file);
  static void sync_folder(const std::string& folder);
};

}  // namespace frame::os
