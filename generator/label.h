// The generator's name and version, as every output names it.
#pragma once

#include <string_view>

// The major version of the project, from project(VERSION) in the top
// CMakeLists.txt, which the generator's build passes on: the label and the
// version that the Windows programs carry come from that one place.
#ifndef TOLVANE_MAJOR_VERSION
#error "TOLVANE_MAJOR_VERSION is defined by generator/CMakeLists.txt"
#endif

namespace tolvane {

// The outputs name the major version alone: a minor version changes
// nothing in them, and the first line of every output stays the same.
inline constexpr std::string_view kLabel = "Tolvane v" TOLVANE_MAJOR_VERSION;

}  // namespace tolvane
