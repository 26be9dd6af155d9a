// What a Linux desktop needs beside an exported saver, in place of the icon
// resource a Windows saver carries: the icon as a PNG picture, an option
// file for xscreensaver's settings panel and a desktop entry (written by an
// install script where the saver's folder ends up), both made from the
// installed saver's own templates with the new saver's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads an icon file (".ico": its largest picture, stored as PNG or as a
// 1, 4, 8, 24 or 32-bit bitmap with its transparency mask) as 0xAARRGGBB
// pixels, top row first. False for anything that is no icon file.
bool DecodeIcon(const std::vector<uint8_t>& file, std::vector<uint32_t>& pixels, int& width, int& height);

// Writes the picture at source (an icon file or any picture the image reader
// takes) to dest as PNG. False with error when it cannot be read or written.
bool WriteIconPng(const std::string& source, const std::string& dest, std::string& error);

// The xscreensaver option file for the saver program named name (its file
// name, by which xscreensaver finds the option file name + ".xml"), shown
// as label.
std::string XscreensaverOptions(const std::string& name, const std::string& label);

// The desktop entry that opens the saver at saverPath (absolute) with its
// settings dialog, with the icon at iconPath (absolute; empty for none).
std::string DesktopEntry(const std::string& label, const std::string& saverPath, const std::string& iconPath);

// The install script written beside an exported saver: run there (sh
// install.sh [APPLICATIONS_FOLDER], by default $XDG_DATA_HOME/applications),
// it writes the saver's desktop entry, label + ".desktop", naming the saver
// saverFileName and the icon iconFileName (empty for none) in the folder the
// script stands in at that moment. A desktop entry must name its program and
// icon by absolute path, so the entry is made where the folder ends up, and
// made again by running the script after the folder moves.
std::string DesktopInstallScript(const std::string& label, const std::string& saverFileName,
                                 const std::string& iconFileName);
