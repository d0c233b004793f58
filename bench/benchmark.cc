// The benchmark: Tolvane and Brimmet against the copy limit of their job,
// tee copying the same input into as many files, in CPU time (user + sys,
// so that the closing pause counts for nothing) and peak resident memory.
//
//   benchmark TOOL_DIR [--size MB] [--rounds N] [--memory SMALL_MB,LARGE_MB]
//
// TOOL_DIR is a staged tool folder (Tolvane, Brimmet, Tolvane.cs). All
// files lie in a temporary folder that is removed at the end.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "workload.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMB = 1e6;

// The temporary folder, removed however the benchmark ends.
std::string g_work;
void remove_work() {
  if (!g_work.empty()) fs::remove_all(g_work);
}

struct Options {
  std::string tool_dir;
  std::uint64_t size_mb = 200;
  int rounds = 5;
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

double seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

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
  double cpu, user, sys;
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
  return {median(cpu), median(user), median(sys), rss};
}

// The host folder: the tool folder beside the scripts folder, as the
// programs expect it, with copies of the staged programs.
struct Host {
  std::string tool;     // host/Tolvane
  std::string scripts;  // host/scripts
};

Host make_host(const std::string& work, const std::string& tool_dir) {
  Host host{work + "/host/Tolvane", work + "/host/scripts"};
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

// The copy limit: the input read once and copied into `copies` files.
Job copy_limit(const std::string& work, const std::string& input, int copies) {
  Job job;
  job.name = "tee x" + std::to_string(copies);
  job.argv = {"tee"};
  job.stdin_path = input;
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

void print_row(const Job& job, std::uint64_t input_bytes, const Job* limit) {
  const Figures f = figures(job);
  std::printf("%-16s %8.3f %8.3f %8.3f %9.0f %10ld", job.name.c_str(), f.cpu,
              f.user, f.sys, input_bytes / kMB / f.cpu, f.max_rss_kib);
  if (limit != nullptr) {
    const double ratio = f.cpu / figures(*limit).cpu;
    std::printf("   %5.2fx  %s", ratio,
                ratio <= 1.5 ? "(target 1.5x: met)" : "(target 1.5x: MISSED)");
  }
  std::printf("\n");
}

void speed(const Options& options, const std::string& work, const Host& host) {
  const std::string definitions = work + "/definitions.txt";
  const std::string script = work + "/script.cs";
  const bench::Written d = make_input(true, definitions, options.size_mb);
  const bench::Written s = make_input(false, script, options.size_mb);
  std::printf(
      "Inputs: definition file %.1f MB (%llu lines), script %.1f MB "
      "(%llu lines), CR LF, fixed seed\n",
      d.bytes / kMB, static_cast<unsigned long long>(d.lines), s.bytes / kMB,
      static_cast<unsigned long long>(s.lines));

  Job plain = tolvane(host, definitions, false);
  Job html = tolvane(host, definitions, true);
  Job tee3 = copy_limit(work, definitions, 3);
  Job filter = brimmet(host, script);
  Job tee1 = copy_limit(work, script, 1);
  // Each program runs right beside its copy limit, round after round, so
  // that drift of the machine touches both alike.
  for (int round = 0; round < options.rounds; ++round) {
    run_job(plain, work);
    run_job(tee3, work);
    run_job(html, work);
    run_job(tee3, work);
    run_job(filter, work);
    run_job(tee1, work);
  }
  fs::remove(definitions);
  fs::remove(script);

  std::printf(
      "\nMedian of %d rounds (tee x3: %d runs), CPU seconds; MB/s is "
      "input over CPU time; peak RSS is the largest of all runs\n",
      options.rounds, 2 * options.rounds);
  std::printf("%-16s %8s %8s %8s %9s %10s   %s\n", "program", "cpu", "user",
              "sys", "MB/s", "RSS KiB", "vs copy limit");
  print_row(plain, d.bytes, &tee3);
  print_row(html, d.bytes, &tee3);
  print_row(tee3, d.bytes, nullptr);
  print_row(filter, s.bytes, &tee1);
  print_row(tee1, s.bytes, nullptr);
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
  std::printf("%-16s %10llu MB %10llu MB %10s\n", "program",
              static_cast<unsigned long long>(options.small_mb),
              static_cast<unsigned long long>(options.large_mb), "growth");
  const char* names[] = {"Tolvane", "Tolvane -html", "Brimmet"};
  for (int which = 0; which < 3; ++which) {
    const long small = peak_rss(work, host, which, options.small_mb);
    const long large = peak_rss(work, host, which, options.large_mb);
    std::printf("%-16s %13ld %13ld %+10ld  %s\n", names[which], small, large,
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
  if (argc < 2 || argc % 2 != 0) return false;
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
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "Usage: benchmark TOOL_DIR [--size MB] [--rounds N] "
                 "[--memory SMALL_MB,LARGE_MB]\n");
    return 2;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr ? tmp : "/tmp") + "/tolvane-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("benchmark: mkdtemp");
    return 2;
  }
  const std::string work = pattern;
  g_work = work;
  std::atexit(remove_work);
  std::printf("Benchmark on %ld cores\n", sysconf(_SC_NPROCESSORS_ONLN));
  const Host host = make_host(work, options.tool_dir);
  speed(options, work, host);
  memory(options, work, host);
  return 0;
}
