// Runs that take turns: a run holds the folders that its outputs lie in
// from before it looks at what earlier runs left there until it ends, so
// that runs on the same folders never write their outputs at the same
// time, and whatever of their names a run finds there belongs to a run
// that has ended.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "problem.h"

namespace frame {

namespace os {
class FolderLock;
}

class Turns {
 public:
  Turns();
  ~Turns();  // the turn ends
  Turns(const Turns&) = delete;
  Turns& operator=(const Turns&) = delete;

  // Told the full path of a folder whose lock another run holds, once the
  // run has waited about a second for it, before it waits on.
  using Waiting = std::function<void(const std::string& folder)>;

  // Takes the locks of `folders`, each folder once however many paths
  // lead to it, and always in the same order, so that two runs never wait
  // for each other. A folder that does not exist is passed over: the run
  // then fails to open its file there. When another run holds a lock,
  // `waiting` is told, and the run waits on; the system releases the locks
  // when a run ends, however it ends. Returns the folder that cannot be
  // locked (one that may not be read, or on a file system without locks),
  // as a problem to report, or nothing when every lock is taken.
  std::optional<Problem> take(std::span<const std::string> folders,
                              const Waiting& waiting);

 private:
  std::vector<std::unique_ptr<os::FolderLock>> locks_;
};

}  // namespace frame
