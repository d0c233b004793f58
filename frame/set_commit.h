// The steps that put a set of staged files in place of their targets as
// one, and the undo that puts the earlier targets back: the one order in
// which a run commits its outputs and in which the next run finishes the
// commit of a run that ended in the middle of it (docs/DESIGN.md, "The
// commit and its recovery").
#pragma once

#include <span>
#include <string>
#include <vector>

#include "problem.h"
#include "staged_file.h"

namespace frame {

// Every step is on disk in every folder of the set before the next one
// relies on it. Each step of the way forward starts where the files are,
// so that a set taken up from what a run left goes on from there.
class SetCommit {
 public:
  // `more_folders` are synced with the folders of the files: where a run
  // that ended changed names in a folder and left none of its own there,
  // those changes too are on disk before anything is done on what it left.
  // `token` is the set's: the run's own, or that of the run that ended.
  SetCommit(std::span<StagedFile* const> files, std::string token,
            std::span<const std::string> more_folders = {});

  // Makes the names in every folder of the set durable: those that this
  // run made, and those that a run that ended left, before anything is
  // done on them.
  void sync_folders() const;

  // The way forward: every file marked complete (those whose temporaries
  // bear another token than the set's first, so that from the first mark
  // on every mark bears the set's token), the marks synced, then
  // file by file the earlier target set aside and the new file put in
  // place, synced, and the set-aside files dropped. Returns the file that
  // a step failed on, and then stops there, or nullptr when all are in
  // place; set-aside files that could not be removed are problems only.
  StagedFile* forward();

  // Puts the earlier targets back, from wherever the way forward stopped:
  // new files placed where there was no earlier target take their ".new"
  // name again; every new file loses the mark of a complete set, so that
  // no later run puts it in place; synced; every earlier target comes
  // back; synced; the new files go. Where an earlier target cannot be put
  // back, its problem says where it is, and the new files are left as the
  // mark by which the next run puts it back. True when all are back.
  bool undo();

  // Removes every new file that is not in place; one that stays is a
  // problem.
  void discard();

  // A set whose new files are all in place or gone, with set-aside files
  // left: each goes where its target is there, and comes back where it
  // is missing. Synced first, so that nothing is removed before the
  // targets that it kept are on disk.
  void drop_set_aside();

  // What to tell: earlier targets not put back, set-aside files not
  // removed.
  Problems& problems() { return problems_; }

 private:
  std::vector<StagedFile*> files_;
  std::string token_;
  std::vector<std::string> folders_;  // of the files, each once
  Problems problems_;
};

}  // namespace frame
