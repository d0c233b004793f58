#include "recovery.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "frame/os/os.h"
#include "links.h"
#include "paths.h"

namespace frame {

namespace {

constexpr std::size_t kTokenSize = 12;

struct Leftover {
  std::string path;    // where it lies
  std::string target;  // the file it was made for, behind any links
  char kind;           // 't' a temporary, 'n' a new file, 'o' set aside
};

bool is_token(std::string_view text) {
  if (text.size() != kTokenSize) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The kind of the name `name` beside the file `base`, "BASE.TOKEN.KIND",
// or 0 when it is no such name; `token` is set to its token.
char kind_of(std::string_view name, std::string_view base, std::string& token) {
  if (name.size() != base.size() + 1 + kTokenSize + 4) return 0;
  const std::string_view rest = name.substr(base.size() + 1);
  if (!is_token(rest.substr(0, kTokenSize))) return 0;
  token.assign(rest.substr(0, kTokenSize));
  const std::string_view suffix = rest.substr(kTokenSize);
  if (suffix == ".tmp") return 't';
  if (suffix == ".new") return 'n';
  if (suffix == ".old") return 'o';
  return 0;
}

class Recovery {
 public:
  Recovery(Console& console, std::string_view invocation, RunOutcome& outcome)
      : console_(console), invocation_(invocation), outcome_(outcome) {}

  void find(const std::string& target, Leftovers which);
  void settle_runs();
  void settle_set_aside();
  void sync_folders();

 private:
  void settle_run(const std::vector<Leftover>& files);
  void not_removed(const std::string& path) {
    report_not_removed(console_, invocation_, outcome_, path);
  }

  Console& console_;
  std::string_view invocation_;
  RunOutcome& outcome_;
  std::map<std::string, std::vector<Leftover>> runs_;  // by token
  std::vector<Leftover> set_aside_;
  std::set<std::string> seen_;     // paths found, each taken once
  std::set<std::string> touched_;  // folders whose names changed
};

void Recovery::find(const std::string& target, Leftovers which) {
  const std::string file = follow_links(target);
  const std::string base(base_name(file));
  const auto names = os::names_in_folder(folder_of(file), base + ".");
  if (!names) return;  // nothing can be left in a folder that cannot be read
  std::string token;
  for (const std::string& name : *names) {
    const char kind = kind_of(name, base, token);
    if (kind == 0 || (which == Leftovers::kTemporaries && kind != 't'))
      continue;
    Leftover leftover{beside(file, name), file, kind};
    // Two targets may lead to one file.
    if (!seen_.insert(leftover.path).second) continue;
    if (kind == 'o')
      set_aside_.push_back(std::move(leftover));
    else
      runs_[token].push_back(std::move(leftover));
  }
}

void Recovery::settle_runs() {
  for (const auto& [token, files] : runs_) settle_run(files);
}

// The files of one run, which is left alone while any of them is held.
void Recovery::settle_run(const std::vector<Leftover>& files) {
  using Taken = os::HeldFile::Taken;
  std::vector<std::unique_ptr<os::HeldFile>> held;
  std::vector<std::string> unknown;
  bool complete = false;
  for (const Leftover& leftover : files) {
    auto file = std::make_unique<os::HeldFile>();
    const Taken taken = file->take_over(leftover.path);
    if (taken == Taken::kHeld) return;  // its run is alive
    if (taken == Taken::kUnknown) unknown.push_back(leftover.path);
    held.push_back(std::move(file));
    complete = complete || leftover.kind == 'n';
  }
  // Whether the run ended may not be told from what cannot be opened.
  if (!unknown.empty()) {
    for (const std::string& path : unknown) not_removed(path);
    return;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    touched_.insert(folder_of(files[i].path));
    if (!complete) {
      if (!held[i]->remove()) not_removed(files[i].path);
    } else if (!held[i]->rename(files[i].target, true)) {
      report_write_failure(console_, invocation_, files[i].target);
      outcome_.warned = true;
    }
  }
}

// After every complete set is in place: an earlier target set aside is
// dropped where its target is there, and goes back where it is missing.
void Recovery::settle_set_aside() {
  for (const Leftover& leftover : set_aside_) {
    os::HeldFile file;
    if (file.take_over(leftover.path) != os::HeldFile::Taken::kTaken) {
      not_removed(leftover.path);
      continue;
    }
    touched_.insert(folder_of(leftover.path));
    if (os::exists(leftover.target)) {
      if (!file.remove()) not_removed(leftover.path);
    } else if (!file.rename(leftover.target, false)) {
      report_kept_aside(console_, invocation_, leftover.target, leftover.path);
      outcome_.warned = true;
    }
  }
}

void Recovery::sync_folders() {
  for (const std::string& folder : touched_) os::sync_folder(folder);
}

}  // namespace

void put_right(Console& console, std::string_view invocation,
               RunOutcome& outcome, std::span<const std::string> targets,
               Leftovers which) {
  Recovery recovery(console, invocation, outcome);
  for (const std::string& target : targets) recovery.find(target, which);
  recovery.settle_runs();
  recovery.settle_set_aside();
  recovery.sync_folders();
}

}  // namespace frame
