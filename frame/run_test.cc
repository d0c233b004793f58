/*
 * Checks the two parts of a run's ending that need no real console: the length of the closing
 * pause and the wording of the messages. Both tests walk a table. The pause is only computed,
 * never slept through, and the messages go to string streams, where their exact text can be
 * compared along with the flags they leave in the outcome.
 */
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
  // The rows cover all eight combinations of status 0 or -1 with the two flags; only the first
  // gives 1000.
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

// Every message of a run, each said by its kind, with the flags that each
// sets for the closing pause.
TEST(Run, Messages) {
  using Kind = frame::Problem::Kind;
  // Most rows expect this whole path in front, the usage row only Tolvane.exe, and the garble row
  // neither.
  const std::string me = native_path("C:\\A\\B\\Tolvane.exe");
  // One row for each kind that say() handles. The put-back row alone gives a third value, the
  // set-aside path that its message names as well.
  const struct {
    frame::Problem problem;
    std::string said;
    bool garbled, warned;
  } cases[] = {
      {{Kind::kUsage, "Second line.\n"},
       "Usage: Tolvane.exe <file>\nSecond line.\n",
       false,
       false},
      {{Kind::kCannotOpen, "defs.txt"},
       me + ": Can't open defs.txt.\n",
       false,
       false},
      {{Kind::kCannotRead, "y.txt"},
       me + ": Can't read y.txt.\n",
       false,
       false},
      {{Kind::kCannotWrite, "x.txt"},
       me + ": Can't write x.txt.\n",
       false,
       false},
      {{Kind::kCannotRemove, "x.old"},
       me + ": Can't remove x.old.\n",
       false,
       true},
      {{Kind::kCannotPutBack, "x", "x.old"},
       me + ": Can't put back x; its earlier content is in x.old.\n",
       false,
       true},
      {{Kind::kCannotSettle, "x.new"},
       me + ": Can't settle x.new, left by a run that ended: run again as its "
            "owner, or remove it.\n",
       false,
       true},
      {{Kind::kCannotLock, "F"}, me + ": Can't lock F.\n", false, false},
      {{Kind::kInUse, "x"},
       me + ": x is in use by another program.\n",
       false,
       false},
      {{Kind::kWaitingForRun, "F"},
       me + ": Waiting for another run in F.\n",
       false,
       false},
      {{Kind::kWaitingForFile, "x"},
       me + ": Waiting for x, which another program has open.\n",
       false,
       false},
      {{Kind::kGarble, "bad \"line\n"},
       "Skipped garble: bad \"line\n\n",
       true,
       false},
      {{Kind::kStandardOutput, ""},
       me + ": Can't write standard output.\n",
       false,
       false},
  };
  for (const auto& c : cases) {
    // Streams and reporter are new for each row, because a flag once raised stays up: the warning
    // of the kCannotRemove row would otherwise show in the kCannotLock row, which expects none.
    std::ostringstream out, err;
    frame::Console console{out, err};
    frame::Reporter reporter(console, me);
    reporter.say(c.problem);
    EXPECT_EQ(err.str(), c.said);
    // Holds for kStandardOutput too: its message goes to standard error, as the stream it tells of
    // has failed.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(reporter.outcome().garbled, c.garbled) << c.said;
    EXPECT_EQ(reporter.outcome().warned, c.warned) << c.said;
    // Even a message such as "Can't open" leaves the status at its starting value, since say()
    // never sets it.
    EXPECT_EQ(reporter.outcome().status, -1) << c.said;
  }
}

}  // namespace
