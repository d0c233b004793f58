#include "recovery.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "frame/os/os.h"
#include "journal.h"
#include "links.h"
#include "paths.h"

namespace frame {

namespace {

struct Leftover {
  std::string path;    // where it lies
  std::string target;  // the file it was made for, behind any links
  Stage stage;
};

// The files of one ended run, taken over from it.
struct EndedRun {
  std::string token;
  std::vector<Leftover> files;
  std::vector<std::unique_ptr<os::HeldFile>> held;  // one for each file
  bool has(Stage stage) const {
    for (const Leftover& file : files)
      if (file.stage == stage) return true;
    return false;
  }
};

class Recovery {
 public:
  void find(const std::string& target, Leftovers which);
  void settle_runs();
  Recovered result() { return std::move(result_); }

 private:
  bool take_over(const std::vector<Leftover>& files, EndedRun& run);
  void settle(EndedRun& run);
  void roll_forward(EndedRun& run);
  void keep_earlier_targets(EndedRun& run);
  void roll_back(EndedRun& run);
  void drop_set_aside(EndedRun& run);
  void remove(EndedRun& run, Stage stage);
  void cannot_settle(const std::string& path) {
    result_.problems.push_back({Problem::Kind::kCannotSettle, path});
    result_.settled = false;
  }
  void not_removed(const std::string& path) {
    result_.problems.push_back({Problem::Kind::kCannotRemove, path});
  }
  void sync_folders();

  std::map<std::string, std::vector<Leftover>> runs_;  // by token
  std::set<std::string> seen_;     // paths found, each taken once
  std::set<std::string> touched_;  // folders whose names changed
  Recovered result_;
};

void Recovery::find(const std::string& target, Leftovers which) {
  const std::string file = follow_links(target);
  const std::string base(base_name(file));
  const auto names = os::names_in_folder(folder_of(file), base + ".");
  if (!names) return;  // nothing can be left in a folder that cannot be read
  for (const std::string& name : *names) {
    const auto staged = parse_staged_name(name, base);
    if (!staged ||
        (which == Leftovers::kTemporaries && staged->stage != Stage::kWriting))
      continue;
    Leftover leftover{beside(file, name), file, staged->stage};
    // Two targets may lead to one file.
    if (seen_.insert(leftover.path).second)
      runs_[staged->token].push_back(std::move(leftover));
  }
}

// Runs that left files to put in place first, so that every target that
// a set-aside file waits for is there when it is looked at.
void Recovery::settle_runs() {
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [token, files] : runs_) {
      bool set_aside_alone = true;
      for (const Leftover& file : files)
        if (file.stage != Stage::kSetAside) set_aside_alone = false;
      if (set_aside_alone != (pass == 1)) continue;
      EndedRun run;
      run.token = token;
      if (take_over(files, run)) settle(run);
    }
  }
  sync_folders();
}

// False when the run is alive, or when what it left cannot be told.
bool Recovery::take_over(const std::vector<Leftover>& files, EndedRun& run) {
  using Taken = os::HeldFile::Taken;
  std::vector<std::string> unknown;
  bool complete_or_aside = false;
  for (const Leftover& leftover : files) {
    auto file = std::make_unique<os::HeldFile>();
    const Taken taken = file->take_over(leftover.path);
    if (taken == Taken::kHeld) return false;  // its run is alive
    if (taken == Taken::kGone) continue;      // settled in the meantime
    if (taken == Taken::kUnknown) unknown.push_back(leftover.path);
    complete_or_aside = complete_or_aside || leftover.stage != Stage::kWriting;
    run.files.push_back(leftover);
    // Set-aside files are nobody's to hold (a run looks at them only in its
    // turn), and a handle on one would keep the target that it is a second
    // name of from being replaced on Windows: it is only looked at.
    if (leftover.stage == Stage::kSetAside) file->release();
    run.held.push_back(std::move(file));
  }
  if (unknown.empty()) return true;
  // Whether the run ended may not be told from what cannot be opened. A
  // set or a set-aside file left so may be newer than what is in place.
  for (const std::string& path : unknown) {
    if (complete_or_aside)
      cannot_settle(path);
    else
      not_removed(path);
  }
  return false;
}

void Recovery::settle(EndedRun& run) {
  if (run.has(Stage::kReady)) {
    roll_forward(run);
  } else if (run.has(Stage::kSetAside) && run.has(Stage::kWriting)) {
    roll_back(run);
  } else if (run.has(Stage::kSetAside)) {
    drop_set_aside(run);
  } else {
    remove(run, Stage::kWriting);
  }
}

// Its set was complete: every file of it goes in place, and then what it
// had set aside goes.
void Recovery::roll_forward(EndedRun& run) {
  keep_earlier_targets(run);
  bool placed = true;
  for (std::size_t i = 0; i < run.files.size(); ++i) {
    const Leftover& file = run.files[i];
    if (file.stage == Stage::kSetAside) continue;
    touched_.insert(folder_of(file.path));
    if (!run.held[i]->rename(file.target, true)) {
      cannot_settle(file.path);
      placed = false;
    } else if (os::exists(file.path)) {
      // Already a second name of the target, so the rename left it.
      os::remove_file(file.path);
    }
  }
  if (!placed) return;
  sync_folders();
  remove(run, Stage::kSetAside);
}

// As in the commit, an earlier target still in place keeps a second name
// until the new file has taken its place, so that this run, killed in the
// middle, leaves no earlier content without a name.
void Recovery::keep_earlier_targets(EndedRun& run) {
  std::set<std::string> kept;
  for (const Leftover& file : run.files)
    if (file.stage == Stage::kSetAside) kept.insert(file.target);
  const std::size_t count = run.files.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string target = run.files[i].target;
    if (kept.count(target) != 0 || !os::exists(target) ||
        !os::may_rename(target))
      continue;
    std::string name = staged_name(target, run.token, Stage::kSetAside);
    if (os::link_file(target, name) != os::Linked::kLinked) continue;
    kept.insert(target);
    run.files.push_back({std::move(name), target, Stage::kSetAside});
    run.held.push_back(std::make_unique<os::HeldFile>());
  }
}

// Its undo was cut short: every earlier target comes back, and then its
// temporaries go, which mark it as a run to put back until then.
void Recovery::roll_back(EndedRun& run) {
  bool back = true;
  for (std::size_t i = 0; i < run.files.size(); ++i) {
    const Leftover& file = run.files[i];
    if (file.stage != Stage::kSetAside) continue;
    touched_.insert(folder_of(file.path));
    if (!os::replace_file(file.path, file.target)) {
      result_.problems.push_back(
          {Problem::Kind::kKeptAside, file.target, file.path});
      result_.settled = false;
      back = false;
    }
  }
  if (!back) return;
  sync_folders();
  remove(run, Stage::kWriting);
}

// Its commit was over: a set-aside file goes where its target is there,
// and comes back where it is missing.
void Recovery::drop_set_aside(EndedRun& run) {
  for (std::size_t i = 0; i < run.files.size(); ++i) {
    const Leftover& file = run.files[i];
    touched_.insert(folder_of(file.path));
    if (os::exists(file.target)) {
      if (!os::remove_file(file.path)) not_removed(file.path);
    } else if (!os::rename_exclusively(file.path, file.target)) {
      result_.problems.push_back(
          {Problem::Kind::kKeptAside, file.target, file.path});
      result_.settled = false;
    }
  }
}

void Recovery::remove(EndedRun& run, Stage stage) {
  for (std::size_t i = 0; i < run.files.size(); ++i) {
    if (run.files[i].stage != stage) continue;
    touched_.insert(folder_of(run.files[i].path));
    const bool removed = run.held[i]->held()
                             ? run.held[i]->remove()
                             : os::remove_file(run.files[i].path);
    if (!removed && os::exists(run.files[i].path))
      not_removed(run.files[i].path);
  }
}

void Recovery::sync_folders() {
  for (const std::string& folder : touched_) os::sync_folder(folder);
}

}  // namespace

Recovered put_right(std::span<const std::string> targets, Leftovers which) {
  Recovery recovery;
  for (const std::string& target : targets) recovery.find(target, which);
  recovery.settle_runs();
  return recovery.result();
}

}  // namespace frame
