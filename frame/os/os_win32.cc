#include "os.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console_win32.h"
#include "patience_win32.h"
#include "system_file_calls.h"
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
int hold_depth = 0;  // of the run's own thread
// Set by the console handler before it waits for the lock, so that a run
// that waits for another program's file gives up and lets it in.
std::atomic<bool> interruption_pending{false};

// Ctrl-C, Ctrl-Break, a closed console window, a logoff or a shutdown:
// the handler runs on a thread of its own while the run goes on, so it
// waits for a run that is putting its outputs in place.
BOOL WINAPI on_console_event(DWORD) {
  interruption_pending = true;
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

// errno for what the system reported, as far as the callers tell causes
// apart: a name that is taken, a file that another program has open (as
// the waiting for it leaves it), or any other failure.
void set_errno(DWORD error) {
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
    errno = EEXIST;
  else if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
    errno = EBUSY;
  else
    errno = EACCES;
}

// The flags of FILE_DISPOSITION_INFO_EX, which MinGW does not declare yet.
constexpr auto kFileDispositionInfoEx =
    static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;

// Marks the file of `handle`, opened for deletion, to be removed once its
// last handle is closed.
bool dispose(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// Removes the name of the file of `handle` at once where the system
// allows it, while other programs that share it for deletion still have it
// open; elsewhere it goes when the last of them lets go.
bool dispose_at_once(HANDLE handle) {
  struct {
    ULONG Flags;
  } posix{kDispositionDelete | kDispositionPosixSemantics};
  return SetFileInformationByHandle(handle, kFileDispositionInfoEx, &posix,
                                    sizeof posix) != 0 ||
         dispose(handle);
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

bool interruption_waiting() { return interruption_pending; }

bool held_by_another_program(int error) { return error == EBUSY; }

std::string full_path_for_messages(const std::string& path) {
  std::wstring full = full_path(wide(path));
  if (full.empty()) return path;
  // "C:\Tool\" is "C:\Tool"; the root "C:\" keeps its separator.
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return utf8(full);
}

void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) open_if_closed(fd);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

// Holds nest: the outermost one takes the lock, which is not recursive,
// and its release lets it go.
void hold_interruptions() {
  if (hold_depth++ == 0) AcquireSRWLockExclusive(&interruption_lock);
}

void release_interruptions() {
  if (--hold_depth == 0) ReleaseSRWLockExclusive(&interruption_lock);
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

// No output of the programs is a device on Windows.
std::FILE* open_device(const std::string&) { return nullptr; }

// Permissions there are the folder's, which a new file inherits.
bool give_attributes_of(std::FILE*, const std::string&) { return true; }

bool SystemFileCalls::sync_file(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return FlushFileBuffers(handle) != 0;
}

// A flush of a folder's handle writes the folder's entries to the disk
// (NTFS, ReFS, FAT and exFAT take it); it needs write access, and a
// folder is opened only with backup semantics. Moves are made with
// MOVEFILE_WRITE_THROUGH as well, but renames through a held handle are
// not, and this is what makes them durable.
void SystemFileCalls::sync_folder(const std::string& folder) {
  const HANDLE handle =
      CreateFileW(system_path(folder).c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  FlushFileBuffers(handle);
  CloseHandle(handle);
}

bool SystemFileCalls::replace_file(const std::string& source,
                                   const std::string& target) {
  const std::wstring from = system_path(source), to = system_path(target);
  // A plain rename does not replace an existing file on Windows.
  if (patiently(target, {from, to}, [&] {
        return MoveFileExW(from.c_str(), to.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      }))
    return true;
  set_errno(GetLastError());
  return false;
}

bool SystemFileCalls::rename_exclusively(const std::string& source,
                                         const std::string& target) {
  const std::wstring from = system_path(source), to = system_path(target);
  // Without MOVEFILE_REPLACE_EXISTING a move never replaces a file.
  if (patiently(source, {from}, [&] {
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
      }))
    return true;
  set_errno(GetLastError());
  return false;
}

Linked SystemFileCalls::link_file(const std::string& source,
                                  const std::string& target) {
  const std::wstring from = system_path(source), to = system_path(target);
  if (patiently(source, {from}, [&] {
        return CreateHardLinkW(to.c_str(), from.c_str(), nullptr);
      }))
    return Linked::kLinked;
  const DWORD error = GetLastError();
  // FAT and exFAT have no links, nor some network shares.
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
      error == ERROR_TOO_MANY_LINKS || error == ERROR_NOT_SAME_DEVICE)
    return Linked::kUnsupported;
  set_errno(error);
  return Linked::kFailed;
}

// Opens the file `path` itself (a link, not what it leads to) for deletion,
// sharing everything, once another program that holds it unshared lets
// go; INVALID_HANDLE_VALUE, with the system's error, when it can't.
static HANDLE open_for_deletion(const std::string& path) {
  const std::wstring name = system_path(path);
  HANDLE handle = INVALID_HANDLE_VALUE;
  patiently(path, {name}, [&] {
    handle = CreateFileW(name.c_str(), DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
    return handle != INVALID_HANDLE_VALUE;
  });
  return handle;
}

// A file that another program holds open without sharing its deletion
// cannot be renamed, and neither can any second name of it be removed:
// a second name is made only for a file that may be renamed now, once a
// brief hold is over.
bool may_rename(const std::string& path) {
  const HANDLE handle = open_for_deletion(path);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return true;
  }
  const DWORD error = GetLastError();
  set_errno(error);
  return error != ERROR_SHARING_VIOLATION;
}

// Through a handle of its own, so that a file that another program still
// has open, sharing it for deletion, goes once that program lets go
// instead of staying to be reported. A link is removed, not what it leads
// to, as DeleteFileW does.
bool SystemFileCalls::remove_file(const std::string& path) {
  const HANDLE handle = open_for_deletion(path);
  if (handle == INVALID_HANDLE_VALUE) {
    set_errno(GetLastError());
    return false;
  }
  const bool removed = dispose_at_once(handle);
  if (!removed) set_errno(GetLastError());
  CloseHandle(handle);
  return removed;
}

bool exists(const std::string& path) {
  return GetFileAttributesW(system_path(path).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

// Asks for the attributes alone, which another program's sharing never
// refuses.
static bool identify(const std::string& path,
                     BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE handle = CreateFileW(
      system_path(path).c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known;
}

bool same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  return identify(a, first) && identify(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

std::optional<std::vector<std::string>> names_in_folder(
    const std::string& folder, const std::string& prefix) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(
      system_path(folder + "\\" + prefix + "*").c_str(), FindExInfoBasic,
      &found, FindExSearchNameMatch, nullptr, 0);
  std::vector<std::string> names;
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    return std::nullopt;
  }
  do {
    // A pattern matches the short 8.3 names as well: the long name must
    // begin with the prefix itself.
    std::string name = utf8(found.cFileName);
    if (name.compare(0, prefix.size(), prefix) == 0)
      names.push_back(std::move(name));
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  return names;
}

HeldFile::~HeldFile() { release(); }

std::FILE* SystemFileCalls::create(HeldFile& file, const std::string& path) {
  file.release();
  // Nobody else may delete or rename it while it is held here; the run
  // renames and removes it through this handle, and so may the console
  // handler while the run still writes it.
  const std::wstring name = system_path(path);
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!patiently(path, {}, [&] {
        handle = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle != INVALID_HANDLE_VALUE;
      })) {
    set_errno(GetLastError());
    return nullptr;
  }
  // The stream writes through a handle of its own, so that closing it
  // keeps this one.
  HANDLE writer = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(),
                       &writer, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    dispose(handle);
    CloseHandle(handle);
    errno = EACCES;
    return nullptr;
  }
  std::FILE* stream = stream_for(writer);
  if (stream == nullptr) {
    dispose(handle);
    CloseHandle(handle);
    errno = EACCES;
    return nullptr;
  }
  file.handle_ = handle;
  file.path_ = path;
  return stream;
}

HeldFile::Taken HeldFile::take_over(const std::string& path) {
  release();
  // A run that holds it shares it with nobody for deletion, so that this
  // open fails; once it is open here, nobody else may delete it either.
  const HANDLE handle =
      CreateFileW(system_path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return Taken::kHeld;
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? Taken::kGone
               : Taken::kUnknown;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    CloseHandle(handle);
    return Taken::kUnknown;
  }
  handle_ = handle;
  path_ = path;
  return Taken::kTaken;
}

// A rename through the handle takes the new name as a path like any
// other, relative to the current folder: it is given in full.
bool SystemFileCalls::rename_held(HeldFile& file, const std::string& to,
                                  bool replace) {
  const std::wstring name = full_path(system_path(to));
  if (name.empty()) {
    errno = EINVAL;
    return false;
  }
  // The structure ends in the name, of any length: it is put together in
  // a buffer of the full size, the name after the fixed part.
  FILE_RENAME_INFO head{};
  head.ReplaceIfExists = replace ? TRUE : FALSE;
  head.RootDirectory = nullptr;
  head.FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  constexpr std::size_t kNameAt = offsetof(FILE_RENAME_INFO, FileName);
  std::vector<char> buffer(kNameAt + (name.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(buffer.data(), &head, kNameAt);
  std::memcpy(buffer.data() + kNameAt, name.data(),
              name.size() * sizeof(wchar_t));
  // A file that another program has open, and which is not this run's, is
  // the one replaced; this run's own is held here.
  const std::wstring target = system_path(to);
  if (!patiently(replace ? to : file.path_, {target}, [&] {
        return SetFileInformationByHandle(file.handle_, FileRenameInfo,
                                          buffer.data(),
                                          static_cast<DWORD>(buffer.size()));
      })) {
    set_errno(GetLastError());
    return false;
  }
  file.path_ = to;
  return true;
}

bool SystemFileCalls::remove_held(HeldFile& file) {
  if (!dispose(file.handle_)) return false;
  file.release();
  return true;
}

// Marking the file for deletion allocates nothing; the file goes when the
// process ends and closes its handles.
void HeldFile::remove_in_handler() const { dispose(handle_); }

void HeldFile::release() {
  if (handle_ != nullptr) CloseHandle(handle_);
  handle_ = nullptr;
  path_.clear();
}

bool HeldFile::held() const { return handle_ != nullptr; }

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
