#include "run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testing/test_support.h"

namespace {

using test_support::native_path;

TEST(Run, ClosingPause) {
  EXPECT_EQ(frame::closing_pause_ms({-1, false}), 5000u);
  EXPECT_EQ(frame::closing_pause_ms({-1, true}), 5000u);
  EXPECT_EQ(frame::closing_pause_ms({0, true}), 5000u);
  EXPECT_EQ(frame::closing_pause_ms({0, false}), 1000u);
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
