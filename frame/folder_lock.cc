/*
 * Ties a system-layer folder lock to this object's lifetime; the destructor is defined here, where
 * os::FolderLock is complete.
 */
#include "folder_lock.h"

#include "frame/os/os.h"
#include "frame/paths.h"

namespace frame {

FolderLock::FolderLock(const std::string& path)
    : lock_(std::make_unique<os::FolderLock>(folder_of(path))) {}

FolderLock::~FolderLock() = default;

}  // namespace frame
