// Runs that take turns: a run holds the folders that its outputs lie in
// from before it looks at what earlier runs left there until it ends, so
// that runs on the same folders never write their outputs at the same
// time, and whatever of their names a run finds there belongs to a run
// that has ended.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "run.h"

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

  // Takes the locks of `folders`, each folder once however many paths
  // lead to it, and always in the same order, so that two runs never wait
  // for each other. A folder that does not exist is passed over: the run
  // then fails to open its file there. When another run holds a lock, the
  // run waits on, once `reporter` has said so (after about a second), with
  // the folder's full path; the system releases the locks when a run ends,
  // however it ends. False, said, for a folder that cannot be locked (one
  // that may not be read, or on a file system without locks).
  bool take(std::span<const std::string> folders, Reporter& reporter);

 private:
  std::vector<std::unique_ptr<os::FolderLock>> locks_;
};

}  // namespace frame
