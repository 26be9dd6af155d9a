// Image lists (".ifl"): the frames of an animated texture with their
// durations, parsed from memory in the pack's line form or the disk's token
// form, and the timing rules that pick the frame to show. No dependencies
// beyond the C++ library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ImageListFrame {
  std::string file;      // frame image, relative to the list's folder
  float duration = 0.f;  // seconds
};

// The pack form: one frame per line (CR LF, a lone CR or LF also ends a line),
// the file name up to the first space, then the duration up to the next space
// or line end. Lines without a file name are skipped; a missing or unreadable
// duration reads as 0.
std::vector<ImageListFrame> ParseImageListLines(const char* text, size_t size);

// The disk form: whitespace-separated tokens alternating file name and
// duration; a last name without its duration gets 0.
std::vector<ImageListFrame> ParseImageListTokens(const char* text, size_t size);

// Decimal number at the start of text (optional blanks and sign, digits,
// fraction, exponent) read the same in every locale; 0 when there is none.
float ParseImageListFloat(const char* text, size_t size);

// The length of one cycle: the sum of the durations.
float ImageListCycleLength(const std::vector<float>& durations);

// Adds seconds to time and, when the cycle length is positive, takes whole
// cycles off while the time exceeds it (a time equal to the length stays).
float AdvanceImageListTime(float time, float seconds, float cycleLength);

// The frame shown at time: the first whose accumulated end is greater than
// the time; the last one when none is (a time equal to the cycle length);
// -1 for an empty list.
int ImageListFrameAt(const std::vector<float>& durations, float time);
