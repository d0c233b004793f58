// The commit of three outputs in two folders, and the recovery of what it
// leaves, with the calls of the system layer that change files failing
// one at a time through the table under it (frame/os/seam.h): every call
// in turn, with each error that it can give, and every call from one on,
// as a disk that failed there, or a process killed there, leaves them;
// and an undo that meets such a disk, or a target that can no longer be
// changed. After each: the targets are the earlier set or the new one, whole,
// but for what the messages say could not be put back; no target is missing
// without its set-aside or complete copy beside it; and the next run's
// recovery leaves one whole set with nothing beside it.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commit.h"
#include "frame/os/seam.h"
#include "output_file.h"
#include "recovery.h"
#include "run.h"
#include "testing/test_support.h"

namespace {

namespace os = frame::os;
using test_support::file_exists;
using test_support::list_folder;
using test_support::read_file;
using test_support::write_file;

// ---------------------------------------------------------------------
// The calls, and how they fail.

enum class Call {
  kCreate,             // HeldFile::create
  kRename,             // HeldFile::rename, never over a file
  kRenameOver,         // HeldFile::rename over the file there
  kRemoveHeld,         // HeldFile::remove
  kReplace,            // replace_file
  kRenameExclusively,  // rename_exclusively
  kLink,               // link_file
  kRemove,             // remove_file
  kSyncFile,           // sync_file
  kSyncFolder,         // sync_folder
};

// A link on a file system without links (FAT, exFAT) has no errno: it is
// Linked::kUnsupported, which EPERM gives on POSIX.
constexpr int kNoLinks = -1;

struct Fault {
  int error;
  const char* name;
};

// The errors that each call can give, as the system layer reports them.
// A folder's sync fails by not being made. On Windows every failure that
// is neither a taken name nor another program's file is EACCES (access
// denied), and a file held open past the wait is EBUSY, which
// held_by_another_program() tells.
std::vector<Fault> faults_of(Call call) {
  const Fault eio{EIO, "EIO"}, enospc{ENOSPC, "ENOSPC"},
      eacces{EACCES, "EACCES"}, eperm{EPERM, "EPERM"}, eexist{EEXIST, "EEXIST"};
  std::vector<Fault> faults;
  switch (call) {
    case Call::kSyncFolder:
      return {{EIO, "not made"}};
    case Call::kSyncFile:
      return {eio, enospc};
    case Call::kRemoveHeld:
      return {eio, eacces, eperm};
    case Call::kRemove:
      faults = {eio, eacces, eperm};
      break;
    case Call::kLink:
      faults = {{kNoLinks, "no links"}, eio, enospc, eacces, eexist};
      break;
    case Call::kRenameOver:
    case Call::kReplace:
      faults = {eio, enospc, eacces, eperm};
      break;
    case Call::kCreate:
    case Call::kRename:
    case Call::kRenameExclusively:
      faults = {eio, enospc, eacces, eperm, eexist};
      break;
  }
#ifdef _WIN32
  faults.push_back({EBUSY, "a sharing violation past the wait"});
#endif
  return faults;
}

// Which calls fail, counted from 1 from the moment the plan is put in.
struct Plan {
  int fail_at = 0;  // this one fails, and no other; 0 for none
  int error = 0;    // ... with this errno, or kNoLinks
  // From this call on every call fails with EIO and changes nothing: what
  // is on disk then is what a process killed there leaves. 0 for never.
  int stop_at = 0;
  // From this call on every call on the file that it changes fails with
  // EIO: a target that can no longer be changed (a failing sector, held by
  // another program for good). 0 for never.
  int stuck_at = 0;
  // Every link is Linked::kUnsupported, as on a file system without links.
  bool no_links = false;
};

// What the N-th call was, for the messages of this test: the file names
// with the run's token as "T".
struct CallSeen {
  Call call;
  std::string what;
  std::string changes;  // the file that it changes
};

struct {
  Plan plan;
  std::vector<CallSeen> seen;
  std::string stuck;  // the file that can no longer be changed
} calls;

std::string shown(const std::string& path) {
  static const std::regex token("\\.[0-9a-f]{12}\\.");
  const std::size_t cut = path.find_last_of("/\\");
  return std::regex_replace(
      cut == std::string::npos ? path : path.substr(cut + 1), token, ".T.");
}

// Notes the call, which changes the file `changes` (named `from` before);
// the errno that it is to fail with, or 0.
int fault(Call call, std::string what, const std::string& changes,
          const std::string& from = "") {
  calls.seen.push_back({call, std::move(what), changes});
  const int n = static_cast<int>(calls.seen.size());
  const Plan& plan = calls.plan;
  if (plan.stop_at != 0 && n >= plan.stop_at) return EIO;
  if (n == plan.stuck_at) calls.stuck = changes;
  if (plan.stuck_at != 0 && n >= plan.stuck_at && !calls.stuck.empty() &&
      (changes == calls.stuck || from == calls.stuck))
    return EIO;
  return n == plan.fail_at ? plan.error : 0;
}

const os::FileCalls kFailingCalls = {
    [](os::HeldFile& file, const std::string& path) -> std::FILE* {
      if (const int error =
              fault(Call::kCreate, "create " + shown(path), path)) {
        errno = error;
        return nullptr;
      }
      return os::kSystemFileCalls.create(file, path);
    },
    [](os::HeldFile& file, const std::string& to, bool replace) {
      const int error = fault(replace ? Call::kRenameOver : Call::kRename,
                              "rename " + shown(file.path()) +
                                  (replace ? " over " : " to ") + shown(to),
                              to, file.path());
      if (error == 0)
        return os::kSystemFileCalls.rename_held(file, to, replace);
      errno = error;
      return false;
    },
    [](os::HeldFile& file) {
      if (const int error = fault(
              Call::kRemoveHeld, "remove " + shown(file.path()), file.path())) {
        errno = error;
        return false;
      }
      return os::kSystemFileCalls.remove_held(file);
    },
    [](const std::string& source, const std::string& target) {
      if (const int error =
              fault(Call::kReplace,
                    "replace " + shown(target) + " by " + shown(source), target,
                    source)) {
        errno = error;
        return false;
      }
      return os::kSystemFileCalls.replace_file(source, target);
    },
    [](const std::string& source, const std::string& target) {
      if (const int error =
              fault(Call::kRenameExclusively,
                    "rename " + shown(source) + " to " + shown(target), target,
                    source)) {
        errno = error;
        return false;
      }
      return os::kSystemFileCalls.rename_exclusively(source, target);
    },
    [](const std::string& source, const std::string& target) {
      const int error =
          fault(Call::kLink, "link " + shown(target) + " to " + shown(source),
                target, source);
      if (error == kNoLinks || (error == 0 && calls.plan.no_links))
        return os::Linked::kUnsupported;
      if (error == 0) return os::kSystemFileCalls.link_file(source, target);
      errno = error;
      return os::Linked::kFailed;
    },
    [](const std::string& path) {
      if (const int error =
              fault(Call::kRemove, "remove " + shown(path), path)) {
        errno = error;
        return false;
      }
      return os::kSystemFileCalls.remove_file(path);
    },
    [](std::FILE* file) {
      if (const int error = fault(Call::kSyncFile, "sync a file", "")) {
        errno = error;
        return false;
      }
      return os::kSystemFileCalls.sync_file(file);
    },
    [](const std::string& folder) {
      if (fault(Call::kSyncFolder, "sync " + shown(folder), folder) == 0)
        os::kSystemFileCalls.sync_folder(folder);
    },
};

// The failing calls, in the table while it lives, counted from 1.
class FailingCalls {
 public:
  explicit FailingCalls(Plan plan) { calls = {plan, {}, {}}; }
  const std::vector<CallSeen>& seen() const { return calls.seen; }

 private:
  os::OverriddenFileCalls overridden_{kFailingCalls};
};

std::string describe(const Plan& plan) {
  std::string text = plan.no_links ? "without links, " : "";
  const auto& seen = calls.seen;
  auto nth = [&](int n) {
    return std::to_string(n) + " (" +
           (n <= static_cast<int>(seen.size()) ? seen[n - 1].what : "?") + ")";
  };
  if (plan.fail_at != 0) {
    const auto faults = faults_of(seen.at(plan.fail_at - 1).call);
    std::string name = "?";
    for (const Fault& f : faults)
      if (f.error == plan.error) name = f.name;
    text += "call " + nth(plan.fail_at) + " fails with " + name;
  }
  if (plan.fail_at == 0 && plan.stop_at == 0 && plan.stuck_at == 0)
    text += "no call fails";
  if (plan.stop_at != 0)
    text += std::string(plan.fail_at == 0 ? "" : ", ") + "every call from " +
            nth(plan.stop_at) + " on fails";
  if (plan.stuck_at != 0)
    text += std::string(plan.fail_at == 0 ? "" : ", ") +
            "every call on the target that call " + nth(plan.stuck_at) +
            " changes fails from it on";
  return text;
}

// ---------------------------------------------------------------------
// The host: Tolvane's three outputs, the script in "scripts" and the two
// maps in the tool folder, with their earlier content or without.

struct Host : test_support::HostFolder {
  explicit Host(bool earlier_targets) : earlier(earlier_targets) {
    targets = {scripts("quickchat.cs"), tool("MapFKeys.txt"),
               tool("MapNumpad.txt")};
    if (earlier)
      for (int i = 0; i < 3; ++i) write_file(targets[i], earlier_content(i));
  }

  static std::string earlier_content(int i) {
    return "earlier " + std::to_string(i);
  }
  static std::string new_content(int i) { return "new " + std::to_string(i); }

  std::optional<std::string> target(int i) const {
    if (!file_exists(targets[i])) return std::nullopt;
    return read_file(targets[i]);
  }
  bool holds_earlier(int i) const {
    return earlier ? target(i) == earlier_content(i) : !target(i).has_value();
  }
  bool holds_new(int i) const { return target(i) == new_content(i); }
  bool earlier_set() const {
    return holds_earlier(0) && holds_earlier(1) && holds_earlier(2);
  }
  bool new_set() const { return holds_new(0) && holds_new(1) && holds_new(2); }

  // Every file beside the targets, by its full path.
  std::vector<std::string> beside() const {
    std::vector<std::string> files;
    for (const std::string& folder : {root("scripts"), root("tool")})
      for (const std::string& name : list_folder(folder)) {
        const std::string path = frame::compose_path(folder, name);
        if (path != targets[0] && path != targets[1] && path != targets[2])
          files.push_back(path);
      }
    return files;
  }

  // What is wrong with the targets as they are, whichever set they are
  // in: a target that holds neither its earlier nor its new content, or
  // one that is missing while its earlier content is nowhere else, in a
  // set-aside ".old" or, the new set complete, beside a ".new".
  std::vector<std::string> torn_or_missing() const {
    std::vector<std::string> wrong;
    const std::regex staged("\\.[0-9a-f]{12}\\.(old|new)$");
    for (int i = 0; i < 3; ++i) {
      const auto content = target(i);
      if (content) {
        if (*content != earlier_content(i) && *content != new_content(i))
          wrong.push_back(shown(targets[i]) + " holds \"" + *content + "\"");
        continue;
      }
      if (!earlier) continue;
      bool kept = false;
      for (const std::string& path : beside()) {
        std::smatch m;
        if (path.rfind(targets[i] + ".", 0) != 0 ||
            !std::regex_search(path, m, staged))
          continue;
        const std::string held = read_file(path);
        if ((m[1] == "old" && held == earlier_content(i)) ||
            (m[1] == "new" && held == new_content(i)))
          kept = true;
      }
      if (!kept) wrong.push_back(shown(targets[i]) + " is missing");
    }
    return wrong;
  }

  const bool earlier;
  std::array<std::string, 3> targets;
};

// The index of the target `path`, or -1.
int target_index(const Host& host, const std::string& path) {
  for (int i = 0; i < 3; ++i)
    if (host.targets[i] == path) return i;
  return -1;
}

// ---------------------------------------------------------------------
// The runs.

// What Tolvane does with its outputs: opens the three, writes them,
// finishes and commits them, and lets them go as the run ends.
struct RunSeen {
  bool succeeded = false;
  std::vector<std::string> lines;  // on standard error
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

RunSeen commit_run(const Host& host) {
  std::ostringstream out, err;
  frame::Console console{out, err};
  frame::Reporter reporter(console, "Tolvane");
  RunSeen seen;
  {
    frame::OutputFile files[3];
    bool opened = true;
    for (int i = 0; i < 3 && opened; ++i) {
      opened = files[i].open(host.targets[i]);
      if (!opened)
        reporter.say({frame::Problem::Kind::kCannotOpen, files[i].target()});
      else
        files[i].buffer().write(Host::new_content(i));
    }
    frame::OutputFile* const all[] = {&files[0], &files[1], &files[2]};
    if (opened) {
      const frame::CommitResult result = frame::finish_and_commit(all, out);
      reporter.say(result.problems);
      seen.succeeded = result.in_place;
    }
  }
  seen.lines = lines_of(err.str());
  return seen;
}

frame::Recovered recover(const Host& host) {
  return frame::put_right(host.targets, frame::Leftovers::kEveryStage);
}

// The messages of a problem, as the run gives them.
std::vector<std::string> lines_of(const frame::Problems& problems) {
  std::ostringstream out, err;
  frame::Console console{out, err};
  frame::Reporter reporter(console, "Tolvane");
  reporter.say(problems);
  return lines_of(err.str());
}

// ---------------------------------------------------------------------
// The checks. Each gives what is wrong, nothing when all is well.

using Wrongs = std::vector<std::string>;

void add(Wrongs& to, const Wrongs& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// After a commit: a run that succeeded has the new set in place, and
// nothing beside it but set-aside files that it says it could not remove;
// a run that failed says so once, naming the output, that another
// program holds it where that was so (`in_use`), and has the earlier set
// in place but for what it says it could not put back, whose earlier
// content lies where it says. `alone`: the only call that failed was the
// one planned, so the run leaves nothing beside the targets that it does
// not name.
Wrongs check_commit(const Host& host, const RunSeen& run, bool in_use,
                    bool alone) {
  Wrongs wrong = host.torn_or_missing();
  const std::string me = "Tolvane: ";
  std::set<std::string> named;  // files beside that the messages name
  std::set<int> not_back;       // targets that could not be put back
  std::size_t i = 0;
  if (!run.succeeded) {
    const std::string write = me + "Can't write ", open = me + "Can't open ";
    std::string failed;
    for (const std::string& start : {write, open})
      if (i < run.lines.size() && run.lines[i].rfind(start, 0) == 0 &&
          run.lines[i].back() == '.')
        failed = run.lines[i].substr(start.size(),
                                     run.lines[i].size() - start.size() - 1);
    if (target_index(host, failed) < 0) {
      wrong.push_back(
          "no \"Can't write\" or \"Can't open\" of an output first");
    } else {
      ++i;
      const std::string used = me + failed + " is in use by another program.";
      const bool said = i < run.lines.size() && run.lines[i] == used;
      if (said) ++i;
      if (in_use && run.lines[0].rfind(write, 0) == 0 && !said)
        wrong.push_back("no \"" + used + "\"");
      if (said && !in_use) wrong.push_back("a false \"" + used + "\"");
    }
  }
  static const std::regex put_back(
      "Tolvane: Can't put back (.*); its earlier content is in (.*)\\.");
  static const std::regex cannot_remove("Tolvane: Can't remove (.*)\\.");
  for (; i < run.lines.size(); ++i) {
    const std::string& line = run.lines[i];
    std::smatch m;
    if (!run.succeeded && std::regex_match(line, m, put_back)) {
      const int t = target_index(host, m[1]);
      if (t < 0 || !file_exists(m[2]) ||
          read_file(m[2]) != Host::earlier_content(t))
        wrong.push_back("\"" + line + "\", which is not where it says");
      else if (host.holds_earlier(t))
        wrong.push_back("\"" + line + "\", which is back");
      else
        not_back.insert(t);
      named.insert(m[2]);
    } else if (std::regex_match(line, m, cannot_remove)) {
      if (!file_exists(m[1]))
        wrong.push_back("\"" + line + "\", which is not there");
      // A new output where there was none, which the undo could not
      // remove again, is said so.
      if (!run.succeeded && target_index(host, m[1]) >= 0)
        not_back.insert(target_index(host, m[1]));
      named.insert(m[1]);
    } else {
      wrong.push_back("the message \"" + line + "\"");
    }
  }
  for (int t = 0; t < 3; ++t) {
    if (run.succeeded && !host.holds_new(t))
      wrong.push_back("succeeded without the new " + shown(host.targets[t]));
    if (!run.succeeded && !host.holds_earlier(t) && not_back.count(t) == 0)
      wrong.push_back("failed without the earlier " + shown(host.targets[t]) +
                      ", and did not say so");
  }
  if (alone)
    for (const std::string& path : host.beside())
      if (named.count(path) == 0) wrong.push_back(shown(path) + " is left");
  return wrong;
}

// After a recovery: what it says names files that are there, and one
// that has nothing to say, or only files that it could not remove, has
// left one whole set with nothing else beside it, the new one where that
// was in place already (`new_set`).
Wrongs check_recovery(const Host& host, const frame::Recovered& recovered,
                      bool new_set) {
  Wrongs wrong = host.torn_or_missing();
  std::set<std::string> named;
  bool only_removals = true;
  for (const frame::Problem& problem : recovered.problems) {
    using Kind = frame::Problem::Kind;
    const std::string line = lines_of(frame::Problems{problem}).front();
    const std::string& file =
        problem.kind == Kind::kCannotPutBack ? problem.set_aside : problem.path;
    named.insert(file);
    if (!file_exists(file))
      wrong.push_back("\"" + line + "\", which is not there");
    if (problem.kind != Kind::kCannotRemove) only_removals = false;
    if (problem.kind == Kind::kCannotPutBack &&
        (target_index(host, problem.path) < 0 ||
         read_file(file) !=
             Host::earlier_content(target_index(host, problem.path))))
      wrong.push_back("\"" + line + "\", which is not where it says");
  }
  if (recovered.settled != only_removals)
    wrong.push_back(recovered.settled ? "settled, with a set left"
                                      : "not settled, with nothing to say");
  if (only_removals) {
    if (new_set ? !host.new_set() : !host.earlier_set() && !host.new_set())
      wrong.push_back(new_set ? "the new set lost, and nothing said"
                              : "a mixed set, and nothing said");
    for (const std::string& path : host.beside())
      if (named.count(path) == 0) wrong.push_back(shown(path) + " is left");
  }
  return wrong;
}

// The next run's recovery, with no call failing: one whole set, nothing
// beside it, nothing to say. `new_set`: the new set was in place for good
// already, and must stay.
Wrongs check_settled(const Host& host, bool new_set) {
  const frame::Recovered recovered = recover(host);
  Wrongs wrong;
  for (const std::string& line : lines_of(recovered.problems))
    wrong.push_back("the next run says \"" + line + "\"");
  if (!recovered.settled) wrong.push_back("the next run did not settle it");
  if (new_set ? !host.new_set() : !host.earlier_set() && !host.new_set())
    wrong.push_back(new_set ? "the next run lost the new set"
                            : "the next run left a mixed set");
  for (const std::string& path : host.beside())
    wrong.push_back("the next run left " + shown(path));
  return wrong;
}

// The failures of a table, for one failure of the test that lists them.
class Failures {
 public:
  void note(const std::string& context, const Wrongs& wrongs) {
    ++cases_;
    if (wrongs.empty()) return;
    std::string text = context + ":";
    for (const std::string& w : wrongs) text += "\n    " + w;
    failed_.push_back(text);
  }
  void report(const char* table) const {
    std::string listed;
    for (std::size_t i = 0; i < failed_.size() && i < 40; ++i)
      listed += "\n  " + failed_[i];
    EXPECT_TRUE(failed_.empty()) << failed_.size() << " of " << cases_
                                 << " cases of " << table << " fail:" << listed;
    std::printf("%s: %d cases\n", table, cases_);
  }

 private:
  int cases_ = 0;
  std::vector<std::string> failed_;
};

// The plans over the calls `seen` of a run without faults: each call
// failing alone, with each of its errors, or every call from each on.
std::vector<Plan> alone_over(const std::vector<CallSeen>& seen,
                             bool no_links = false) {
  std::vector<Plan> plans;
  for (int n = 1; n <= static_cast<int>(seen.size()); ++n)
    for (const Fault& fault : faults_of(seen[n - 1].call))
      plans.push_back({n, fault.error, 0, 0, no_links});
  return plans;
}

std::vector<Plan> stopped_over(const std::vector<CallSeen>& seen,
                               bool no_links = false) {
  std::vector<Plan> plans;
  for (int n = 1; n <= static_cast<int>(seen.size()); ++n)
    plans.push_back({0, 0, n, 0, no_links});
  return plans;
}

const char* with(bool earlier) {
  return earlier ? "earlier targets there" : "no earlier targets";
}

// The calls of a commit without faults.
std::vector<CallSeen> commit_calls(bool earlier) {
  Host host(earlier);
  FailingCalls failing({});
  EXPECT_TRUE(commit_run(host).succeeded);
  return failing.seen();
}

// The plans of `over` on the commit, with links and without.
std::vector<Plan> over_commit(
    bool earlier,
    std::vector<Plan> (*over)(const std::vector<CallSeen>&, bool)) {
  std::vector<Plan> plans;
  for (bool no_links : {false, true}) {
    Host host(earlier);
    FailingCalls failing({0, 0, 0, 0, no_links});
    EXPECT_TRUE(commit_run(host).succeeded);
    for (const Plan& plan : over(failing.seen(), no_links))
      plans.push_back(plan);
  }
  return plans;
}

// A commit that fails at one call and then meets, at each call after it,
// a disk that fails from there on, or (`stuck`) at each call on a target,
// a target that can no longer be changed from there on: its undo, and
// what it leaves for the next run.
std::vector<Plan> undo_plans(bool earlier, bool stuck) {
  std::vector<Plan> plans;
  for (const Plan& plan : alone_over(commit_calls(earlier))) {
    if (plan.error != EIO) continue;
    Host host(earlier);
    FailingCalls failing(plan);
    if (commit_run(host).succeeded) continue;
    const std::vector<CallSeen>& seen = failing.seen();
    for (int k = plan.fail_at + 1; k <= static_cast<int>(seen.size()); ++k)
      if (!stuck)
        plans.push_back({plan.fail_at, EIO, k, 0});
      else if (target_index(host, seen[k - 1].changes) >= 0)
        plans.push_back({plan.fail_at, EIO, 0, k});
  }
  return plans;
}

// A commit whose temporary's first name was taken at one create (so that
// this output's files bear another token than the others'), stopped at
// each later call.
std::vector<Plan> taken_name_plans(bool earlier) {
  std::vector<Plan> plans;
  const std::vector<CallSeen> seen = commit_calls(earlier);
  for (int c = 1; c <= static_cast<int>(seen.size()); ++c)
    if (seen[c - 1].call == Call::kCreate)
      for (int k = c + 1; k <= static_cast<int>(seen.size()); ++k)
        plans.push_back({c, EEXIST, k, 0});
  return plans;
}

enum class Commits {
  kAlone,
  kStopped,
  kUndoneStuck,
  kUndoneStopped,
  kTakenNameStopped
};

std::vector<Plan> commit_plans(Commits which, bool earlier) {
  switch (which) {
    case Commits::kAlone:
      return over_commit(earlier, alone_over);
    case Commits::kStopped:
      return over_commit(earlier, stopped_over);
    case Commits::kUndoneStuck:
      return undo_plans(earlier, true);
    case Commits::kUndoneStopped:
      return undo_plans(earlier, false);
    case Commits::kTakenNameStopped:
      return taken_name_plans(earlier);
  }
  return {};
}

// Commits with each plan and checks the run, then the next run's
// recovery, with no call failing.
void commit_table(Commits which, bool earlier, Failures& failures) {
  for (const Plan& plan : commit_plans(which, earlier)) {
    Host host(earlier);
    RunSeen run;
    std::string context;
    {
      FailingCalls failing(plan);
      run = commit_run(host);
      context = std::string("commit, ") + with(earlier) + ", " + describe(plan);
    }
    const bool alone = which == Commits::kAlone;
    Wrongs wrong = check_commit(
        host, run, alone && os::held_by_another_program(plan.error), alone);
    add(wrong, check_settled(host, run.succeeded));
    failures.note(context, wrong);
  }
}

// What the test of the recovery lays out: the files of both folders of a
// host, by their path under it.
using Layout = std::map<std::string, std::string>;

void lay_out(const Host& host, const Layout& layout) {
  for (const auto& [name, content] : layout)
    if (content != "<folder>") write_file(host.root(name), content);
}

// What the commits of every plan leave beside their targets, each once,
// with the first plan that left it. Only what the next run settles with
// no call failing: the commit's table has the rest. (A commit with a
// taken name leaves files of a token drawn at random, each once.)
const std::map<Layout, std::string>& layouts(bool earlier) {
  static std::map<bool, std::map<Layout, std::string>> cache;
  if (cache.count(earlier) != 0) return cache[earlier];
  std::map<Layout, std::string>& left = cache[earlier];
  for (Commits which : {Commits::kAlone, Commits::kStopped,
                        Commits::kUndoneStuck, Commits::kUndoneStopped})
    for (const Plan& plan : commit_plans(which, earlier)) {
      Host host(earlier);
      bool succeeded;
      std::string context;
      {
        FailingCalls failing(plan);
        succeeded = commit_run(host).succeeded;
        context =
            std::string("commit, ") + with(earlier) + ", " + describe(plan);
      }
      if (host.beside().empty()) continue;
      Layout layout = test_support::snapshot(host.path());
      if (left.count(layout) != 0 || !check_settled(host, succeeded).empty())
        continue;
      left.emplace(std::move(layout), std::move(context));
    }
  return left;
}

enum class Recoveries { kAlone, kStopped };

// Settles each layout with each plan over the recovery's calls, checks
// it, and then the run after it, with no call failing.
void recovery_table(Recoveries which, bool earlier, Failures& failures) {
  for (const auto& [layout, made_by] : layouts(earlier)) {
    std::vector<Plan> plans;
    bool new_set = false;
    for (bool no_links : {false, true}) {
      Host host(earlier);
      lay_out(host, layout);
      new_set = host.new_set();
      FailingCalls failing({0, 0, 0, 0, no_links});
      recover(host);
      for (const Plan& plan : which == Recoveries::kAlone
                                  ? alone_over(failing.seen(), no_links)
                                  : stopped_over(failing.seen(), no_links))
        plans.push_back(plan);
    }
    for (const Plan& plan : plans) {
      Host host(earlier);
      lay_out(host, layout);
      Wrongs wrong;
      {
        FailingCalls failing(plan);
        const frame::Recovered recovered = recover(host);
        wrong = which == Recoveries::kAlone
                    ? check_recovery(host, recovered, new_set)
                    : host.torn_or_missing();
      }
      add(wrong, check_settled(host, new_set));
      failures.note("recovery of what is left when " + made_by + "; its " +
                        describe(plan),
                    wrong);
    }
  }
}

// Each table with earlier targets there, and with none yet (a first run).
class Faults : public testing::TestWithParam<bool> {};

std::string earlier_or_first(const testing::TestParamInfo<bool>& param) {
  return param.param ? "Earlier" : "First";
}

// Each call of the commit failing alone, with each of its errors: the run
// fails at it and undoes what it began, or gets past it.
TEST_P(Faults, CommitWithOneCallFailing) {
  Failures failures;
  commit_table(Commits::kAlone, GetParam(), failures);
  failures.report("the commit, one call failing");
}

// Every call from each on failing, as a disk that fails there does, which
// leaves on disk what a kill there leaves.
TEST_P(Faults, CommitOnADiskThatFails) {
  Failures failures;
  commit_table(Commits::kStopped, GetParam(), failures);
  failures.report("the commit on a disk that fails");
}

// A commit that fails at one call, and whose undo meets a target that can
// no longer be changed, at each of its calls on a target.
TEST_P(Faults, UndoMeetsATargetThatCannotChange) {
  Failures failures;
  commit_table(Commits::kUndoneStuck, GetParam(), failures);
  failures.report("the undo meeting a target that cannot change");
}

// A commit that fails at one call, and whose undo meets a disk that fails
// from each of its calls on, or is killed there.
TEST_P(Faults, UndoOnADiskThatFails) {
  Failures failures;
  commit_table(Commits::kUndoneStopped, GetParam(), failures);
  failures.report("the undo on a disk that fails");
}

// A commit whose temporary's first name was taken at one create, stopped
// at each call after it.
TEST_P(Faults, CommitWithATakenNameOnADiskThatFails) {
  Failures failures;
  commit_table(Commits::kTakenNameStopped, GetParam(), failures);
  failures.report("the commit with a taken name on a disk that fails");
}

// The next run settles what each of the commits above left, with each of
// its own calls failing alone, with links and without.
TEST_P(Faults, RecoveryWithOneCallFailing) {
  Failures failures;
  recovery_table(Recoveries::kAlone, GetParam(), failures);
  failures.report("the recovery, one call failing");
}

// The next run settles what each commit left on a disk that fails from
// each of its calls on, or is killed there: the run after it settles all.
TEST_P(Faults, RecoveryOnADiskThatFails) {
  Failures failures;
  recovery_table(Recoveries::kStopped, GetParam(), failures);
  failures.report("the recovery on a disk that fails");
}

INSTANTIATE_TEST_SUITE_P(Targets, Faults, testing::Bool(), earlier_or_first);

}  // namespace
