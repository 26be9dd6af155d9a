// RAR 2.0 decompressor (unpack version 20): LZ77 with Huffman tables over a
// 1 MiB window, plus the multimedia (audio delta) mode with 1 to 4 channels.
// Works from a bounded memory block; keeps its window and tables between
// members so that solid archives continue where the previous member ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "media/rar20_audio.h"
#include "media/rar20_format.h"

namespace rar20 {

// Most-significant-bit-first reader over one member's packed data. Bits past
// the end read as zero and are never fetched from memory; Overrun() tells when
// the decoder consumed more bits than the data holds.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint32_t Peek16() const {
    size_t byte = bitPos_ >> 3;
    uint32_t v;
    if (byte + 4 <= size_) {
      std::memcpy(&v, data_ + byte, 4);
      v = __builtin_bswap32(v);  // the stream is most significant byte first
    } else {
      v = 0;
      for (size_t i = 0; i < 4; i++) v = v << 8 | (byte + i < size_ ? data_[byte + i] : 0);
    }
    return (v >> (16 - (bitPos_ & 7))) & 0xFFFF;
  }
  uint32_t ReadBits(unsigned n) {  // n <= 16
    uint32_t v = Peek16() >> (16 - n);
    bitPos_ += n;
    return v;
  }
  void Skip(unsigned n) { bitPos_ += n; }
  bool Overrun() const { return bitPos_ > uint64_t(size_) * 8; }
  size_t UnreadBytes() const { return (bitPos_ >> 3) >= size_ ? 0 : size_ - (bitPos_ >> 3); }

 private:
  const uint8_t* data_;
  size_t size_;
  uint64_t bitPos_ = 0;
};

// Canonical Huffman decoder in limit-table form: limit[L] is the first 16-bit
// left-aligned code value beyond the codes of length L. A 10-bit lookup table
// answers short codes in one step with exactly the same result.
class HuffmanDecoder {
 public:
  void Build(const uint8_t* lengths, int count);

  int Decode(BitReader& in) const {
    uint32_t peek = in.Peek16() & 0xFFFE;
    uint16_t quick = quick_[peek >> (16 - kQuickBits)];
    if (quick != 0) {
      in.Skip(quick >> 12);
      return quick & 0xFFF;
    }
    return DecodeSlowly(in, peek);
  }

 private:
  static constexpr int kQuickBits = 10;
  struct Slot {
    int length;
    uint32_t index;
  };
  Slot Locate(uint32_t peek) const;
  int DecodeSlowly(BitReader& in, uint32_t peek) const;

  uint32_t limit_[16] = {};
  uint32_t position_[16] = {};
  uint16_t symbols_[kMaxTableSize] = {};
  int count_ = 0;
  uint16_t quick_[1 << kQuickBits] = {};  // length << 12 | symbol, 0 = look up slowly
};

class Decoder {
 public:
  Decoder();

  // Forgets everything a previous member left (window, distances, tables).
  void Reset();

  // Decodes one member of unpackedSize bytes from its packed data. With solid
  // set, the state of the previous member is kept. The decoded bytes (at most
  // unpackedSize) are appended to out when it is not null, and folded into the
  // CRC-32 *crc when that is not null. Returns false when the data is
  // malformed or ends before the member does.
  bool DecodeMember(const uint8_t* packed, size_t packedSize, uint32_t unpackedSize, bool solid,
                    std::vector<uint8_t>* out, uint32_t* crc = nullptr);

 private:
  bool ReadTables(BitReader& in);
  void CopyMatch(uint32_t length, uint32_t distance);
  void Flush(std::vector<uint8_t>* out, uint32_t* crc, uint32_t unpackedSize);

  // The ring buffer holds twice the window: the bytes just ahead of the write
  // position are then older than any match can reach, so a copy may run a few
  // bytes past a match's end and move 8 bytes at a time.
  static constexpr uint32_t kBufferSize = 2 * kWindowSize;
  static constexpr uint32_t kBufferMask = kBufferSize - 1;
  static constexpr uint32_t kCopyOverrun = 8;

  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], FreeDeleter> window_;  // calloc: zero pages cost nothing until touched
  uint64_t dirty_ = 0;  // bytes written since the window was last zeroed, from offset 0
  uint32_t writePos_ = 0;
  uint32_t flushPos_ = 0;
  uint32_t flushed_ = 0;  // bytes of the current member handed out so far
  uint32_t oldDistances_[4] = {};
  uint32_t oldDistanceIndex_ = 0;
  uint32_t lastLength_ = 0;
  uint32_t lastDistance_ = 0;

  HuffmanDecoder literals_, distances_, repeats_, bitLengths_;
  HuffmanDecoder audio_[kMaxChannels];
  uint8_t previousLengths_[kMaxTableSize] = {};

  bool audioMode_ = false;
  int channels_ = 1;
  int currentChannel_ = 0;
  AudioPredictor audioPredictor_ = {};
};

}  // namespace rar20
