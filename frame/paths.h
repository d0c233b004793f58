// Where a run finds its files: the program directory and its parent,
// derived from the invocation path, and paths composed from them. The
// separators of the invocation path are kSeparator and, on Windows, the
// forward slash as well; composed paths use kSeparator alone.
#pragma once

#include <string>
#include <string_view>

namespace frame {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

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

// The folder that holds `path`, as a path that names it: the text before
// the last separator (and any separators doubled before it), or "." when
// there is none. At a root the separator stays: "/x" is in "/", "C:\\x"
// in "C:\\", "\\x" in "\\". So "/Tolvane" is in the root, whereas its
// program directory is the empty text.
std::string folder_of(std::string_view path);

// The path of `name` in the folder that holds `path`: `path` up to and
// including its last separator, then `name`; `name` alone when `path`
// holds no separator. A relative link leads on from there.
std::string beside(std::string_view path, std::string_view name);

// "dir/name": the two joined by one separator, nothing else changed.
std::string compose_path(std::string_view dir, std::string_view name);

// "dir/base.ext".
std::string compose_path(std::string_view dir, std::string_view base,
                         std::string_view ext);

}  // namespace frame
