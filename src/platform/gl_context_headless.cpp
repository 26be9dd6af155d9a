// Headless GL context through SDL's offscreen driver, and a GLSL compile and
// link check that loads the few GL 2.0 entry points it needs through SDL.
#include "platform/gl_context_headless.h"

#include <SDL2/SDL.h>
#include <GL/glcorearb.h>  // Required for: GL types and the PFNGL...PROC pointer types

#include <cstdlib>
#include <vector>

namespace {

// GL entry points are fetched through SDL while a context is current, and are used only with that
// context.
struct GlFunctions {
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;

  bool Load() {
    auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    CreateShader = reinterpret_cast<PFNGLCREATESHADERPROC>(get("glCreateShader"));
    ShaderSource = reinterpret_cast<PFNGLSHADERSOURCEPROC>(get("glShaderSource"));
    CompileShader = reinterpret_cast<PFNGLCOMPILESHADERPROC>(get("glCompileShader"));
    GetShaderiv = reinterpret_cast<PFNGLGETSHADERIVPROC>(get("glGetShaderiv"));
    GetShaderInfoLog = reinterpret_cast<PFNGLGETSHADERINFOLOGPROC>(get("glGetShaderInfoLog"));
    DeleteShader = reinterpret_cast<PFNGLDELETESHADERPROC>(get("glDeleteShader"));
    CreateProgram = reinterpret_cast<PFNGLCREATEPROGRAMPROC>(get("glCreateProgram"));
    AttachShader = reinterpret_cast<PFNGLATTACHSHADERPROC>(get("glAttachShader"));
    LinkProgram = reinterpret_cast<PFNGLLINKPROGRAMPROC>(get("glLinkProgram"));
    GetProgramiv = reinterpret_cast<PFNGLGETPROGRAMIVPROC>(get("glGetProgramiv"));
    GetProgramInfoLog = reinterpret_cast<PFNGLGETPROGRAMINFOLOGPROC>(get("glGetProgramInfoLog"));
    DeleteProgram = reinterpret_cast<PFNGLDELETEPROGRAMPROC>(get("glDeleteProgram"));
    // True only when all twelve entry points were found; a single missing one makes the whole set
    // unusable.
    return CreateShader && ShaderSource && CompileShader && GetShaderiv && GetShaderInfoLog && DeleteShader &&
           CreateProgram && AttachShader && LinkProgram && GetProgramiv && GetProgramInfoLog && DeleteProgram;
  }
};

std::string ShaderLog(const GlFunctions& gl, GLuint shader) {
  GLint length = 0;
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating NUL. At least one zeroed byte is kept so that an
  // empty log still reads as "".
  std::vector<char> log(size_t(length > 0 ? length : 1), '\0');
  gl.GetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
  return log.data();
}

// 0 and the log in `log` on failure.
GLuint Compile(const GlFunctions& gl, GLenum type, const std::string& text, std::string& log) {
  GLuint shader = gl.CreateShader(type);
  const char* source = text.c_str();
  // The explicit length makes GL read exactly text.size() bytes of source.
  GLint length = GLint(text.size());
  gl.ShaderSource(shader, 1, &source, &length);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    log = ShaderLog(gl, shader);
    // A failed shader is deleted here, so callers only clean up shaders that compiled.
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

HeadlessGlContext::~HeadlessGlContext() {
  // The context goes before its window, and SDL video is shut last. Each step runs only for what
  // Create got to, so a Create that failed halfway is still cleaned up here.
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool HeadlessGlContext::Create(std::string* error) {
  // A second call keeps the existing context.
  if (context_ != nullptr) return true;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // A driver the caller chose through the environment is left alone. The hint has to be set before
  // the video subsystem starts.
  if (driver == nullptr || *driver == '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  // Set at once so the destructor balances SDL_InitSubSystem even when window or context creation
  // fails.
  sdlStarted_ = true;
  // These attributes are read when the window and context are created, so they must come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  // SDL_WINDOW_OPENGL is required before a GL context can be made on the window. It stays hidden
  // because only the compiler is used.
  SDL_Window* window = SDL_CreateWindow("ketra-gl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    if (error) *error = std::string("cannot create a GL window: ") + SDL_GetError();
    return false;
  }
  // Stored before the context attempt, so the destructor destroys the window even if that attempt
  // fails.
  window_ = window;
  // On success SDL makes the new context current on this thread, which is what BuildGlslProgram
  // checks for.
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    if (error) *error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  context_ = context;
  return true;
}

GlslBuildResult BuildGlslProgram(const std::string& vertexText, const std::string& fragmentText) {
  GlslBuildResult result;
  GlFunctions gl;
  // Without a current context the entry points cannot be used. This case is reported under stage
  // "link" with its own message.
  if (SDL_GL_GetCurrentContext() == nullptr || !gl.Load()) {
    result.stage = "link";
    result.log = "no current OpenGL context";
    return result;
  }
  // Compile writes the driver's message straight into result.log.
  GLuint vertex = Compile(gl, GL_VERTEX_SHADER, vertexText, result.log);
  if (vertex == 0) {
    result.stage = "vertex";
    return result;
  }
  GLuint fragment = Compile(gl, GL_FRAGMENT_SHADER, fragmentText, result.log);
  if (fragment == 0) {
    // The vertex shader already compiled, so it is released here before returning.
    gl.DeleteShader(vertex);
    result.stage = "fragment";
    return result;
  }
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vertex);
  gl.AttachShader(program, fragment);
  gl.LinkProgram(program);
  GLint linked = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // The link log is read the same way as the shader log: the length includes the NUL, and at
    // least one byte is kept.
    std::vector<char> log(size_t(length > 0 ? length : 1), '\0');
    gl.GetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
    result.stage = "link";
    result.log = log.data();
  }
  // The program and both shaders are deleted whether or not linking worked, because only the
  // status and log are wanted.
  gl.DeleteProgram(program);
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  // On success stage and log stay empty.
  result.ok = linked != 0;
  return result;
}
