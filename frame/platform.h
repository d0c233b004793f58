// The one place where the programs meet the operating system: the
// directory separator, the closing pause and the file operations that
// differ between Windows and POSIX. Each system has its own .cc file.
#pragma once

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

// Opens a file for reading in binary mode; nullptr when it cannot be
// opened or is a directory.
std::FILE* open_for_reading(const std::string& path);

// Creates a file that must not exist yet and opens it for writing in
// binary mode; nullptr when it cannot (errno tells why, EEXIST included).
std::FILE* create_new_file(const std::string& path);

// The path of the file that writing to `path` would change: where `path`
// is a symbolic link, the file it leads to, which need not exist yet;
// otherwise `path` itself. Replacing that file keeps the link.
std::string file_behind(const std::string& path);

// Gives `file`, newly created, the permissions of the existing file
// `like`, so that a file put in its place keeps them; nothing when `like`
// does not exist.
void copy_permissions(std::FILE* file, const std::string& like);

// True when `path` does not exist yet or is a file that may be written;
// false for a folder or a file the system would not let us write.
bool can_replace(const std::string& path);

// Puts `source` in place of `target`, replacing an existing target in one
// step where the system allows it.
bool replace_file(const std::string& source, const std::string& target);

// Removes a file; false when it cannot.
bool remove_file(const std::string& path);

// A number that tells this process from others running at the same time.
unsigned long process_id();

}  // namespace frame
