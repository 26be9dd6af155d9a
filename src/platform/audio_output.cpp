// AudioOutput over OpenAL Soft and libsndfile. Everything runs on the caller's thread: streams
// are refilled and their end notifications delivered from Update, so the only other thread is
// OpenAL's own mixer, which sees nothing but its sources and buffers.
#include "platform/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// A decode larger than this (about 11 minutes at 44.1 kHz) is refused: a damaged header must
// not make a sample grow without end.
constexpr size_t kMaxSampleFrames = size_t(30) * 1000 * 1000;
constexpr int kMaxRate = 384000;

// [SECTION] Decoding from memory

struct MemoryFile {
  const uint8_t* data = nullptr;
  sf_count_t size = 0;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<MemoryFile*>(user)->size; }
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->position + offset : f->size + offset;
  if (to < 0 || to > f->size) return -1;
  f->position = to;
  return to;
}
sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t n = std::min(count, f->size - f->position);
  if (n <= 0) return 0;
  std::memcpy(out, f->data + f->position, size_t(n));
  f->position += n;
  return n;
}
sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

SF_VIRTUAL_IO kMemoryIo = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};

// A libsndfile reader over a block it does not own.
class Decoder {
 public:
  bool Open(const uint8_t* data, size_t size) {
    file_ = {data, sf_count_t(size), 0};
    SF_INFO info{};
    handle_ = sf_open_virtual(&kMemoryIo, SFM_READ, &info, &file_);
    if (handle_ == nullptr) return false;
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > kMaxRate) {
      Close();
      return false;
    }
    channels_ = info.channels;
    rate_ = info.samplerate;
    return true;
  }
  ~Decoder() { Close(); }
  void Close() {
    if (handle_ != nullptr) sf_close(handle_);
    handle_ = nullptr;
  }
  int Channels() const { return channels_; }
  int Rate() const { return rate_; }
  // Up to frames frames of the file's own channels into out; 0 at the end or on an error.
  // Read as floats in -1..1 whatever the file holds, so float files keep their level (libsndfile
  // would otherwise scale them to their peak or truncate them), then clipped to 16 bits.
  size_t Read(int16_t* out, size_t frames) {
    floats_.resize(frames * size_t(channels_));
    sf_count_t n = sf_readf_float(handle_, floats_.data(), sf_count_t(frames));
    if (n <= 0) return 0;
    for (size_t i = 0; i < size_t(n) * size_t(channels_); ++i)
      out[i] = int16_t(std::lrint(std::clamp(floats_[i], -1.f, 1.f) * 32767.f));
    return size_t(n);
  }
  bool Rewind() { return sf_seek(handle_, 0, SEEK_SET) == 0; }

 private:
  MemoryFile file_;
  SNDFILE* handle_ = nullptr;
  int channels_ = 0, rate_ = 0;
  std::vector<float> floats_;
};

// The channel count a sound is played with: one for 3D (OpenAL positions only mono), else one
// or two (more are mixed down to one).
int OutputChannels(int fileChannels, bool mono) { return mono || fileChannels > 2 ? 1 : fileChannels; }

// Converts frames of in (inChannels each) to outChannels (1 = the average, or the same count).
void MixDown(const int16_t* in, size_t frames, int inChannels, int outChannels, int16_t* out) {
  if (inChannels == outChannels) {
    std::copy(in, in + frames * size_t(inChannels), out);
    return;
  }
  for (size_t f = 0; f < frames; ++f) {
    int sum = 0;
    for (int c = 0; c < inChannels; ++c) sum += in[f * size_t(inChannels) + size_t(c)];
    out[f] = int16_t(sum / inChannels);
  }
}

ALenum FormatOf(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// Opens the system's output. On a machine without a sound card, the backends OpenAL tries
// (and the ALSA library under one of them) print their failures to standard error; the saver
// reports that case as one line of its own, so their output is dropped unless ALSOFT_LOGLEVEL
// asks for OpenAL's messages.
ALCdevice* OpenDefaultDeviceQuietly() {
  if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) return alcOpenDevice(nullptr);
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
  return device;
}

}  // namespace

bool DecodeSound(const uint8_t* data, size_t size, bool mono, PcmSound& out) {
  out = PcmSound{};
  if (data == nullptr || size == 0) return false;
  Decoder decoder;
  if (!decoder.Open(data, size)) return false;
  const int inChannels = decoder.Channels();
  const int outChannels = OutputChannels(inChannels, mono);
  std::vector<int16_t> chunk(size_t(AudioOutput::kStreamChunkFrames) * size_t(inChannels));
  size_t frames = 0;
  while (size_t got = decoder.Read(chunk.data(), AudioOutput::kStreamChunkFrames)) {
    if (frames + got > kMaxSampleFrames) return out = PcmSound{}, false;
    out.samples.resize((frames + got) * size_t(outChannels));
    MixDown(chunk.data(), got, inChannels, outChannels, out.samples.data() + frames * size_t(outChannels));
    frames += got;
  }
  if (frames == 0) return out = PcmSound{}, false;
  out.rate = decoder.Rate();
  out.channels = outChannels;
  return true;
}

struct AudioOutput::Impl {
  struct Sample {
    ALuint buffer = 0;
    int rate = 0;
    uint32_t flags = 0;
    int frequency = 0, volume = 100, pan = 0;  // defaults of new channels
    AudioHandle channel = 0;
  };
  struct Stream {
    std::vector<uint8_t> block;
    Decoder decoder;
    int outChannels = 0;
    ALuint buffers[kStreamChunks] = {};
    std::vector<ALuint> idle;  // buffers not queued
    std::vector<int16_t> read, mixed;
    bool atEnd = false;     // everything decoded (and not looping)
    bool wanted = false;    // started and not stopped, not yet ended
    std::function<void()> onEnd;
  };
  struct Channel {
    ALuint source = 0;
    int rate = 0;  // of the sound
    uint32_t flags = 0;
    int frequency = 0;
    float volume = 100;
    int pan = 0;
    AudioHandle sample = 0;          // the sample it plays, 0 for a stream
    std::unique_ptr<Stream> stream;  // for a stream
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  float masterGain = 1;
  int streamVolume = 100, sampleVolume = 100;
  float rollOff = 1;
  AudioHandle next = 1;
  std::map<AudioHandle, Sample> samples;
  std::map<AudioHandle, Channel> channels;

  Channel* FindChannel(AudioHandle h) {
    auto it = channels.find(h);
    return it == channels.end() ? nullptr : &it->second;
  }
  const Channel* FindChannel(AudioHandle h) const {
    auto it = channels.find(h);
    return it == channels.end() ? nullptr : &it->second;
  }
  Sample* FindSample(AudioHandle h) {
    auto it = samples.find(h);
    return it == samples.end() ? nullptr : &it->second;
  }

  void ApplyGain(const Channel& c) const {
    float global = float(c.stream ? streamVolume : sampleVolume) / 100.f;
    alSourcef(c.source, AL_GAIN, std::clamp(c.volume, 0.f, 100.f) / 100.f * global);
  }
  void ApplyPitch(const Channel& c) const {
    float pitch = c.rate > 0 && c.frequency > 0 ? float(c.frequency) / float(c.rate) : 1.f;
    alSourcef(c.source, AL_PITCH, std::clamp(pitch, 0.01f, 10.f));
  }
  // A channel that is not positioned sits at distance 1, on the left for pan -100 and on the
  // right for +100.
  void ApplyPan(const Channel& c) const {
    if (c.flags & kAudio3D) return;
    float p = std::clamp(float(c.pan) / 100.f, -1.f, 1.f);
    alSource3f(c.source, AL_POSITION, p, 0, -std::sqrt(1 - p * p));
  }
  ALuint NewSource(Channel& c) const {
    alGetError();
    alGenSources(1, &c.source);
    if (alGetError() != AL_NO_ERROR) return c.source = 0;
    alSourcei(c.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(c.source, AL_ROLLOFF_FACTOR, (c.flags & kAudio3D) ? rollOff : 0.f);
    ApplyGain(c);
    ApplyPitch(c);
    ApplyPan(c);
    return c.source;
  }
  void DeleteChannel(AudioHandle h) {
    auto it = channels.find(h);
    if (it == channels.end()) return;
    Channel& c = it->second;
    alSourceStop(c.source);
    alSourcei(c.source, AL_BUFFER, 0);
    alDeleteSources(1, &c.source);
    if (c.stream) alDeleteBuffers(kStreamChunks, c.stream->buffers);
    channels.erase(it);
  }

  // Decodes one chunk into buffer and queues it; false when there was nothing left to decode.
  bool FillChunk(Channel& c, ALuint buffer) {
    Stream& s = *c.stream;
    const int inChannels = s.decoder.Channels();
    size_t frames = 0;
    bool rewound = false;
    while (frames < size_t(kStreamChunkFrames)) {
      size_t got = s.decoder.Read(s.read.data(), size_t(kStreamChunkFrames) - frames);
      if (got == 0) {
        // A looping stream goes on from its start in the same chunk, so the seam has no gap; a
        // second rewind without a frame read in between means there is nothing to play.
        if ((c.flags & kAudioLoop) && !rewound && s.decoder.Rewind()) {
          rewound = true;
          continue;
        }
        s.atEnd = true;
        break;
      }
      rewound = false;
      MixDown(s.read.data(), got, inChannels, s.outChannels, s.mixed.data() + frames * size_t(s.outChannels));
      frames += got;
    }
    if (frames == 0) return false;
    alBufferData(buffer, FormatOf(s.outChannels), s.mixed.data(),
                 ALsizei(frames * size_t(s.outChannels) * sizeof(int16_t)), c.rate);
    alSourceQueueBuffers(c.source, 1, &buffer);
    return true;
  }
  void FillIdle(Channel& c) {
    Stream& s = *c.stream;
    while (!s.idle.empty() && !s.atEnd) {
      if (!FillChunk(c, s.idle.back())) break;
      s.idle.pop_back();
    }
  }
  void Unqueue(Channel& c, ALint count) {
    for (ALint i = 0; i < count; ++i) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(c.source, 1, &buffer);
      if (buffer != 0) c.stream->idle.push_back(buffer);
    }
  }
};

AudioOutput::AudioOutput() : impl_(std::make_unique<Impl>()) {}
AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open(AudioTarget target, int rate) {
  Close();
  Impl& m = *impl_;
  const ALCint noHrtf[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
  if (target == AudioTarget::kLoopback) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    m.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || m.renderSamples == nullptr) return false;
    m.device = open(nullptr);
    if (m.device == nullptr) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    m.context = alcCreateContext(m.device, attributes);
  } else {
    m.device = OpenDefaultDeviceQuietly();
    if (m.device == nullptr) return false;
    m.context = alcCreateContext(m.device, noHrtf);
  }
  if (m.context == nullptr || !alcMakeContextCurrent(m.context)) {
    Close();
    return false;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alListenerf(AL_GAIN, m.masterGain);
  return true;
}

void AudioOutput::Close() {
  Impl& m = *impl_;
  if (m.context != nullptr) {
    while (!m.channels.empty()) m.DeleteChannel(m.channels.begin()->first);
    for (auto& [handle, sample] : m.samples) alDeleteBuffers(1, &sample.buffer);
    m.samples.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.context);
  }
  if (m.device != nullptr) alcCloseDevice(m.device);
  m.samples.clear();
  m.channels.clear();
  m.context = nullptr;
  m.device = nullptr;
  m.renderSamples = nullptr;
}

bool AudioOutput::IsOpen() const { return impl_->context != nullptr; }

void AudioOutput::RenderLoopback(float* out, int frames) {
  if (impl_->renderSamples == nullptr || impl_->device == nullptr) {
    std::fill(out, out + size_t(frames) * 2, 0.f);
    return;
  }
  impl_->renderSamples(impl_->device, out, frames);
}

void AudioOutput::SetMasterGain(float gain) {
  impl_->masterGain = std::clamp(gain, 0.f, 1.f);
  if (IsOpen()) alListenerf(AL_GAIN, impl_->masterGain);
}
float AudioOutput::MasterGain() const { return impl_->masterGain; }

void AudioOutput::SetStreamVolume(int percent) {
  impl_->streamVolume = std::clamp(percent, 0, 100);
  for (auto& [h, c] : impl_->channels) impl_->ApplyGain(c);
}
void AudioOutput::SetSampleVolume(int percent) {
  impl_->sampleVolume = std::clamp(percent, 0, 100);
  for (auto& [h, c] : impl_->channels) impl_->ApplyGain(c);
}
void AudioOutput::SetRollOff(float factor) {
  impl_->rollOff = factor;
  for (auto& [h, c] : impl_->channels)
    if (c.flags & kAudio3D) alSourcef(c.source, AL_ROLLOFF_FACTOR, factor);
}

// [SECTION] Samples

AudioHandle AudioOutput::SampleLoad(const uint8_t* data, size_t size, uint32_t flags) {
  if (!IsOpen()) return 0;
  PcmSound pcm;
  if (!DecodeSound(data, size, (flags & kAudio3D) != 0, pcm)) return 0;
  Impl::Sample sample;
  alGetError();
  alGenBuffers(1, &sample.buffer);
  alBufferData(sample.buffer, FormatOf(pcm.channels), pcm.samples.data(),
               ALsizei(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &sample.buffer);
    return 0;
  }
  sample.rate = sample.frequency = pcm.rate;
  sample.flags = flags;
  AudioHandle handle = impl_->next++;
  impl_->samples[handle] = sample;
  return handle;
}

void AudioOutput::SampleFree(AudioHandle sample) {
  Impl::Sample* s = impl_->FindSample(sample);
  if (s == nullptr) return;
  impl_->DeleteChannel(s->channel);
  alDeleteBuffers(1, &s->buffer);
  impl_->samples.erase(sample);
}

void AudioOutput::SampleStop(AudioHandle sample) {
  Impl::Sample* s = impl_->FindSample(sample);
  if (s != nullptr) ChannelStop(s->channel);
}

bool AudioOutput::SampleGetDefaults(AudioHandle sample, int& frequency, int& volume, int& pan) const {
  auto it = impl_->samples.find(sample);
  if (it == impl_->samples.end()) return false;
  frequency = it->second.frequency, volume = it->second.volume, pan = it->second.pan;
  return true;
}

bool AudioOutput::SampleSetDefaults(AudioHandle sample, int frequency, int volume, int pan) {
  Impl::Sample* s = impl_->FindSample(sample);
  if (s == nullptr) return false;
  s->frequency = frequency, s->volume = volume, s->pan = pan;
  return true;
}

AudioHandle AudioOutput::SampleGetChannel(AudioHandle sample) {
  Impl::Sample* s = impl_->FindSample(sample);
  if (s == nullptr) return 0;
  impl_->DeleteChannel(s->channel);
  s->channel = 0;
  Impl::Channel c;
  c.rate = s->rate;
  c.flags = s->flags;
  c.frequency = s->frequency;
  c.volume = float(s->volume);
  c.pan = s->pan;
  c.sample = sample;
  if (impl_->NewSource(c) == 0) return 0;
  alSourcei(c.source, AL_BUFFER, ALint(s->buffer));
  alSourcei(c.source, AL_LOOPING, (c.flags & kAudioLoop) ? AL_TRUE : AL_FALSE);
  AudioHandle handle = impl_->next++;
  impl_->channels[handle] = std::move(c);
  s->channel = handle;
  return handle;
}

// [SECTION] Streams

AudioHandle AudioOutput::StreamCreate(std::vector<uint8_t> block, uint32_t flags) {
  if (!IsOpen() || block.empty()) return 0;
  Impl::Channel c;
  c.stream = std::make_unique<Impl::Stream>();
  Impl::Stream& s = *c.stream;
  s.block = std::move(block);
  if (!s.decoder.Open(s.block.data(), s.block.size())) return 0;
  // A stream that yields no frame at all is no stream.
  s.read.resize(size_t(kStreamChunkFrames) * size_t(s.decoder.Channels()));
  if (s.decoder.Read(s.read.data(), 1) == 0 || !s.decoder.Rewind()) return 0;
  s.outChannels = OutputChannels(s.decoder.Channels(), (flags & kAudio3D) != 0);
  s.mixed.resize(size_t(kStreamChunkFrames) * size_t(s.outChannels));
  c.rate = c.frequency = s.decoder.Rate();
  c.flags = flags;
  alGetError();
  alGenBuffers(kStreamChunks, s.buffers);
  if (alGetError() != AL_NO_ERROR) return 0;
  s.idle.assign(s.buffers, s.buffers + kStreamChunks);
  if (impl_->NewSource(c) == 0) {
    alDeleteBuffers(kStreamChunks, s.buffers);
    return 0;
  }
  AudioHandle handle = impl_->next++;
  impl_->channels[handle] = std::move(c);
  return handle;
}

void AudioOutput::StreamFree(AudioHandle stream) {
  Impl::Channel* c = impl_->FindChannel(stream);
  if (c != nullptr && c->stream) impl_->DeleteChannel(stream);
}

// [SECTION] Channels

bool AudioOutput::ChannelPlay(AudioHandle channel, bool restart) {
  Impl::Channel* c = impl_->FindChannel(channel);
  if (c == nullptr) return false;
  if (!c->stream) {
    ALint state = 0;
    alGetSourcei(c->source, AL_SOURCE_STATE, &state);
    if (restart || state != AL_PLAYING) alSourcePlay(c->source);  // from the start once stopped
    return true;
  }
  Impl::Stream& s = *c->stream;
  if (!restart && s.wanted) return true;
  if (restart || s.atEnd) {
    alSourceStop(c->source);
    alSourcei(c->source, AL_BUFFER, 0);
    s.idle.assign(s.buffers, s.buffers + kStreamChunks);
    s.decoder.Rewind();
    s.atEnd = false;
  }
  impl_->FillIdle(*c);
  s.wanted = true;
  alSourcePlay(c->source);
  return true;
}

void AudioOutput::ChannelStop(AudioHandle channel) {
  Impl::Channel* c = impl_->FindChannel(channel);
  if (c == nullptr) return;
  alSourceStop(c->source);
  if (c->stream) c->stream->wanted = false;
}

bool AudioOutput::ChannelIsActive(AudioHandle channel) const {
  const Impl::Channel* c = impl_->FindChannel(channel);
  if (c == nullptr) return false;
  if (c->stream) return c->stream->wanted;
  ALint state = 0;
  alGetSourcei(c->source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

void AudioOutput::ChannelSetFlags(AudioHandle channel, uint32_t flags) {
  Impl::Channel* c = impl_->FindChannel(channel);
  if (c == nullptr) return;
  c->flags = (c->flags & ~kAudioLoop) | (flags & kAudioLoop);
  if (!c->stream) {
    alSourcei(c->source, AL_LOOPING, (c->flags & kAudioLoop) ? AL_TRUE : AL_FALSE);
  } else if ((c->flags & kAudioLoop) && c->stream->atEnd && c->stream->decoder.Rewind()) {
    // Made to loop after its last chunk was queued: go on from the start.
    c->stream->atEnd = false;
  }
}

void AudioOutput::ChannelSetAttributes(AudioHandle channel, int frequency, int volume, int pan) {
  Impl::Channel* c = impl_->FindChannel(channel);
  if (c == nullptr) return;
  if (frequency >= 100 && frequency <= 100000) c->frequency = frequency, impl_->ApplyPitch(*c);
  if (volume >= 0 && volume <= 100) c->volume = float(volume), impl_->ApplyGain(*c);
  if (pan >= -100 && pan <= 100) c->pan = pan, impl_->ApplyPan(*c);
}

bool AudioOutput::ChannelGetAttributes(AudioHandle channel, int& frequency, float& volume, int& pan) const {
  const Impl::Channel* c = impl_->FindChannel(channel);
  if (c == nullptr) return false;
  frequency = c->frequency, volume = c->volume, pan = c->pan;
  return true;
}

void AudioOutput::ChannelSet3DAttributes(AudioHandle channel, float min, float max, int inner, int outer,
                                         int outerVolume) {
  Impl::Channel* c = impl_->FindChannel(channel);
  if (c == nullptr || !(c->flags & kAudio3D)) return;
  if (min > 0) alSourcef(c->source, AL_REFERENCE_DISTANCE, min);
  if (max > 0) alSourcef(c->source, AL_MAX_DISTANCE, max);
  if (inner >= 0 && inner <= 360) alSourcef(c->source, AL_CONE_INNER_ANGLE, float(inner));
  if (outer >= 0 && outer <= 360) alSourcef(c->source, AL_CONE_OUTER_ANGLE, float(outer));
  if (outerVolume >= 0 && outerVolume <= 100) alSourcef(c->source, AL_CONE_OUTER_GAIN, float(outerVolume) / 100.f);
}

void AudioOutput::ChannelSet3DPosition(AudioHandle channel, const float position[3], const float velocity[3]) {
  Impl::Channel* c = impl_->FindChannel(channel);
  if (c == nullptr || !(c->flags & kAudio3D)) return;
  // OpenAL's listener looks along -z; the program's camera looks along +z. The mix is stereo,
  // which has no behind: OpenAL would make sounds behind the listener quieter on top of the
  // caller's own attenuation, so they are mirrored to the front, keeping their side.
  if (position != nullptr) alSource3f(c->source, AL_POSITION, position[0], position[1], -std::fabs(position[2]));
  if (velocity != nullptr) alSource3f(c->source, AL_VELOCITY, velocity[0], velocity[1], -velocity[2]);
}

void AudioOutput::ChannelOnEnd(AudioHandle stream, std::function<void()> fn) {
  Impl::Channel* c = impl_->FindChannel(stream);
  if (c != nullptr && c->stream) c->stream->onEnd = std::move(fn);
}

void AudioOutput::Update() {
  Impl& m = *impl_;
  std::vector<std::function<void()>> ended;
  for (auto& [handle, c] : m.channels) {
    if (!c.stream || !c.stream->wanted) continue;
    Impl::Stream& s = *c.stream;
    ALint processed = 0, queued = 0, state = 0;
    alGetSourcei(c.source, AL_BUFFERS_PROCESSED, &processed);
    m.Unqueue(c, processed);
    m.FillIdle(c);
    alGetSourcei(c.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) continue;
    if (queued > 0) {
      alSourcePlay(c.source);  // ran dry before the refill: go on
    } else if (s.atEnd) {
      s.wanted = false;
      if (s.onEnd) ended.push_back(s.onEnd);
    }
  }
  // After the walk: a notification may start, stop or free channels.
  for (auto& fn : ended) fn();
}

size_t AudioOutput::StreamMemory(AudioHandle stream) const {
  const Impl::Channel* c = impl_->FindChannel(stream);
  if (c == nullptr || !c->stream) return 0;
  const Impl::Stream& s = *c->stream;
  return s.block.capacity() + (s.read.capacity() + s.mixed.capacity()) * sizeof(int16_t) +
         size_t(kStreamChunks) * size_t(kStreamChunkFrames) * size_t(s.outChannels) * sizeof(int16_t);
}
