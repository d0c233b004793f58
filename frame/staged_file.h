// The file that takes the place of an output's target: a temporary beside
// it until the commit (commit.h) puts it in place, named by the stage of
// the commit it is in (journal.h), or the target itself where that is a
// device.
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
// A staged file is made by open(), or taken up from what a run that ended
// left (adopt()), so that the next run finishes that run's commit with the
// very steps of the commit. Each step below is one change on disk, true
// when it was made or had nothing to do, and false when it failed and
// changed nothing; the commit decides their order.
class StagedFile {
 public:
  // Where the new file is in its life:
  enum class Stage {
    kWriting,   // "TARGET.TOKEN.tmp", being written
    kFinished,  // "TARGET.TOKEN.tmp", whole and on disk
    kReady,     // "TARGET.TOKEN.new": the set it belongs to is complete
    kPlaced,    // in the target's place
    kLeft,      // "TARGET.TOKEN.tmp", left to the next run as the mark of
                // an undo that could not put every earlier target back
    kGone,      // no more: removed, or replaced by the earlier target
  };
  // How the earlier target is kept while the new file takes its place:
  enum class SetAside {
    kNone,     // not at all: there is none, or it is done with
    kLinked,   // "TARGET.TOKEN.old" is a second name of it, so that until
               // the new file is placed the target's name still leads to it
    kRenamed,  // it was renamed to "TARGET.TOKEN.old" (no links on this file
               // system), and the target is missing until the new file is
               // placed
  };

  StagedFile();
  ~StagedFile();  // a new file that is not in place goes, unless left
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary for `target` and opens the stream that writes
  // it; nullptr when it cannot, or when the target is a folder, a pipe or
  // a file that may not be written.
  std::FILE* open(std::string target);

  // Takes up the part that a run that ended left of its commit on the file
  // `file_path`, under its token: `file` is its new file, taken over from
  // it, ".new" when `complete`, else ".tmp" (nullptr where neither is
  // left), and `set_aside_left` says whether its ".old" is there. How far
  // this file had come is read from the names and from whether the
  // set-aside file is the target itself.
  void adopt(std::string file_path, std::string token,
             std::unique_ptr<os::HeldFile> file, bool complete,
             bool set_aside_left);

  // Closes the stream; `written` tells whether all that was written
  // reached it. A temporary is first given the target's attributes and
  // made durable. False when any of that failed.
  bool finish(bool written);

  // Removes the new file, unless it is in place or left for the next run.
  void discard();

  // ".tmp" to ".new": this output is complete. The name bears `token`,
  // the one of the whole set, so that its files are told apart as one
  // run's even where this temporary's name had to take another (one like
  // it was there); only where that name is taken too does it keep its own.
  bool make_ready(const std::string& token);
  const std::string& token() const { return token_; }
  // ".new" back to ".tmp".
  bool unready();
  // Keeps the earlier target by the name ".old", where there is one and it
  // is not kept yet: a second name where the file system has links, so
  // that the target's name still leads to it; where it has none, the
  // target is renamed, and is missing until the new file takes its place.
  bool set_aside();
  // The new file takes the target's name, replacing it in one step; where
  // no new file is left (a run that ended after it removed it), nothing.
  bool put_in_place();
  // A new file placed where there was no earlier target takes the name
  // ".new" again, so that an undo that is cut short leaves it where the
  // next run knows it for a file of an unfinished commit.
  bool take_back();
  // The earlier target takes its name back from ".old", in place of the
  // new file where that is there, and a set-aside file that is still the
  // target itself only loses its second name; false leaves it in
  // set_aside_as(). Where nothing was set aside, a new file in place goes.
  bool put_back();
  // Removes ".old" once the new file is in place for good, and where the
  // set-aside file is all that is left of the target, puts it back.
  bool drop_set_aside();
  // Leaves the new file where it is when the run ends: for the next run,
  // which reads from its name how far the commit came.
  void leave_for_next_run();
  // The commit is over: the run lets go of what is in place.
  void release();

  // Whether the set-aside file is still the target itself, a second name
  // of the file in the target's place.
  bool set_aside_is_target() const;
  Stage stage() const { return stage_; }
  SetAside set_aside_way() const { return set_aside_; }
  bool direct() const { return direct_; }
  // As given, and as messages name it.
  const std::string& target() const { return target_; }
  // The file replaced: the target, or the file behind its links.
  const std::string& file_path() const { return file_path_; }
  // Where the new file lies: beside the target under the name of its
  // stage, or in the target's place.
  std::string current_path() const;
  // Where the earlier target lies while it is set aside, and where it
  // stays when it could not be put back; empty when it is not aside.
  std::string set_aside_as() const;

 private:
  std::FILE* open_device();
  std::FILE* create_temporary();
  std::string staged_path(Suffix suffix) const;
  bool rename_held(Suffix suffix);

  std::string target_;
  std::string file_path_;
  std::string token_;  // the run's, in the names of its files here
  std::unique_ptr<os::HeldFile> file_;  // the new file, while it is held
  std::FILE* stream_ = nullptr;
  Stage stage_ = Stage::kWriting;
  SetAside set_aside_ = SetAside::kNone;
  bool direct_ = false;  // what the target is: a device, written directly
};

}  // namespace frame
