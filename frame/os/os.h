// The one place where the programs meet the operating system: the
// directory separator, the closing pause, the process's set-up and the
// file operations that differ between Windows and POSIX. Each system has
// its own .cc file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace frame {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// Sleeps for the given number of milliseconds.
void sleep_ms(unsigned ms);

// prepare_process() of run.h is defined with the rest of each system's
// code.

// While interruptions are held, an interruption waits until they are
// released, so that the steps in between happen as one. Holds do not nest.
void hold_interruptions();
void release_interruptions();

// Removes a file as an interruption may: nothing is allocated, so that it
// can be called from a signal handler.
void remove_file_now(const char* path);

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

// The path of the file that writing to `path` would change: where `path`
// is a symbolic link, the file it leads to, which need not exist yet;
// otherwise `path` itself. Replacing that file keeps the link.
std::string follow_links(const std::string& path);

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

// Makes the renames in the folder that holds `path` durable, where the
// system needs that asked for; failures change nothing that can be undone.
void sync_folder_of(const std::string& path);

// Puts `source` in place of `target`, replacing an existing target in one
// step. False when it can't, and then both are as they were.
bool replace_file(const std::string& source, const std::string& target);

// Removes a file; false when it cannot.
bool remove_file(const std::string& path);

// Waits for and takes a lock on the folder `path` that no other process
// holds at the same time; the system releases it when the process ends,
// however it ends, so it never outlives its run. Returns a handle for
// unlock_folder(), or kNoLock when the folder cannot be locked.
inline constexpr std::intptr_t kNoLock = -1;
std::intptr_t lock_folder(const std::string& path);
void unlock_folder(std::intptr_t lock);

// A number that tells this process from others running at the same time.
unsigned long process_id();

}  // namespace frame
