// RAR 2.0 decompressor: Huffman table reading, LZ77 matches over the 1 MiB
// window and the multimedia (audio) mode over media/rar20_audio.
#include "media/rar20_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>  // crc32()

namespace rar20 {

// [SECTION] Huffman decoding

HuffmanDecoder::Slot HuffmanDecoder::Locate(uint32_t peek) const {
  int length = 1;
  while (length < kMaxCodeLength && peek >= limit_[length]) length++;
  return {length, position_[length] + ((peek - limit_[length - 1]) >> (16 - length))};
}

void HuffmanDecoder::Build(const uint8_t* lengths, int count) {
  count_ = count;
  uint32_t lengthCount[16] = {};
  for (int i = 0; i < count; i++) lengthCount[lengths[i] & 15]++;
  lengthCount[0] = 0;

  uint64_t n = 0;
  limit_[0] = 0;
  position_[0] = 0;
  for (int len = 1; len <= kMaxCodeLength; len++) {
    n = 2 * (n + lengthCount[len]);
    limit_[len] = uint32_t(std::min<uint64_t>(n << (15 - len), 0xFFFF));
    position_[len] = position_[len - 1] + lengthCount[len - 1];
  }

  std::fill(std::begin(symbols_), std::end(symbols_), 0);
  uint32_t next[16];
  std::copy(std::begin(position_), std::end(position_), next);
  for (int i = 0; i < count; i++) {
    int len = lengths[i] & 15;
    if (len != 0) symbols_[next[len]++] = uint16_t(i);
  }

  // A quick entry is valid only when every peek sharing the 10-bit prefix
  // resolves to the same length and index; the code length found is
  // non-decreasing in the peek value, so it is tracked with one cursor.
  std::fill(std::begin(quick_), std::end(quick_), 0);
  int len = 1;
  for (uint32_t prefix = 0; prefix < (1u << kQuickBits); prefix++) {
    uint32_t lo = prefix << (16 - kQuickBits);
    uint32_t hi = lo | ((1u << (16 - kQuickBits)) - 2);  // bit 0 is always cleared
    while (len < kMaxCodeLength && lo >= limit_[len]) len++;
    if (len > kQuickBits) break;
    if (hi >= limit_[len]) continue;
    uint32_t indexLo = position_[len] + ((lo - limit_[len - 1]) >> (16 - len));
    uint32_t indexHi = position_[len] + ((hi - limit_[len - 1]) >> (16 - len));
    if (indexLo != indexHi) continue;
    uint16_t symbol = indexLo < uint32_t(count_) ? symbols_[indexLo] : symbols_[0];
    quick_[prefix] = uint16_t(len << 12 | symbol);
  }
}

int HuffmanDecoder::DecodeSlowly(BitReader& in, uint32_t peek) const {
  Slot slot = Locate(peek);
  in.Skip(slot.length);
  return slot.index < uint32_t(count_) ? symbols_[slot.index] : symbols_[0];
}

// [SECTION] Decoder state

Decoder::Decoder() : window_(static_cast<uint8_t*>(std::calloc(kBufferSize, 1))) {
  if (!window_) throw std::bad_alloc();
  Reset();
}

void Decoder::Reset() {
  // Writing starts at offset 0 after a reset, so only the part a previous
  // member wrote needs zeroing again; small members stay cheap.
  std::memset(window_.get(), 0, size_t(std::min<uint64_t>(dirty_ + kCopyOverrun, kBufferSize)));
  dirty_ = 0;
  writePos_ = flushPos_ = 0;
  std::fill(std::begin(oldDistances_), std::end(oldDistances_), 0);
  oldDistanceIndex_ = 0;
  lastLength_ = lastDistance_ = 0;
  audioMode_ = false;
  channels_ = 1;
  currentChannel_ = 0;
  audioPredictor_.Reset();
  std::memset(previousLengths_, 0, sizeof(previousLengths_));
}

// [SECTION] Tables

bool Decoder::ReadTables(BitReader& in) {
  uint32_t header = in.Peek16();
  audioMode_ = (header & 0x8000) != 0;
  if (!(header & 0x4000)) std::memset(previousLengths_, 0, sizeof(previousLengths_));
  in.Skip(2);

  int tableSize = kMainTableSize;
  if (audioMode_) {
    channels_ = int((header >> 12) & 3) + 1;
    if (currentChannel_ >= channels_) currentChannel_ = 0;
    in.Skip(2);
    tableSize = kAudioCodes * channels_;
  }

  uint8_t bitLengths[kBitLengthCodes];
  for (uint8_t& len : bitLengths) len = uint8_t(in.ReadBits(4));
  bitLengths_.Build(bitLengths, kBitLengthCodes);

  // Lengths past this block's table keep their previous values.
  uint8_t table[kMaxTableSize];
  std::memcpy(table, previousLengths_, sizeof(table));
  for (int i = 0; i < tableSize;) {
    if (in.Overrun()) return false;
    int symbol = bitLengths_.Decode(in);
    if (symbol < 16) {
      table[i] = uint8_t((symbol + previousLengths_[i]) & 15);
      i++;
    } else if (symbol == 16) {
      uint32_t n = 3 + in.ReadBits(2);
      if (i == 0) return false;  // nothing to repeat yet
      for (; n > 0 && i < tableSize; n--, i++) table[i] = table[i - 1];
    } else {
      uint32_t n = symbol == 17 ? 3 + in.ReadBits(3) : 11 + in.ReadBits(7);
      for (; n > 0 && i < tableSize; n--) table[i++] = 0;
    }
  }
  if (in.Overrun()) return false;

  if (audioMode_) {
    for (int c = 0; c < channels_; c++) audio_[c].Build(table + c * kAudioCodes, kAudioCodes);
  } else {
    literals_.Build(table, kLiteralCodes);
    distances_.Build(table + kLiteralCodes, kDistanceCodes);
    repeats_.Build(table + kLiteralCodes + kDistanceCodes, kRepeatCodes);
  }
  std::memcpy(previousLengths_, table, sizeof(table));
  return true;
}

// [SECTION] Matches and output

void Decoder::CopyMatch(uint32_t length, uint32_t distance) {
  uint8_t* w = window_.get();
  uint32_t src = (writePos_ - distance) & kBufferMask;
  uint32_t dst = writePos_;
  if (src + length + kCopyOverrun <= kBufferSize && dst + length + kCopyOverrun <= kBufferSize) {
    uint8_t* to = w + dst;
    const uint8_t* from = w + src;
    if (distance >= 8) {
      // 8-byte moves never read a byte this copy has yet to write.
      for (uint32_t i = 0; i < length; i += 8) std::memcpy(to + i, from + i, 8);
    } else {
      for (uint32_t i = 0; i < length; i++) to[i] = from[i];  // runs repeat byte by byte
    }
  } else {
    for (uint32_t i = 0; i < length; i++) w[(dst + i) & kBufferMask] = w[(src + i) & kBufferMask];
  }
  writePos_ = (dst + length) & kBufferMask;
}

void Decoder::Flush(std::vector<uint8_t>* out, uint32_t* crc, uint32_t unpackedSize) {
  uint32_t pending = (writePos_ - flushPos_) & kBufferMask;
  uint32_t n = std::min(pending, unpackedSize - flushed_);
  const uint8_t* w = window_.get();
  // The pending bytes lie at flushPos_, possibly wrapping to the window's start.
  const uint8_t* parts[2] = {w + flushPos_, w};
  uint32_t sizes[2] = {std::min(n, kBufferSize - flushPos_), 0};
  sizes[1] = n - sizes[0];
  for (int i = 0; i < 2; i++) {
    if (sizes[i] == 0) continue;
    if (out != nullptr) out->insert(out->end(), parts[i], parts[i] + sizes[i]);
    if (crc != nullptr) *crc = uint32_t(crc32(*crc, parts[i], sizes[i]));
  }
  flushed_ += n;
  flushPos_ = writePos_;
}

// [SECTION] Main loop

bool Decoder::DecodeMember(const uint8_t* packed, size_t packedSize, uint32_t unpackedSize,
                           bool solid, std::vector<uint8_t>* out, uint32_t* crc) {
  // One symbol writes at most a few hundred bytes, so flushing at a quarter of
  // the window never lets unflushed bytes be overwritten.
  constexpr uint32_t kFlushThreshold = kWindowSize / 4;

  BitReader in(packed, packedSize);
  if (!solid) {
    Reset();
    if (!ReadTables(in)) return false;
  }
  flushPos_ = writePos_;
  flushed_ = 0;
  if (out != nullptr) out->reserve(std::min<uint32_t>(unpackedSize, 64u << 20));

  uint8_t* w = window_.get();
  int64_t remaining = int64_t(unpackedSize) - 1;
  auto finish = [&](bool ok) {
    dirty_ += uint64_t(int64_t(unpackedSize) - 1 - remaining);
    return ok;
  };
  while (remaining >= 0) {
    if (in.Overrun()) return finish(false);
    if (((writePos_ - flushPos_) & kBufferMask) >= kFlushThreshold) Flush(out, crc, unpackedSize);

    if (audioMode_) {
      int symbol = audio_[currentChannel_].Decode(in);
      if (symbol == kSymAudioTableChange) {
        if (!ReadTables(in)) return finish(false);
        continue;
      }
      w[writePos_] = audioPredictor_.Decode(currentChannel_, symbol);
      writePos_ = (writePos_ + 1) & kBufferMask;
      if (++currentChannel_ == channels_) currentChannel_ = 0;
      remaining--;
      continue;
    }

    int symbol = literals_.Decode(in);
    if (symbol < 256) {
      w[writePos_] = uint8_t(symbol);
      writePos_ = (writePos_ + 1) & kBufferMask;
      remaining--;
      continue;
    }

    uint32_t length, distance;
    if (symbol >= kSymLongMatch) {
      int code = symbol - kSymLongMatch;
      length = kLengthBase[code] + 3 + in.ReadBits(kLengthBits[code]);
      int distCode = distances_.Decode(in);
      distance = kDistanceBase[distCode] + 1 + in.ReadBits(kDistanceBits[distCode]);
      if (distance >= 0x2000) length++;
      if (distance >= 0x40000) length++;
    } else if (symbol == kSymTableChange) {
      if (!ReadTables(in)) return finish(false);
      continue;
    } else if (symbol == kSymRepeatLast) {
      length = lastLength_;
      distance = lastDistance_;
    } else if (symbol < kSymShortMatch) {
      distance = oldDistances_[(oldDistanceIndex_ - uint32_t(symbol - kSymRepeatLast)) & 3];
      int code = repeats_.Decode(in);
      length = kLengthBase[code] + 2 + in.ReadBits(kLengthBits[code]);
      if (distance >= 0x101) length++;
      if (distance >= 0x2000) length++;
      if (distance >= 0x40000) length++;
    } else {
      int code = symbol - kSymShortMatch;
      distance = kShortBase[code] + 1 + in.ReadBits(kShortBits[code]);
      length = 2;
    }
    oldDistances_[oldDistanceIndex_++ & 3] = distance;
    lastDistance_ = distance;
    lastLength_ = length;
    remaining -= length;
    CopyMatch(length, distance);
  }
  if (in.Overrun()) return finish(false);
  Flush(out, crc, unpackedSize);

  // A table change right after the data belongs to the next solid member.
  if (in.UnreadBytes() >= 5) {
    if (audioMode_) {
      if (audio_[currentChannel_].Decode(in) == kSymAudioTableChange) ReadTables(in);
    } else if (literals_.Decode(in) == kSymTableChange) {
      ReadTables(in);
    }
  }
  return finish(true);
}

}  // namespace rar20
