// Riding out a file that another program has open for a moment. Virus
// scanners, indexers, sync and backup clients open every new or changed
// file, and viewers and editors keep theirs open; while one has a file
// open without sharing it for deletion, the file cannot be renamed,
// replaced or removed. Windows only.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace frame::os {

// How long an operation waits at most for another program to let go of a
// file, and how long it waits before the listener is told.
constexpr ULONGLONG kPatienceMs = 10000;
constexpr ULONGLONG kTellAfterMs = 1000;

// Whether the console handler waits to end the process: a wait then ends
// at once, so that the run can undo what it began and let it.
bool interruption_waiting();

// The waiting of one operation on `shown` (the file as the caller names
// it, for the listener).
class Patience {
 public:
  explicit Patience(const std::string& shown) : shown_(shown) {}

  // After a failure with the system's error `error`: true, after a pause,
  // when it is worth another try, because another program has the file
  // open. A denied access counts when one of `others` (the files of the
  // operation that this process does not hold itself) is such a file. On
  // giving up on a file held open the last error is
  // ERROR_SHARING_VIOLATION, else `error`.
  bool again(DWORD error, std::initializer_list<std::wstring_view> others);

 private:
  const std::string& shown_;
  ULONGLONG started_ = GetTickCount64();
  DWORD pause_ms_ = 10;
  bool told_ = false;
};

// Runs `operation`, a call that returns true when it succeeds and leaves
// the system's error when it fails, again while it fails on a file that
// another program has open, for kPatienceMs at most.
template <class Operation>
bool patiently(const std::string& shown,
               std::initializer_list<std::wstring_view> others,
               Operation operation) {
  Patience patience(shown);
  while (!operation())
    if (!patience.again(GetLastError(), others)) return false;
  return true;
}

}  // namespace frame::os
