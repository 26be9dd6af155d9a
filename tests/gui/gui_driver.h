// Drives a GuiManager as a person would, without a display: one InputState
// per frame, the pointer given in layout units (1024 x 768), the clock
// advanced by a fixed step, and a fake clipboard. For the toolkit's tests.
#pragma once

#include <cstring>
#include <string>

#include "gui/gui_manager.h"
#include "platform/input_devices.h"

inline std::string& FakeClipboard() {
  static std::string text;
  return text;
}

struct GuiDriver {
  explicit GuiDriver(GuiManager& m) : gui(m) {
    Gui().getClipboard = [](char* out, int size) {
      if (FakeClipboard().empty()) return false;
      std::strncpy(out, FakeClipboard().c_str(), size_t(size - 1));
      out[size - 1] = '\0';
      return true;
    };
    Gui().setClipboard = [](const char* text) { FakeClipboard() = text; };
  }

  GuiManager& gui;
  InputState input;
  uint32_t timeMs = 10000;
  uint32_t stepMs = 40;

  // One frame: Update then the keys, with this frame's presses then cleared.
  void Frame() {
    timeMs += stepMs;
    gui.Update(input, true, timeMs);
    gui.UpdateKeys(input);
    input.ClearPresses();
    input.wheel = 0;
  }
  void MoveTo(float x, float y) {
    input.pointerX = x / 1024.f, input.pointerY = y / 768.f;
    input.pointerPixelX = int(x), input.pointerPixelY = int(y);
  }
  void Move(float x, float y) {
    MoveTo(x, y);
    Frame();
  }
  void Press(float x, float y) {
    MoveTo(x, y);
    input.buttons[0] = true;
    Frame();
  }
  void Release() {
    input.buttons[0] = false;
    Frame();
  }
  // Press in one frame, release in the next.
  void Click(float x, float y) {
    Press(x, y);
    Release();
  }
  void Key(uint8_t scanCode) {
    input.Press(scanCode);
    Frame();
    input.held[scanCode] = false;
  }
  void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      for (int code = 1; code < 256; ++code) {
        bool shifted = CharacterOfKey(uint8_t(code), false) != *c;
        if (CharacterOfKey(uint8_t(code), shifted) == static_cast<unsigned char>(*c)) {
          input.held[kKeyLeftShift] = shifted;
          Key(uint8_t(code));
          input.held[kKeyLeftShift] = false;
          break;
        }
      }
    }
  }
  void Wheel(float notches) {
    input.wheel = notches * 120.f;
    Frame();
  }
};
