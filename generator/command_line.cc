/*
 * Turns the arguments into settings in one pass that ends at the definition file's name.
 */
#include "command_line.h"

namespace tolvane {

std::optional<Settings> parse_command_line(
    const std::vector<std::string>& args) {
  Settings settings;
  // args[0] is the invocation path; an empty list skips the loop and is refused.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.empty() || arg[0] != '-') {
      settings.definition = arg;
      return settings;
    }
    if (arg == "-v")
      settings.verbose = true;
    else if (arg == "-html")
      settings.html = true;
    else
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tolvane
