// The file that takes the place of an output's target: a temporary beside
// it until the commit (commit.h) puts it in place, named by its stage
// (journal.h), or the target itself where that is a device.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "journal.h"

namespace frame {

namespace os {
class HeldFile;
}

// The temporary is readable by its owner alone and has a name of its own
// ("TARGET.TOKEN.tmp", with the run's token); the run holds it as its own
// until it is in place, and an interruption removes it. The file put in
// place is on disk first and keeps the owner, group and permissions of the
// one it replaces; a target that is a link is replaced behind the link; a
// target that is a device is written directly, as writing to it would.
//
// Each step below is one change on disk, true when it was made and false
// when it failed and changed nothing; the commit decides their order.
class StagedFile {
 public:
  StagedFile();
  ~StagedFile();  // what is not in place is removed, unless kept
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary for `target` and opens the stream that writes
  // it; nullptr when it cannot, or when the target is a folder, a pipe or
  // a file that may not be written.
  std::FILE* open(std::string target);

  // Closes the stream; `written` tells whether all that was written
  // reached it. A temporary is first given the target's attributes and
  // made durable. False when any of that failed.
  bool finish(bool written);

  // Removes the temporary, unless it is in place or kept for the next run.
  void discard();

  // ".tmp" to ".new": this output is complete.
  bool make_ready();
  // ".new" back to ".tmp".
  bool unready();
  // Keeps the earlier target by the name ".old": a second name where the
  // file system has links, so that the target's name still leads to it;
  // where it has none, the target is renamed, and is missing until the new
  // file takes its place. Nothing to do where there is no earlier target.
  bool set_aside();
  // The new file takes the target's name, replacing it in one step.
  bool put_in_place();
  // The earlier target takes its name back from ".old", in place of the
  // new file where that is there; false leaves it in set_aside_as().
  bool put_back();
  // Removes ".old" once the new file is in place for good.
  bool drop_set_aside();
  // Leaves the temporary where it is when the run ends: the mark by which
  // the next run knows to put back what was set aside.
  void keep();
  // The commit is over: the run lets go of what is in place.
  void release();

  bool direct() const { return direct_; }
  bool placed() const { return placed_; }
  bool finished() const { return finished_; }
  // As given, and as messages name it.
  const std::string& target() const { return target_; }
  // The file replaced: the target, or the file behind its links.
  const std::string& file_path() const { return file_path_; }
  // Where the earlier target lies while it is set aside, and where it
  // stays when it could not be put back; empty when it is not aside.
  const std::string& set_aside_as() const { return backup_; }

 private:
  std::FILE* open_device();
  std::FILE* create_temporary();
  std::string staged_path(Stage stage) const;

  std::string target_;
  std::string file_path_;
  std::string token_;  // the run's own, in the names of its files here
  std::unique_ptr<os::HeldFile> temporary_;  // until in place or removed
  std::FILE* stream_ = nullptr;
  std::string backup_;     // the earlier target, while it is set aside
  bool linked_ = false;    // ... by a second name: the target is there too
  bool direct_ = false;    // a device, written directly
  bool finished_ = false;  // closed, complete and durable
  bool ready_ = false;     // the temporary is "TARGET.TOKEN.new"
  bool placed_ = false;    // the temporary has replaced the target
  bool kept_ = false;      // left for the next run
};

}  // namespace frame
