// A lock on the folder that holds a path, held while the object lives,
// that keeps runs on the same folder from writing their outputs at the
// same time.
#pragma once

#include <memory>
#include <string>

namespace frame {

namespace os {
class FolderLock;
}

// Waits until no other process holds the lock on the folder that holds
// `path`, then holds it. The system releases it when the process ends,
// however it ends, so no stale lock is ever left behind. A folder that
// cannot be locked (a file system without locks) is not locked; the run
// goes on.
class FolderLock {
 public:
  explicit FolderLock(const std::string& path);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  std::unique_ptr<os::FolderLock> lock_;
};

}  // namespace frame
