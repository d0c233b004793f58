#include "links.h"

#include <optional>

#include "frame/os/os.h"
#include "paths.h"

namespace frame {

std::string follow_links(const std::string& path) {
  constexpr int kMaxLinks = 40;
  std::string behind = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    const std::optional<std::string> to = os::link_destination(behind);
    if (!to) return behind;
    if (to->empty()) return path;
    // A relative link leads on from the folder that holds it.
    behind = to->front() == kSeparator ? *to : beside(behind, *to);
  }
  return path;
}

}  // namespace frame
