// The editor's shell: window, device, services, scene, GUI with the editor's
// panels, and the frame loop around the SceneEditor's three entry points.
#include "editor/editor_shell.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/saver_app.h"
#include "app/test_hooks.h"
#include "editor/cube_capture.h"
#include "editor/editor_export_hook.h"
#include "editor/editor_overlays.h"
#include "editor/scene_editor.h"
#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "gui/gui_panel_controls.h"
#include "log/log.h"
#include "nodes/all_types.h"
#include "platform/image_io.h"
#include "platform/input_devices.h"
#include "platform/window_system.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"
#include "sound/sound_system.h"

namespace {

// 605–607 switch between these two FOVs whenever playing starts or stops.
constexpr float kEditorFov = 75.0f;  // the editor's view; a played scene's cameras set their own
constexpr float kPlayFov = 45.0f;    // what the saver starts a scene with
constexpr uint32_t kBackground = 0xFF202830;
constexpr uint8_t kKeyPageUp = 201, kKeyPageDown = 209;

// The window procedure has no context pointer, so close requests reach the frame loop through this
// flag.
bool quitAsked = false;

intptr_t EditorWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // These requests only raise the flag and return 0 without default processing; the loop then
  // ends, and RunEditorShell cleans up and returns.
  if (message == kMsgClose || message == kMsgDestroy || (message == kMsgSysCommand && wParam == kScClose)) {
    quitAsked = true;
    return 0;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

// Only a value starting with '1' counts; an unset variable, an empty one or "0" reads as false.
bool EnvironmentFlag(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] == '1';
}

void ViewFromViewpoint(RenderDevice& device, const Viewpoint& v) {
  float d[3];
  ViewDirection(v, d);
  Float3 eye{v.xc, v.yc, v.zc};
  // The target is one unit along the view direction from the eye, with world +y as up.
  device.LookAt(eye, {eye.x + d[0], eye.y + d[1], eye.z + d[2]}, {0, 1, 0});
}

// Every visible named control in window pixels (the GUI lays out 1024 x 768
// units over the whole window).
void PrintLayout(const Widget& w, float sx, float sy) {
  // A hidden widget hides its whole subtree. An unnamed visible widget prints nothing but is still
  // walked into.
  if (!w.IsVisible()) return;
  if (w.GetName()[0] != '\0') {
    GuiRect r = w.AbsoluteRect();
    // The scale factors turn GUI units into pixels: in a 1280 × 800 window sx = 1.25, so a control
    // at x1 = 100 prints x = 125.
    std::printf("widget %s %d %d %d %d\n", w.GetName(), int(r.x1 * sx), int(r.y1 * sy), int((r.x2 - r.x1) * sx),
                int((r.y2 - r.y1) * sy));
  }
  for (int i = 0; i < w.GetChildCount(); ++i) PrintLayout(*w.ChildAt(i), sx, sy);
}

// What the trace reports when it changes.
struct TraceState {
  // These start values match no real state, so the first Trace prints "selected", "objects" and
  // "playing" even when nothing is selected.
  const SceneNode* selected = reinterpret_cast<const SceneNode*>(1);
  std::string selectedName;
  int objects = -1;
  int playing = -1;
  std::string file;
  std::string position, gizmo;
};

// Where a world point shows in the window, in pixels; false behind the eye.
bool WindowPixel(const RenderDevice& device, WindowHandle window, Float3 p, int& x, int& y) {
  // Row vectors: the point times view times projection. cx, cy and w are the clip x, y and w.
  Float4x4 m = MatrixMultiply(device.GetView(), device.GetProjection());
  float cx = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  float cy = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
  int width = 0, height = 0;
  // A w of 0.01 or less puts the point on or behind the eye plane. A missing client size also
  // fails.
  if (w <= 0.01f || !GetClientSize(window, width, height)) return false;
  // Clip space to pixels, with y flipped: a point at the view centre in 1280 × 800 gives (640,
  // 400).
  x = int((cx / w + 1) * 0.5f * float(width)), y = int((1 - cy / w) * 0.5f * float(height));
  return x >= 0 && y >= 0 && x < width && y < height;
}

// "node NAME TYPE X Y" for every object whose position shows in the window.
void TraceNodes(Scene& scene, WindowHandle window) {
  // The current view and projection are used, so the caller must set the view first (see 561).
  for (int i = 0; i < scene.ObjectCount(); ++i) {
    const SceneNode* node = scene.ObjectAt(i);
    int x, y;
    if (WindowPixel(scene.Services().device, window, {node->position[0], node->position[1], node->position[2]}, x, y))
      std::printf("node %s %s %d %d\n", node->GetName(), node->GetTypeInfo().TypeName(), x, y);
  }
}

void Trace(TraceState& t, SceneEditor& editor, WindowHandle window) {
  Scene& scene = editor.GetScene();
  if (const SceneNode* node = scene.selectedNode) {
    char text[400];
    std::snprintf(text, sizeof(text), "position %s %.3f %.3f %.3f", node->GetName(), node->position[0],
                  node->position[1], node->position[2]);
    // A line is printed only when its text differs from the last one, so still frames print
    // nothing.
    if (t.position != text) std::printf("%s\n", (t.position = text).c_str());
    // The gizmo's centre and a point on its x handle, to drag it by.
    const TransformGizmo& g = editor.Gizmo();
    int ox, oy, hx, hy;
    // Both the centre and the point 0.75 × size along +x must land in the window; otherwise no
    // gizmo line is printed.
    if (g.enabled && WindowPixel(scene.Services().device, window, {g.position[0], g.position[1], g.position[2]}, ox, oy) &&
        WindowPixel(scene.Services().device, window, {g.position[0] + g.size * 0.75f, g.position[1], g.position[2]}, hx, hy)) {
      std::snprintf(text, sizeof(text), "gizmo %d %d %d %d", ox, oy, hx, hy);
      if (t.gizmo != text) std::printf("%s\n", (t.gizmo = text).c_str());
    }
  }
  const char* name = scene.selectedNode != nullptr ? scene.selectedNode->GetName() : "";
  // Comparing the name as well as the pointer makes renaming the selected node print again.
  if (scene.selectedNode != t.selected || t.selectedName != name) {
    t.selected = scene.selectedNode, t.selectedName = name;
    std::printf("selected %s\n", scene.selectedNode != nullptr ? name : "(none)");
  }
  if (scene.ObjectCount() != t.objects) std::printf("objects %d\n", t.objects = scene.ObjectCount());
  if (int(scene.IsPlaying()) != t.playing) std::printf("playing %d\n", t.playing = int(scene.IsPlaying()));
  if (editor.CurrentFile() != t.file) std::printf("file %s\n", (t.file = editor.CurrentFile()).c_str());
  // Flushing after each call lets a test reading a pipe see the lines at the end of each frame.
  std::fflush(stdout);
}

}  // namespace

bool NavigateView(Viewpoint& view, const InputState& input, int relX, int relY, float seconds, bool pointerOverGui,
                  bool keysFree, const NavigationSpeeds& speeds) {
  // Shift triples the wheel and key speeds only; turning and sliding do not use it.
  const float fast = input.ShiftHeld() ? 3.0f : 1.0f;
  float d[3];
  ViewDirection(view, d);
  const float a = view.alpha * kDegreesToRadians;
  // right is horizontal and depends only on the yaw alpha; up is direction × right, so a slide
  // follows the view's tilt.
  Float3 direction{d[0], d[1], d[2]}, right{std::sin(a), 0, -std::cos(a)};
  Float3 up = Cross(direction, right);
  Float3 move{0, 0, 0};
  bool turned = false;
  if (!pointerOverGui) {
    bool rightButton = input.buttons[1], middleButton = input.buttons[2];
    // With Shift held, the right button slides instead of turning.
    bool slide = middleButton || (rightButton && input.ShiftHeld());
    if (rightButton && !slide && (relX != 0 || relY != 0)) {
      view.alpha -= float(relX) * speeds.turnDegreesPerPixel;
      view.betta -= float(relY) * speeds.turnDegreesPerPixel;
      // Pitch is clamped to ±89 degrees, so the view never points straight along the world up that
      // LookAt uses.
      view.betta = std::fmax(-89.0f, std::fmin(89.0f, view.betta));
      turned = true;
    }
    // The world follows the pointer: dragging right takes the eye left.
    if (slide) move = move - right * (float(relX) * speeds.slidePerPixel) + up * (float(relY) * speeds.slidePerPixel);
    // One notch is 120 wheel units. With wheel = -240 and Shift held, the eye moves -240/120 × 1.0
    // × 3 = -6 units along the view.
    if (input.wheel != 0) move = move + direction * (input.wheel / 120.0f * speeds.wheelPerNotch * fast);
  }
  if (keysFree) {
    // At 8 units per second and a 0.016 s frame, a key moves 0.128 units, or 0.384 with Shift.
    float step = speeds.keysPerSecond * seconds * fast;
    if (input.held[kKeyUp]) move = move + direction * step;
    if (input.held[kKeyDown]) move = move - direction * step;
    if (input.held[kKeyRight]) move = move + right * step;
    if (input.held[kKeyLeft]) move = move - right * step;
    // Page Up and Page Down move along world y, not the view's up.
    if (input.held[kKeyPageUp]) move.y += step;
    if (input.held[kKeyPageDown]) move.y -= step;
  }
  // A pure turn changes no position but still reports true.
  if (move.x == 0 && move.y == 0 && move.z == 0) return turned;
  view.xc += move.x, view.yc += move.y, view.zc += move.z;
  return true;
}

bool LoadEditorWindows(GuiManager& gui, const std::string& root, std::string& errors, std::string& warnings) {
  bool ok = true;
  // Every file is loaded even after one fails; ok ends false if any did.
  for (const char* file : {"Data\\Editor\\ControlPanel.txt", "Data\\Editor\\NodeEditor.txt", "Data\\Editor\\NodeMove.txt",
                           "Data\\Editor\\NodeRotate.txt", "Data\\Editor\\NodeScale.txt"}) {
    GuiDescriptionResult result = LoadWindowFile(gui, GuiDataPath(root, file));
    for (const std::string& warning : result.warnings) warnings += "ketra3d-editor: " + std::string(file) + ": " + warning + "\n";
    if (!result.ok) errors += "ketra3d-editor: " + std::string(file) + ": " + result.error + "\n";
    ok = ok && result.ok;
  }
  // Both windows are shown whatever the load result was.
  gui.Show("IDD_ControlPanel", true);
  gui.Show("IDD_NODEED", true);
  return ok;
}

int RunEditorShell(const EditorShellOptions& options) {
  // The saver's warning boxes stay silent in the editor; the export's report,
  // asked for with a button, shows unless the run asked for no boxes.
  ShowExportReports(std::getenv("KETRA3D_NO_MESSAGE_BOX") == nullptr);
  setenv("KETRA3D_NO_MESSAGE_BOX", "1", 0);
  TestHooks hooks = TestHooks::FromEnvironment();
  const bool trace = EnvironmentFlag("KETRA3D_EDITOR_TRACE");
  InstallStopSignalHandlers();
  if (!VideoInit()) {
    std::fprintf(stderr, "ketra3d-editor: no video (is DISPLAY set?)\n");
    return 1;
  }
  WindowDesc desc;
  desc.style = WindowStyle::kTestWindow;
  desc.title = "Ketra 3D Scene Editor";
  desc.width = options.width, desc.height = options.height;
  desc.forDevice = true;
  desc.resizable = true;
  WindowHandle window = CreateAppWindow(desc, &EditorWindowProc);
  if (window == kNoWindow) {
    std::fprintf(stderr, "ketra3d-editor: cannot open a window\n");
    return 1;
  }
  // The back buffer keeps the first size; a resized window shows it stretched.
  RenderDevice device;
  DisplayFacts facts;
  facts.description = "editor";
  // Only one mode is offered: the window's first size at 32 bits.
  facts.modes = {{uint32_t(options.width), uint32_t(options.height), 32}};
  device.EnumerateAdapters({facts});
  device.SetDisplayMode(uint32_t(options.width), uint32_t(options.height), 32, 0);
  device.SetWaitForVerticalRetrace(!hooks.RunsUncapped());
  // Any nonzero result from CreateDevice ends the run with status 1.
  if (device.CreateDevice(window) != 0) {
    std::fprintf(stderr, "ketra3d-editor: cannot create the render device\n");
    return 1;
  }

  // The scene's files come from the working folder (its Data tree).
  SceneServices services(device, &TheLog());
  services.textures.Initialize(device.BackBufferFormat, reinterpret_cast<void*>(uintptr_t(window)));
  services.geometry.Initialize(window);
  services.effects.LoadAll();
  services.meshes.Initialize(reinterpret_cast<void*>(uintptr_t(window)));
  services.post.Initialize();
  TheSoundSystem().Init();
  SetSceneRenderDefaults(device);
  // Near plane 0.05, far plane 300. The same planes are used again at 607.
  device.SetPerspective(kEditorFov, 0.05f, 300.0f);

  Scene scene{ProgramTypes(), services};
  scene.Initialise();

  GuiManager gui(&device, &services.textures);
  // An empty dataRoot means the current folder.
  const std::string root = options.dataRoot.empty() ? std::string(".") : options.dataRoot;
  services.editorDataRoot = root + "/";  // the terrain's brushes lie beside the GUI files
  // A missing skin is only reported; the editor goes on.
  if (!gui.Init((root + "/Data/GUI/skin.xml").c_str(), (root + "/").c_str()))
    std::fprintf(stderr, "ketra3d-editor: cannot read the skin under %s/Data/GUI\n", root.c_str());
  std::string errors, warnings;
  // The result is not checked: failures and warnings only reach stderr.
  LoadEditorWindows(gui, root, errors, warnings);
  std::fputs((warnings + errors).c_str(), stderr);

  // The type panels reach their controls and dialogs through the scene's services.
  GuiPanelControls panelControls(gui);
  // This points at a local object; it is set back to null at 649 before that object goes away.
  services.panels = &panelControls;

  SceneEditor editor(scene, gui);
  EditorLayout layout;
  layout.panelWidth = 1024;  // a windowed device: the GUI's own width
  layout.screenHeight = 768;
  layout.dataRoot = root;
  editor.Initialise(layout);
  AttachEditorOverlays(editor);
  // The callback holds the scene by reference. editor is declared after scene, so it is destroyed
  // first.
  editor.captureCubeMap = [&scene] {
    std::string error;
    if (CaptureCubeMap(scene, "cubemap.dds", &error))
      std::printf("cube map written to cubemap.dds\n");
    else
      std::fprintf(stderr, "ketra3d-editor: cube map: %s\n", error.c_str());
    std::fflush(stdout);
  };

  // Without a scene: a little above and behind the origin, looking at it.
  Viewpoint& view = scene.View();
  // The default camera sits at (0, 5, -12) with yaw 90 and pitch -20 degrees. A loaded scene may
  // replace it.
  view.xc = 0, view.yc = 5, view.zc = -12, view.alpha = 90, view.betta = -20;
  double loadSeconds = 0;
  if (!options.scenePath.empty()) {
    auto start = std::chrono::steady_clock::now();
    int result = editor.LoadSceneFile(options.scenePath.c_str());
    // The load time is only printed when the stats hook is on (645).
    loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A failed load is reported and the editor runs on.
    if (result != kSceneLoaded) std::fprintf(stderr, "ketra3d-editor: cannot load %s\n", options.scenePath.c_str());
  }
  if (EnvironmentFlag("KETRA3D_EDITOR_LAYOUT")) {
    PrintLayout(gui, float(options.width) / 1024.0f, float(options.height) / 768.0f);
    std::fflush(stdout);
  }

  InputDevices input;
  input.Init(window, false);
  InputState state;
  FrameStats stats;
  TraceState traced;
  // The view is set before TraceNodes so the node positions are projected with the starting
  // camera, and all of it comes before "ready".
  if (trace) {
    Trace(traced, editor, window);
    ViewFromViewpoint(device, scene.View());
    TraceNodes(scene, window);
    std::printf("ready\n");
    std::fflush(stdout);
  }
  bool wasPlaying = false;
  // The -1 start values make the first frame count as a mouse event.
  int lastPointerX = -1, lastPointerY = -1;
  bool lastButtons[3] = {false, false, false};
  uint32_t lastTime = TimeGetTime();
  long frames = 0;
  while (!quitAsked && !editor.quitRequested) {
    WindowMsg msg;
    // All pending messages are handled before the frame, and a quit message ends the loop at 577.
    while (PeekAppMessage(msg)) {
      if (msg.message == kMsgQuit) quitAsked = true;
      DispatchAppMessage(msg);
    }
    if (quitAsked) break;
    uint32_t now = TimeGetTime();
    // A fixed step from the hooks overrides real time. The unsigned subtraction stays correct
    // across a wrap of TimeGetTime.
    float seconds = hooks.fixedStepMs > 0 ? hooks.fixedStepMs * 0.001f : float(now - lastTime) * 0.001f;
    lastTime = now;

    input.Poll(state);
    const int relX = int(input.MouseX()), relY = int(input.MouseY());
    const bool playing = scene.IsPlaying();
    // While playing the scene fills the window: no panels.
    gui.Update(state, !playing, now);
    if (!playing) gui.UpdateKeys(state);
    if (trace && gui.EventCode() != 0) std::printf("event %s %d\n", gui.EventName(), gui.EventCode());
    // Quit leaves the loop at once, so this frame is neither updated nor drawn.
    if (!playing && (gui.IsEvent("IDCP_Quit", 2) || gui.IsEvent("IDCP_Quit", 5))) break;
    // Only mouse events reach the editor's mouse: the selection takes the
    // gizmo's place at each, which must not hold back a node that moves by
    // itself (a path, an attachment) while the mouse rests.
    const bool mouseEvent = relX != 0 || relY != 0 || state.wheel != 0 || state.pointerPixelX != lastPointerX ||
                            state.pointerPixelY != lastPointerY || state.buttons[0] != lastButtons[0] ||
                            state.buttons[1] != lastButtons[1] || state.buttons[2] != lastButtons[2];
    // These are stored only after the comparison above, so the next frame compares against this
    // one.
    lastPointerX = state.pointerPixelX, lastPointerY = state.pointerPixelY;
    for (int b = 0; b < 3; ++b) lastButtons[b] = state.buttons[b];
    if (mouseEvent) editor.HandleEditorMouse(state, relX, relY);
    // The keys and panels are handled every frame, mouse event or not.
    editor.HandleEditorKeys(state);
    editor.HandlePanelEvents();
    // The view is navigated only when the scene was not playing at the frame's start and still is
    // not, so a frame that starts or stops play does not move the camera.
    if (!playing && !scene.IsPlaying()) {
      bool overGui = gui.IsPointOverGui(gui.PointerX(), gui.PointerY());
      NavigateView(scene.View(), state, relX, relY, seconds, overGui, Gui().focused == nullptr);
    }
    if (scene.IsPlaying() != wasPlaying) {
      wasPlaying = scene.IsPlaying();
      device.SetPerspective(wasPlaying ? kPlayFov : kEditorFov, 0.05f, 300.0f);
    }

    stats.AddSceneSeconds(seconds);
    services.textures.Update(seconds);
    // The scene updates after input and navigation, so 614 uses this frame's view.
    scene.Update(seconds);
    TheSoundSystem().Update();
    ViewFromViewpoint(device, scene.View());

    // Each frame clears colour to the background and depth to 1.0.
    device.Clear(0, nullptr, kClearTarget | kClearZBuffer, kBackground, 1.0f, 0);
    device.BeginScene();
    device.SetRenderState(kRsLighting, 0);
    device.SetRenderState(kRsAlphaBlendEnable, 0);
    device.SetRenderState(kRsZEnable, 1);
    device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    device.SetRenderState(kRsDestBlend, kBlendOne);
    device.SetRenderState(kRsAlphaRef, 5);
    scene.Render(true);
    // The GUI draws after the scene so the panels cover it, and it is not drawn while playing.
    if (!scene.IsPlaying()) gui.Draw();
    device.EndScene();
    device.Present();
    stats.RecordPresent();
    // Trace runs after Present, so what it prints matches the frame on screen.
    if (trace) Trace(traced, editor, window);
    ++frames;
    // The frame limit from the hooks ends the loop after that many frames; 0 means no limit.
    if (hooks.frames > 0 && frames >= hooks.frames) break;
  }

  int status = 0;
  if (!hooks.screenshot.empty()) {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    // Either a failed read or a failed write gives exit status 1.
    if (!device.Device()->ReadPresentedFrame(pixels, w, h) || !WritePng(hooks.screenshot, pixels.data(), int(w), int(h))) {
      std::fprintf(stderr, "ketra3d-editor: cannot write %s\n", hooks.screenshot.c_str());
      status = 1;
    }
  }
  if (hooks.stats) {
    stats.Print(stdout);
    std::printf("scene_load_seconds: %.3f\n", loadSeconds);
  }
  std::fflush(stdout);
  // The scene is cleared while the services it uses still hold their resources; the panel pointer
  // is dropped before panelControls goes out of scope.
  scene.Clear();
  services.panels = nullptr;
  services.post.Release();
  services.textures.ReleaseAll();
  TheSoundSystem().Free();
  return status;
}
