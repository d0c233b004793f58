// What a step of a run met that the user is told of. The steps that meet
// it (the commit, the recovery) return it as a value, and report() in
// run.h says it, so that every message is made in one place.
#pragma once

#include <string>
#include <vector>

namespace frame {

struct Problem {
  enum class Kind {
    kCannotWrite,    // `path` could not be written or put in place
    kCannotRemove,   // `path`, left behind, could not be removed
    kCannotPutBack,  // `path` could not be put back: its earlier content
                     // is in its set-aside file `set_aside`
    kCannotSettle,   // `path`, left by a run that ended, could be neither
                     // taken over nor put right
    kCannotLock,     // the folder `path` cannot be locked against other runs
    kInUse,          // `path` failed because another program held it open
                     // for longer than a run waits
  };
  Kind kind;
  std::string path;
  std::string set_aside = {};  // for kCannotPutBack
};

using Problems = std::vector<Problem>;

}  // namespace frame
