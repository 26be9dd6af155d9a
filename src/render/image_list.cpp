// Image-list parsing over a bounded text block and the frame timing of
// animated textures.
#include "render/image_list.h"

#include <charconv>
#include <cmath>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

float ParseImageListFloat(const char* text, size_t size) {
  size_t i = 0;
  while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < size && text[i] == '+') ++i;  // from_chars takes no plus sign
  float value = 0.f;
  auto result = std::from_chars(text + i, text + size, value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.f;
  return value;
}

std::vector<ImageListFrame> ParseImageListLines(const char* text, size_t size) {
  std::vector<ImageListFrame> frames;
  size_t pos = 0;
  while (pos < size) {
    size_t lineEnd = pos;
    while (lineEnd < size && text[lineEnd] != '\r' && text[lineEnd] != '\n') ++lineEnd;
    size_t nameEnd = pos;
    while (nameEnd < lineEnd && text[nameEnd] != ' ') ++nameEnd;
    if (nameEnd > pos) {
      size_t valueStart = nameEnd < lineEnd ? nameEnd + 1 : lineEnd;
      size_t valueEnd = valueStart;
      while (valueEnd < lineEnd && text[valueEnd] != ' ') ++valueEnd;
      frames.push_back({std::string(text + pos, nameEnd - pos),
                        ParseImageListFloat(text + valueStart, valueEnd - valueStart)});
    }
    pos = lineEnd;
    if (pos < size && text[pos] == '\r') ++pos;
    if (pos < size && text[pos] == '\n') ++pos;
  }
  return frames;
}

std::vector<ImageListFrame> ParseImageListTokens(const char* text, size_t size) {
  std::vector<ImageListFrame> frames;
  size_t pos = 0;
  bool wantName = true;
  while (pos < size) {
    while (pos < size && IsBlank(text[pos])) ++pos;
    size_t end = pos;
    while (end < size && !IsBlank(text[end])) ++end;
    if (end == pos) break;
    if (wantName) {
      frames.push_back({std::string(text + pos, end - pos), 0.f});
    } else {
      frames.back().duration = ParseImageListFloat(text + pos, end - pos);
    }
    wantName = !wantName;
    pos = end;
  }
  return frames;
}

float ImageListCycleLength(const std::vector<float>& durations) {
  float total = 0.f;
  for (float d : durations) total += d;
  return total;
}

float AdvanceImageListTime(float time, float seconds, float cycleLength) {
  time += seconds;
  // A zero, negative or non-finite cycle would never bring the time back
  // (subtracting it forever); such a list simply stays on its clock.
  if (!(cycleLength > 0.f) || !std::isfinite(cycleLength) || !std::isfinite(time)) {
    return std::isfinite(time) ? time : 0.f;
  }
  if (time > cycleLength) {
    // Same result as subtracting the cycle while the time exceeds it, without
    // a loop that a long pause or a tiny cycle would make endless.
    time = std::fmod(time, cycleLength);
    if (time == 0.f) time = cycleLength;
  }
  return time;
}

int ImageListFrameAt(const std::vector<float>& durations, float time) {
  if (durations.empty()) return -1;
  float end = 0.f;
  for (size_t i = 0; i < durations.size(); ++i) {
    end += durations[i];
    if (end > time) return int(i);
  }
  return int(durations.size()) - 1;
}
