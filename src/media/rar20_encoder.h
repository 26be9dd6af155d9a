// RAR 2.0 compressor (unpack version 20), the counterpart of rar20_decoder:
// LZ77 over the 1 MiB window with hash chains and lazy matching, the four match
// kinds of the format, canonical Huffman tables limited to 15 bits sent with
// the delta-coded table transmission, new tables per block; the multimedia
// (audio) mode for sampled sound; state kept across members for solid archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/rar20_format.h"

namespace rar20 {

// Number of byte channels of a PCM WAV file (channels x bytes per sample) when
// it is between 1 and 4 and the samples make up most of the data, else 0: the
// channel count the audio mode would use.
int WavByteChannels(const uint8_t* data, size_t size);

struct EncoderSettings {
  bool rows;          // match index: rows of recent positions (fast) or hash chains
  int maxChain;       // candidates looked at per position
  int niceLength;     // a match this long is taken at once
  int lazyLength;     // below this length the next position is tried too
  int goodLength;     // after a match this long the next position gets a quarter of the chain
};

// Settings of the levels 1 (fastest) to 5 (best).
EncoderSettings SettingsForLevel(int level);

class Encoder {
 public:
  explicit Encoder(int level);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Forgets every earlier member: the next member starts a new solid chain.
  void Reset();

  // True when a member was compressed since the last Reset: the next member
  // may then continue the chain (the decoder keeps this encoder's state).
  bool HasHistory() const;

  // Compresses one member into out (replacing its contents). With solid set
  // (and HasHistory()) the member continues the previous one; otherwise the
  // encoder starts afresh. The hint audioChannels (1..4, 0 for none) lets the
  // member be tried in the multimedia mode as well; the smaller result is kept
  // and usedAudio says which (WAV-looking members are packed both ways). Returns false when the packed data would not be
  // smaller than size: out is then empty and the encoder Reset, since the
  // member will be stored and a stored member ends a solid chain.
  bool EncodeMember(const uint8_t* data, size_t size, bool solid, int audioChannels,
                    std::vector<uint8_t>& out, bool* usedAudio = nullptr);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rar20
