// A lock on a folder, held while the object lives, that keeps runs on the
// same folder from writing their outputs at the same time.
#pragma once

#include <cstdint>
#include <string>

namespace frame {

// Waits until no other process holds the lock on `folder`, then holds it.
// The system releases it when the process ends, however it ends, so no
// stale lock is ever left behind. A folder that cannot be locked (a file
// system without locks) is not locked; the run goes on.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  std::intptr_t lock_;
};

}  // namespace frame
