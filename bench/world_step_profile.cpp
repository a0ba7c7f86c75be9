// The world step of the full synthetic city for a profiler that counts instructions: the city is
// loaded and the fleet run until every tram is out, then only the measured steps are collected
// (valgrind --tool=callgrind --collect-atstart=no, or --tool=cachegrind with the same program).
// Usage: kandor_world_step_profile TRAMS STEPS [top|cab|none] [RUN-AHEAD STEPS, at most]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KANDOR_COLLECT_ON() CALLGRIND_TOGGLE_COLLECT
#define KANDOR_COLLECT_OFF() CALLGRIND_TOGGLE_COLLECT
#else
#define KANDOR_COLLECT_ON()
#define KANDOR_COLLECT_OFF()
#endif

#include "models/compiler.h"
#include "platform/random.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

int main(int argc, char** argv) {
  const int32_t n = argc > 1 ? std::atoi(argv[1]) : 1024;
  const int32_t steps = argc > 2 ? std::atoi(argv[2]) : 200;
  const char* mode = argc > 3 ? argv[3] : "";
  const int32_t maxAhead = argc > 4 ? std::atoi(argv[4]) : 30000;
  ModelsStartUp();
  TTrumWorld w;
  if (!w.LoadCity({})) return 1;
  platform::RandSeed = 12345;
  w.PlanTrums(n);
  CreateAllTrams();
  int32_t ahead = 0;
  while (TrumsOut < TrumCount && ahead < maxAhead) {
    WorldStep();
    ++ahead;
  }
  const bool top = std::strcmp(mode, "top") == 0, cab = std::strcmp(mode, "cab") == 0;
  GameRunning = cab;
  ViewingTrums = top || cab;
  PlayerTram = cab && TrumCount > 0 ? TrumList[0] : nullptr;
  for (int32_t i = 0; i < TrumCount; ++i) TrumList[i]->Visible = top || (cab && i < 30);
  const auto start = std::chrono::steady_clock::now();
  KANDOR_COLLECT_ON();
  for (int32_t i = 0; i < steps; ++i) WorldStep();
  KANDOR_COLLECT_OFF();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("trams %d out %d run-ahead %d steps %d: %.0f steps/s, %.1f ns a tram-step, peak RSS %.1f MB\n",
              TrumCount, TrumsOut, ahead, steps, steps / seconds, seconds / steps / TrumCount * 1e9,
              usage.ru_maxrss / 1024.0);
  PlayerTram = nullptr;
  GameRunning = ViewingTrums = false;
  return 0;
}
