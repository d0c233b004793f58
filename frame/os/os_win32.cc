#include "os.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console_win32.h"
#include "temporaries.h"
#include "unicode_win32.h"

// The C runtime's own splitting of the wide command line, the one that
// gives a wide main its argv by the rules that split argv for main.
// msvcrt.dll exports it; MinGW's public headers do not declare it.
struct StartupInfo {
  int new_mode;  // for _set_new_mode: 0, as the runtime has it by default
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env,
                              int expand_wildcards, StartupInfo* info);

namespace frame::os {

namespace {

// Held by the run while it puts its outputs in place, and by the console
// handler for good once it has begun to end the process.
SRWLOCK interruption_lock = SRWLOCK_INIT;

// Ctrl-C, Ctrl-Break, a closed console window, a logoff or a shutdown:
// the handler runs on a thread of its own while the run goes on, so it
// waits for a run that is putting its outputs in place.
BOOL WINAPI on_console_event(DWORD) {
  AcquireSRWLockExclusive(&interruption_lock);
  remove_registered_temporaries();
  // What the system's own handler would do.
  ExitProcess(STATUS_CONTROL_C_EXIT);
  return TRUE;
}

void open_if_closed(int fd) {
  if (_get_osfhandle(fd) >= 0) return;
  const int null = _wopen(L"NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
  if (null != -1 && null != fd) {
    _dup2(null, fd);
    _close(null);
  }
}

std::FILE* stream_for(HANDLE handle) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                 _O_WRONLY | _O_BINARY);
  if (fd == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) _close(fd);
  return f;
}

// Puts a console buffer under a stream whose handle is a console, and the
// stream's own buffer back when the program ends.
class ConsoleStream {
 public:
  ConsoleStream(std::ostream& stream, DWORD handle)
      : stream_(stream), console_(GetStdHandle(handle)) {
    if (!is_console(console_)) return;
    buffer_.emplace(console_);
    stream_.flush();
    own_buffer_ = stream_.rdbuf(&*buffer_);
    // Every output reaches the console at once, as it did before, so that
    // standard output and standard error keep their order there.
    stream_.setf(std::ios::unitbuf);
  }
  ~ConsoleStream() {
    if (own_buffer_ == nullptr) return;
    stream_.flush();
    stream_.rdbuf(own_buffer_);
  }
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

 private:
  std::ostream& stream_;
  HANDLE console_;
  std::optional<ConsoleBuffer> buffer_;
  std::streambuf* own_buffer_ = nullptr;
};

}  // namespace

void sleep_ms(unsigned ms) { Sleep(ms); }

void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) open_if_closed(fd);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void hold_interruptions() { AcquireSRWLockExclusive(&interruption_lock); }

void release_interruptions() { ReleaseSRWLockExclusive(&interruption_lock); }

// The console handler runs on a thread of its own, where converting the
// path is safe.
void remove_file_in_handler(const char* path) {
  DeleteFileW(system_path(path).c_str());
}

std::FILE* open_for_reading(const std::string& path) {
  // Windows refuses to open a directory as a file, so fopen says it all.
  return _wfopen(system_path(path).c_str(), L"rb");
}

TargetKind target_kind(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? TargetKind::kAbsent
                                                  : TargetKind::kRefused;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
    return TargetKind::kRefused;
  return TargetKind::kFile;
}

// Links are rare on Windows and replacing one replaces the link itself.
std::optional<std::string> link_destination(const std::string&) {
  return std::nullopt;
}

std::FILE* create_new_file(const std::string& path) {
  // Shared for deletion, so that the console handler can remove it while
  // the run still writes it.
  const HANDLE handle =
      CreateFileW(system_path(path).c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
                ? EEXIST
                : EACCES;
    return nullptr;
  }
  return stream_for(handle);
}

// No output of the programs is a device on Windows.
std::FILE* open_device(const std::string&) { return nullptr; }

// Permissions there are the folder's, which a new file inherits.
bool give_attributes_of(std::FILE*, const std::string&) { return true; }

bool sync_file(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return FlushFileBuffers(handle) != 0;
}

// Every move is made with MOVEFILE_WRITE_THROUGH instead.
void sync_folder(const std::string&) {}

bool replace_file(const std::string& source, const std::string& target) {
  // A plain rename does not replace an existing file on Windows.
  return MoveFileExW(system_path(source).c_str(), system_path(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool remove_file(const std::string& path) {
  return DeleteFileW(system_path(path).c_str()) != 0;
}

// A folder cannot be locked itself: the lock is a mutex named for the
// folder's full path, which the system releases when its holder ends.
FolderLock::FolderLock(const std::string& folder) {
  const std::wstring full = full_path(system_path(folder));
  if (full.empty()) return;
  // Windows names ignore case, and so does the lock's (for ASCII letters).
  unsigned long long hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : full) {
    if (c >= L'a' && c <= L'z') c = c - L'a' + L'A';
    hash = (hash ^ static_cast<unsigned long long>(c)) * 1099511628211ull;
  }
  std::wstring name = L"Local\\quickchat-folder-";
  for (int shift = 60; shift >= 0; shift -= 4)
    name += L"0123456789abcdef"[(hash >> shift) & 0xf];
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return;
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  // An abandoned mutex belonged to a run that ended: it is ours now.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return;
  }
  mutex_ = mutex;
}

FolderLock::~FolderLock() {
  if (mutex_ == nullptr) return;
  ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

bool FolderLock::held() const { return mutex_ != nullptr; }

std::vector<std::string> program_arguments(int argc, char** argv) {
  int wide_argc = 0;
  wchar_t** wide_argv = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo info{0};
  // No wildcards are expanded, as in argv.
  if (__wgetmainargs(&wide_argc, &wide_argv, &environment, 0, &info) < 0 ||
      wide_argv == nullptr)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(wide_argc));
  for (int i = 0; i < wide_argc; ++i) args.push_back(utf8(wide_argv[i]));
  return args;
}

void show_utf8_on_console() {
  // Made once, on the first call, after the standard streams, and so
  // undone before they are flushed for the last time.
  static ConsoleStream out(std::cout, STD_OUTPUT_HANDLE);
  static ConsoleStream err(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace frame::os
