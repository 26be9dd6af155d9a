// bench_device: draw-call throughput through the render device against the
// same draws issued in raw OpenGL, in one run, reported as a ratio (the
// "ratio" counter of BM_DeviceVsRawGl).
//
// Each iteration draws kDraws small quads, each with its own world matrix
// (the common case of a scene of many small objects), then waits for the GL
// to finish. The device path goes through RenderDevice::SetWorld and
// DrawPrimitive (state caching, generated fixed-function program, uniform
// upload); the raw path computes the same product and calls
// glUniformMatrix4fv and glDrawArrays on a hand-written program. Each path
// has its own context and an off-screen target of the same size. Raw GL is
// used here on purpose: it is the baseline being measured against.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>  // the raw-GL baseline
#include <SDL.h>           // the baseline's own context
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sdl_window_internal.h"
#include "platform/window_system.h"
#include "render/render_device.h"

namespace {

constexpr int kDraws = 2000;
constexpr uint32_t kWidth = 640, kHeight = 480;

struct Vertex {
  float x, y, z;
  uint32_t colour;
};

std::vector<Float4x4> MakeWorlds() {
  std::vector<Float4x4> worlds;
  for (int i = 0; i < kDraws; ++i)
    worlds.push_back(MatrixMultiply(MatrixScaling(0.05f, 0.05f, 0.05f),
                                    MatrixTranslation(-4.0f + (i % 50) * 0.16f, -3.0f + (i / 50) * 0.15f, 10.0f)));
  return worlds;
}

struct DevicePath {
  RenderDevice device;
  GpuVertexBuffer* quad = nullptr;
  std::vector<Float4x4> worlds = MakeWorlds();
  WindowHandle window = kNoWindow;

  bool Start() {
    WindowDesc desc;
    desc.title = "bench device";
    desc.width = kWidth, desc.height = kHeight;
    desc.forDevice = true;
    window = CreateAppWindow(desc, nullptr);
    DisplayFacts facts;
    facts.description = "bench";
    facts.modes = {{kWidth, kHeight, 32}};
    if (window == kNoWindow || device.EnumerateAdapters({facts}) != 0) return false;
    device.SetDisplayMode(kWidth, kHeight, 32, 0);
    device.SetWaitForVerticalRetrace(false);
    if (device.CreateDevice(window) != 0) return false;
    Vertex v[4] = {{-1, -1, 0, 0xFFFF0000}, {-1, 1, 0, 0xFF00FF00}, {1, -1, 0, 0xFF0000FF}, {1, 1, 0, 0xFFFFFFFF}};
    device.CreateVertexBuffer(&quad, 4, sizeof(Vertex), kFvfXyz | kFvfDiffuse);
    device.FillBuffer(quad, v, sizeof(v));
    device.SetRenderState(kRsLighting, 0);
    device.SetRenderState(kRsCullMode, kCullNone);
    device.SetPerspective(45.0f, 0.05f, 300.0f);
    device.LookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    device.SetStream(0, quad, kFvfXyz | kFvfDiffuse, sizeof(Vertex));
    return true;
  }
  void Frame() {
    device.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    for (const Float4x4& world : worlds) {
      device.SetWorld(world);
      device.DrawPrimitive(kPrimTriangleStrip, 0, 2);
    }
    glFinish();
  }
};

const char* kRawVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uWorldViewProj;
out vec4 vColor;
void main() {
  vec4 clip = uWorldViewProj * vec4(aPosition, 1.0);
  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);
  vColor = aColor;
}
)";
const char* kRawFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

struct RawPath {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, fbo = 0, colour = 0, depth = 0;
  GLint uWvp = -1;
  std::vector<Float4x4> worlds = MakeWorlds();
  Float4x4 viewProj;

  bool Start(const RenderDevice& reference) {
    window = SDL_CreateWindow("bench raw", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (window == nullptr) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) return false;
    SDL_GL_SetSwapInterval(0);
    auto compile = [](GLenum type, const char* text) {
      GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &text, nullptr);
      glCompileShader(s);
      return s;
    };
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kRawVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kRawFragment));
    glLinkProgram(program);
    glUseProgram(program);
    uWvp = glGetUniformLocation(program, "uWorldViewProj");
    Vertex v[4] = {{-1, -1, 0, 0xFFFF0000}, {-1, 1, 0, 0xFF00FF00}, {1, -1, 0, 0xFF0000FF}, {1, 1, 0, 0xFFFFFFFF}};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(v), v, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    viewProj = MatrixMultiply(reference.GetView(), reference.GetProjection());
    return true;
  }
  void Frame() {
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Float4x4& world : worlds) {
      Float4x4 wvp = MatrixMultiply(world, viewProj);
      glUniformMatrix4fv(uWvp, 1, GL_FALSE, wvp.Data());
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
  }
};

DevicePath* gDevice = nullptr;
RawPath* gRaw = nullptr;
SDL_GLContext gDeviceContext = nullptr;

void BM_DeviceDraws(benchmark::State& state) {
  SDL_GL_MakeCurrent(SdlWindowOf(gDevice->window), gDeviceContext);
  for (auto _ : state) gDevice->Frame();
  state.SetItemsProcessed(state.iterations() * kDraws);
}

void BM_RawGlDraws(benchmark::State& state) {
  SDL_GL_MakeCurrent(gRaw->window, gRaw->context);
  for (auto _ : state) gRaw->Frame();
  state.SetItemsProcessed(state.iterations() * kDraws);
}

// The comparison: device and raw frames alternate, so that both see the same
// load of a shared machine; the ratio is the sum of device frame times over
// the sum of raw frame times (1.00 = no overhead).
void BM_DeviceVsRawGl(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double deviceSeconds = 0, rawSeconds = 0;
  SDL_Window* deviceWindow = SdlWindowOf(gDevice->window);
  for (auto _ : state) {
    SDL_GL_MakeCurrent(deviceWindow, gDeviceContext);
    auto t0 = Clock::now();
    gDevice->Frame();
    auto t1 = Clock::now();
    SDL_GL_MakeCurrent(gRaw->window, gRaw->context);
    auto t2 = Clock::now();
    gRaw->Frame();
    auto t3 = Clock::now();
    deviceSeconds += std::chrono::duration<double>(t1 - t0).count();
    rawSeconds += std::chrono::duration<double>(t3 - t2).count();
  }
  double frames = static_cast<double>(state.iterations());
  state.counters["device_ms"] = deviceSeconds * 1000.0 / frames;
  state.counters["raw_ms"] = rawSeconds * 1000.0 / frames;
  state.counters["ratio"] = rawSeconds > 0 ? deviceSeconds / rawSeconds : 0;
}

}  // namespace

BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGlDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceVsRawGl)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!VideoInit()) {
    std::fprintf(stderr, "bench_device: no video\n");
    return 1;
  }
  DevicePath device;
  if (!device.Start()) {
    std::fprintf(stderr, "bench_device: no device\n");
    return 1;
  }
  gDeviceContext = SDL_GL_GetCurrentContext();
  RawPath raw;
  if (!raw.Start(device.device)) {
    std::fprintf(stderr, "bench_device: no raw GL context\n");
    return 1;
  }
  gDevice = &device;
  gRaw = &raw;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_GL_MakeCurrent(SdlWindowOf(device.window), gDeviceContext);
  device.device.RestoreGammaAndRelease();
  return 0;
}
