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
// released, so that the steps in between happen as one. Holds nest: they
// end with the release of the outermost.
void hold_interruptions();
void release_interruptions();

// Told when a file operation below has waited about a second for another
// program that has the file open. On Windows, virus scanners, indexers,
// sync clients and viewers open files for a moment, and while they do, a
// file that they do not share for deletion cannot be created over,
// renamed, replaced or removed: those operations try again after a
// growing pause for up to ten seconds, and past that fail with errno
// EBUSY. An interruption ends the waiting at once. POSIX renames and
// removals never fail for a file that is open, so nothing waits there.
class WaitListener {
 public:
  // `path` is the file waited for, as the caller named it.
  virtual void waiting_for(const std::string& path) = 0;

 protected:
  ~WaitListener() = default;
};

// The listener of every wait from now on; nullptr for none.
void listen_to_waits(WaitListener* listener);

// Whether a file operation below failed with `error` (its errno) because
// another program had the file open for longer than the run waits. Never
// on POSIX, where EBUSY means a mount point or the like.
bool held_by_another_program(int error);

// The full path of `path`, for messages that name a folder: absolute,
// "." and ".." resolved, so that "." reads as the folder that it is; as
// given when that cannot be worked out.
std::string full_path_for_messages(const std::string& path);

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

// Makes the names made, changed and removed in `folder` durable; failures
// change nothing that can be undone.
void sync_folder(const std::string& folder);

// Puts `source` in place of `target`, replacing an existing target in one
// step. False when it can't, and then both are as they were.
bool replace_file(const std::string& source, const std::string& target);

// Gives `source` the new name `target` where nothing has that name yet,
// never over an existing file; false when something has it (errno EEXIST)
// or the rename fails, and then both are as they were.
bool rename_exclusively(const std::string& source, const std::string& target);

// Gives the file `source` the second name `target`, which must not exist
// yet, without moving it. kUnsupported where the file system has no such
// names (FAT, exFAT, some network shares), or does not let this process
// make one; kFailed when it could but did not.
enum class Linked { kLinked, kUnsupported, kFailed };
Linked link_file(const std::string& source, const std::string& target);

// Whether this process may rename or remove the file `path` in its
// folder now: a sticky folder on POSIX, such as a shared one, lets only
// the owner of the file or of the folder do so, and on Windows another
// program may hold it open without sharing its deletion. A second name
// for a file that may not be renamed would be a name that this run
// cannot take back.
bool may_rename(const std::string& path);

// Removes a file; false when it cannot.
bool remove_file(const std::string& path);

// Whether anything has the name `path`, a link that leads nowhere too.
bool exists(const std::string& path);

// Whether `a` and `b` both name one file: two names of it, or one name
// twice. A link is looked at itself, not where it leads.
bool same_file(const std::string& a, const std::string& b);

// The names of the entries of `folder` that begin with `prefix`, in no
// particular order; nothing when the folder cannot be read.
std::optional<std::vector<std::string>> names_in_folder(
    const std::string& folder, const std::string& prefix);

// A file that this run made, or took over from a run that has ended, and
// holds as its own while this object holds it: no other run takes it for
// what a run that ended left behind. On POSIX a lock on the file holds it;
// on Windows a handle that shares it with nobody for deletion, through
// which this run also renames and removes it. The system lets go of it
// when the process ends, however it ends.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();  // lets go; the file stays as it is
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Creates the file `path`, which must not exist yet, readable and
  // writable by its owner alone, holds it, and opens a stream that writes
  // it in binary mode; nullptr when it cannot (errno tells why, EEXIST
  // included). Closing the stream does not let go of the file.
  std::FILE* create(const std::string& path);

  // Takes over the existing file `path`, left behind by a run that may
  // have ended: kTaken when it is now held here; kHeld when a live run
  // holds it; kGone when nothing has that name any more; kUnknown when it
  // cannot be told (it cannot be opened, or is no regular file), and then
  // it is to be left alone.
  enum class Taken { kTaken, kHeld, kGone, kUnknown };
  Taken take_over(const std::string& path);

  // Gives the file the name `to`, over an existing file there when
  // `replace`, else only where nothing has that name (errno EEXIST);
  // false when it can't, and then nothing has changed. Still held after.
  bool rename(const std::string& to, bool replace);

  // Removes the file; false when it can't.
  bool remove();

  // Removes the file from within an interruption handler, as remove()
  // would: nothing is allocated, so that a signal handler may call it.
  void remove_in_handler() const;

  // Lets go of the file, which stays as it is.
  void release();

  bool held() const;
  const std::string& path() const { return path_; }

 private:
  friend struct SystemFileCalls;  // what create, rename and remove do (seam.h)

  std::string path_;
#ifdef _WIN32
  void* handle_ = nullptr;  // opened for deletion, shared for no deletion
#else
  int lock_ = -1;    // the file, open and locked
#endif
};

// A lock on a folder that no other process holds at the same time. The
// system releases it when the process ends, however it ends, so it never
// outlives its run.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();  // releases it
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Readies the lock of `folder`, without taking it. kMissing when there
  // is no such folder; kFailed when it cannot be locked (a folder that
  // may not be read, a file system without locks).
  enum class Result { kReady, kMissing, kFailed, kTaken, kBusy };
  Result prepare(const std::string& folder);

  // What names the folder's lock: the same for every path that leads to
  // the same folder, so that a folder is locked once and locks are taken
  // in one order. Valid once prepared.
  const std::string& identity() const { return identity_; }

  // Takes the lock, waiting at most `wait_ms` milliseconds (kForever: as
  // long as it takes) while another process holds it: kTaken, kBusy when
  // the time ran out, kFailed when the system fails it.
  static constexpr unsigned kForever = ~0u;
  Result take(unsigned wait_ms);

 private:
  std::string identity_;
#ifdef _WIN32
  void* mutex_ = nullptr;  // a mutex named for the folder's identity
  bool taken_ = false;
#else
  int folder_ = -1;  // the folder, open, and locked once taken
#endif
};

}  // namespace frame::os
