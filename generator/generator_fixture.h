// Runs the generator in-process in a fresh host folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generator_run.h"
#include "test_support.h"

namespace tolvane {

class GeneratorFixture {
 public:
  explicit GeneratorFixture(std::string_view header = "// header\r\n") {
    test_support::write_file(host.tool("Tolvane.cs"), header);
  }

  // Writes the definition file defs.txt beside the tool folder and runs the
  // generator on it with the options given.
  test_support::RunResult run(std::string_view definitions,
                              std::vector<std::string> options = {}) {
    test_support::write_file(definition(), definitions);
    options.push_back(definition());
    return run_args(options);
  }

  // Runs the generator with these arguments after the invocation path.
  test_support::RunResult run_args(const std::vector<std::string>& args) {
    std::vector<std::string> all{host.tool("Tolvane")};
    all.insert(all.end(), args.begin(), args.end());
    return test_support::run_program(run_generator, all);
  }

  std::string definition() const { return host.root("defs.txt"); }
  std::string script_path() const { return host.scripts("quickchat.cs"); }
  std::string script() const { return test_support::read_file(script_path()); }
  std::string fkeys(std::string_view ext = "txt") const {
    return test_support::read_file(host.tool("MapFKeys." + std::string(ext)));
  }
  std::string numpad(std::string_view ext = "txt") const {
    return test_support::read_file(host.tool("MapNumpad." + std::string(ext)));
  }

  // The script after its preamble and the header, and the key maps after
  // their preambles: what the definition lines made.
  std::string assignments() const;
  std::string fkeys_body() const;
  std::string numpad_body() const;

  test_support::HostFolder host;
};

inline std::string after_prefix(const std::string& text, std::size_t prefix) {
  return prefix <= text.size() ? text.substr(prefix) : "<too short>";
}

inline std::string GeneratorFixture::assignments() const {
  const std::string preamble = "// Generated from " + definition() +
                               " by Tolvane v3\r\n\r\n" +
                               test_support::read_file(host.tool("Tolvane.cs"));
  return after_prefix(script(), preamble.size());
}

inline std::string GeneratorFixture::fkeys_body() const {
  const std::string preamble = "// Generated from " + definition() +
                               " by Tolvane v3\r\n"
                               "// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\r\n\r\n";
  return after_prefix(fkeys(), preamble.size());
}

inline std::string GeneratorFixture::numpad_body() const {
  const std::string preamble =
      "// Generated from " + definition() +
      " by Tolvane v3\r\n"
      "// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\r\n\r\n";
  return after_prefix(numpad(), preamble.size());
}

}  // namespace tolvane
