// What a run that ended before its outputs were in place (killed
// outright, or its machine gone down) can leave beside them, and how the
// next run puts it right (docs/DESIGN.md, "The commit and its recovery").
#pragma once

#include <span>
#include <string>

#include "problem.h"

namespace frame {

// Which of a run's names (journal.h) a program leaves beside its targets.
enum class Leftovers {
  kTemporaries,  // ".tmp" alone: a single output, replaced in one step
  kEveryStage,   // ".tmp", ".new" and ".old": outputs committed as one set
};

struct Recovered {
  Problems problems;  // what to tell
  // False when a set is left that could not be put right: the run must
  // not commit over it, so that no later run puts an older set in place
  // of the outputs of this one.
  bool settled = true;
};

// Puts right what ended runs left beside `targets` (as given: each is
// looked for beside the file behind its links), before this run opens
// them. A live run's files are never touched: a run holds its temporaries
// until it ends (os::HeldFile), and where `which` is kEveryStage the caller
// holds its turn on the folders of the targets and of the files behind
// them, so that no live run has set-aside files there. Each ended run is
// settled by what its names show: a complete set goes in place, an undo
// cut short is finished, and what is left of a run that never came to its
// commit goes.
Recovered put_right(std::span<const std::string> targets, Leftovers which);

}  // namespace frame
