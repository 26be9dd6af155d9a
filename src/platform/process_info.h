// Facts about the running process for the test and benchmark hooks.
#pragma once

// Seconds since the process was started (from the kernel's start time).
double SecondsSinceProcessStart();
// Peak resident memory in KiB.
long PeakResidentKiB();
// A monotonic clock in seconds.
double MonotonicSeconds();
// CPU seconds used by the whole process (every thread) so far.
double ProcessCpuSeconds();
