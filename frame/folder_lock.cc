#include "folder_lock.h"

#include "frame/os/os.h"

namespace frame {

FolderLock::FolderLock(const std::string& folder)
    : lock_(lock_folder(folder)) {}

FolderLock::~FolderLock() { unlock_folder(lock_); }

}  // namespace frame
