// Putting finished outputs in place of their targets as one set.
#pragma once

#include <initializer_list>
#include <ostream>
#include <span>
#include <string_view>

#include "output_file.h"
#include "problem.h"

namespace frame {

// How a commit ended.
struct CommitResult {
  // Whether every output is in place.
  bool in_place = false;
  // The output that could not be put in place, or nullptr.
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
// what the run wrote on standard output `out` reached it (so that a run
// whose echo was lost replaces nothing), and commits them. The problems
// are those of the first output that could not be finished, of standard
// output, or of the commit.
CommitResult finish_and_commit(std::span<OutputFile* const> outputs,
                               std::ostream& out);

}  // namespace frame
