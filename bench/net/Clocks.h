#pragma once
// The clocks and thread usage the relay benchmark reads.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>

namespace bench {

// Nanoseconds on the steady clock.
inline int64_t NowNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// What the calling thread has used so far.
struct ThreadUsage {
  double cpuSeconds = 0;
  long preempted = 0;  // times the scheduler took the core away while the thread could run

  ThreadUsage operator-(const ThreadUsage& earlier) const {
    return {cpuSeconds - earlier.cpuSeconds, preempted - earlier.preempted};
  }
  ThreadUsage& operator+=(const ThreadUsage& more) {
    cpuSeconds += more.cpuSeconds;
    preempted += more.preempted;
    return *this;
  }
};

inline ThreadUsage UsageOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nivcsw};
}

}  // namespace bench
