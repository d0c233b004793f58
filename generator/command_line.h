// The generator's command line: [-v] [-html] <file>.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

struct Settings {
  bool verbose = false;    // "-v": echo the header and the entries
  bool html = false;       // "-html": key maps as HTML pages
  std::string definition;  // the definition file, as typed

  const char* extension() const { return html ? "html" : "txt"; }
};

// Reads the options up to the first argument that does not begin with a
// hyphen, which names the definition file; later arguments are ignored.
// Nothing when an option is unknown or no file is named.
std::optional<Settings> parse_command_line(
    const std::vector<std::string>& args);

}  // namespace tolvane
