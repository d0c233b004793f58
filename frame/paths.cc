#include "paths.h"

#include "platform.h"

namespace frame {

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

bool is_drive(std::string_view dir) {
  return dir.size() == 2 && dir[1] == ':';
}

}  // namespace

std::string_view base_name(std::string_view invocation) {
  auto cut = invocation.rfind(kSeparator);
  return cut == npos ? invocation : invocation.substr(cut + 1);
}

std::string program_directory(std::string_view invocation) {
  auto cut = invocation.rfind(kSeparator);
  if (cut == npos) return ".";
  return std::string(invocation.substr(0, cut));
}

std::string parent_directory(std::string_view invocation) {
  if (invocation.find(kSeparator) == npos) return "..";
  std::string dir = program_directory(invocation);
  const auto cut = dir.rfind(kSeparator);
  const std::string_view last =
      cut == npos ? std::string_view(dir) : std::string_view(dir).substr(cut + 1);
  if (last == "..") return dir + kSeparator + "..";
  if (last == ".") return dir.replace(dir.size() - 1, 1, "..");
  if (cut != npos) return dir.substr(0, cut);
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
