// Hash chains over the compressor's sliding history (see rar20_match_finder.h).
#include "media/rar20_match_finder.h"

#include <algorithm>

namespace rar20 {

namespace {
constexpr size_t kHashSize = size_t(1) << 17;
constexpr size_t kPairSize = size_t(1) << 16;
}  // namespace

MatchFinder::MatchFinder()
    : buffer_(new uint8_t[kBufferSize + kPad]()),
      prev_(new int32_t[kBufferSize]),
      head_(new int32_t[kHashSize]),
      pairHead_(new int32_t[kPairSize]) {
  Reset();
}

void MatchFinder::Reset() {
  std::fill(head_.get(), head_.get() + kHashSize, kNil);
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
                              uint32_t maxDistance, uint32_t& distance) const {
  if (limit < 3) return 0;
  const uint8_t* cur = buffer_.get() + p;
  int bestLength = 2;
  uint32_t bestDistance = 0;
  int32_t candidate = head_[Hash(p)];
  while (candidate != kNil && maxChain-- > 0) {
    uint32_t d = uint32_t(p - candidate);
    if (candidate >= p || d > maxDistance) break;
    const uint8_t* c = buffer_.get() + candidate;
    if (c[bestLength] == cur[bestLength] && c[0] == cur[0] && c[1] == cur[1]) {
      int length = MatchLength(cur, c, limit);
      // Far matches carry longer minimum lengths (the decoder adds 1 at
      // distances from 0x2000 and 2 from 0x40000).
      int minimum = 3 + (d >= 0x2000) + (d >= 0x40000);
      if (length > bestLength && length >= minimum) {
        bestLength = length;
        bestDistance = d;
        if (length >= niceLength || length >= limit) break;
      }
    }
    int32_t next = prev_[candidate];
    if (next >= candidate) break;
    candidate = next;
  }
  distance = bestDistance;
  return bestDistance == 0 ? 0 : bestLength;
}

}  // namespace rar20
