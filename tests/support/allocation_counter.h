// Counts the program's heap allocations, for tests and benchmarks that check
// a steady frame allocates nothing. Linking ketra_test_alloc replaces the
// global operator new and delete of the whole program, so such a test is a
// program of its own.
#pragma once

// Calls of operator new so far in this program.
long AllocationCount();
