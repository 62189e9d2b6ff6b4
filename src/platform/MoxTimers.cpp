// Timer handles: each reset records a steady-clock and a processor-clock start.
#include "MoxTimers.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <vector>

namespace
{
struct TimerStart
{
  std::chrono::steady_clock::time_point wall;
  std::clock_t processor;
};

std::mutex& TimersMutex()
{
  static std::mutex mutex;
  return mutex;
}

// A handle is an index into this list, which never shrinks, so handles stay valid; callers hold
// TimersMutex() while they use it.
std::vector<TimerStart>& Timers()
{
  static std::vector<TimerStart> timers;
  return timers;
}
}  // namespace

void MoxStartLibServices() {}

int MoxResetTimes(int iHandle)
{
  std::lock_guard<std::mutex> lock(TimersMutex());
  const TimerStart now{std::chrono::steady_clock::now(), std::clock()};
  std::vector<TimerStart>& timers = Timers();
  // A known handle is restarted in place; any other value, not just -1, adds a timer: with two
  // timers, 5 gives handle 2.
  if (iHandle >= 0 && iHandle < static_cast<int>(timers.size())) {
    timers[static_cast<size_t>(iHandle)] = now;
    return iHandle;
  }
  timers.push_back(now);
  return static_cast<int>(timers.size()) - 1;
}

void MoxGetTimes(int iHandle, int& oElapsedMilliseconds, int& oProcessorMilliseconds)
{
  std::lock_guard<std::mutex> lock(TimersMutex());
  const std::vector<TimerStart>& timers = Timers();
  if (iHandle < 0 || iHandle >= static_cast<int>(timers.size())) {
    oElapsedMilliseconds = 0;
    oProcessorMilliseconds = 0;
    return;
  }
  const TimerStart& start = timers[static_cast<size_t>(iHandle)];
  oElapsedMilliseconds = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start.wall)
                                            .count());
  // The factor 1000.0 makes the division floating-point, so spans under a second are kept; the
  // cast then drops the fraction: at 1000000 ticks a second, 2500 ticks give 2.
  oProcessorMilliseconds =
    static_cast<int>((std::clock() - start.processor) * 1000.0 / CLOCKS_PER_SEC);
}
