// The C library's generator as the timing and shuffling types use it: values
// 0 to 32767 (whatever RAND_MAX is here), seeded once at start-up.
#pragma once

#include <cstdlib>

inline int CRand() { return std::rand() & 0x7FFF; }
constexpr double kCRandMax = 32767.0;
