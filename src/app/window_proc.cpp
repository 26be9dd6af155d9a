// The window procedure's decision table (see window_proc.h).
#include "app/window_proc.h"

WindowAction DecideWindowMessage(WindowProcState& state, uint32_t message, uintptr_t wParam) {
  const bool preview = state.mode == SaverMode::kPreview;
  const bool test = state.mode == SaverMode::kTest;
  const bool fullScreen = state.mode == SaverMode::kFullScreen;
  if (state.mode == SaverMode::kHostedWindow) {
    // The host owns input, activation, the cursor and the power of the
    // display, and ends the saver with a stop signal; the window going away
    // (or a close) ends it too.
    if (message == kMsgDestroy || message == kMsgClose) return WindowAction::kQuit;
    if (message == kMsgTimer && wParam == kFrameTimerId) {
      state.framesPerSecond = state.frameCounter;
      state.frameCounter = 0;
    }
    return WindowAction::kPassOn;
  }
  switch (message) {
    case kMsgCreate:
      return preview ? WindowAction::kLoadPreview : WindowAction::kPassOn;
    case kMsgDestroy:
    case kMsgClose:
      return WindowAction::kQuit;
    case kMsgPaint:
      return preview ? WindowAction::kPaintPreview : WindowAction::kPassOn;
    case kMsgActivateApp:
      if (wParam != 0) return WindowAction::kPassOn;
      return test ? WindowAction::kPassOn : WindowAction::kEnd;
    case kMsgSetCursor:
      return fullScreen ? WindowAction::kReturn1 : WindowAction::kPassOn;
    case kMsgKeyDown:
    case kMsgLButtonDown:
    case kMsgRButtonDown:
    case kMsgMButtonDown:
      // Keys and buttons wake the saver, except in the test window where only
      // the space bar (and a button message carrying 0x20) does.
      if (wParam == kVkSpace) return WindowAction::kEnd;
      return test ? WindowAction::kPassOn : WindowAction::kEnd;
    case kMsgSysCommand:
      if (fullScreen && (wParam == kScClose || wParam == kScNextWindow || wParam == kScPrevWindow ||
                         wParam == kScScreenSave))
        return WindowAction::kEnd;
      return WindowAction::kPassOn;
    case kMsgTimer:
      if (wParam != kFrameTimerId) return WindowAction::kPassOn;
      state.framesPerSecond = state.frameCounter;
      state.frameCounter = 0;
      return WindowAction::kPassOn;
    case kMsgMouseMove:
      if (preview || !state.exitOnMouseMove) return WindowAction::kPassOn;
      --state.mouseMoveCountdown;
      return state.mouseMoveCountdown < 0 ? WindowAction::kEnd : WindowAction::kPassOn;
    case kMsgPowerBroadcast:
      if (wParam == kPbtApmSuspend && !state.passwordVerifierLoaded) return WindowAction::kEnd;
      return WindowAction::kPassOn;
    default:
      return WindowAction::kPassOn;
  }
}
