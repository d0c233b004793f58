// Outputs that are symbolic links: the file behind the link is the one
// that is replaced, as writing to the link would change that file.
#pragma once

#include <string>

namespace frame {

// The path of the file that writing to `path` would change: where `path`
// is a symbolic link, the file it leads to, which need not exist yet;
// otherwise `path` itself. As many links are followed as the system
// itself would follow, and no more: a loop of links, or a link that
// cannot be read, leaves the path as it was, which then cannot be
// written.
std::string follow_links(const std::string& path);

}  // namespace frame
