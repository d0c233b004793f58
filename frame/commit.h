// Putting finished outputs in place of their targets as one set.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "output_file.h"
#include "problem.h"
#include "run.h"

namespace frame {

// How a commit ended.
struct CommitResult {
  // The output that could not be put in place, or nullptr when all are.
  OutputFile* failed = nullptr;
  // What to tell of it: the output that failed (and that another program
  // held it open, where it did), earlier targets that could not be put
  // back after it, set-aside files that could not be removed.
  Problems problems;
};

// Puts finished outputs in place of their targets as one: all of them, or,
// when one cannot be put in place, none. A single output simply replaces
// its target in one step. For more, the names on disk say at every
// instant how far the commit came, and each step is durable before the
// next depends on it, so that a run killed or cut off by a power failure
// at any instant is settled by the next one (docs/DESIGN.md, "The commit
// and its recovery"). Interruptions wait until it is done.
CommitResult commit(std::span<OutputFile* const> outputs);
inline CommitResult commit(std::initializer_list<OutputFile*> outputs) {
  return commit(std::span(outputs.begin(), outputs.size()));
}

// The end of a run that wrote `outputs`: finishes them, makes sure that
// what the run wrote on standard output reached it (so that a run whose
// echo was lost replaces nothing), and commits them. Reports whatever
// failed, and set-aside files that could not be removed, which do not
// fail the run. True when all the outputs are in place.
bool finish_and_commit(Console& console, std::string_view invocation,
                       RunOutcome& outcome,
                       std::span<OutputFile* const> outputs);

}  // namespace frame
