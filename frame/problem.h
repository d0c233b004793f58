// What a run says to the user: every message is a problem of a kind. The
// steps that meet one (the commit, the recovery, the turns, the readers)
// return it as a value or hand it to the run's Reporter (run.h), whose
// say() makes every message in one place.
#pragma once

#include <string>
#include <vector>

namespace frame {

struct Problem {
  enum class Kind {
    kCannotOpen,      // `path` could not be opened
    kCannotRead,      // `path` could not be read after a good open
    kCannotWrite,     // `path` could not be written or put in place
    kCannotRemove,    // `path`, left behind, could not be removed
    kCannotPutBack,   // `path` could not be put back: its earlier content
                      // is in its set-aside file `set_aside`
    kCannotSettle,    // `path`, left by a run that ended, could be neither
                      // taken over nor put right
    kCannotLock,      // the folder `path` cannot be locked against other runs
    kInUse,           // `path` failed because another program held it open
                      // for longer than a run waits
    kWaitingForRun,   // another run holds the folder `path`
    kWaitingForFile,  // another program has `path` open, and the run waits
    kGarble,          // the line `path`, as it was read, was skipped
    kUsage,           // the command line asks for the usage, whose second
                      // line is `path`
    kStandardOutput,  // what the run wrote on standard output was lost
  };
  Kind kind;
  std::string path;
  std::string set_aside = {};  // for kCannotPutBack
};

using Problems = std::vector<Problem>;

}  // namespace frame
