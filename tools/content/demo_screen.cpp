// The demo's screen layers as scene XML: a Glow whose white cut-off lets only
// near-white pixels bloom, and a black Fade that a timer at play start tells
// to vanish over two seconds.
#include "demo_screen.h"

namespace {

std::string Value(const char* element, const char* value) {
  return std::string("          <") + element + " val=\"" + value + "\"></" + element + ">\n";
}

std::string Open(const char* type, const char* name) {
  return std::string("      <Node>\n        <Name val=\"") + name + "\"></Name>\n        <TreePath val=\"Screen\">"
         "</TreePath>\n        <Type val=\"" + type + "\">\n</Type>\n        <Properties>\n" +
         Value("ActiveOnStartUp", "1") + Value("ShowOnStartUp", "1");
}

const char* const kClose = "        </Properties>\n      </Node>\n";

}  // namespace

std::string DemoScreenNodes() {
  std::string text;
  if (kDemoGlow) {
    // Exposure 0.08 with a cut-off of 1.1: a pixel blooms from about 0.85 of
    // full brightness, the sun's disc most; grey and mid tones never do.
    text += Open("Glow", "SunGlow") + Value("Luminance", "0.080000") + Value("WhiteCutoff", "1.100000") +
            Value("power", "0.600000") + kClose;
  }
  text += Open("Fade", "FadeIn") + Value("Texture_filname", "") + Value("Texture_path", "") +
          Value("Color_R", "0.000000") + Value("Color_G", "0.000000") + Value("Color_B", "0.000000") +
          Value("Color_A", "1.000000") + Value("UseAlpha", "1") + Value("Power", "1.000000") + kClose;
  text += Open("Triger", "FadeInStart") + Value("TimeToSend", "0.300000") +
          "          <command>\n"
          "            <Node val=\"FadeIn\"></Node>\n"
          "            <command val=\"vanish\"></command>\n"
          "            <p1 val=\"2\"></p1>\n"
          "            <p2 val=\"\"></p2>\n"
          "            <p3 val=\"\"></p3>\n"
          "            <p4 val=\"\"></p4>\n"
          "            <p5 val=\"\"></p5>\n"
          "          </command>\n" +
          Value("IsRND", "0") + kClose;
  return text;
}
