// Process facts from /proc and getrusage (see process_info.h).
#include "platform/process_info.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>

double SecondsSinceProcessStart() {
  // Field 22 of /proc/self/stat is the start time in clock ticks after boot;
  // /proc/uptime holds the seconds since boot now.
  char stat[1024] = {};
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (f == nullptr) return 0;
  size_t n = std::fread(stat, 1, sizeof(stat) - 1, f);
  std::fclose(f);
  stat[n] = '\0';
  const char* p = std::strrchr(stat, ')');  // the command name may hold blanks
  if (p == nullptr) return 0;
  unsigned long long start = 0;
  int field = 2;
  for (const char* c = p + 1; *c != '\0'; ++c) {
    if (*c == ' ') {
      ++field;
      if (field == 22) {
        std::sscanf(c + 1, "%llu", &start);
        break;
      }
    }
  }
  double uptime = 0;
  f = std::fopen("/proc/uptime", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%lf", &uptime) != 1) uptime = 0;
  std::fclose(f);
  return uptime - static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long PeakResidentKiB() {
  rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return usage.ru_maxrss;
}

double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
