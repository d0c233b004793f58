// Where a run finds its files: the program directory and its parent,
// derived from the invocation path, and paths composed from them. The
// separators of the invocation path are kSeparator and, on Windows, the
// forward slash as well; composed paths use kSeparator alone.
#pragma once

#include <string>
#include <string_view>

namespace frame {

// The invocation path after its last separator, or all of it when it
// holds none: the name the usage text shows.
std::string_view base_name(std::string_view invocation);

// The directory part of the invocation path, without a trailing
// separator, or "." when the path holds no separator. A program in the
// root of a POSIX file system gets the empty text, which composes as
// "/name".
std::string program_directory(std::string_view invocation);

// The directory above the program directory. A bare program name gives
// "..". When the program directory has no separator of its own the
// parent is worked out from what it names: "." gives "..", ".." gives
// "../..", a drive "C:" or the POSIX root is its own parent, and any
// other single name is a folder in the current directory, whose parent
// is ".".
std::string parent_directory(std::string_view invocation);

// "dir/name": the two joined by one separator, nothing else changed.
std::string compose_path(std::string_view dir, std::string_view name);

// "dir/base.ext".
std::string compose_path(std::string_view dir, std::string_view base,
                         std::string_view ext);

}  // namespace frame
