#include "patience_win32.h"

#include <algorithm>
#include <atomic>

#include "os.h"

namespace frame::os {

namespace {

constexpr DWORD kLongestPauseMs = 250;

std::atomic<WaitListener*> listener{nullptr};

// A denied access is the system's answer to a rename over a file that is
// open, and to much else: it is a file held open where the file is one
// that could be deleted (no folder, not read-only) and is open elsewhere
// without sharing deletion, or may be opened for deletion here. A file
// that this process may not delete is refused with a denied access again
// and waits for nobody.
bool held_open(const std::wstring_view file) {
  const std::wstring name(file);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    return false;
  const HANDLE probe = CreateFileW(
      name.c_str(), DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return true;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool busy(DWORD error, std::initializer_list<std::wstring_view> others) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
    return true;
  return error == ERROR_ACCESS_DENIED &&
         std::any_of(others.begin(), others.end(), held_open);
}

}  // namespace

void listen_to_waits(WaitListener* to) { listener = to; }

bool Patience::again(DWORD error,
                     std::initializer_list<std::wstring_view> others) {
  if (!busy(error, others)) {
    SetLastError(error);
    return false;
  }
  const ULONGLONG waited = GetTickCount64() - started_;
  if (waited >= kPatienceMs || interruption_waiting()) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  if (waited >= kTellAfterMs && !told_) {
    told_ = true;
    if (WaitListener* to = listener.load()) to->waiting_for(shown_);
  }
  // Short at first, for the scanner that lets go in a few milliseconds,
  // then a few times a second, never past the end of the wait.
  Sleep(
      static_cast<DWORD>(std::min<ULONGLONG>(pause_ms_, kPatienceMs - waited)));
  pause_ms_ = std::min(pause_ms_ * 2, kLongestPauseMs);
  return true;
}

}  // namespace frame::os
