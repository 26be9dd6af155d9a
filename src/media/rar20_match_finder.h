// Sliding history of the RAR 2.0 compressor: a buffer of two windows of
// bytes with an index of 4-byte hashes for long matches (either hash chains,
// which reach any number of candidates one link at a time, or rows of the 16
// latest positions per hash, read in one go, for the faster levels), and
// tables of the latest position of every 3-byte hash and every byte pair for
// short matches. Rows and the short-match tables hold stamped positions
// (position + base of the current history), so that emptying or sliding the
// history makes their old entries invalid without touching them. Used by
// rar20_encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "media/rar20_format.h"

namespace rar20 {

class MatchFinder {
 public:
  static constexpr int32_t kNil = -1;
  static constexpr size_t kBufferSize = 2 * size_t(kWindowSize);
  static constexpr size_t kPad = 16;  // readable bytes after the data for 8-byte compares

  static constexpr int kRowWidth = 16;

  // rows: index by rows of the latest kRowWidth positions per hash instead of
  // hash chains.
  explicit MatchFinder(bool rows);

  // Empties the history.
  void Reset();

  const uint8_t* Data() const { return buffer_.get(); }
  int32_t End() const { return end_; }
  int32_t Inserted() const { return inserted_; }

  // Room left behind End().
  size_t Room() const { return kBufferSize - size_t(end_); }

  // Drops the oldest shift bytes; every position moves down by shift.
  void Slide(int32_t shift);

  void Append(const uint8_t* data, size_t size);

  // Enters every position before p (with four bytes of data) into the chains.
  void InsertUpTo(int32_t p) {
    int32_t last = std::min(p, end_ - 3);
    while (inserted_ < last) Insert(inserted_++);
  }

  // Longest match for position p (not yet inserted) longer than atLeast
  // bytes, among at most maxChain candidates (at most kRowWidth with rows),
  // no farther than maxDistance, of
  // at most limit bytes, taking the first of niceLength or more. Far matches
  // must be longer (3 bytes, 4 from distance 0x2000, 5 from 0x40000, as the
  // decoder adds to their lengths). Returns the length, or 0 with no match.
  int LongestMatch(int32_t p, int limit, int maxChain, int niceLength, uint32_t maxDistance,
                   int atLeast, uint32_t& distance) const;

  // Distance to the latest earlier occurrence of the byte pair at p, 0 if none.
  uint32_t PairDistance(int32_t p) const {
    int32_t q = Unstamp(pairHead_[PairKey(p)], p);
    if (q == kNil || buffer_[q] != buffer_[p] || buffer_[q + 1] != buffer_[p + 1]) return 0;
    return uint32_t(p - q);
  }

  // Number of equal bytes at a and b, at most limit (both readable + kPad).
  static int MatchLength(const uint8_t* a, const uint8_t* b, int limit) {
    int n = 0;
    while (n + 8 <= limit) {
      uint64_t x, y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
      n += 8;
    }
    while (n < limit && a[n] == b[n]) n++;
    return n;
  }

 private:
  static constexpr int kHashBits = 17;

  static constexpr int kHash3Bits = 16;
  static constexpr int kRowBits = 15;

  int ChainMatch(int32_t p, int limit, int maxChain, int niceLength, uint32_t maxDistance,
                 int& bestLength) const;
  int RowMatch(int32_t p, int limit, int maxCandidates, int niceLength, uint32_t maxDistance,
               int& bestLength) const;

  uint32_t Hash(int32_t p) const {
    uint32_t v;
    std::memcpy(&v, buffer_.get() + p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  uint32_t Hash3(int32_t p) const {
    uint32_t v;
    std::memcpy(&v, buffer_.get() + p, 4);
    return ((v & 0x00FFFFFFu) * 2654435761u) >> (32 - kHash3Bits);
  }
  uint32_t PairKey(int32_t p) const {
    const uint8_t* b = buffer_.get() + p;
    return uint32_t(b[0]) << 8 | b[1];
  }
  uint32_t Stamp(int32_t p) const { return base_ + uint32_t(p); }
  // The position of a stamp when it lies in the history before p, else kNil.
  int32_t Unstamp(uint32_t stamp, int32_t p) const {
    uint32_t q = stamp - base_;
    return q < uint32_t(p) ? int32_t(q) : kNil;
  }

  void Insert(int32_t p) {
    if (rows_) {
      uint32_t h = Hash(p) >> (kHashBits - kRowBits);
      uint8_t& newest = rowNewest_[h];
      newest = uint8_t((newest - 1) & (kRowWidth - 1));
      rowTable_[size_t(h) * kRowWidth + newest] = Stamp(p);
    } else {
      uint32_t h = Hash(p);
      prev_[p] = head_[h];
      head_[h] = p;
    }
    head3_[Hash3(p)] = Stamp(p);
    pairHead_[PairKey(p)] = Stamp(p);
  }

  // Moves the base forward by distance, restamping every entry when the
  // stamps would run out.
  void AdvanceBase(uint32_t distance);

  const bool rows_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::unique_ptr<int32_t[]> prev_;      // chains: previous position with the same hash
  std::unique_ptr<int32_t[]> head_;      // chains: latest position per hash
  // Zero-filled tables come from calloc: the system hands out zero pages as
  // they are first touched, so a small archive does not pay for 4 MiB.
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<uint32_t[], Free> rowTable_;  // rows: latest stamps per hash, a ring each
  std::unique_ptr<uint8_t[], Free> rowNewest_;  // rows: index of the newest entry of each ring
  std::unique_ptr<uint32_t[], Free> head3_;     // latest stamp per 3-byte hash
  std::unique_ptr<uint32_t[], Free> pairHead_;  // latest stamp per byte pair
  uint32_t base_ = 1;                     // stamp of buffer position 0; stamp 0 is never valid
  int32_t end_ = 0;
  int32_t inserted_ = 0;
};

}  // namespace rar20
