// The folder lock on Windows: a mutex named for the folder's identity,
// in the namespace of every session, with a security descriptor built by
// hand so that every user may wait for it and release it.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "os.h"
#include "unicode_win32.h"

namespace frame::os {

FolderLock::~FolderLock() {
  if (mutex_ == nullptr) return;
  if (taken_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

namespace {

// What tells a folder from every other on the machine, however it is
// named (case in any alphabet, 8.3 names, subst and mapped drives, UNC
// paths): its volume's serial number and its file ID, as POSIX has the
// device and inode. Empty when the folder cannot be opened.
std::wstring folder_identity(HANDLE folder) {
  wchar_t text[64];
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(folder, FileIdInfo, &id, sizeof id)) {
    unsigned long long high = 0, low = 0;
    std::memcpy(&high, id.FileId.Identifier + 8, 8);
    std::memcpy(&low, id.FileId.Identifier, 8);
    std::swprintf(text, 64, L"%016llx-%016llx%016llx", id.VolumeSerialNumber,
                  high, low);
    return text;
  }
  // File systems older than the 128-bit IDs give the 64-bit one.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder, &info)) return std::wstring();
  std::swprintf(text, 64, L"%016llx-%016llx%08lx%08lx",
                static_cast<unsigned long long>(info.dwVolumeSerialNumber),
                0ull, info.nFileIndexHigh, info.nFileIndexLow);
  return text;
}

// The security descriptor "everyone may wait for it and release it"
// (SYNCHRONIZE and MUTEX_MODIFY_STATE), put together from its documented
// layout: the calls that build one are advapi32's, which the programs do
// not import. The ACL holds one ACE, whose SID, S-1-1-0, takes the place
// of its last field.
class EveryoneMayTakeTurns {
 public:
  EveryoneMayTakeTurns() {
    const ACL acl{ACL_REVISION, 0, sizeof acl_, 1, 0};
    const ACE_HEADER header{ACCESS_ALLOWED_ACE_TYPE, 0, kAceSize};
    const ACCESS_MASK mask = SYNCHRONIZE | MUTEX_MODIFY_STATE;
    const SID everyone{
        SID_REVISION, 1, SECURITY_WORLD_SID_AUTHORITY, {SECURITY_WORLD_RID}};
    std::memcpy(acl_, &acl, sizeof acl);
    std::memcpy(acl_ + sizeof acl, &header, sizeof header);
    std::memcpy(acl_ + sizeof acl + sizeof header, &mask, sizeof mask);
    std::memcpy(acl_ + sizeof acl + sizeof header + sizeof mask, &everyone,
                sizeof everyone);
    descriptor_ = {SECURITY_DESCRIPTOR_REVISION,
                   0,
                   SE_DACL_PRESENT,
                   nullptr,
                   nullptr,
                   nullptr,
                   reinterpret_cast<PACL>(acl_)};
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  }
  EveryoneMayTakeTurns(const EveryoneMayTakeTurns&) = delete;
  EveryoneMayTakeTurns& operator=(const EveryoneMayTakeTurns&) = delete;

  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  static constexpr WORD kAceSize =
      sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) + sizeof(SID);
  alignas(DWORD) unsigned char acl_[sizeof(ACL) + kAceSize];
  SECURITY_DESCRIPTOR descriptor_;
  SECURITY_ATTRIBUTES attributes_;
};

// A mutex in the namespace of every session of the machine, which every
// user may wait for and release: runs of two users logged on at once, or
// of a service, take turns too.
HANDLE machine_mutex(const std::wstring& identity) {
  constexpr DWORD kAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;
  EveryoneMayTakeTurns everyone;
  const std::wstring name = L"quickchat-folder-" + identity;
  HANDLE mutex = CreateMutexExW(everyone.attributes(),
                                (L"Global\\" + name).c_str(), 0, kAccess);
  // A process that may not make objects for the whole machine (a Store
  // app, one in a sandbox) takes turns with its own session alone.
  if (mutex == nullptr)
    mutex = CreateMutexExW(nullptr, (L"Local\\" + name).c_str(), 0, kAccess);
  return mutex;
}

}  // namespace

// A folder cannot be locked itself, nor can a handle of it be waited for:
// the lock is a mutex named for the folder's identity, which the system
// releases when its holder ends.
FolderLock::Result FolderLock::prepare(const std::string& folder) {
  const HANDLE handle =
      CreateFileW(system_path(folder).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? Result::kMissing
               : Result::kFailed;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const bool is_folder =
      known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  std::wstring identity;
  if (is_folder) identity = folder_identity(handle);
  CloseHandle(handle);
  if (known && !is_folder) return Result::kMissing;
  if (identity.empty()) return Result::kFailed;
  mutex_ = machine_mutex(identity);
  if (mutex_ == nullptr) return Result::kFailed;
  identity_ = utf8(identity);
  return Result::kReady;
}

FolderLock::Result FolderLock::take(unsigned wait_ms) {
  const DWORD waited =
      WaitForSingleObject(mutex_, wait_ms == kForever ? INFINITE : wait_ms);
  // An abandoned mutex belonged to a run that ended: it is ours now.
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    taken_ = true;
    return Result::kTaken;
  }
  return waited == WAIT_TIMEOUT ? Result::kBusy : Result::kFailed;
}

}  // namespace frame::os
