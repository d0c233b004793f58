// The seam under the frame's file operations: every call of os.h that
// changes a file or a folder (creating a held file, renaming, replacing,
// linking, removing, syncing) goes through one table of function
// pointers, which the system's own calls fill and which a test may change
// to make any one of them fail the way the system would. The programs
// never change it: they pay one indirect call for each such operation.
// Only the frame's tests see this header (frame/os/CMakeLists.txt).
#pragma once

#include <cstdio>
#include <string>

#include "frame/os/os.h"

namespace frame::os {

// One entry for each operation of os.h that changes what is on disk, with
// the same meaning, results and errno. A held file's own operations take
// the file they act on.
struct FileCalls {
  std::FILE* (*create)(HeldFile& file, const std::string& path);
  bool (*rename_held)(HeldFile& file, const std::string& to, bool replace);
  bool (*remove_held)(HeldFile& file);
  bool (*replace_file)(const std::string& source, const std::string& target);
  bool (*rename_exclusively)(const std::string& source,
                             const std::string& target);
  Linked (*link_file)(const std::string& source, const std::string& target);
  bool (*remove_file)(const std::string& path);
  bool (*sync_file)(std::FILE* file);
  void (*sync_folder)(const std::string& folder);
};

// The system's own calls.
extern const FileCalls kSystemFileCalls;

// The table that the operations of os.h call through: the system's own
// calls unless a test has put others in.
extern FileCalls file_calls;

// Puts `calls` in the table while it lives, and what was there before
// back when it goes, however the scope ends.
class OverriddenFileCalls {
 public:
  explicit OverriddenFileCalls(const FileCalls& calls) : before_(file_calls) {
    file_calls = calls;
  }
  ~OverriddenFileCalls() { file_calls = before_; }
  OverriddenFileCalls(const OverriddenFileCalls&) = delete;
  OverriddenFileCalls& operator=(const OverriddenFileCalls&) = delete;

 private:
  FileCalls before_;
};

}  // namespace frame::os
