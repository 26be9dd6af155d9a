// Effect file parsing (line by line over a bounded block), the GLSL text of
// each program, driver-message line numbers and the ".fxo" container.
//
// [SECTION] Render states   [SECTION] Lines and tokens   [SECTION] Parser
// [SECTION] GLSL text       [SECTION] Container
#include "render/effect_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// [SECTION] Render states

enum class ValueKind { kBool, kInt, kFloat, kBlend, kBlendOp, kCmp, kCull, kFill, kStencilOp, kShade };

// Ties a render-state name written in a pass to the number stored in EffectRenderState.state, and
// to the kind of value token it accepts; that kind selects both the words of kValues that apply
// and the fallback parse in ParseStateValue.
struct StateInfo {
  const char* name;
  uint32_t state;  // the device's state number
  ValueKind kind;
};

// Searched by name, ignoring letter case, in FindState while parsing, and by number in
// EffectRenderStateName. A state that is not listed here is rejected as unknown. Names must stay
// distinct ignoring case, because FindState returns the first match.
constexpr StateInfo kStates[] = {
    {"ZEnable", 7, ValueKind::kBool},
    {"FillMode", 8, ValueKind::kFill},
    {"ShadeMode", 9, ValueKind::kShade},
    {"ZWriteEnable", 14, ValueKind::kBool},
    {"AlphaTestEnable", 15, ValueKind::kBool},
    {"SrcBlend", 19, ValueKind::kBlend},
    {"DestBlend", 20, ValueKind::kBlend},
    {"CullMode", 22, ValueKind::kCull},
    {"ZFunc", 23, ValueKind::kCmp},
    {"AlphaRef", 24, ValueKind::kInt},
    {"AlphaFunc", 25, ValueKind::kCmp},
    {"AlphaBlendEnable", 27, ValueKind::kBool},
    {"FogEnable", 28, ValueKind::kBool},
    {"StencilEnable", 52, ValueKind::kBool},
    {"StencilFail", 53, ValueKind::kStencilOp},
    {"StencilZFail", 54, ValueKind::kStencilOp},
    {"StencilPass", 55, ValueKind::kStencilOp},
    {"StencilFunc", 56, ValueKind::kCmp},
    {"StencilRef", 57, ValueKind::kInt},
    {"StencilMask", 58, ValueKind::kInt},
    {"StencilWriteMask", 59, ValueKind::kInt},
    {"TextureFactor", 60, ValueKind::kInt},
    {"PointSize", 154, ValueKind::kFloat},
    {"ColorWriteEnable", 168, ValueKind::kInt},
    {"BlendOp", 171, ValueKind::kBlendOp},
    {"ScissorTestEnable", 174, ValueKind::kBool},
    {"SlopeScaleDepthBias", 175, ValueKind::kFloat},
    {"BlendFactor", 193, ValueKind::kInt},
    {"DepthBias", 195, ValueKind::kFloat},
    {"SeparateAlphaBlendEnable", 206, ValueKind::kBool},
    {"SrcBlendAlpha", 207, ValueKind::kBlend},
    {"DestBlendAlpha", 208, ValueKind::kBlend},
    {"BlendOpAlpha", 209, ValueKind::kBlendOp},
};

// A word that a state value may be written as. It counts only for states whose kind matches.
struct NamedValue {
  ValueKind kind;
  const char* name;
  uint32_t value;
};

// One word can appear under several kinds with different numbers: "Zero" is 1 as a blend factor
// but 2 as a stencil operation. Lookup therefore matches kind and name together, never the name
// alone.
constexpr NamedValue kValues[] = {
    {ValueKind::kBlend, "Zero", 1}, {ValueKind::kBlend, "One", 2}, {ValueKind::kBlend, "SrcColor", 3},
    {ValueKind::kBlend, "InvSrcColor", 4}, {ValueKind::kBlend, "SrcAlpha", 5},
    {ValueKind::kBlend, "InvSrcAlpha", 6}, {ValueKind::kBlend, "DestAlpha", 7},
    {ValueKind::kBlend, "InvDestAlpha", 8}, {ValueKind::kBlend, "DestColor", 9},
    {ValueKind::kBlend, "InvDestColor", 10}, {ValueKind::kBlend, "SrcAlphaSat", 11},
    {ValueKind::kBlend, "BlendFactor", 14}, {ValueKind::kBlend, "InvBlendFactor", 15},
    {ValueKind::kBlendOp, "Add", 1}, {ValueKind::kBlendOp, "Subtract", 2},
    {ValueKind::kBlendOp, "RevSubtract", 3}, {ValueKind::kBlendOp, "Min", 4}, {ValueKind::kBlendOp, "Max", 5},
    {ValueKind::kCmp, "Never", 1}, {ValueKind::kCmp, "Less", 2}, {ValueKind::kCmp, "Equal", 3},
    {ValueKind::kCmp, "LessEqual", 4}, {ValueKind::kCmp, "Greater", 5}, {ValueKind::kCmp, "NotEqual", 6},
    {ValueKind::kCmp, "GreaterEqual", 7}, {ValueKind::kCmp, "Always", 8},
    {ValueKind::kCull, "None", 1}, {ValueKind::kCull, "CW", 2}, {ValueKind::kCull, "CCW", 3},
    {ValueKind::kFill, "Point", 1}, {ValueKind::kFill, "Wireframe", 2}, {ValueKind::kFill, "Solid", 3},
    {ValueKind::kShade, "Flat", 1}, {ValueKind::kShade, "Gouraud", 2},
    {ValueKind::kStencilOp, "Keep", 1}, {ValueKind::kStencilOp, "Zero", 2}, {ValueKind::kStencilOp, "Replace", 3},
    {ValueKind::kStencilOp, "IncrSat", 4}, {ValueKind::kStencilOp, "DecrSat", 5},
    {ValueKind::kStencilOp, "Invert", 6}, {ValueKind::kStencilOp, "Incr", 7}, {ValueKind::kStencilOp, "Decr", 8},
    {ValueKind::kBool, "false", 0}, {ValueKind::kBool, "true", 1},
};

// ASCII-only case folding: the lengths must agree first, then only A to Z are lowered, so every
// other byte must match exactly. "srcblend" equals "SrcBlend"; "Src Blend" does not.
bool SameNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const StateInfo* FindState(const std::string& name) {
  for (const StateInfo& s : kStates)
    if (SameNoCase(name, s.name)) return &s;
  return nullptr;
}

// from_chars does not take a leading '+', so it is skipped by hand. The whole token must be
// consumed: "+1.5f" gives 1.5, while "1.5x", "+", an empty token, a value out of float range and
// inf or nan are all rejected.
bool ParseFloatToken(const std::string& token, float& value) {
  const char* begin = token.data();
  if (!token.empty() && token[0] == '+') ++begin;
  auto result = std::from_chars(begin, token.data() + token.size(), value, std::chars_format::general);
  // A C-style "f" suffix is accepted, as GLSL and HLSL sources write it.
  const char* end = result.ptr;
  // The suffix is swallowed only after a number parsed, so a lone "f" still fails.
  if (result.ec == std::errc() && end < token.data() + token.size() && (*end == 'f' || *end == 'F')) ++end;
  return result.ec == std::errc() && end == token.data() + token.size() && std::isfinite(value);
}

// Decimal, or hexadecimal after "0x". No sign is accepted, and overflow fails. "0x1F" gives 31.
// "0x" alone is too short to switch base, so it parses "0", stops at 'x' and is rejected.
bool ParseUnsignedToken(const std::string& token, uint32_t& value) {
  int base = 10;
  size_t start = 0;
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    base = 16;
    start = 2;
  }
  auto result = std::from_chars(token.data() + start, token.data() + token.size(), value, base);
  return result.ec == std::errc() && result.ptr == token.data() + token.size() && start < token.size();
}

// Named words are tried first, then the kind's own syntax. For CullMode, "CCW" and "3" both give
// 3. The int kinds have no words in kValues, so for example "AlphaRef = 0x80" falls through to the
// unsigned parse and stores 128.
bool ParseStateValue(ValueKind kind, const std::string& token, uint32_t& value) {
  for (const NamedValue& v : kValues) {
    if (v.kind == kind && SameNoCase(token, v.name)) {
      value = v.value;
      return true;
    }
  }
  // A float state keeps its value as the raw 32-bit pattern of the float, so every state value
  // fits one uint32_t.
  if (kind == ValueKind::kFloat) {
    float f = 0.f;
    if (!ParseFloatToken(token, f)) return false;
    std::memcpy(&value, &f, 4);
    return true;
  }
  // Besides true or false in any letter case, only the exact tokens "0" and "1" are accepted; "2"
  // or "01" fails.
  if (kind == ValueKind::kBool) {
    if (token == "0" || token == "1") {
      value = token == "1";
      return true;
    }
    return false;
  }
  // Enumerations also take their number, as the device would.
  return ParseUnsignedToken(token, value);
}

// Scalars per element, used to count the default values a parameter needs.
int Components(EffectParamKind kind) {
  return kind == EffectParamKind::kVector ? 4 : kind == EffectParamKind::kMatrix ? 16 : 1;
}

// [SECTION] Lines and tokens

bool IsIdentifier(const std::string& s) {
  // At most 63 characters: a letter or underscore first, then letters, digits or underscores,
  // ASCII only.
  if (s.empty() || s.size() > 63) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

// Words of a statement line: blanks separate, "=" stands alone, "//" ends the line.
std::vector<std::string> Tokenize(const std::string& line) {
  // Example: "SrcBlend=One // note" gives "SrcBlend", "=", "One". A "//" ends the line even inside
  // a word, while a single '/' stays part of its token.
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
    if (c == '=') {
      tokens.emplace_back("=");
      ++i;
      continue;
    }
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '=' &&
           !(line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/'))
      ++i;
    tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// Removes spaces, tabs and the '\r' of CRLF files; an all-blank line becomes empty.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// [SECTION] Parser

class Parser {
 public:
  // Keeps the caller's pointer rather than a copy, so the text must live until Run returns.
  Parser(const char* text, size_t size) : text_(text), size_(size) {}

  bool Run(EffectSource& out, EffectParseError& error);

 private:
  // The returned line excludes its '\n'. A last line without a newline is still returned, and
  // after a final '\n' pos_ reaches size_, so no empty trailing line is produced. Lines are
  // numbered from 1.
  bool NextLine(std::string& line) {
    if (pos_ >= size_) return false;
    size_t end = pos_;
    while (end < size_ && text_[end] != '\n') ++end;
    line.assign(text_ + pos_, end - pos_);
    pos_ = end < size_ ? end + 1 : end;
    ++lineNumber_;
    return true;
  }
  bool Fail(int line, const std::string& message) {
    error_.line = line;
    error_.message = message;
    return false;
  }
  bool Statement(const std::vector<std::string>& t);
  bool Parameter(const std::vector<std::string>& t);
  bool Sampler(const std::vector<std::string>& t);
  bool Program(const std::vector<std::string>& t, EffectProgramStage stage);
  bool PassStatement(const std::vector<std::string>& t);
  bool NameIsFree(const std::string& name);
  bool Finish();

  // Where the statement reader is: at top level, inside a technique or inside a pass. Statement
  // dispatches on it.
  enum class Block { kTop, kTechnique, kPass };
  const char* text_;
  size_t size_;
  size_t pos_ = 0;
  // Counts every line read, program bodies included, so the reported lines match the file.
  int lineNumber_ = 0;
  Block block_ = Block::kTop;
  // Built in place and moved to the caller only on success.
  EffectSource source_;
  EffectParseError error_;
  // Program names a pass refers to, resolved once every program is known.
  struct ProgramUse {
    int technique, pass;
    bool vertex;
    std::string name;
    int line;
  };
  std::vector<ProgramUse> uses_;
};

// out is reset first, so a failure leaves it empty. Lines whose trimmed text starts with '#' are
// skipped here, but program bodies are read by Program straight from NextLine, so GLSL
// preprocessor lines inside them are kept.
bool Parser::Run(EffectSource& out, EffectParseError& error) {
  out = EffectSource();
  bool ok = true;
  if (text_ == nullptr && size_ > 0) {
    ok = Fail(0, "no text");
  } else if (size_ > kEffectMaxSourceSize) {
    ok = Fail(0, "effect file larger than " + std::to_string(kEffectMaxSourceSize) + " bytes");
  } else if (std::memchr(text_, '\0', size_) != nullptr) {
    ok = Fail(0, "effect file contains a NUL byte");
  } else {
    std::string line;
    while (ok && NextLine(line)) {
      std::string trimmed = Trim(line);
      if (trimmed.empty() || trimmed[0] == '#') continue;
      ok = Statement(Tokenize(trimmed));
    }
    // Checks that need the whole file (open blocks, program names) run only after the last line.
    if (ok) ok = Finish();
  }
  if (!ok) {
    error = error_;
    return false;
  }
  out = std::move(source_);
  return true;
}

// Parameters and samplers share one namespace, since both become uniforms in the same GLSL text.
// Programs and techniques are checked against their own lists.
bool Parser::NameIsFree(const std::string& name) {
  return source_.FindParameter(name) < 0 && source_.FindSampler(name) < 0;
}

// An empty token list comes from a line holding only a "//" comment, which Trim keeps and Tokenize
// drops.
bool Parser::Statement(const std::vector<std::string>& t) {
  if (t.empty()) return true;  // a comment line
  const std::string& word = t[0];
  if (block_ == Block::kPass) return PassStatement(t);
  if (block_ == Block::kTechnique) {
    // The technique list is non-empty here, because kTechnique is set only right after a
    // push_back.
    EffectTechnique& technique = source_.techniques.back();
    if (word == "end") {
      if (t.size() != 1) return Fail(lineNumber_, "unexpected text after end");
      // Reported at the technique's own line, not at its end.
      if (technique.passes.empty()) return Fail(technique.line, "technique " + technique.name + " has no pass");
      block_ = Block::kTop;
      return true;
    }
    if (word == "pass") {
      if (t.size() != 2 || !IsIdentifier(t[1])) return Fail(lineNumber_, "expected: pass NAME");
      if (int(technique.passes.size()) >= kEffectMaxPasses)
        return Fail(lineNumber_, "more than " + std::to_string(kEffectMaxPasses) + " passes");
      for (const EffectPass& p : technique.passes)
        if (p.name == t[1]) return Fail(lineNumber_, "pass " + t[1] + " defined twice");
      // From here, lines go to PassStatement until that pass's "end".
      EffectPass pass;
      pass.name = t[1];
      pass.line = lineNumber_;
      technique.passes.push_back(pass);
      block_ = Block::kPass;
      return true;
    }
    return Fail(lineNumber_, "expected pass or end in technique " + technique.name + ", found '" + word + "'");
  }
  // Statement words are case-sensitive, unlike state names and state values.
  if (word == "parameter") return Parameter(t);
  if (word == "sampler") return Sampler(t);
  if (word == "vertex_program") return Program(t, EffectProgramStage::kVertex);
  if (word == "fragment_program") return Program(t, EffectProgramStage::kFragment);
  if (word == "technique") {
    if (t.size() != 2 || !IsIdentifier(t[1])) return Fail(lineNumber_, "expected: technique NAME");
    if (source_.FindTechnique(t[1]) >= 0) return Fail(lineNumber_, "technique " + t[1] + " defined twice");
    if (int(source_.techniques.size()) >= kEffectMaxTechniques)
      return Fail(lineNumber_, "more than " + std::to_string(kEffectMaxTechniques) + " techniques");
    EffectTechnique technique;
    technique.name = t[1];
    technique.line = lineNumber_;
    source_.techniques.push_back(technique);
    block_ = Block::kTechnique;
    return true;
  }
  return Fail(lineNumber_, "unknown statement '" + word + "'");
}

// Rejects fewer than three words, a fourth word other than "=", and an "=" with no values.
// "parameter vector color = 1 0 0 1" passes.
bool Parser::Parameter(const std::vector<std::string>& t) {
  // parameter KIND NAME[COUNT] [= v1 v2 ...]
  if (t.size() < 3 || (t.size() > 3 && t[3] != "=") || t.size() == 4)
    return Fail(lineNumber_, "expected: parameter KIND NAME [= VALUES]");
  EffectParameter p;
  p.line = lineNumber_;
  const std::string& kind = t[1];
  if (kind == "float") p.kind = EffectParamKind::kFloat;
  else if (kind == "vector") p.kind = EffectParamKind::kVector;
  else if (kind == "matrix") p.kind = EffectParamKind::kMatrix;
  else if (kind == "int") p.kind = EffectParamKind::kInt;
  else if (kind == "bool") p.kind = EffectParamKind::kBool;
  else return Fail(lineNumber_, "unknown parameter kind '" + kind + "' (float, vector, matrix, int or bool)");
  // "weights[4]" gives count 4 and name "weights". The digit check also refuses "0x4", which
  // ParseUnsignedToken alone would accept, and "a[]" fails as an empty count.
  std::string name = t[2];
  size_t bracket = name.find('[');
  if (bracket != std::string::npos) {
    if (name.back() != ']') return Fail(lineNumber_, "expected NAME[COUNT]");
    uint32_t count = 0;
    std::string digits = name.substr(bracket + 1, name.size() - bracket - 2);
    if (!ParseUnsignedToken(digits, count) || digits.find_first_not_of("0123456789") != std::string::npos ||
        count < 1 || count > uint32_t(kEffectMaxArrayLength))
      return Fail(lineNumber_, "array length must be 1 to " + std::to_string(kEffectMaxArrayLength));
    // Only a bracketed name sets count; the code here treats a count above zero as an array, so
    // "a[1]" is declared as a one-element array.
    p.count = int(count);
    name = name.substr(0, bracket);
  }
  if (!IsIdentifier(name)) return Fail(lineNumber_, "bad parameter name '" + name + "'");
  // GLSL reserves the gl_ prefix, and the name becomes a uniform, so the check runs on the name
  // without its brackets.
  if (name.compare(0, 3, "gl_") == 0) return Fail(lineNumber_, "names starting with gl_ belong to GLSL");
  if (!NameIsFree(name)) return Fail(lineNumber_, "name " + name + " used twice");
  if (int(source_.parameters.size()) >= kEffectMaxParameters)
    return Fail(lineNumber_, "more than " + std::to_string(kEffectMaxParameters) + " parameters");
  p.name = name;
  // The count must be exact: "matrix m[2] = ..." needs 32 values. Each value is stored as a float.
  // Int and bool values must be whole numbers, so "3" is stored as 3.0; bool also takes the exact
  // words true or false.
  if (t.size() > 4) {
    size_t expected = size_t(Components(p.kind)) * (p.count > 0 ? p.count : 1);
    if (t.size() - 4 != expected)
      return Fail(lineNumber_, "parameter " + name + " takes " + std::to_string(expected) + " default values, " +
                                   std::to_string(t.size() - 4) + " given");
    for (size_t i = 4; i < t.size(); ++i) {
      float v = 0.f;
      if (p.kind == EffectParamKind::kBool && (t[i] == "true" || t[i] == "false")) {
        v = t[i] == "true" ? 1.f : 0.f;
      } else if (!ParseFloatToken(t[i], v)) {
        return Fail(lineNumber_, "'" + t[i] + "' is not a number");
      } else if ((p.kind == EffectParamKind::kInt || p.kind == EffectParamKind::kBool) && v != std::floor(v)) {
        return Fail(lineNumber_, "'" + t[i] + "' is not a whole number");
      }
      p.defaults.push_back(v);
    }
  }
  source_.parameters.push_back(p);
  return true;
}

// Stage must be 0 to kEffectStageCount - 1. Without a type word, s.type keeps its default.
bool Parser::Sampler(const std::vector<std::string>& t) {
  // sampler NAME STAGE [2D|Cube|Volume]
  if (t.size() < 3 || t.size() > 4) return Fail(lineNumber_, "expected: sampler NAME STAGE [2D|Cube|Volume]");
  EffectSampler s;
  s.line = lineNumber_;
  s.name = t[1];
  if (!IsIdentifier(s.name)) return Fail(lineNumber_, "bad sampler name '" + s.name + "'");
  if (s.name.compare(0, 3, "gl_") == 0) return Fail(lineNumber_, "names starting with gl_ belong to GLSL");
  if (!NameIsFree(s.name)) return Fail(lineNumber_, "name " + s.name + " used twice");
  uint32_t stage = 0;
  if (!ParseUnsignedToken(t[2], stage) || stage >= uint32_t(kEffectStageCount))
    return Fail(lineNumber_, "sampler stage must be 0 to " + std::to_string(kEffectStageCount - 1));
  s.stage = int(stage);
  if (t.size() == 4) {
    if (SameNoCase(t[3], "2D")) s.type = EffectSamplerType::k2D;
    else if (SameNoCase(t[3], "Cube")) s.type = EffectSamplerType::kCube;
    else if (SameNoCase(t[3], "Volume")) s.type = EffectSamplerType::kVolume;
    else return Fail(lineNumber_, "sampler type must be 2D, Cube or Volume");
  }
  // Two samplers may share a stage only when both read it as the same texture type.
  for (const EffectSampler& other : source_.samplers)
    if (other.stage == s.stage && other.type != s.type)
      return Fail(lineNumber_, "stage " + t[2] + " is read as two different texture types");
  source_.samplers.push_back(s);
  return true;
}

// Allowed only at top level. The body is copied line by line, untrimmed and unfiltered, each line
// ending in '\n' (a '\r' is kept). Only a line that trims to exactly "end_program" ends it.
// firstLine feeds the "#line" that BuildProgramText writes before the body.
bool Parser::Program(const std::vector<std::string>& t, EffectProgramStage stage) {
  if (t.size() != 2 || !IsIdentifier(t[1])) return Fail(lineNumber_, "expected: " + t[0] + " NAME");
  for (const EffectProgram& p : source_.programs)
    if (p.name == t[1]) return Fail(lineNumber_, "program " + t[1] + " defined twice");
  if (int(source_.programs.size()) >= kEffectMaxPrograms)
    return Fail(lineNumber_, "more than " + std::to_string(kEffectMaxPrograms) + " programs");
  EffectProgram program;
  program.name = t[1];
  program.stage = stage;
  program.line = lineNumber_;
  program.firstLine = lineNumber_ + 1;
  std::string line;
  while (NextLine(line)) {
    if (Trim(line) == "end_program") {
      source_.programs.push_back(std::move(program));
      return true;
    }
    program.body += line;
    program.body += '\n';
  }
  // The text ran out; the error points at the program's opening line.
  return Fail(program.line, "program " + program.name + " has no end_program");
}

// Program names are only recorded here. If one pass names two vertex programs, Finish applies its
// uses in order, so the later line wins.
bool Parser::PassStatement(const std::vector<std::string>& t) {
  EffectTechnique& technique = source_.techniques.back();
  EffectPass& pass = technique.passes.back();
  const std::string& word = t[0];
  if (word == "end") {
    if (t.size() != 1) return Fail(lineNumber_, "unexpected text after end");
    block_ = Block::kTechnique;
    return true;
  }
  if (word == "vertex" || word == "fragment") {
    if (t.size() != 2 || !IsIdentifier(t[1])) return Fail(lineNumber_, "expected: " + word + " PROGRAM");
    uses_.push_back({int(source_.techniques.size()) - 1, int(technique.passes.size()) - 1, word == "vertex",
                     t[1], lineNumber_});
    return true;
  }
  // Exactly three tokens, because Tokenize splits out '=': "ZEnable = true" and "ZEnable=true"
  // both fit.
  if (t.size() != 3 || t[1] != "=") return Fail(lineNumber_, "expected: STATE = VALUE, vertex, fragment or end");
  const StateInfo* state = FindState(word);
  if (state == nullptr) return Fail(lineNumber_, "unknown render state '" + word + "'");
  uint32_t value = 0;
  if (!ParseStateValue(state->kind, t[2], value))
    return Fail(lineNumber_, "'" + t[2] + "' is not a value of " + state->name);
  // A repeated state keeps its first position in states but takes the later value and line.
  for (EffectRenderState& s : pass.states) {
    if (s.state == state->state) {  // a later line of the same state wins
      s.value = value;
      s.line = lineNumber_;
      return true;
    }
  }
  pass.states.push_back({state->state, value, lineNumber_});
  return true;
}

// An unclosed pass or technique is reported at its opening line. Program names are checked only
// after this, so a use naming no program is caught even when blocks are balanced.
bool Parser::Finish() {
  if (block_ == Block::kPass) {
    const EffectPass& pass = source_.techniques.back().passes.back();
    return Fail(pass.line, "pass " + pass.name + " has no end");
  }
  if (block_ == Block::kTechnique) {
    const EffectTechnique& technique = source_.techniques.back();
    return Fail(technique.line, "technique " + technique.name + " has no end");
  }
  if (source_.techniques.empty()) return Fail(0, "the effect has no technique");
  for (const ProgramUse& use : uses_) {
    EffectPass& pass = source_.techniques[use.technique].passes[use.pass];
    int index = -1;
    // Program names are unique (Program rejects repeats), so at most one index matches.
    for (size_t i = 0; i < source_.programs.size(); ++i)
      if (source_.programs[i].name == use.name) index = int(i);
    if (index < 0) return Fail(use.line, "no program named " + use.name);
    EffectProgramStage wanted = use.vertex ? EffectProgramStage::kVertex : EffectProgramStage::kFragment;
    if (source_.programs[index].stage != wanted)
      return Fail(use.line, "program " + use.name + " is not a " + (use.vertex ? "vertex" : "fragment") + " program");
    (use.vertex ? pass.vertexProgram : pass.fragmentProgram) = index;
  }
  for (const EffectTechnique& technique : source_.techniques) {
    for (const EffectPass& pass : technique.passes) {
      if (pass.vertexProgram < 0) return Fail(pass.line, "pass " + pass.name + " names no vertex program");
      if (pass.fragmentProgram < 0) return Fail(pass.line, "pass " + pass.name + " names no fragment program");
    }
  }
  return true;
}

// Little-endian byte order, independent of the host; GetU32 reads it back the same way.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// Exact-case name match. Returns the first index, or -1 when absent, as the two finders below do.
int EffectSource::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return int(i);
  return -1;
}

int EffectSource::FindTechnique(std::string_view name) const {
  for (size_t i = 0; i < techniques.size(); ++i)
    if (techniques[i].name == name) return int(i);
  return -1;
}

int EffectSource::FindSampler(std::string_view name) const {
  for (size_t i = 0; i < samplers.size(); ++i)
    if (samplers[i].name == name) return int(i);
  return -1;
}

// A fresh Parser for each call, so no state carries over between files.
bool ParseEffectSource(const char* text, size_t size, EffectSource& out, EffectParseError& error) {
  Parser parser(text, size);
  return parser.Run(out, error);
}

// The reverse of FindState, giving the name for a state number; an unknown number gives an empty
// string.
const char* EffectRenderStateName(uint32_t state) {
  for (const StateInfo& s : kStates)
    if (s.state == state) return s.name;
  return "";
}

// [SECTION] GLSL text

std::string BuildProgramText(const EffectSource& source, int programIndex) {
  // An out-of-range index gives an empty string. Every program gets all the effect's parameters
  // and samplers as uniforms, whether its body uses them or not, followed by the body. kGlslTypes
  // is indexed by the kind's numeric value, so its order must follow EffectParamKind.
  if (programIndex < 0 || programIndex >= int(source.programs.size())) return "";
  const EffectProgram& program = source.programs[programIndex];
  std::string text = "#version 330 core\n";
  // Each declaration carries the line of its statement, so that a driver
  // message about it (a name GLSL reserves, say) points into the effect file.
  for (const EffectParameter& p : source.parameters) {
    static const char* const kGlslTypes[] = {"float", "vec4", "mat4", "int", "bool"};
    text += "#line " + std::to_string(p.line) + "\n";
    text += "uniform ";
    text += kGlslTypes[int(p.kind)];
    text += " " + p.name;
    if (p.count > 0) text += "[" + std::to_string(p.count) + "]";
    text += ";\n";
  }
  for (const EffectSampler& s : source.samplers) {
    text += "#line " + std::to_string(s.line) + "\n";
    text += s.type == EffectSamplerType::kCube     ? "uniform samplerCube "
            : s.type == EffectSamplerType::kVolume ? "uniform sampler3D "
                                                   : "uniform sampler2D ";
    text += s.name + ";\n";
  }
  // The line after "#line N" is line N (Mesa, and GLSL from 4.30 on).
  text += "#line " + std::to_string(program.firstLine) + "\n";
  text += program.body;
  return text;
}

// "0:12(5): error" stops at ':' after the first number and reads 12. "0(12) : error" takes the '('
// branch and reads 12. An "ERROR: " prefix is skipped first. The first number is skipped
// unchecked, and 0 means no line was found.
int LineOfGlslMessage(const std::string& message) {
  // Mesa: "0:12(5): error: ..."; AMD: "ERROR: 0:12: ..."; NVIDIA: "0(12) : error ...".
  size_t i = 0;
  if (message.compare(0, 7, "ERROR: ") == 0) i = 7;
  size_t digits = i;
  while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9') ++digits;
  // There must be at least one digit and a character after it.
  if (digits == i || digits >= message.size()) return 0;
  char separator = message[digits];
  if (separator != ':' && separator != '(') return 0;
  size_t start = digits + 1, end = start;
  while (end < message.size() && message[end] >= '0' && message[end] <= '9' && end - start < 9) ++end;
  if (end == start) return 0;
  return std::atoi(message.substr(start, end - start).c_str());
}

// [SECTION] Container

std::vector<uint8_t> WriteEffectObject(const std::string& sourceText) {
  // The layout is the tag, the version and the text length as little-endian words, then the effect
  // text as is. The text is parsed again on reading, so a container is held to the same limits as
  // a source file.
  std::vector<uint8_t> out = {'K', 'F', 'X', 'O'};
  PutU32(out, kEffectObjectVersion);
  PutU32(out, uint32_t(sourceText.size()));
  out.insert(out.end(), sourceText.begin(), sourceText.end());
  return out;
}

bool ReadEffectObject(const uint8_t* data, size_t size, EffectSource& out, EffectParseError& error) {
  out = EffectSource();
  // The 12 bytes checked are the tag and two words.
  if (data == nullptr || size < 12 || std::memcmp(data, "KFXO", 4) != 0) {
    error = {0, "not a compiled effect"};
    return false;
  }
  if (GetU32(data + 4) != kEffectObjectVersion) {
    error = {0, "compiled effect of version " + std::to_string(GetU32(data + 4)) + "; this program reads version " +
                    std::to_string(kEffectObjectVersion)};
    return false;
  }
  uint32_t length = GetU32(data + 8);
  // size is at least 12 here, so the subtraction cannot wrap. Bytes past length are ignored.
  if (length > size - 12) {
    error = {0, "compiled effect truncated"};
    return false;
  }
  return ParseEffectSource(reinterpret_cast<const char*>(data + 12), length, out, error);
}
