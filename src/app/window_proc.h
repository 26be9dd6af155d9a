// The saver window procedure's decision table, free of side effects so that it
// is tested case by case: given the run state and one message it updates the
// counters it owns and says what the application must do.
#pragma once

#include <cstdint>

#include "app/saver_mode.h"
#include "platform/window_messages.h"

constexpr uintptr_t kFrameTimerId = 7;
constexpr int kMouseMoveAllowance = 65;  // the 66th mouse move ends the saver

struct WindowProcState {
  SaverMode mode = SaverMode::kFullScreen;
  bool exitOnMouseMove = true;
  bool passwordVerifierLoaded = false;  // never on this platform
  int mouseMoveCountdown = kMouseMoveAllowance;
  int frameCounter = 0;
  int framesPerSecond = 0;
};

enum class WindowAction {
  kPassOn,         // hand the message to the default window procedure
  kReturn0,
  kReturn1,
  kEnd,            // EndSaver(), then return 1
  kQuit,           // quit flag = true, return 1
  kLoadPreview,    // load the preview picture from the pack, then pass on
  kPaintPreview,   // paint the preview picture over the client area, return 0
};

WindowAction DecideWindowMessage(WindowProcState& state, uint32_t message, uintptr_t wParam);
