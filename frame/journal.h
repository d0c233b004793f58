// The names that a run gives its files beside a target, which are the
// journal of its commit: whatever a run leaves behind, the names alone say
// how far it came (docs/DESIGN.md, "The commit and its recovery").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace frame {

// The names of a run's files beside its target "TARGET", by what each
// says of the run's commit:
enum class Suffix {
  kTmp,  // "TARGET.TOKEN.tmp": being written, or taken back by an undo
  kNew,  // "TARGET.TOKEN.new": complete, and so is the run's whole set
  kOld,  // "TARGET.TOKEN.old": the set-aside file, the earlier target by a
         // name of its own until the new file has taken its place
};

// A token is this many lowercase hex digits.
inline constexpr std::size_t kTokenSize = 12;

// "TARGET.TOKEN.tmp", ".new" or ".old".
std::string staged_name(std::string_view target, std::string_view token,
                        Suffix suffix);

// What the file name `name` in a folder says of a run's file beside the
// file named `base` in that folder; nothing when it is no such name.
struct StagedName {
  std::string token;
  Suffix suffix;
};
std::optional<StagedName> parse_staged_name(std::string_view name,
                                            std::string_view base);

}  // namespace frame
