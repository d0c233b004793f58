// What a run that ended before its outputs were in place (killed
// outright, or its machine gone down) can leave beside them, and how the
// next run puts it right.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "run.h"

namespace frame {

// The names that a run gives its files beside a target (commit.h):
// "TARGET.TOKEN.tmp" while it writes, "TARGET.TOKEN.new" once its set is
// complete, and "TARGET.TOKEN.old" for the earlier target set aside.
enum class Leftovers {
  kTemporaries,  // only temporaries: a single output, replaced in one step
  kSets,         // all three: outputs committed as one set
};

// Puts right what ended runs left beside `targets` (as given: each is
// looked for beside the file behind its links), before this run opens
// them. A live run's files are never touched: a run holds its temporaries
// until it ends (os::HeldFile), and where `which` is kSets the caller
// holds its turn on the targets' folders, so that no live run has set
// aside files there. For each ended run, by what the names show:
//   - only temporaries: it never came to putting them in place, and they
//     are removed;
//   - any of its new files: its set was complete, and is put in place,
//     so that the set is whole and from one run;
// and then every set-aside file is removed where its target is there, or
// put back where it is missing, with its owner, permissions and content.
// What cannot be done is reported and does not fail the run.
void put_right(Console& console, std::string_view invocation,
               RunOutcome& outcome, std::span<const std::string> targets,
               Leftovers which);

}  // namespace frame
