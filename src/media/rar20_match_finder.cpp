// Match index over the compressor's sliding history (see rar20_match_finder.h).
#include "media/rar20_match_finder.h"

#include <algorithm>
#include <new>

namespace rar20 {

namespace {
constexpr size_t kHashSize = size_t(1) << 17;
constexpr size_t kRows = size_t(1) << 15;
constexpr size_t kHash3Size = size_t(1) << 16;
constexpr size_t kPairSize = size_t(1) << 16;
}  // namespace

template <typename T>
T* ZeroFilled(size_t count) {
  void* p = std::calloc(count, sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

// Bytes of the buffer are only read where data was appended (the padding
// after it included), so the buffer starts uninitialised.
MatchFinder::MatchFinder(bool rows) : rows_(rows), buffer_(new uint8_t[kBufferSize + kPad]) {
  if (rows_) {
    rowTable_.reset(ZeroFilled<uint32_t>(kRows * kRowWidth));
    rowNewest_.reset(ZeroFilled<uint8_t>(kRows));
  } else {
    prev_.reset(new int32_t[kBufferSize]);
    head_.reset(new int32_t[kHashSize]);
  }
  head3_.reset(ZeroFilled<uint32_t>(kHash3Size));
  pairHead_.reset(ZeroFilled<uint32_t>(kPairSize));
  Reset();
}

void MatchFinder::AdvanceBase(uint32_t distance) {
  constexpr uint32_t kLimit = 0xC0000000u;
  if (base_ + uint64_t(distance) < kLimit) {
    base_ += distance;
    return;
  }
  // Restamp: entries still in the history keep their positions, the others
  // become 0 (never valid).
  uint32_t oldBase = base_;
  base_ = 1;
  auto restamp = [&](uint32_t& v) {
    uint64_t q = uint64_t(v - oldBase);
    v = v >= oldBase && q >= distance && q - distance < kBufferSize ? uint32_t(q - distance) + base_ : 0;
  };
  if (rows_) std::for_each(rowTable_.get(), rowTable_.get() + kRows * kRowWidth, restamp);
  std::for_each(head3_.get(), head3_.get() + kHash3Size, restamp);
  std::for_each(pairHead_.get(), pairHead_.get() + kPairSize, restamp);
}

void MatchFinder::Reset() {
  // Stamped entries of the old history all fall below the new base.
  AdvanceBase(uint32_t(end_) + 1);
  if (!rows_) std::fill(head_.get(), head_.get() + kHashSize, kNil);
  end_ = inserted_ = 0;
}

void MatchFinder::Slide(int32_t shift) {
  if (shift <= 0) return;
  shift = std::min(shift, end_);
  size_t keep = size_t(end_ - shift);
  std::memmove(buffer_.get(), buffer_.get() + shift, keep);
  if (!rows_) {
    auto move = [shift](int32_t& v) { v = v >= shift ? v - shift : kNil; };
    std::memmove(prev_.get(), prev_.get() + shift, keep * sizeof(int32_t));
    std::for_each(prev_.get(), prev_.get() + keep, move);
    std::for_each(head_.get(), head_.get() + kHashSize, move);
  }
  AdvanceBase(uint32_t(shift));
  end_ -= shift;
  inserted_ = std::max(inserted_ - shift, 0);
}

void MatchFinder::Append(const uint8_t* data, size_t size) {
  std::memcpy(buffer_.get() + end_, data, size);
  end_ += int32_t(size);
  std::memset(buffer_.get() + end_, 0, kPad);
}

namespace {

// The four bytes ending at index length: a candidate longer than length
// shares them with the current position.
inline uint32_t Key(const uint8_t* at, int length) {
  uint32_t v;
  std::memcpy(&v, at + length - 3, 4);
  return v;
}

// Far matches must be longer: the decoder adds 1 to the length at distances
// from 0x2000 and 2 from 0x40000.
inline int MinimumLength(uint32_t d) { return 3 + (d >= 0x2000) + (d >= 0x40000); }

}  // namespace

int MatchFinder::ChainMatch(int32_t p, int limit, int maxChain, int niceLength, uint32_t maxDistance,
                            int& bestLength) const {
  const uint8_t* cur = buffer_.get() + p;
  uint32_t bestDistance = 0;
  uint32_t tail = Key(cur, bestLength);
  int32_t candidate = head_[Hash(p)];
  while (candidate != kNil && maxChain-- > 0) {
    uint32_t d = uint32_t(p - candidate);
    if (candidate >= p || d > maxDistance) break;
    // The chain link and the next candidate's bytes are fetched while this
    // candidate is compared: the walk is bound by memory latency.
    int32_t next = prev_[candidate];
    if (next != kNil) {
      __builtin_prefetch(buffer_.get() + next + bestLength - 3);
      __builtin_prefetch(prev_.get() + next);
    }
    const uint8_t* c = buffer_.get() + candidate;
    if (Key(c, bestLength) == tail) {
      int length = MatchLength(cur, c, limit);
      if (length > bestLength && length >= MinimumLength(d)) {
        bestLength = length;
        bestDistance = d;
        if (length >= niceLength || length >= limit) break;
        tail = Key(cur, bestLength);
      }
    }
    if (next >= candidate) break;
    candidate = next;
  }
  return int(bestDistance);
}

int MatchFinder::RowMatch(int32_t p, int limit, int maxCandidates, int niceLength, uint32_t maxDistance,
                          int& bestLength) const {
  const uint8_t* cur = buffer_.get() + p;
  uint32_t h = Hash(p) >> (kHashBits - kRowBits);
  const uint32_t* row = rowTable_.get() + size_t(h) * kRowWidth;
  const int newest = rowNewest_[h];
  int n = std::min(maxCandidates, kRowWidth);
  // All candidates are known at once: their bytes are fetched together.
  int32_t candidates[kRowWidth];
  int count = 0;
  for (int k = 0; k < n; k++) {
    int32_t c = Unstamp(row[(newest + k) & (kRowWidth - 1)], p);
    if (c == kNil || uint32_t(p - c) > maxDistance) continue;
    __builtin_prefetch(buffer_.get() + c + bestLength - 3);
    candidates[count++] = c;
  }
  uint32_t bestDistance = 0;
  uint32_t tail = Key(cur, bestLength);
  for (int k = 0; k < count; k++) {
    const uint8_t* c = buffer_.get() + candidates[k];
    if (Key(c, bestLength) != tail) continue;
    uint32_t d = uint32_t(p - candidates[k]);
    int length = MatchLength(cur, c, limit);
    if (length > bestLength && length >= MinimumLength(d)) {
      bestLength = length;
      bestDistance = d;
      if (length >= niceLength || length >= limit) break;
      tail = Key(cur, bestLength);
    }
  }
  return int(bestDistance);
}

int MatchFinder::LongestMatch(int32_t p, int limit, int maxChain, int niceLength,
                              uint32_t maxDistance, int atLeast, uint32_t& distance) const {
  if (limit <= std::max(atLeast, 2)) return 0;
  // The index holds positions sharing a 4-byte hash: it gives matches of 4
  // bytes or more, each longer than the best so far.
  int bestLength = std::max(atLeast, 3);
  int bestDistance = 0;
  if (limit >= 4) {
    bestDistance = rows_ ? RowMatch(p, limit, maxChain, niceLength, maxDistance, bestLength)
                         : ChainMatch(p, limit, maxChain, niceLength, maxDistance, bestLength);
  }
  // Three bytes only pay below distance 0x2000 (beyond it the decoder makes
  // the shortest long match 4 bytes).
  if (bestDistance == 0 && atLeast < 3) {
    int32_t q = Unstamp(head3_[Hash3(p)], p);
    if (q != kNil && p - q < 0x2000 && uint32_t(p - q) <= maxDistance) {
      int length = MatchLength(buffer_.get() + p, buffer_.get() + q, limit);
      if (length >= 3) {
        distance = uint32_t(p - q);
        return length;
      }
    }
  }
  distance = uint32_t(bestDistance);
  return bestDistance == 0 ? 0 : bestLength;
}

}  // namespace rar20
