// The editor's shortcut keys (the keyboard's scan codes, as InputState
// reports them), the test of a press made with the left Ctrl key, the only
// Ctrl the editor's shortcuts count, and the keys the selection gets.
#pragma once

#include "platform/input_devices.h"  // InputState, returned by value

enum EditorKey : int {
  kEditorKeyEscape = 1,
  kEditorKeyQ = 16,
  kEditorKeyW = 17,
  kEditorKeyE = 18,
  kEditorKeyY = 21,
  kEditorKeyO = 24,
  kEditorKeyP = 25,
  kEditorKeyS = 31,
  kEditorKeyJ = 36,
  kEditorKeyL = 38,
  kEditorKeyZ = 44,
  kEditorKeyF1 = 59,
  kEditorKeyF10 = 68,
  kEditorKeyF11 = 87,
};

// A press of key this frame while the left Ctrl key was down.
bool PressedWithLeftCtrl(const InputState& input, int key);
// A press of key this frame.
bool Pressed(const InputState& input, int key);
// The keys the selected node or modifier gets: this frame's input without
// the presses made with the left Ctrl, which are the editor's shortcuts.
InputState KeysForSelection(const InputState& input);
