// One run of the quickchat generator, from the command line to the
// summary, without the closing pause.
#pragma once

#include <string>
#include <vector>

#include "frame/run.h"

namespace tolvane {

// Runs the generator with `args` (the invocation path first, as the
// reporter has it too). Writes the quickchat script under the parent of
// the program directory and both key maps in the program directory; each
// replaces its target only when the whole run succeeds. The outcome is
// the reporter's.
void run_generator(const std::vector<std::string>& args,
                   frame::Reporter& reporter);

}  // namespace tolvane
