// Icon picture, xscreensaver option file and desktop entry of an exported
// saver (see desktop_files.h). The two texts start from the templates the
// project installs for its own saver (dist/), built into the program.
#include "export/desktop_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "export/desktop_templates.h"
#include "platform/file_io.h"
#include "platform/image_io.h"
#include "platform/temp_file.h"

namespace {

uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A picture stored as a bitmap inside an icon: the info header with twice
// the height, the palette, the colour rows and the 1-bit mask rows, both
// bottom row first, each row padded to 4 bytes.
bool DecodeIconBitmap(const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, int& width, int& height) {
  if (size < 40) return false;
  uint32_t headerSize = Get32(data);
  int32_t w = int32_t(Get32(data + 4)), h2 = int32_t(Get32(data + 8));
  uint32_t bits = Get16(data + 14), compression = Get32(data + 16), used = Get32(data + 32);
  if (headerSize < 40 || headerSize > size || compression != 0 || w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048 ||
      h2 % 2 != 0)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const int h = h2 / 2;
  const size_t colours = bits <= 8 ? (used != 0 && used < (1u << bits) ? used : (1u << bits)) : 0;
  const size_t stride = (size_t(w) * bits + 31) / 32 * 4, maskStride = (size_t(w) + 31) / 32 * 4;
  const size_t paletteAt = headerSize, rowsAt = paletteAt + colours * 4, maskAt = rowsAt + stride * size_t(h);
  if (rowsAt > size || maskAt > size) return false;
  const bool hasMask = maskAt + maskStride * size_t(h) <= size;
  pixels.assign(size_t(w) * size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = data + rowsAt + stride * size_t(h - 1 - y);
    const uint8_t* mask = data + maskAt + maskStride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint32_t argb;
      if (bits == 32) {
        const uint8_t* p = row + x * 4;
        argb = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      } else if (bits == 24) {
        const uint8_t* p = row + x * 3;
        argb = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      } else {
        const int perByte = 8 / int(bits);
        const uint8_t byte = row[x / perByte];
        const int shift = 8 - int(bits) * (x % perByte + 1);
        const size_t index = (byte >> shift) & ((1u << bits) - 1);
        if (index >= colours) return false;
        const uint8_t* p = data + paletteAt + index * 4;
        argb = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      }
      // Below 32 bits the mask alone says what is transparent.
      if (bits != 32 && hasMask && (mask[x / 8] >> (7 - x % 8) & 1) != 0) argb = 0;
      pixels[size_t(y) * size_t(w) + size_t(x)] = argb;
    }
  }
  width = w;
  height = h;
  return true;
}

// Replaces every occurrence of from in text with to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string XmlAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A desktop entry's string value: backslashes doubled, line ends escaped.
std::string DesktopString(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// A program path as an Exec argument: quoted when it holds anything but
// plain path characters, with the characters that stay special inside
// quotes escaped; a percent sign doubled, as a single one starts a field code.
std::string ExecArgument(const std::string& path) {
  bool plain = true;
  for (char c : path)
    if (!std::isalnum(uint8_t(c)) && std::strchr("/._+-,", c) == nullptr) plain = false;
  if (plain) return path;
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return DesktopString(quoted + "\"");
}

// The template's lines for a saver: the installed program replaced by
// execProgram in Exec lines and by plainProgram elsewhere, the label put in,
// an Icon line after the comment when icon is not empty.
std::string FillEntry(const std::string& label, const std::string& execProgram, const std::string& plainProgram,
                      const std::string& icon) {
  std::istringstream lines(kDesktopTemplate);
  std::string out, line;
  const std::string program = "@BINDIR@/ketra3d-saver";
  while (std::getline(lines, line)) {
    // The template's own comments speak of the installed saver.
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("Exec=", 0) == 0) {
      line = ReplaceAll(line, program, execProgram);
    } else {
      line = ReplaceAll(line, program, plainProgram);
      line = ReplaceAll(line, "Ketra 3D", DesktopString(label));
    }
    out += line + "\n";
    if (line.rfind("Comment=", 0) == 0 && !icon.empty()) out += "Icon=" + icon + "\n";
  }
  return out;
}

// A word for the shell: single-quoted, a quote inside it closed, escaped and
// opened again.
std::string ShellWord(const std::string& text) { return "'" + ReplaceAll(text, "'", "'\\''") + "'"; }

// The install script. It makes the paths into entry values as ExecArgument
// and DesktopString do (always quoting the program in Exec) and puts them in
// the entry literally: awk's index and substr, which read nothing in them.
constexpr const char kInstallScript[] = R"ketra_script(#!/bin/sh
# Installs the desktop entry of the saver {saver} that stands beside this
# script: a menu item that opens its settings, with an action that plays it
# in a window. A desktop entry names its program by absolute path, so the
# entry is written for the folder as it stands now: run this again after
# moving the folder.
#   sh install.sh [APPLICATIONS_FOLDER]   (default: $XDG_DATA_HOME/applications)
set -eu
name={name}
icon={icon}
entry={entry}
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
apps=${1:-${XDG_DATA_HOME:-$HOME/.local/share}/applications}
case $here in
*'
'*) echo "install.sh: the folder's path holds a line break, which a desktop entry cannot name" >&2; exit 1 ;;
esac
case $here in
*%*) echo "install.sh: warning: the folder's path holds a %, below which GLib-based desktops find no program" >&2 ;;
esac
# A string value: backslashes doubled.
plain() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }
# An Exec argument: quoted, the characters still special inside quotes
# escaped, percent signs doubled; then as a string value.
arg() { printf '"%s"' "$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g')" | sed 's/\\/\\\\/g'; }
mkdir -p "$apps"
KETRA_EXEC=$(arg "$here/$name") KETRA_PROGRAM=$(plain "$here/$name") KETRA_ICON=$(plain "$here/$icon") awk '
function put(s, from, to,   i, out) {
  out = ""
  while ((i = index(s, from)) > 0) { out = out substr(s, 1, i - 1) to; s = substr(s, i + length(from)) }
  return out s
}
{ s = put($0, "@EXEC@", ENVIRON["KETRA_EXEC"]); s = put(s, "@PROGRAM@", ENVIRON["KETRA_PROGRAM"]); print put(s, "@ICON@", ENVIRON["KETRA_ICON"]) }
' >"$apps/$entry.new" <<'KETRA_DESKTOP_ENTRY'
{template}KETRA_DESKTOP_ENTRY
mv "$apps/$entry.new" "$apps/$entry"
echo "installed $apps/$entry for $here/$name"
)ketra_script";

}  // namespace

bool DecodeIcon(const std::vector<uint8_t>& file, std::vector<uint32_t>& pixels, int& width, int& height) {
  if (file.size() < 6 || Get16(file.data()) != 0 || Get16(file.data() + 2) != 1) return false;
  const size_t count = Get16(file.data() + 4);
  if (count == 0 || 6 + count * 16 > file.size()) return false;
  // The largest picture (a stored width or height of 0 means 256).
  size_t best = count;
  uint32_t bestArea = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = file.data() + 6 + i * 16;
    uint32_t w = entry[0] == 0 ? 256 : entry[0], h = entry[1] == 0 ? 256 : entry[1];
    uint32_t size = Get32(entry + 8), offset = Get32(entry + 12);
    if (offset > file.size() || size > file.size() - offset || size == 0) return false;
    if (w * h > bestArea) bestArea = w * h, best = i;
  }
  const uint8_t* entry = file.data() + 6 + best * 16;
  const uint8_t* data = file.data() + Get32(entry + 12);
  const size_t size = Get32(entry + 8);
  if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
    // Decoded by the image reader through a file of its own.
    std::string temp = WriteTempFile("ico", data, size);
    if (temp.empty()) return false;
    bool read = ReadImage(temp, pixels, width, height);
    std::remove(temp.c_str());
    return read;
  }
  return DecodeIconBitmap(data, size, pixels, width, height);
}

bool WriteIconPng(const std::string& source, const std::string& dest, std::string& error) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(source, file, &error)) return false;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!DecodeIcon(file, pixels, width, height) && !ReadImage(source, pixels, width, height)) {
    error = source + " is neither an icon file nor a picture";
    return false;
  }
  if (!WritePng(dest, pixels.data(), width, height)) {
    error = "cannot write " + dest;
    return false;
  }
  return true;
}

std::string XscreensaverOptions(const std::string& name, const std::string& label) {
  std::string text = kXscreensaverTemplate;
  text = ReplaceAll(text, "name=\"ketra3d\"", "name=\"" + XmlAttribute(name) + "\"");
  return ReplaceAll(text, "_label=\"Ketra 3D\"", "_label=\"" + XmlAttribute(label) + "\"");
}

std::string DesktopEntry(const std::string& label, const std::string& saverPath, const std::string& iconPath) {
  return FillEntry(label, ExecArgument(saverPath), DesktopString(saverPath),
                   iconPath.empty() ? std::string() : DesktopString(iconPath));
}

std::string DesktopInstallScript(const std::string& label, const std::string& saverFileName,
                                 const std::string& iconFileName) {
  const std::string entry = FillEntry(label, "@EXEC@", "@PROGRAM@", iconFileName.empty() ? "" : "@ICON@");
  std::string script = kInstallScript;
  // The template last: nothing in it is read as a placeholder of the script.
  script = ReplaceAll(script, "{saver}", saverFileName);
  script = ReplaceAll(script, "{name}", ShellWord(saverFileName));
  script = ReplaceAll(script, "{icon}", ShellWord(iconFileName));
  script = ReplaceAll(script, "{entry}", ShellWord(label + ".desktop"));
  return ReplaceAll(script, "{template}", entry);
}
