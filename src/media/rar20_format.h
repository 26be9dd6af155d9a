// Constants of the RAR 2.0 compressed format (unpack version 20), shared by the
// decoder and the writer: alphabet sizes and the extra-bit tables of lengths and
// distances. No dependencies.
#pragma once

#include <array>
#include <cstdint>

namespace rar20 {

constexpr uint32_t kWindowSize = 0x100000;  // 1 MiB dictionary
constexpr uint32_t kWindowMask = kWindowSize - 1;

constexpr int kLiteralCodes = 298;   // literals, repeat, old distances, short matches, table change, long lengths
constexpr int kDistanceCodes = 48;
constexpr int kRepeatCodes = 28;     // lengths after an old-distance symbol
constexpr int kBitLengthCodes = 19;  // the code that transmits code lengths
constexpr int kAudioCodes = 257;     // 256 deltas + table change, per channel
constexpr int kMaxChannels = 4;
constexpr int kMainTableSize = kLiteralCodes + kDistanceCodes + kRepeatCodes;  // 374
constexpr int kMaxTableSize = kAudioCodes * kMaxChannels;                       // 1028
constexpr int kMaxCodeLength = 15;

// Symbols of the literal/length alphabet.
constexpr int kSymRepeatLast = 256;     // repeat the last match
constexpr int kSymOldDistance = 257;    // 257..260: one of the four last distances
constexpr int kSymShortMatch = 261;     // 261..268: length 2 with a short distance
constexpr int kSymTableChange = 269;    // new tables follow
constexpr int kSymLongMatch = 270;      // 270..297: length code, then a distance code
constexpr int kSymAudioTableChange = 256;

constexpr std::array<uint8_t, 28> kLengthBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                                 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr std::array<uint8_t, 48> kDistanceBits = {
    0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
    11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
constexpr std::array<uint8_t, 8> kShortBits = {2, 2, 3, 4, 5, 6, 6, 6};

// Each base is the running sum of 2^(extra bits) of the entries before it.
template <size_t N>
constexpr std::array<uint32_t, N> BasesFromBits(const std::array<uint8_t, N>& bits) {
  std::array<uint32_t, N> bases{};
  uint32_t sum = 0;
  for (size_t i = 0; i < N; i++) {
    bases[i] = sum;
    sum += 1u << bits[i];
  }
  return bases;
}

constexpr std::array<uint32_t, 28> kLengthBase = BasesFromBits(kLengthBits);
constexpr std::array<uint32_t, 48> kDistanceBase = BasesFromBits(kDistanceBits);
constexpr std::array<uint32_t, 8> kShortBase = BasesFromBits(kShortBits);

static_assert(kLengthBase[27] == 224 && kDistanceBase[47] == 983040 && kShortBase[7] == 192);

}  // namespace rar20
