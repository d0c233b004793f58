/*
 * Builds and reads back the names of a run's files beside a target. Both directions share one
 * suffix table and one token length, so a name built with a valid token parses back to the same
 * token and suffix.
 */
#include "journal.h"

namespace frame {

namespace {

// Indexed by the value of Suffix, so the order must match the enum; each entry is kSuffixSize
// long.
constexpr std::string_view kSuffixes[] = {".tmp", ".new", ".old"};
constexpr std::size_t kSuffixSize = 4;

bool is_token(std::string_view text) {
  if (text.size() != kTokenSize) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string staged_name(std::string_view target, std::string_view token,
                        Suffix suffix) {
  std::string name;
  name.reserve(target.size() + 1 + token.size() + kSuffixSize);
  name.append(target).append(1, '.').append(token);
  name.append(kSuffixes[static_cast<int>(suffix)]);
  return name;
}

std::optional<StagedName> parse_staged_name(std::string_view name,
                                            std::string_view base) {
  // The exact length comes first, which keeps name[base.size()] and the cuts below in range: for
  // "Map.txt" it is 7 + 1 + 12 + 4 = 24.
  if (name.size() != base.size() + 1 + kTokenSize + kSuffixSize ||
      name.substr(0, base.size()) != base || name[base.size()] != '.')
    return std::nullopt;
  const std::string_view token = name.substr(base.size() + 1, kTokenSize);
  if (!is_token(token)) return std::nullopt;
  const std::string_view suffix = name.substr(name.size() - kSuffixSize);
  for (int i = 0; i < 3; ++i)
    if (suffix == kSuffixes[i])
      return StagedName{std::string(token), static_cast<Suffix>(i)};
  return std::nullopt;
}

}  // namespace frame
