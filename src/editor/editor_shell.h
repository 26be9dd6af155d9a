// The editor's shell (ketra3d-editor): a resizable window with the render
// device, the scene over services that read the working folder's Data tree,
// the GUI with the editor's panels, and the frame loop that polls input,
// moves the editor's camera, calls the editor's three per-frame entry
// points, updates and draws the scene with the editor's aids, and the GUI.
// Honours the saver's test hooks (KETRA3D_FRAMES, KETRA3D_SCREENSHOT,
// KETRA3D_NOVSYNC, KETRA3D_FIXED_STEP, KETRA3D_STATS) and
//   KETRA3D_EDITOR_DATA=DIR   the folder holding the editor's Data/Editor and
//                             Data/GUI (the build's staged folder by default)
//   KETRA3D_EDITOR_SIZE=WxH   the window's first size (1280x800; read by main)
//   KETRA3D_EDITOR_LAYOUT=1   print "widget NAME X Y W H" (window pixels) for
//                             every visible named control once the panels are up
//   KETRA3D_EDITOR_TRACE=1    print what changes, for tests driving the window:
//                             "node NAME TYPE X Y" (where each object shows, once,
//                             before "ready"), "selected NAME", "objects N",
//                             "playing 0|1", "file PATH", "event NAME CODE",
//                             "position NAME X Y Z" (of the selection) and
//                             "gizmo X Y HX HY" (its centre and a point of its
//                             x handle, window pixels)
#pragma once

#include <string>

#include "scene/viewpoint.h"

struct InputState;
class GuiManager;

struct EditorShellOptions {
  std::string scenePath;  // loaded at start when not empty
  std::string dataRoot;   // the editor's own files (Data/Editor, Data/GUI)
  int width = 1280, height = 800;
};

// The editor's windows from root's Data/Editor (control panel, node editor,
// the three transform dialogs), the control panel and node editor shown.
// Every file is tried; false when one failed, with each failure in errors
// and each warning in warnings as "FILE: text" lines.
bool LoadEditorWindows(GuiManager& gui, const std::string& root, std::string& errors, std::string& warnings);

// Runs the editor until the user quits (or the frame count of the test hooks
// is reached); the process's exit status.
int RunEditorShell(const EditorShellOptions& options);

// The editor's camera, moved by the user while not playing (see README):
// right button held and dragged turns the view, middle button dragged (or
// right with Shift) slides it, the wheel moves along the view; arrow keys
// move and strafe, Page Up and Page Down rise and sink (only while no widget
// holds the keyboard: keysFree). Speeds per second; Shift makes them faster.
struct NavigationSpeeds {
  float turnDegreesPerPixel = 0.25f;
  float slidePerPixel = 0.02f;
  float wheelPerNotch = 1.0f;  // units along the view per 120 wheel units
  float keysPerSecond = 8.0f;
};
// Applies one frame's navigation to the view; false when nothing moved.
bool NavigateView(Viewpoint& view, const InputState& input, int relX, int relY, float seconds, bool pointerOverGui,
                  bool keysFree, const NavigationSpeeds& speeds = NavigationSpeeds());
