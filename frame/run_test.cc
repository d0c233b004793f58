#include "run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testing/test_support.h"

namespace {

using test_support::native_path;

// The long pause after a failure, a skipped line or another problem
// reported, each on its own and together; the short one only after a
// clean run.
TEST(Run, ClosingPause) {
  const struct {
    frame::RunOutcome outcome;
    unsigned pause_ms;
  } cases[] = {
      {{0, false, false}, 1000u}, {{-1, false, false}, 5000u},
      {{0, true, false}, 5000u},  {{0, false, true}, 5000u},
      {{-1, true, false}, 5000u}, {{-1, false, true}, 5000u},
      {{0, true, true}, 5000u},   {{-1, true, true}, 5000u},
  };
  for (const auto& c : cases)
    EXPECT_EQ(frame::closing_pause_ms(c.outcome), c.pause_ms)
        << c.outcome.status << " " << c.outcome.garbled << " "
        << c.outcome.warned;
}

TEST(Run, Messages) {
  std::ostringstream out, err;
  frame::Console console{out, err};
  const std::string invocation = native_path("C:\\A\\B\\Tolvane.exe");
  frame::print_usage(console, invocation, "Second line.\n");
  frame::report_open_failure(console, invocation, "defs.txt");
  frame::report_write_failure(console, invocation, "x.txt");
  frame::report_read_failure(console, invocation, "y.txt");
  frame::RunOutcome outcome;
  frame::report_garble(console, outcome, "bad \"line\n");
  EXPECT_TRUE(outcome.garbled);
  EXPECT_EQ(err.str(), "Usage: Tolvane.exe <file>\nSecond line.\n" +
                           invocation + ": Can't open defs.txt.\n" +
                           invocation + ": Can't write x.txt.\n" + invocation +
                           ": Can't read y.txt.\n" +
                           "Skipped garble: bad \"line\n\n");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
