// Putting finished outputs in place of their targets as one set.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "output_file.h"
#include "run.h"

namespace frame {

// How a commit ended.
struct CommitResult {
  // The output that could not be put in place, or nullptr when all are.
  OutputFile* failed = nullptr;
  // Whether it failed because another program had a file open.
  bool in_use = false;
  // Outputs whose earlier target could not be put back after a failure:
  // each one's earlier content lies in its set_aside_as() file.
  std::vector<const OutputFile*> kept_aside;
  // Earlier targets that were set aside and replaced, and could not be
  // removed afterwards.
  std::vector<std::string> not_removed;
};

// Puts finished outputs in place of their targets as one: all of them, or,
// when one cannot be put in place, none. A single output simply replaces
// its target in one step. For more, the names on disk say at every
// instant how far the commit came, so that a run that is killed in the
// middle can be settled by the next one:
//   1. every temporary becomes "TARGET.TOKEN.new": the set is complete;
//   2. every earlier target is set aside as "TARGET.OTHER.old", a name
//      that nothing has yet (OTHER is a token of this commit alone);
//   3. every new file takes its target's name;
//   4. the set-aside files are removed.
// A failure in steps 1 to 3 is undone in the opposite order, so that the
// new files stay whole until every earlier target is back. Interruptions
// wait until it is done.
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
