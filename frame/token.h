// The tokens in the names of a run's temporaries and set-aside files.
#pragma once

#include <string>

namespace frame {

// Twelve hex digits that no other run is likely to choose, nor anyone to
// guess before the name that holds them exists: a name is never bound to
// anything a later run shares, such as the process number, which is the
// same for every run in some containers.
std::string random_token();

// The token of this run, the same for all its temporaries, so that what a
// run left behind can be told apart by run.
const std::string& run_token();

}  // namespace frame
