#include "recovery.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "frame/os/os.h"
#include "journal.h"
#include "links.h"
#include "paths.h"
#include "set_commit.h"
#include "staged_file.h"

namespace frame {

namespace {

// A name of a run's file, found beside a target.
struct Leftover {
  std::string path;       // where it lies
  std::string file_path;  // the file it was made for, behind any links
  Suffix suffix;
};

// What an ended run left of its commit, taken over from it: one staged
// file for each file that it was replacing.
struct EndedRun {
  std::string token;
  std::vector<std::unique_ptr<StagedFile>> files;
  bool has_new = false, has_tmp = false, has_old = false;

  std::vector<StagedFile*> set() const {
    std::vector<StagedFile*> staged;
    for (const auto& file : files) staged.push_back(file.get());
    return staged;
  }
};

class Recovery {
 public:
  void find(const std::string& target, Leftovers which);
  void settle_runs();
  Recovered result() { return std::move(result_); }

 private:
  bool take_over(const std::string& token, const std::vector<Leftover>& found,
                 EndedRun& run);
  void settle(EndedRun& run);
  void cannot_settle(const std::string& path) {
    result_.problems.push_back({Problem::Kind::kCannotSettle, path});
    result_.settled = false;
  }
  void not_removed(const std::string& path) {
    result_.problems.push_back({Problem::Kind::kCannotRemove, path});
  }

  std::map<std::string, std::vector<Leftover>> runs_;  // by token
  std::vector<std::string> folders_;  // of every target, behind its links
  std::set<std::string> seen_;        // paths found, each taken once
  Recovered result_;
};

void Recovery::find(const std::string& target, Leftovers which) {
  const std::string file = follow_links(target);
  const std::string base(base_name(file));
  folders_.push_back(folder_of(file));
  const auto names = os::names_in_folder(folder_of(file), base + ".");
  if (!names) return;  // nothing can be left in a folder that cannot be read
  for (const std::string& name : *names) {
    const auto staged = parse_staged_name(name, base);
    if (!staged ||
        (which == Leftovers::kTemporaries && staged->suffix != Suffix::kTmp))
      continue;
    Leftover leftover{beside(file, name), file, staged->suffix};
    // Two targets may lead to one file.
    if (seen_.insert(leftover.path).second)
      runs_[staged->token].push_back(std::move(leftover));
  }
}

// Runs that left files to put in place first, so that every target that
// a set-aside file waits for is there when it is looked at.
void Recovery::settle_runs() {
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [token, found] : runs_) {
      bool set_aside_alone = true;
      for (const Leftover& leftover : found)
        if (leftover.suffix != Suffix::kOld) set_aside_alone = false;
      if (set_aside_alone != (pass == 1)) continue;
      EndedRun run;
      run.token = token;
      if (take_over(token, found, run)) settle(run);
    }
  }
}

// False when the run is alive, or when what it left cannot be told.
bool Recovery::take_over(const std::string& token,
                         const std::vector<Leftover>& found, EndedRun& run) {
  using Taken = os::HeldFile::Taken;
  struct Part {
    std::string file_path;               // the file it was made for
    std::unique_ptr<os::HeldFile> file;  // its ".tmp" or ".new"
    bool complete = false, set_aside_left = false;
  };
  // In the order of the targets, which is the order of the commit.
  std::vector<Part> parts;
  const auto part_of = [&parts](const std::string& file_path) -> Part& {
    for (Part& part : parts)
      if (part.file_path == file_path) return part;
    parts.push_back({file_path, nullptr});
    return parts.back();
  };
  std::vector<std::string> unknown;
  for (const Leftover& leftover : found) {
    auto file = std::make_unique<os::HeldFile>();
    const Taken taken = file->take_over(leftover.path);
    if (taken == Taken::kHeld) return false;  // its run is alive
    if (taken == Taken::kGone) continue;      // settled in the meantime
    if (taken == Taken::kUnknown) {
      unknown.push_back(leftover.path);
      continue;
    }
    Part& part = part_of(leftover.file_path);
    run.has_new = run.has_new || leftover.suffix == Suffix::kNew;
    run.has_tmp = run.has_tmp || leftover.suffix == Suffix::kTmp;
    run.has_old = run.has_old || leftover.suffix == Suffix::kOld;
    if (leftover.suffix == Suffix::kOld) {
      // Set-aside files are nobody's to hold (a run looks at them only in
      // its turn), and a handle on one would keep the target that it is a
      // second name of from being replaced on Windows: it is only looked
      // at.
      part.set_aside_left = true;
    } else {
      part.complete = leftover.suffix == Suffix::kNew;
      part.file = std::move(file);
    }
  }
  if (!unknown.empty()) {
    // Whether the run ended may not be told from what cannot be opened. A
    // set or a set-aside file left so may be newer than what is in place.
    const bool complete_or_aside = run.has_new || run.has_old;
    for (const std::string& path : unknown) {
      bool aside = complete_or_aside;
      for (const Leftover& leftover : found)
        if (leftover.path == path && leftover.suffix != Suffix::kTmp)
          aside = true;
      if (aside)
        cannot_settle(path);
      else
        not_removed(path);
    }
    return false;
  }
  for (Part& part : parts) {
    auto staged = std::make_unique<StagedFile>();
    staged->adopt(part.file_path, token, std::move(part.file), part.complete,
                  part.set_aside_left);
    run.files.push_back(std::move(staged));
  }
  return true;
}

// What the names show of how far the run came, and the part of its commit
// that is left, with the commit's own steps: a complete set goes in place,
// an undo cut short is finished, set-aside files of a commit that was over
// go, and what is left of a run that never came to its commit goes.
void Recovery::settle(EndedRun& run) {
  const std::vector<StagedFile*> files = run.set();
  // A run that ended may have changed names in any folder of the set, not
  // only where its files are left, and those changes are on disk before
  // anything is done on what it left: temporaries alone may be the mark of
  // an undo whose earlier targets came back in another folder.
  SetCommit set(files, run.token, folders_);
  set.sync_folders();
  if (!run.has_new && !run.has_old) {
    set.discard();
  } else if (run.has_new) {
    if (StagedFile* failed = set.forward()) {
      cannot_settle(failed->current_path());
      for (StagedFile* file : files) file->leave_for_next_run();
    }
  } else if (run.has_tmp) {
    set.undo();
  } else {
    set.drop_set_aside();
  }
  for (const Problem& problem : set.problems()) {
    result_.problems.push_back(problem);
    if (problem.kind == Problem::Kind::kCannotPutBack) result_.settled = false;
  }
  for (StagedFile* file : files) file->release();
}

}  // namespace

Recovered put_right(std::span<const std::string> targets, Leftovers which) {
  Recovery recovery;
  for (const std::string& target : targets) recovery.find(target, which);
  recovery.settle_runs();
  return recovery.result();
}

}  // namespace frame
