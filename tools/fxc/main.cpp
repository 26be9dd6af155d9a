// ketra3d-fxc: checks an effect file (syntax, then every pass's vertex and
// fragment program compiled and linked by the GL driver on a headless
// context) and only then writes the compiled ".fxo". Depends on the effect
// format of render/ and the headless GL context of platform/.
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/gl_context_headless.h"
#include "render/effect_format.h"

namespace {

// Prints every line of a driver log, prefixed with the effect file's name and
// the line the message points at (the generated uniform lines have no line
// of their own and are reported at the program's header).
void ReportDriverLog(const std::string& file, int fallbackLine, const std::string& context, const std::string& log) {
  size_t start = 0;
  bool printed = false;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    int at = LineOfGlslMessage(line);
    if (at <= 0) at = fallbackLine;
    std::fprintf(stderr, "%s:%d: error: %s: %s\n", file.c_str(), at, context.c_str(), line.c_str());
    printed = true;
  }
  if (!printed) std::fprintf(stderr, "%s:%d: error: %s: the driver gave no message\n", file.c_str(), fallbackLine,
                             context.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ketra3d-fxc SOURCE.fx OUTPUT.fxo\n");
    return 2;
  }
  std::string sourcePath = argv[1], outputPath = argv[2];
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(sourcePath, bytes, &error)) {
    std::fprintf(stderr, "%s: error: cannot read: %s\n", sourcePath.c_str(), error.c_str());
    return 1;
  }
  std::string text(bytes.begin(), bytes.end());
  EffectSource source;
  EffectParseError parseError;
  if (!ParseEffectSource(text.data(), text.size(), source, parseError)) {
    std::fprintf(stderr, "%s:%d: error: %s\n", sourcePath.c_str(), parseError.line, parseError.message.c_str());
    return 1;
  }

  HeadlessGlContext context;
  if (!context.Create(&error)) {
    std::fprintf(stderr, "%s: error: %s\n", sourcePath.c_str(), error.c_str());
    return 1;
  }
  // Every distinct program pair of every pass, each checked once.
  std::set<std::pair<int, int>> checked;
  bool allGood = true;
  for (const EffectTechnique& technique : source.techniques) {
    for (const EffectPass& pass : technique.passes) {
      std::pair<int, int> pair(pass.vertexProgram, pass.fragmentProgram);
      if (!checked.insert(pair).second) continue;
      const EffectProgram& vertex = source.programs[pass.vertexProgram];
      const EffectProgram& fragment = source.programs[pass.fragmentProgram];
      GlslBuildResult result =
          BuildGlslProgram(BuildProgramText(source, pass.vertexProgram), BuildProgramText(source, pass.fragmentProgram));
      if (result.ok) continue;
      allGood = false;
      const EffectProgram& culprit = result.stage == "fragment" ? fragment : vertex;
      std::string where = "technique " + technique.name + ", pass " + pass.name + ", ";
      where += result.stage == "link" ? "linking " + vertex.name + " with " + fragment.name
                                      : result.stage + " program " + culprit.name;
      ReportDriverLog(sourcePath, result.stage == "link" ? pass.line : culprit.line, where, result.log);
    }
  }
  if (!allGood) return 1;

  std::vector<uint8_t> object = WriteEffectObject(text);
  if (!WriteFileAtomically(outputPath, object.data(), object.size(), 0644, &error)) {
    std::fprintf(stderr, "%s: error: cannot write: %s\n", outputPath.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
