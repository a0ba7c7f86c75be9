// Processor time of the simulator while its start window is open and no game runs: the program
// must wait for events, not spin. Runs the real program on the display in DISPLAY (for example
// under xvfb-run) and reads its CPU time from /proc over a few seconds.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// User + system time of a process in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

}  // namespace

static void BM_StartWindowIdleCpu(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      execl(KANDOR_PROGRAM, KANDOR_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up done
    const long before = CpuTicks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const long after = CpuTicks(pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (before < 0 || after < 0) {
      state.SkipWithError("the program did not stay up");
      return;
    }
    state.counters["cpu%"] = 100.0 * (after - before) / sysconf(_SC_CLK_TCK) / seconds;
  }
}
BENCHMARK(BM_StartWindowIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);
