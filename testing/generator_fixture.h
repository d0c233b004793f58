// Tolvane as its tests run it: the program fixture of test_support.h with
// a header configuration in the tool folder, and the parts of the outputs
// that the definition lines make.
#pragma once

#include <string>
#include <string_view>

#include "generator/generator_run.h"
#include "testing/test_support.h"

namespace tolvane {

inline constexpr std::string_view kHeader = "// header\r\n";

// Tolvane in a fresh host folder, on the definition file defs.txt beside
// the tool folder, with `header` as its header configuration Tolvane.cs.
inline test_support::ProgramFixture generator_fixture(
    std::string_view header = kHeader) {
  return test_support::ProgramFixture(run_generator, "Tolvane", "defs.txt",
                                      {{"Tolvane.cs", header}});
}

// The script's preamble: the generated-from line and an empty line.
inline std::string script_preamble(
    const test_support::ProgramFixture& fixture) {
  return test_support::generated_from(fixture.input(), "Tolvane v3") + "\r\n";
}

// The script after its preamble and the header, and the key maps after
// their preambles, as the last run left them.
inline std::string assignments(const test_support::ProgramFixture& fixture) {
  return test_support::after(
      fixture.scripts_file("quickchat.cs"),
      script_preamble(fixture) + fixture.tool_file("Tolvane.cs"));
}

inline std::string fkeys_body(const test_support::ProgramFixture& fixture) {
  return test_support::after(
      fixture.tool_file("MapFKeys.txt"),
      test_support::generated_from(fixture.input(), "Tolvane v3") +
          "// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\r\n\r\n");
}

inline std::string numpad_body(const test_support::ProgramFixture& fixture) {
  return test_support::after(
      fixture.tool_file("MapNumpad.txt"),
      test_support::generated_from(fixture.input(), "Tolvane v3") +
          "// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\r\n\r\n");
}

}  // namespace tolvane
