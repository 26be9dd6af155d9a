// RAR 2.0 compressor: lazy LZ77 parsing into the symbols of the format,
// Huffman code lengths limited to 15 bits, the delta-coded table
// transmission, and the multimedia (audio) predictor run forwards. Mirrors
// the decoder state of rar20_decoder exactly so that every choice it makes
// (old distances, table reuse, audio channels) decodes the same way.
#include "media/rar20_encoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "media/rar20_audio.h"
#include "media/rar20_match_finder.h"

namespace rar20 {

// [SECTION] Format helpers

namespace {

constexpr int kMaxMatch = 257;                       // fits every match kind at every distance
constexpr uint32_t kMaxDistance = kWindowSize - 512;  // a margin below the 1 MiB window
constexpr int kLookahead = kMaxMatch + 1;
constexpr size_t kChunk = kWindowSize / 2;           // input appended at a time for large members
constexpr int kDistanceTableStart = kLiteralCodes;
constexpr int kRepeatTableStart = kLiteralCodes + kDistanceCodes;

int LongAdjust(uint32_t d) { return (d >= 0x2000) + (d >= 0x40000); }
int OldAdjust(uint32_t d) { return (d >= 0x101) + (d >= 0x2000) + (d >= 0x40000); }

struct CodeLookup {
  uint8_t length[256];  // code of a length value 0..255 (kLengthBase)
  uint8_t shortDistance[256];  // code of a short distance minus 1, 0..255
  CodeLookup() {
    for (int c = 0; c < 28; c++)
      for (uint32_t v = kLengthBase[c]; v < kLengthBase[c] + (1u << kLengthBits[c]) && v < 256; v++)
        length[v] = uint8_t(c);
    for (int c = 0; c < 8; c++)
      for (uint32_t v = kShortBase[c]; v < kShortBase[c] + (1u << kShortBits[c]) && v < 256; v++)
        shortDistance[v] = uint8_t(c);
  }
};
const CodeLookup kLookup;

// Code of a distance minus 1 (0 .. 0xFFFFF).
int DistanceCode(uint32_t v) {
  if (v < 4) return int(v);
  if (v < 0x40000) {
    int k = 31 - __builtin_clz(v);
    return 2 * k + int((v >> (k - 1)) & 1);
  }
  return 32 + int(v >> 16);
}

// [SECTION] Bits and Huffman codes

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t value, int bits) {
    if (bits == 0) return;
    acc_ = (acc_ << bits) | (value & ((1u << bits) - 1));
    count_ += bits;
    while (count_ >= 8) {
      count_ -= 8;
      out_.push_back(uint8_t(acc_ >> count_));
    }
  }
  // A Huffman code: the position of its start is remembered for Finish.
  void PutCode(uint32_t code, int bits) {
    symbolStart_ = out_.size() * 8 + size_t(count_);
    Put(code, bits);
  }

  // Pads to a byte boundary, then with zero bytes until 16 bits follow the
  // start of the last Huffman code: decoders that look ahead a fixed number of
  // bits (unar peeks up to 10) must not run out of input on the last code.
  void Finish() {
    if (count_ > 0) out_.push_back(uint8_t(acc_ << (8 - count_)));
    count_ = 0;
    while (out_.size() * 8 < symbolStart_ + 16) out_.push_back(0);
  }

 private:
  std::vector<uint8_t>& out_;
  size_t symbolStart_ = 0;
  uint64_t acc_ = 0;
  int count_ = 0;
};

// Optimal code lengths for the frequencies, then limited to maxLength by
// moving leaves up the tree until the Kraft sum is exactly one again.
void BuildLengths(const uint32_t* freq, int n, uint8_t* lengths, int maxLength = kMaxCodeLength) {
  std::fill(lengths, lengths + n, uint8_t(0));
  int used[kMaxTableSize];
  int m = 0;
  for (int i = 0; i < n; i++)
    if (freq[i] != 0) used[m++] = i;
  if (m == 0) return;
  if (m == 1) {
    lengths[used[0]] = 1;
    return;
  }
  std::sort(used, used + m, [&](int a, int b) { return freq[a] != freq[b] ? freq[a] < freq[b] : a < b; });

  // Two-queue Huffman: leaves in order of weight, internal nodes in order of creation.
  uint64_t weight[2 * kMaxTableSize];
  int parent[2 * kMaxTableSize];
  for (int i = 0; i < m; i++) weight[i] = freq[used[i]];
  int leaf = 0, inner = m;
  for (int k = m; k < 2 * m - 1; k++) {
    int pick[2];
    for (int& x : pick) {
      if (leaf < m && (inner >= k || weight[leaf] <= weight[inner])) x = leaf++;
      else x = inner++;
    }
    weight[k] = weight[pick[0]] + weight[pick[1]];
    parent[pick[0]] = parent[pick[1]] = k;
  }
  int depth[2 * kMaxTableSize];
  depth[2 * m - 2] = 0;
  int count[kMaxCodeLength + 2] = {};
  for (int k = 2 * m - 3; k >= 0; k--) {
    depth[k] = depth[parent[k]] + 1;
    if (k < m) count[std::min(depth[k], maxLength)]++;
  }
  uint32_t total = 0;
  for (int len = 1; len <= maxLength; len++) total += uint32_t(count[len]) << (maxLength - len);
  while (total > (1u << maxLength)) {
    count[maxLength]--;
    for (int len = maxLength - 1; len > 0; len--) {
      if (count[len] != 0) {
        count[len]--;
        count[len + 1] += 2;
        break;
      }
    }
    total--;
  }
  // The least frequent symbols get the longest codes.
  int at = 0;
  for (int len = maxLength; len > 0; len--)
    for (int c = 0; c < count[len]; c++) lengths[used[at++]] = uint8_t(len);
}

// Canonical codes in the order of (length, symbol), as the decoder's limit
// tables list them.
void BuildCodes(const uint8_t* lengths, int n, uint16_t* codes) {
  int count[kMaxCodeLength + 1] = {};
  for (int i = 0; i < n; i++) count[lengths[i]]++;
  count[0] = 0;
  uint32_t next[kMaxCodeLength + 1] = {};
  uint32_t code = 0;
  for (int len = 1; len <= kMaxCodeLength; len++) {
    code = (code + uint32_t(count[len - 1])) << 1;
    next[len] = code;
  }
  for (int i = 0; i < n; i++) codes[i] = lengths[i] ? uint16_t(next[lengths[i]]++) : 0;
}

// [SECTION] Table transmission

struct TableSymbol {
  uint8_t symbol;
  uint8_t extra;
};

// The bit-length symbols that turn base into table: 0..15 add to the base
// entry, 16 repeats the previous entry 3..6 times, 17 and 18 write 3..10 and
// 11..138 zeros.
int TableSymbols(const uint8_t* table, const uint8_t* base, int n, TableSymbol* out) {
  int count = 0;
  for (int i = 0; i < n;) {
    if (table[i] == 0) {
      int run = 1;
      while (i + run < n && run < 138 && table[i + run] == 0) run++;
      if (run >= 11) {
        out[count++] = {18, uint8_t(run - 11)};
        i += run;
        continue;
      }
      if (run >= 3) {
        out[count++] = {17, uint8_t(run - 3)};
        i += run;
        continue;
      }
    } else if (i > 0 && table[i] == table[i - 1]) {
      int run = 0;
      while (i + run < n && run < 6 && table[i + run] == table[i - 1]) run++;
      // Equal to the base too: plain zero deltas are as good and often cheaper.
      if (run >= 3 && !(base[i] == table[i] && base[i + 1] == table[i + 1] && base[i + 2] == table[i + 2])) {
        out[count++] = {16, uint8_t(run - 3)};
        i += run;
        continue;
      }
    }
    out[count++] = {uint8_t((table[i] - base[i]) & 15), 0};
    i++;
  }
  return count;
}

int TableExtraBits(int symbol) { return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0; }

// A table transmission ready to write: header, bit-length code and symbols.
struct TablePlan {
  bool keep = false;  // delta against the previous lengths
  TableSymbol symbols[kMaxTableSize];
  int count = 0;
  uint8_t bitLengths[kBitLengthCodes] = {};
  uint16_t bitCodes[kBitLengthCodes] = {};
  uint32_t bits = 0;

  void Plan(const uint8_t* table, const uint8_t* base, int n, bool delta) {
    keep = delta;
    static const uint8_t kZeros[kMaxTableSize] = {};
    count = TableSymbols(table, delta ? base : kZeros, n, symbols);
    uint32_t freq[kBitLengthCodes] = {};
    for (int i = 0; i < count; i++) freq[symbols[i].symbol]++;
    BuildLengths(freq, kBitLengthCodes, bitLengths);
    BuildCodes(bitLengths, kBitLengthCodes, bitCodes);
    bits = 2 + 4 * kBitLengthCodes;
    for (int i = 0; i < count; i++) bits += bitLengths[symbols[i].symbol] + TableExtraBits(symbols[i].symbol);
  }
};

// [SECTION] Coder state

// Everything the decoder carries from one symbol (and one solid member) to
// the next, mirrored.
struct CoderState {
  uint32_t oldDistances[4];
  uint32_t oldIndex;
  uint32_t lastLength, lastDistance;
  uint8_t lengths[kMaxTableSize];  // the decoder's previous (= current) code lengths
  bool haveTables;
  bool audioMode;
  int channels;
  int currentChannel;
  AudioPredictor audio;

  void Clear() {
    std::memset(this, 0, sizeof(*this));
    channels = 1;
  }
};

// [SECTION] Tokens

enum class Kind : uint8_t { Literal, RepeatLast, Old, Short, Long };

struct Token {
  Kind kind;
  uint8_t slot;     // Old: 0..3 (most recent first)
  uint16_t length;  // Literal: the byte
  uint32_t distance;
};

struct Candidate {
  Kind kind = Kind::Literal;
  int slot = 0;
  int length = 0;
  uint32_t distance = 0;
  int savings = 0;  // in 1/16 bits against coding the bytes as literals
};

}  // namespace

// [SECTION] Levels and WAV detection

int WavByteChannels(const uint8_t* data, size_t size) {
  if (size < 44 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return 0;
  int channels = 0;
  size_t pos = 12;
  while (pos + 8 <= size) {
    uint32_t chunk = uint32_t(data[pos + 4]) | uint32_t(data[pos + 5]) << 8 |
                     uint32_t(data[pos + 6]) << 16 | uint32_t(data[pos + 7]) << 24;
    if (std::memcmp(data + pos, "fmt ", 4) == 0) {
      if (chunk < 16 || pos + 8 + 16 > size) return 0;
      const uint8_t* f = data + pos + 8;
      int format = f[0] | f[1] << 8;
      int blockAlign = f[12] | f[13] << 8;
      if (format != 1 && format != 0xFFFE) return 0;  // PCM only
      channels = blockAlign >= 1 && blockAlign <= kMaxChannels ? blockAlign : 0;
    } else if (std::memcmp(data + pos, "data", 4) == 0) {
      // The samples must be most of the member (0 and ~0 stand for "to the end").
      size_t rest = size - (pos + 8);
      bool open = chunk == 0 || chunk == 0xFFFFFFFFu;
      return open || chunk >= rest / 2 ? channels : 0;
    }
    pos += 8 + size_t(chunk) + (chunk & 1);
  }
  return 0;
}

EncoderSettings SettingsForLevel(int level) {
  switch (std::clamp(level, 1, 5)) {
    case 1: return {true, 4, 24, 0, 8};
    case 2: return {true, 8, 32, 8, 8};
    case 3: return {true, 16, 64, 16, 8};
    case 4: return {false, 64, 128, 64, 32};
    default: return {false, 512, 257, 257, 64};
  }
}

// [SECTION] Encoder

class Encoder::Impl {
 public:
  explicit Impl(int level) : settings_(SettingsForLevel(level)), finder_(settings_.rows) { Reset(); }

  void Reset() {
    finder_.Reset();
    state_.Clear();
  }

  bool HasHistory() const { return state_.haveTables; }

  bool EncodeMember(const uint8_t* data, size_t size, bool solid, int audioChannels,
                    std::vector<uint8_t>& out, bool* usedAudio) {
    out.clear();
    if (usedAudio) *usedAudio = false;
    if (!solid || !state_.haveTables) Reset();
    const CoderState before = state_;

    std::vector<uint8_t> audioOut;
    CoderState audioState;
    const bool tryAudio = audioChannels >= 1 && audioChannels <= kMaxChannels;
    if (tryAudio) {
      EncodeAudio(data, size, audioChannels, audioOut);
      audioState = state_;
      SetState(before);
    }
    EncodeLz(data, size, out);  // also enters the member into the history
    if (tryAudio && audioOut.size() < out.size()) {
      out.swap(audioOut);
      SetState(audioState);
      if (usedAudio) *usedAudio = true;
    }
    if (out.size() < size) return true;

    // Not smaller: the member will be stored, which ends the solid chain.
    out.clear();
    if (usedAudio) *usedAudio = false;
    Reset();
    return false;
  }

 private:
  // [SECTION] History feeding

  // Makes the member's bytes up to p + kLookahead available (or all of them);
  // a slide moves p down with the data.
  void Refill(const uint8_t* data, size_t size, size_t& fed, int32_t& p) {
    while (fed < size && int64_t(p) + kLookahead > finder_.End()) {
      size_t chunk = (fed == 0 && size <= kWindowSize) ? size : std::min(size - fed, kChunk);
      if (finder_.Room() < chunk) {
        int32_t shift = p - int32_t(kWindowSize);
        finder_.Slide(shift);
        p -= shift;
      }
      finder_.Append(data + fed, chunk);
      fed += chunk;
    }
  }

  // [SECTION] Costs

  // Symbol costs in 1/16 bits from the current tables, with guesses for
  // symbols the tables lack. Match symbols never cost more than a little over
  // the guess: a block with few matches would otherwise price matches out of
  // the next block, and so on for good.
  void UpdateCosts() {
    const uint8_t* len = state_.lengths;
    bool lz = state_.haveTables && !state_.audioMode;
    uint64_t literalBits = 0, literalWeight = 0;
    for (int s = 0; s < kLiteralCodes; s++) {
      int guess = s < 256 ? 9 : s == kSymRepeatLast ? 6 : s < kSymShortMatch ? 7 : 8;
      int bits = !lz || len[s] == 0 ? guess : s < 256 ? len[s] : std::min<int>(len[s], guess + 2);
      mainCost_[s] = bits * 16;
      if (s < 256 && lz && len[s] != 0) {
        literalBits += uint64_t(len[s]) << (16 - len[s]);  // weight by likelihood
        literalWeight += uint64_t(1) << (16 - len[s]);
      }
    }
    for (int s = 0; s < kDistanceCodes; s++) {
      int l = len[kDistanceTableStart + s];
      distanceCost_[s] = (lz && l ? std::min(l, 8) : 6) * 16 + kDistanceBits[s] * 16;
    }
    for (int s = 0; s < kRepeatCodes; s++) {
      int l = len[kRepeatTableStart + s];
      repeatCost_[s] = (lz && l ? std::min(l, 6) : 4) * 16 + kLengthBits[s] * 16;
    }
    literalCost_ = literalWeight ? int(literalBits * 16 / literalWeight) : 8 * 16;
  }

  int MatchCost(const Candidate& c) const {
    switch (c.kind) {
      case Kind::RepeatLast: return mainCost_[kSymRepeatLast];
      case Kind::Old: {
        int v = c.length - 2 - OldAdjust(c.distance);
        return mainCost_[kSymOldDistance + c.slot] + repeatCost_[kLookup.length[v]];
      }
      case Kind::Short: {
        int code = kLookup.shortDistance[c.distance - 1];
        return mainCost_[kSymShortMatch + code] + kShortBits[code] * 16;
      }
      case Kind::Long: {
        int v = c.length - 3 - LongAdjust(c.distance);
        int lc = kLookup.length[v];
        return mainCost_[kSymLongMatch + lc] + kLengthBits[lc] * 16 + distanceCost_[DistanceCode(c.distance - 1)];
      }
      default: return 0;
    }
  }

  void Consider(Candidate& best, Kind kind, int slot, int length, uint32_t distance) const {
    Candidate c{kind, slot, length, distance, 0};
    c.savings = length * literalCost_ - MatchCost(c);
    if (c.savings > best.savings || (c.savings == best.savings && best.length > 0 && length > best.length)) best = c;
  }

  // [SECTION] Parsing

  // The best way to code the bytes at p. A long match is searched only when
  // it can be longer than atLeast bytes (the match the caller already has).
  Candidate FindBest(int32_t p, int limit, int atLeast = 0) const {
    Candidate best;
    if (limit < 2) return best;
    const uint8_t* data = finder_.Data();
    for (int slot = 0; slot < 4; slot++) {
      uint32_t d = state_.oldDistances[(state_.oldIndex - 1 - uint32_t(slot)) & 3];
      if (d == 0 || d > uint32_t(p)) continue;
      int length = MatchFinder::MatchLength(data + p, data + p - d, limit);
      if (length < 2) continue;
      if (slot == 0 && state_.lastLength != 0 && d == state_.lastDistance && length >= int(state_.lastLength))
        Consider(best, Kind::RepeatLast, 0, int(state_.lastLength), d);
      if (length >= 2 + OldAdjust(d)) Consider(best, Kind::Old, slot, length, d);
    }
    if (best.length < settings_.niceLength) {
      // A long match no longer than an old-distance one costs more.
      uint32_t d = 0;
      int chain = atLeast >= settings_.goodLength ? settings_.maxChain / 4 : settings_.maxChain;
      int length = finder_.LongestMatch(p, limit, chain, settings_.niceLength, kMaxDistance,
                                        std::max(atLeast, best.length), d);
      if (length > 0) Consider(best, Kind::Long, 0, length, d);
    }
    if (best.length < 3) {
      uint32_t d = finder_.PairDistance(p);
      if (d >= 1 && d <= 256) Consider(best, Kind::Short, 0, 2, d);
    }
    return best;
  }

  void Apply(const Candidate& c) {
    state_.oldDistances[state_.oldIndex++ & 3] = c.distance;
    state_.lastDistance = c.distance;
    state_.lastLength = uint32_t(c.length);
  }

  void EncodeLz(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    BitWriter bits(out);
    UpdateCosts();
    tokens_.clear();
    size_t fed = 0;
    int32_t p = finder_.End();
    Refill(data, size, fed, p);
    int64_t remaining = int64_t(size);  // bytes of the member not yet parsed
    const size_t blockTokens = kBlockTokens;

    while (remaining > 0) {
      Refill(data, size, fed, p);
      finder_.InsertUpTo(p);
      int limit = int(std::min<int64_t>(remaining, kMaxMatch));
      Candidate cur = FindBest(p, limit);
      if (cur.savings > 0 && cur.length < settings_.lazyLength) {
        // Lazy evaluation: a better match one byte later wins over this one.
        while (remaining > 1) {
          Refill(data, size, fed, p);  // p moved on: keep p + 1 + kMaxMatch in the buffer
          finder_.InsertUpTo(p + 1);
          int nextLimit = int(std::min<int64_t>(remaining - 1, kMaxMatch));
          Candidate next = FindBest(p + 1, nextLimit, cur.length);
          if (next.savings <= cur.savings) break;
          tokens_.push_back({Kind::Literal, 0, finder_.Data()[p], 0});
          p++;
          remaining--;
          cur = next;
          if (cur.length >= settings_.lazyLength) break;
        }
      }
      if (cur.savings > 0) {
        tokens_.push_back({cur.kind, uint8_t(cur.slot), uint16_t(cur.length), cur.distance});
        Apply(cur);
        p += cur.length;
        remaining -= cur.length;
      } else {
        tokens_.push_back({Kind::Literal, 0, finder_.Data()[p], 0});
        p++;
        remaining--;
      }
      if (tokens_.size() >= blockTokens) {
        EmitLzBlock(bits);
        UpdateCosts();
      }
    }
    finder_.InsertUpTo(finder_.End());
    EmitLzBlock(bits);
    bits.Finish();
  }

  // [SECTION] Emission

  // Chooses between the current tables and new ones for a block with these
  // frequencies (table lengths in fresh), writing the switch and the new
  // tables when they pay.
  void SelectTables(BitWriter& bits, const uint32_t* freq, const uint8_t* fresh, int n, bool audio,
                    int channels) {
    bool compatible = state_.haveTables && state_.audioMode == audio && (!audio || state_.channels == channels);
    uint64_t freshCost = 0, oldCost = 0;
    bool oldUsable = compatible;
    for (int i = 0; i < n; i++) {
      freshCost += uint64_t(freq[i]) * fresh[i];
      if (freq[i] != 0) {
        if (state_.lengths[i] == 0) oldUsable = false;
        oldCost += uint64_t(freq[i]) * state_.lengths[i];
      }
    }
    TablePlan& plan = plan_;
    TablePlan& alt = planAlt_;
    plan.Plan(fresh, state_.lengths, n, false);
    alt.Plan(fresh, state_.lengths, n, true);
    TablePlan& chosen = alt.bits < plan.bits ? alt : plan;
    int switchBits = 0;
    if (state_.haveTables) {
      switchBits = state_.audioMode ? state_.lengths[state_.currentChannel * kAudioCodes + kSymAudioTableChange]
                                    : state_.lengths[kSymTableChange];
    }
    if (oldUsable && oldCost <= freshCost + chosen.bits + (audio ? 2 : 0) + uint64_t(switchBits)) return;

    if (state_.haveTables) {
      if (state_.audioMode) {
        PutSymbol(bits, state_.currentChannel * kAudioCodes, kSymAudioTableChange);
      } else {
        PutSymbol(bits, 0, kSymTableChange);
      }
    }
    bits.Put(uint32_t(audio) << 1 | uint32_t(chosen.keep), 2);
    if (audio) bits.Put(uint32_t(channels - 1), 2);
    for (uint8_t len : chosen.bitLengths) bits.Put(len, 4);
    for (int i = 0; i < chosen.count; i++) {
      const TableSymbol& s = chosen.symbols[i];
      bits.Put(chosen.bitCodes[s.symbol], chosen.bitLengths[s.symbol]);
      bits.Put(s.extra, TableExtraBits(s.symbol));
    }
    if (!chosen.keep) std::memset(state_.lengths, 0, sizeof(state_.lengths));
    std::memcpy(state_.lengths, fresh, size_t(n));
    state_.haveTables = true;
    state_.audioMode = audio;
    if (audio) {
      state_.channels = channels;
      if (state_.currentChannel >= channels) state_.currentChannel = 0;
    }
    BuildAllCodes();
  }

  void SetState(const CoderState& state) {
    state_ = state;
    BuildAllCodes();
  }

  void BuildAllCodes() {
    if (state_.audioMode) {
      for (int c = 0; c < state_.channels; c++)
        BuildCodes(state_.lengths + c * kAudioCodes, kAudioCodes, codes_ + c * kAudioCodes);
    } else {
      BuildCodes(state_.lengths, kLiteralCodes, codes_);
      BuildCodes(state_.lengths + kDistanceTableStart, kDistanceCodes, codes_ + kDistanceTableStart);
      BuildCodes(state_.lengths + kRepeatTableStart, kRepeatCodes, codes_ + kRepeatTableStart);
    }
  }

  void PutSymbol(BitWriter& bits, int tableStart, int symbol) {
    bits.PutCode(codes_[tableStart + symbol], state_.lengths[tableStart + symbol]);
  }

  void EmitLzBlock(BitWriter& bits) {
    if (tokens_.empty()) return;
    uint32_t freq[kMainTableSize] = {};
    for (const Token& t : tokens_) {
      switch (t.kind) {
        case Kind::Literal: freq[t.length]++; break;
        case Kind::RepeatLast: freq[kSymRepeatLast]++; break;
        case Kind::Old:
          freq[kSymOldDistance + t.slot]++;
          freq[kRepeatTableStart + kLookup.length[t.length - 2 - OldAdjust(t.distance)]]++;
          break;
        case Kind::Short: freq[kSymShortMatch + kLookup.shortDistance[t.distance - 1]]++; break;
        case Kind::Long:
          freq[kSymLongMatch + kLookup.length[t.length - 3 - LongAdjust(t.distance)]]++;
          freq[kDistanceTableStart + DistanceCode(t.distance - 1)]++;
          break;
      }
    }
    freq[kSymTableChange]++;  // every table must be able to announce the next one
    uint8_t fresh[kMainTableSize];
    BuildLengths(freq, kLiteralCodes, fresh);
    BuildLengths(freq + kDistanceTableStart, kDistanceCodes, fresh + kDistanceTableStart);
    BuildLengths(freq + kRepeatTableStart, kRepeatCodes, fresh + kRepeatTableStart);
    freq[kSymTableChange]--;
    SelectTables(bits, freq, fresh, kMainTableSize, false, 1);

    const uint8_t* len = state_.lengths;
    for (const Token& t : tokens_) {
      switch (t.kind) {
        case Kind::Literal: bits.PutCode(codes_[t.length], len[t.length]); break;
        case Kind::RepeatLast: bits.PutCode(codes_[kSymRepeatLast], len[kSymRepeatLast]); break;
        case Kind::Old: {
          int s = kSymOldDistance + t.slot;
          bits.PutCode(codes_[s], len[s]);
          uint32_t v = t.length - 2 - uint32_t(OldAdjust(t.distance));
          int lc = kLookup.length[v];
          bits.PutCode(codes_[kRepeatTableStart + lc], len[kRepeatTableStart + lc]);
          bits.Put(v - kLengthBase[lc], kLengthBits[lc]);
          break;
        }
        case Kind::Short: {
          uint32_t v = t.distance - 1;
          int code = kLookup.shortDistance[v];
          int s = kSymShortMatch + code;
          bits.PutCode(codes_[s], len[s]);
          bits.Put(v - kShortBase[code], kShortBits[code]);
          break;
        }
        case Kind::Long: {
          uint32_t v = t.length - 3 - uint32_t(LongAdjust(t.distance));
          int lc = kLookup.length[v];
          int s = kSymLongMatch + lc;
          bits.PutCode(codes_[s], len[s]);
          bits.Put(v - kLengthBase[lc], kLengthBits[lc]);
          uint32_t dv = t.distance - 1;
          int dc = DistanceCode(dv);
          bits.PutCode(codes_[kDistanceTableStart + dc], len[kDistanceTableStart + dc]);
          bits.Put(dv - kDistanceBase[dc], kDistanceBits[dc]);
          break;
        }
      }
    }
    tokens_.clear();
  }

  // [SECTION] Audio mode

  void EncodeAudio(const uint8_t* data, size_t size, int channels, std::vector<uint8_t>& out) {
    out.clear();
    BitWriter bits(out);
    // Entering the audio mode resets a channel index beyond the new count.
    bool entering = !(state_.haveTables && state_.audioMode && state_.channels == channels);
    if (entering && state_.currentChannel >= channels) state_.currentChannel = 0;

    std::vector<uint8_t> deltas;
    for (size_t at = 0; at < size; at += kAudioBlockBytes) {
      size_t n = std::min(size - at, kAudioBlockBytes);
      int firstChannel = state_.currentChannel;
      uint32_t freq[kMaxTableSize] = {};
      deltas.resize(n);
      int ch = firstChannel;
      for (size_t i = 0; i < n; i++) {
        int delta = state_.audio.Encode(ch, data[at + i]);
        deltas[i] = uint8_t(delta);
        freq[ch * kAudioCodes + delta]++;
        if (++ch == channels) ch = 0;
      }
      uint8_t fresh[kMaxTableSize] = {};
      for (int c = 0; c < channels; c++) {
        freq[c * kAudioCodes + kSymAudioTableChange]++;
        BuildLengths(freq + c * kAudioCodes, kAudioCodes, fresh + c * kAudioCodes);
        freq[c * kAudioCodes + kSymAudioTableChange]--;
      }
      SelectTables(bits, freq, fresh, channels * kAudioCodes, true, channels);
      ch = firstChannel;
      for (size_t i = 0; i < n; i++) {
        int s = ch * kAudioCodes + deltas[i];
        bits.PutCode(codes_[s], state_.lengths[s]);
        if (++ch == channels) ch = 0;
      }
      state_.currentChannel = ch;
    }
    bits.Finish();
  }

  static constexpr size_t kBlockTokens = size_t(1) << 15;
  static constexpr size_t kAudioBlockBytes = size_t(1) << 16;

  EncoderSettings settings_;
  MatchFinder finder_;
  CoderState state_;
  std::vector<Token> tokens_;
  uint16_t codes_[kMaxTableSize] = {};
  int mainCost_[kLiteralCodes] = {};
  int distanceCost_[kDistanceCodes] = {};
  int repeatCost_[kRepeatCodes] = {};
  int literalCost_ = 8 * 16;
  TablePlan plan_, planAlt_;
};

Encoder::Encoder(int level) : impl_(std::make_unique<Impl>(level)) {}
Encoder::~Encoder() = default;
void Encoder::Reset() { impl_->Reset(); }
bool Encoder::HasHistory() const { return impl_->HasHistory(); }
bool Encoder::EncodeMember(const uint8_t* data, size_t size, bool solid, int audioChannels,
                           std::vector<uint8_t>& out, bool* usedAudio) {
  return impl_->EncodeMember(data, size, solid, audioChannels, out, usedAudio);
}

}  // namespace rar20
