// A headless OpenGL 3.3 core context for tools and tests that only need the
// GLSL compiler (SDL's offscreen driver, EGL, no display), and GLSL program
// building on it. Depends on SDL2 and the GL library.
#pragma once

#include <string>

class HeadlessGlContext {
 public:
  HeadlessGlContext() = default;
  HeadlessGlContext(const HeadlessGlContext&) = delete;
  HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;
  ~HeadlessGlContext();

  // Makes the context current on a hidden 16 x 16 window. Uses the offscreen
  // video driver unless SDL_VIDEODRIVER names another. False with a reason.
  bool Create(std::string* error);
  bool IsCurrent() const { return context_ != nullptr; }

 private:
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  bool sdlStarted_ = false;
};

struct GlslBuildResult {
  bool ok = false;
  std::string stage;  // "vertex", "fragment" or "link": where it failed
  std::string log;    // the driver's message
};

// Compiles both programs and links them on the current context, then deletes
// everything again. Needs a current 3.3 core context.
GlslBuildResult BuildGlslProgram(const std::string& vertexText, const std::string& fragmentText);
