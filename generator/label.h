// The generator's name and version, as every output names it.
#pragma once

#include <string_view>

namespace tolvane {

inline constexpr std::string_view kLabel = "Tolvane v3";

}  // namespace tolvane
