#include "paths.h"

namespace frame {

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

// The separators of the invocation path. Where the separator is the
// backslash (Windows) the forward slash separates too, as the system
// itself takes it, since shells and launchers may start a program by a
// path written with either; composed paths use kSeparator alone.
constexpr char kOtherSeparator = kSeparator == '\\' ? '/' : kSeparator;
constexpr char kSeparators[] = {kSeparator, kOtherSeparator, '\0'};

bool is_separator(char c) { return c == kSeparator || c == kOtherSeparator; }

std::size_t last_separator(std::string_view path) {
  return path.find_last_of(kSeparators);
}

bool is_drive(std::string_view dir) { return dir.size() == 2 && dir[1] == ':'; }

// Where the directory part of `path` ends when its last separator is at
// `cut`: before any separators that directly precede that one, so that a
// doubled separator does not leave an empty last part behind.
std::size_t directory_end(std::string_view path, std::size_t cut) {
  while (cut != 0 && is_separator(path[cut - 1])) --cut;
  return cut;
}

// The directory part of `path`: the text before its last separator. ""
// is the root.
std::string directory_part(std::string_view path, std::size_t cut) {
  return std::string(path.substr(0, directory_end(path, cut)));
}

}  // namespace

std::string_view base_name(std::string_view invocation) {
  auto cut = last_separator(invocation);
  return cut == npos ? invocation : invocation.substr(cut + 1);
}

std::string program_directory(std::string_view invocation) {
  auto cut = last_separator(invocation);
  if (cut == npos) return ".";
  return directory_part(invocation, cut);
}

std::string parent_directory(std::string_view invocation) {
  if (last_separator(invocation) == npos) return "..";
  std::string dir = program_directory(invocation);
  const auto cut = last_separator(dir);
  const std::string_view last = cut == npos
                                    ? std::string_view(dir)
                                    : std::string_view(dir).substr(cut + 1);
  if (last == "..") return dir + kSeparator + "..";
  if (last == ".") return dir.replace(dir.size() - 1, 1, "..");
  if (cut != npos) return directory_part(dir, cut);
  // The root of a drive or of the POSIX file system is its own parent.
  if (dir.empty() || is_drive(dir)) return dir;
  return ".";
}

std::string folder_of(std::string_view path) {
  const auto cut = last_separator(path);
  if (cut == npos) return ".";
  const std::size_t end = directory_end(path, cut);
  // At a root ("", or a drive "C:") the separator itself names the folder.
  if (end == 0 || is_drive(path.substr(0, end)))
    return std::string(path.substr(0, end + 1));
  return std::string(path.substr(0, end));
}

std::string beside(std::string_view path, std::string_view name) {
  const auto cut = last_separator(path);
  std::string result(cut == npos ? std::string_view()
                                 : path.substr(0, cut + 1));
  return result.append(name);
}

std::string compose_path(std::string_view dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path.append(dir).append(1, kSeparator).append(name);
  return path;
}

std::string compose_path(std::string_view dir, std::string_view base,
                         std::string_view ext) {
  std::string path = compose_path(dir, base);
  path.append(1, '.').append(ext);
  return path;
}

}  // namespace frame
