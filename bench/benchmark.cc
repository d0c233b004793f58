// The benchmark: Tolvane and Brimmet against the limits of their job, in
// CPU time (user + sys, so that the closing pause counts for nothing) and
// peak resident memory. The copy limit reads the input once in blocks of
// 1 MiB and writes each block into as many files as the program writes,
// three for Tolvane and one for Brimmet; tee, with its small blocks, makes
// the softer limit beside it.
//
//   benchmark TOOL_DIR [--against OTHER_TOOL_DIR] [--size MB] [--rounds N]
//             [--memory SMALL_MB,LARGE_MB] [--dir FOLDER]
//
// TOOL_DIR is a staged tool folder (Tolvane, Brimmet, Tolvane.cs). With
// --against, the programs of OTHER_TOOL_DIR run beside those of TOOL_DIR,
// round after round, and each program's least CPU time is compared. All
// files lie in a temporary folder that is removed at the end, in tmpfs
// where there is one (see work_parent()).
//
//   benchmark --copy INPUT OUTPUT...
//
// is the copy limit itself, which the benchmark starts as a program of
// its own so that it is measured the same way as the others.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "workload.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMB = 1e6;
constexpr std::size_t kCopyBlock = 1 << 20;

// The temporary folder, removed however the benchmark ends.
std::string g_work;
void remove_work() {
  if (!g_work.empty()) fs::remove_all(g_work);
}

struct Options {
  std::string tool_dir;
  std::string against;  // another build's tool folder, or empty
  std::string dir;      // where the temporary folder goes, or empty
  std::uint64_t size_mb = 200;
  int rounds = 11;
  std::uint64_t small_mb = 1;
  std::uint64_t large_mb = 1000;
};

struct Sample {
  double user = 0;
  double sys = 0;
  long max_rss_kib = 0;
  double cpu() const { return user + sys; }
};

struct Job {
  std::string name;
  std::vector<std::string> argv;
  std::string stdin_path;            // /dev/null when empty
  std::vector<std::string> outputs;  // removed after every run, untimed
  std::vector<Sample> samples;
};

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Writes all of `size` bytes to `fd`.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t n = write(fd, data, size);
    if (n == -1 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The copy limit: `input` read once, in blocks of 1 MiB, each block
// written to every output. Returns the exit status.
int copy_files(const char* input, char** outputs, int count) {
  const int in = open(input, O_RDONLY);
  if (in == -1) return 1;
  std::vector<int> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(open(outputs[i], O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (out.back() == -1) return 1;
  }
  std::unique_ptr<char[]> block(new char[kCopyBlock]);
  for (;;) {
    const ssize_t n = read(in, block.get(), kCopyBlock);
    if (n == -1 && errno == EINTR) continue;
    if (n == -1) return 1;
    if (n == 0) break;
    for (int fd : out)
      if (!write_all(fd, block.get(), static_cast<std::size_t>(n))) return 1;
  }
  for (int fd : out)
    if (close(fd) != 0) return 1;
  close(in);
  return 0;
}

// Starts argv[0] with the given standard input, standard output and error
// to log files in `logs`, and waits for it. Exits the benchmark when the
// program does not end with status 0.
Sample run(const std::vector<std::string>& argv, const std::string& stdin_path,
           const std::string& logs) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == -1) {
    std::perror("benchmark: fork");
    std::exit(2);
  }
  if (pid == 0) {
    const std::string in = stdin_path.empty() ? "/dev/null" : stdin_path;
    const int fd_in = open(in.c_str(), O_RDONLY);
    const int fd_out =
        open((logs + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int fd_err =
        open((logs + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd_in == -1 || fd_out == -1 || fd_err == -1) _exit(126);
    dup2(fd_in, 0);
    dup2(fd_out, 1);
    dup2(fd_err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == -1) {
    std::perror("benchmark: wait4");
    std::exit(2);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "benchmark: %s ended with status %d; its stderr:\n",
                 argv[0].c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::system(("cat '" + logs + "/stderr' >&2").c_str());
    std::exit(2);
  }
  Sample s;
  s.user = seconds(usage.ru_utime);
  s.sys = seconds(usage.ru_stime);
  s.max_rss_kib = usage.ru_maxrss;
  return s;
}

void run_job(Job& job, const std::string& logs) {
  job.samples.push_back(run(job.argv, job.stdin_path, logs));
  for (const std::string& out : job.outputs) fs::remove(out);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
  double cpu, least, user, sys;
  long max_rss_kib;
};

Figures figures(const Job& job) {
  std::vector<double> cpu, user, sys;
  long rss = 0;
  for (const Sample& s : job.samples) {
    cpu.push_back(s.cpu());
    user.push_back(s.user);
    sys.push_back(s.sys);
    rss = std::max(rss, s.max_rss_kib);
  }
  return {median(cpu), *std::min_element(cpu.begin(), cpu.end()), median(user),
          median(sys), rss};
}

// The host folder: the tool folder beside the scripts folder, as the
// programs expect it, with copies of the staged programs.
struct Host {
  std::string tool;     // HOST/Tolvane
  std::string scripts;  // HOST/scripts
};

Host make_host(const std::string& root, const std::string& tool_dir) {
  Host host{root + "/Tolvane", root + "/scripts"};
  fs::create_directories(host.tool);
  fs::create_directories(host.scripts);
  for (const char* name : {"Tolvane", "Brimmet", "Tolvane.cs"})
    fs::copy_file(tool_dir + "/" + name, host.tool + "/" + name);
  return host;
}

std::vector<std::string> tolvane_outputs(const Host& host, bool html) {
  const std::string ext = html ? ".html" : ".txt";
  return {host.scripts + "/quickchat.cs", host.tool + "/MapFKeys" + ext,
          host.tool + "/MapNumpad" + ext};
}

Job tolvane(const Host& host, const std::string& definitions, bool html) {
  Job job;
  job.name = html ? "Tolvane -html" : "Tolvane";
  job.argv = {host.tool + "/Tolvane"};
  if (html) job.argv.push_back("-html");
  job.argv.push_back(definitions);
  job.outputs = tolvane_outputs(host, html);
  return job;
}

Job brimmet(const Host& host, const std::string& script) {
  Job job;
  job.name = "Brimmet";
  job.argv = {host.tool + "/Brimmet", script};
  job.outputs = {host.tool + "/Brimmet.txt"};
  return job;
}

// The benchmark's own path, to start it as the copy limit.
std::string g_self;

// The copy limits: the input read once and copied into `copies` files, by
// the benchmark itself in blocks of 1 MiB, or by tee.
Job copy_limit(const std::string& work, const std::string& input, int copies,
               bool tee) {
  Job job;
  job.name = (tee ? "tee x" : "copy x") + std::to_string(copies);
  if (tee) {
    job.argv = {"tee"};
    job.stdin_path = input;
  } else {
    job.argv = {g_self, "--copy", input};
  }
  for (int i = 0; i < copies; ++i) {
    job.outputs.push_back(work + "/copy" + std::to_string(i));
    job.argv.push_back(job.outputs.back());
  }
  return job;
}

bench::Written make_input(bool definitions, const std::string& path,
                          std::uint64_t mb) {
  const bench::Written w = definitions
                               ? bench::write_definitions(path, mb * 1000000)
                               : bench::write_script(path, mb * 1000000);
  if (!w.ok) {
    std::fprintf(stderr, "benchmark: can't write %s\n", path.c_str());
    std::exit(2);
  }
  return w;
}

// One program of the benchmark: its runs, the runs of the other build's
// program when there is one, and its two limits, which run right beside
// it round after round, so that drift of the machine touches all alike.
struct Program {
  Job job;
  Job other;  // no argv without --against
  Job* copy;
  Job* tee;
  std::uint64_t input_bytes;
  double target;  // the most CPU time it should take, as times the copy

  void run_round(int round, const std::string& logs) {
    // The two builds take turns at going first.
    const bool other_first = !other.argv.empty() && round % 2 == 1;
    if (other_first) run_job(other, logs);
    run_job(job, logs);
    if (!other.argv.empty() && !other_first) run_job(other, logs);
    run_job(*copy, logs);
    run_job(*tee, logs);
  }
};

void print_header() {
  std::printf("%-22s %8s %8s %8s %8s %7s %9s   %-7s %-7s\n", "program",
              "median", "least", "user", "sys", "MB/s", "RSS KiB", "x copy",
              "x tee");
}

void print_row(const Job& job, std::uint64_t input_bytes, const Job* copy,
               const Job* tee, double target) {
  const Figures f = figures(job);
  std::printf("%-22s %8.3f %8.3f %8.3f %8.3f %7.0f %9ld", job.name.c_str(),
              f.cpu, f.least, f.user, f.sys,
              static_cast<double>(input_bytes) / kMB / f.cpu, f.max_rss_kib);
  if (copy != nullptr) {
    const double ratio = f.least / figures(*copy).least;
    std::printf("   %5.2fx  %5.2fx  (target %.1fx: %s)", ratio,
                f.least / figures(*tee).least, target,
                ratio <= target ? "met" : "MISSED");
  }
  std::printf("\n");
}

// Each program's least CPU time over that of the other build, the figure
// that holds where a ratio to a copy swings with the machine's load: what
// interferes only ever adds time.
void print_comparison(const std::vector<Program>& programs,
                      const Options& options) {
  std::printf(
      "\nThis build against %s: least CPU seconds of %d rounds\n"
      "%-22s %8s %8s %8s\n",
      options.against.c_str(), options.rounds, "program", "this", "other",
      "this/other");
  for (const Program& p : programs) {
    const double mine = figures(p.job).least, other = figures(p.other).least;
    std::printf("%-22s %8.3f %8.3f %9.3f  (%+.1f%%)\n", p.job.name.c_str(),
                mine, other, mine / other, (mine / other - 1) * 100);
  }
}

void speed(const Options& options, const std::string& work, const Host& host,
           const Host* other) {
  const std::string definitions = work + "/definitions.txt";
  const std::string script = work + "/script.cs";
  const bench::Written d = make_input(true, definitions, options.size_mb);
  const bench::Written s = make_input(false, script, options.size_mb);
  std::printf(
      "Inputs: definition file %.1f MB (%llu lines), script %.1f MB "
      "(%llu lines), CR LF, fixed seed\n",
      static_cast<double>(d.bytes) / kMB,
      static_cast<unsigned long long>(d.lines),
      static_cast<double>(s.bytes) / kMB,
      static_cast<unsigned long long>(s.lines));

  Job copy3 = copy_limit(work, definitions, 3, false);
  Job tee3 = copy_limit(work, definitions, 3, true);
  Job copy1 = copy_limit(work, script, 1, false);
  Job tee1 = copy_limit(work, script, 1, true);
  std::vector<Program> programs = {
      {tolvane(host, definitions, false), {}, &copy3, &tee3, d.bytes, 1.3},
      {tolvane(host, definitions, true), {}, &copy3, &tee3, d.bytes, 1.4},
      {brimmet(host, script), {}, &copy1, &tee1, s.bytes, 1.1}};
  if (other != nullptr) {
    programs[0].other = tolvane(*other, definitions, false);
    programs[1].other = tolvane(*other, definitions, true);
    programs[2].other = brimmet(*other, script);
    for (Program& p : programs) p.other.name += " (other)";
  }
  for (int round = 0; round < options.rounds; ++round)
    for (Program& p : programs) p.run_round(round, work);
  fs::remove(definitions);
  fs::remove(script);

  std::printf(
      "\n%d rounds (the limits of Tolvane: %d runs), CPU seconds: the median "
      "and the least, of which the ratios to the limits are taken, since "
      "what interferes only ever adds time; MB/s is input over the median; "
      "peak RSS is the largest of all runs\n",
      options.rounds, 2 * options.rounds);
  print_header();
  for (const Program& p : programs) {
    print_row(p.job, p.input_bytes, p.copy, p.tee, p.target);
    if (other != nullptr)
      print_row(p.other, p.input_bytes, p.copy, p.tee, p.target);
    if (&p == &programs[1] || &p == &programs[2]) {
      print_row(*p.copy, p.input_bytes, nullptr, nullptr, 0);
      print_row(*p.tee, p.input_bytes, nullptr, nullptr, 0);
    }
  }
  if (other != nullptr) print_comparison(programs, options);
}

// Peak memory of one program on a fresh input of `mb` megabytes.
long peak_rss(const std::string& work, const Host& host, int which,
              std::uint64_t mb) {
  const std::string input =
      work + (which == 2 ? "/script.cs" : "/definitions.txt");
  make_input(which != 2, input, mb);
  Job job =
      which == 2 ? brimmet(host, input) : tolvane(host, input, which == 1);
  run_job(job, work);
  fs::remove(input);
  return job.samples.back().max_rss_kib;
}

void memory(const Options& options, const std::string& work, const Host& host) {
  const long floor = run({"true"}, "", work).max_rss_kib;
  std::printf(
      "\nPeak RSS by input size (KiB; a bare 'true' started the same "
      "way peaks at %ld)\n",
      floor);
  std::printf("%-22s %10llu MB %10llu MB %10s\n", "program",
              static_cast<unsigned long long>(options.small_mb),
              static_cast<unsigned long long>(options.large_mb), "growth");
  const char* names[] = {"Tolvane", "Tolvane -html", "Brimmet"};
  for (int which = 0; which < 3; ++which) {
    const long small = peak_rss(work, host, which, options.small_mb);
    const long large = peak_rss(work, host, which, options.large_mb);
    std::printf("%-22s %13ld %13ld %+10ld  %s\n", names[which], small, large,
                large - small,
                std::labs(large - small) <= 256 ? "(target 256 KiB: met)"
                                                : "(target 256 KiB: MISSED)");
  }
}

bool parse_mb(const std::string& text, std::uint64_t& mb) {
  char* end = nullptr;
  mb = std::strtoull(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' && mb > 0;
}

bool parse(int argc, char** argv, Options& options) {
  if (argc < 2 || argc % 2 != 0 || argv[1][0] == '-') return false;
  options.tool_dir = argv[1];
  for (int i = 2; i < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    std::uint64_t n = 0;
    if (flag == "--size" && parse_mb(value, n)) {
      options.size_mb = n;
    } else if (flag == "--rounds" && parse_mb(value, n) && n < 1000) {
      options.rounds = static_cast<int>(n);
    } else if (flag == "--memory" && value.find(',') != std::string::npos) {
      const std::size_t comma = value.find(',');
      if (!parse_mb(value.substr(0, comma), options.small_mb) ||
          !parse_mb(value.substr(comma + 1), options.large_mb))
        return false;
    } else if (flag == "--against" && !value.empty()) {
      options.against = value;
    } else if (flag == "--dir" && !value.empty()) {
      options.dir = value;
    } else {
      return false;
    }
  }
  return true;
}

// Where the temporary folder goes: the folder that --dir or BENCH_DIR
// names, else tmpfs in /dev/shm where there is one, since writeback to a
// disk swings the CPU time of a copy by half from run to run, else
// ${TMPDIR:-/tmp}.
std::string work_parent(const Options& options) {
  if (!options.dir.empty()) return options.dir;
  const char* env = std::getenv("BENCH_DIR");
  if (env != nullptr && *env != '\0') return env;
  struct stat st {};
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) &&
      access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Whether `dir` is a tool folder: the programs and the header beside them.
bool is_tool_dir(const std::string& dir) {
  for (const char* name : {"Tolvane", "Brimmet", "Tolvane.cs"})
    if (access((dir + "/" + name).c_str(), R_OK) != 0) {
      std::fprintf(stderr, "benchmark: %s/%s: %s\n", dir.c_str(), name,
                   std::strerror(errno));
      return false;
    }
  return true;
}

// The benchmark's own path, as a later exec finds it.
std::string self_path(const char* argv0) {
  if (std::strchr(argv0, '/') != nullptr) return fs::absolute(argv0).string();
  return fs::read_symlink("/proc/self/exe").string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--copy") == 0)
    return copy_files(argv[2], argv + 3, argc - 3);
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "Usage: benchmark TOOL_DIR [--against OTHER_TOOL_DIR] "
                 "[--size MB] [--rounds N] [--memory SMALL_MB,LARGE_MB] "
                 "[--dir FOLDER]\n");
    return 2;
  }
  if (!is_tool_dir(options.tool_dir) ||
      (!options.against.empty() && !is_tool_dir(options.against)))
    return 2;
  g_self = self_path(argv[0]);
  std::string pattern = work_parent(options) + "/tolvane-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("benchmark: mkdtemp");
    return 2;
  }
  const std::string work = pattern;
  g_work = work;
  std::atexit(remove_work);
  std::printf("Benchmark on %ld cores, in %s\n", sysconf(_SC_NPROCESSORS_ONLN),
              work.c_str());
  const Host host = make_host(work + "/host", options.tool_dir);
  if (options.against.empty()) {
    speed(options, work, host, nullptr);
  } else {
    const Host other = make_host(work + "/other", options.against);
    speed(options, work, host, &other);
  }
  memory(options, work, host);
  return 0;
}
