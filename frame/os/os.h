// What the frame asks of the operating system: the process's set-up and
// its command line, the closing pause, interruptions, and the file
// operations that differ between Windows and POSIX. Each system has its
// own source file, os_posix.cc or os_win32.cc; nothing above the frame
// includes this header.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace frame::os {

// Readies the process for a run, first thing in main. Standard streams
// that were closed when it started are opened on the null device, so that
// no file the run opens can take their place. An interruption (a signal on
// POSIX; Ctrl-C, Ctrl-Break or a closed console on Windows) first removes
// the run's registered temporaries, then ends the process as it would have
// ended it.
void prepare_process();

// The arguments, the invocation path first. On POSIX they are the bytes
// of argv as they are; on Windows they come from the wide-character
// command line, split by the C runtime's own rules as argv is, and are
// converted to UTF-8, so that any name reaches the program whole.
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes std::cout and std::cerr show the UTF-8 text that the programs
// write legibly where they are a Windows console, whatever its code page;
// redirected to a file or a pipe they get the bytes as written. Nothing on
// POSIX, whose terminals take the bytes as they are.
void show_utf8_on_console();

// Sleeps for the given number of milliseconds.
void sleep_ms(unsigned ms);

// While interruptions are held, an interruption waits until they are
// released, so that the steps in between happen as one. Holds do not nest.
void hold_interruptions();
void release_interruptions();

// Removes a file from within an interruption handler: nothing is
// allocated, so that a signal handler may call it.
void remove_file_in_handler(const char* path);

// Opens a file for reading in binary mode; nullptr when it cannot be
// opened or is a directory.
std::FILE* open_for_reading(const std::string& path);

// What writing to an output's path would meet.
enum class TargetKind {
  kAbsent,   // nothing yet: the file is created
  kFile,     // a file that may be written, and so replaced
  kDevice,   // a device that may be written: written directly, never replaced
  kRefused,  // a folder, a pipe, or what this process may not write
};
TargetKind target_kind(const std::string& path);

// Where the symbolic link `path` leads, as the link gives it; nothing when
// `path` is no link (or none at all), and the empty text for a link that
// cannot be read. Windows has no links that the programs follow.
std::optional<std::string> link_destination(const std::string& path);

// Creates a file that must not exist yet, readable and writable by its
// owner alone, and opens it for writing in binary mode; nullptr when it
// cannot (errno tells why, EEXIST included). An interruption may remove
// it while it is open.
std::FILE* create_new_file(const std::string& path);

// Opens an existing device for writing in binary mode; nullptr if it can't.
std::FILE* open_device(const std::string& path);

// Gives `file`, newly created, the owner, group and permissions of the
// existing file `like`, as far as this process may set them, or the
// permissions of a new file when `like` does not exist; false when the
// permissions could not be set.
bool give_attributes_of(std::FILE* file, const std::string& like);

// Makes what was written to `file` durable before the file is put in
// place; false when the system reports that it could not.
bool sync_file(std::FILE* file);

// Makes the renames in `folder` durable, where the system needs that
// asked for; failures change nothing that can be undone.
void sync_folder(const std::string& folder);

// Puts `source` in place of `target`, replacing an existing target in one
// step. False when it can't, and then both are as they were.
bool replace_file(const std::string& source, const std::string& target);

// Removes a file; false when it cannot.
bool remove_file(const std::string& path);

// A lock on a folder that no other process holds at the same time, taken
// when the object is made: it waits until no other process holds it. The
// system releases it when the process ends, however it ends, so it never
// outlives its run.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // False when the folder could not be locked (a file system without
  // locks): the run goes on without it.
  bool held() const;

 private:
#ifdef _WIN32
  void* mutex_ = nullptr;  // a named mutex
#else
  int folder_ = -1;  // the folder, open and locked
#endif
};

}  // namespace frame::os
