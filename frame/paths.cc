#include "paths.h"

#include "platform.h"

namespace frame {

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

bool is_drive(std::string_view dir) {
  return dir.size() == 2 && dir[1] == ':';
}

// The directory part of `path`: the text before its last separator, and
// before any separators that directly precede that one, so that a doubled
// separator does not leave an empty last part behind. "" is the root.
std::string directory_part(std::string_view path, std::size_t cut) {
  while (cut != 0 && path[cut - 1] == kSeparator) --cut;
  return std::string(path.substr(0, cut));
}

}  // namespace

std::string_view base_name(std::string_view invocation) {
  auto cut = invocation.rfind(kSeparator);
  return cut == npos ? invocation : invocation.substr(cut + 1);
}

std::string program_directory(std::string_view invocation) {
  auto cut = invocation.rfind(kSeparator);
  if (cut == npos) return ".";
  return directory_part(invocation, cut);
}

std::string parent_directory(std::string_view invocation) {
  if (invocation.find(kSeparator) == npos) return "..";
  std::string dir = program_directory(invocation);
  const auto cut = dir.rfind(kSeparator);
  const std::string_view last =
      cut == npos ? std::string_view(dir) : std::string_view(dir).substr(cut + 1);
  if (last == "..") return dir + kSeparator + "..";
  if (last == ".") return dir.replace(dir.size() - 1, 1, "..");
  if (cut != npos) return directory_part(dir, cut);
  // The root of a drive or of the POSIX file system is its own parent.
  if (dir.empty() || is_drive(dir)) return dir;
  return ".";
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
