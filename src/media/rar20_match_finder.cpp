// Hash chains over the compressor's sliding history (see rar20_match_finder.h).
#include "media/rar20_match_finder.h"

#include <algorithm>

namespace rar20 {

namespace {
constexpr size_t kHashSize = size_t(1) << 17;
constexpr size_t kHash3Size = size_t(1) << 16;
constexpr size_t kPairSize = size_t(1) << 16;
}  // namespace

MatchFinder::MatchFinder()
    : buffer_(new uint8_t[kBufferSize + kPad]()),
      prev_(new int32_t[kBufferSize]),
      head_(new int32_t[kHashSize]),
      head3_(new int32_t[kHash3Size]),
      pairHead_(new int32_t[kPairSize]) {
  Reset();
}

void MatchFinder::Reset() {
  std::fill(head_.get(), head_.get() + kHashSize, kNil);
  std::fill(head3_.get(), head3_.get() + kHash3Size, kNil);
  std::fill(pairHead_.get(), pairHead_.get() + kPairSize, kNil);
  end_ = inserted_ = 0;
}

void MatchFinder::Slide(int32_t shift) {
  if (shift <= 0) return;
  shift = std::min(shift, end_);
  size_t keep = size_t(end_ - shift);
  std::memmove(buffer_.get(), buffer_.get() + shift, keep);
  std::memmove(prev_.get(), prev_.get() + shift, keep * sizeof(int32_t));
  auto move = [shift](int32_t& v) { v = v >= shift ? v - shift : kNil; };
  std::for_each(prev_.get(), prev_.get() + keep, move);
  std::for_each(head_.get(), head_.get() + kHashSize, move);
  std::for_each(head3_.get(), head3_.get() + kHash3Size, move);
  std::for_each(pairHead_.get(), pairHead_.get() + kPairSize, move);
  end_ -= shift;
  inserted_ = std::max(inserted_ - shift, 0);
}

void MatchFinder::Append(const uint8_t* data, size_t size) {
  std::memcpy(buffer_.get() + end_, data, size);
  end_ += int32_t(size);
  std::memset(buffer_.get() + end_, 0, kPad);
}

int MatchFinder::LongestMatch(int32_t p, int limit, int maxChain, int niceLength,
                              uint32_t maxDistance, int atLeast, uint32_t& distance) const {
  if (limit <= std::max(atLeast, 2)) return 0;
  const uint8_t* cur = buffer_.get() + p;
  // The chains hold positions sharing a 4-byte hash: they give matches of 4
  // bytes or more. Any candidate that beats bestLength shares with p the four
  // bytes ending at index bestLength.
  int bestLength = std::max(atLeast, 3);
  uint32_t bestDistance = 0;
  auto key = [&](const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at + bestLength - 3, 4);
    return v;
  };
  uint32_t tail = key(cur);
  int32_t candidate = limit >= 4 ? head_[Hash(p)] : kNil;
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
    if (key(c) == tail) {
      int length = MatchLength(cur, c, limit);
      int minimum = 3 + (d >= 0x2000) + (d >= 0x40000);
      if (length > bestLength && length >= minimum) {
        bestLength = length;
        bestDistance = d;
        if (length >= niceLength || length >= limit) break;
        tail = key(cur);
      }
    }
    if (next >= candidate) break;
    candidate = next;
  }
  // Three bytes only pay below distance 0x2000 (beyond it the decoder makes
  // the shortest long match 4 bytes).
  if (bestDistance == 0 && atLeast < 3) {
    int32_t q = head3_[Hash3(p)];
    if (q != kNil && q < p && p - q < 0x2000 && uint32_t(p - q) <= maxDistance) {
      int length = MatchLength(cur, buffer_.get() + q, limit);
      if (length >= 3) {
        distance = uint32_t(p - q);
        return length;
      }
    }
  }
  distance = bestDistance;
  return bestDistance == 0 ? 0 : bestLength;
}

}  // namespace rar20
