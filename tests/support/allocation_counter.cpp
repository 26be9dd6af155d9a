// The counting replacements of the global operator new and delete (see
// allocation_counter.h); they allocate with malloc like the library's own.
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
long gAllocations = 0;
}

long AllocationCount() { return gAllocations; }

// The replacements pair malloc with free; GCC cannot see that through the
// replaced operators and warns at every inlined delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// Every other form goes through the same two, so that what one form
// allocates the matching form frees (the address sanitizer checks the pairs,
// and the library's own array and nothrow forms would not count).
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
