// One run of the Say filter, from the command line to the summary,
// without the closing pause.
#pragma once

#include <string>
#include <vector>

#include "frame/run.h"

namespace brimmet {

// Runs the filter with `args` (the invocation path first): collects the
// Say statements of the input into Brimmet.txt in the program directory,
// which is replaced only when the whole run succeeds. The outcome is the
// reporter's.
void run_filter(const std::vector<std::string>& args,
                frame::Reporter& reporter);

}  // namespace brimmet
