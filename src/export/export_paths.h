// Path handling of the saver export: the small path functions, the check
// that keeps every path taken from an export description below its folder,
// and the copy and delete operations the export is built from (a delete
// never follows a symbolic link, so it cannot reach outside the tree).
#pragma once

#include <filesystem>
#include <string>

namespace exportpath {

// The folder part of a path: up to and including the last separator ('/' or
// '\'); empty when there is none or the only one is the first character.
std::string FolderPart(const std::string& path);
// The file-name part: what follows the last separator (the whole path
// without one).
std::string FilePart(const std::string& path);
// path with base's length cut off the front; empty when path is shorter.
std::string RelativeTo(const std::string& path, const std::string& base);

// The path with every '\' turned into '/' (descriptions are written with
// either separator).
std::string ForwardSlashes(std::string path);

// Resolves relative (a value of the description, either separator) below
// base, which must exist. Refused with a message in error: an empty value,
// an absolute path (leading separator or a drive letter), any ".." part, and
// a path that leaves base through a symbolic link (the part of it that exists
// is resolved). With strictlyBelow, a path naming base itself is refused too.
// out is the lexical path base / relative (links not resolved).
bool ResolveBelow(const std::filesystem::path& base, const std::string& relative, bool strictlyBelow,
                  std::filesystem::path& out, std::string& error);

// True when path, resolved through the links that exist, is folder or lies
// below it.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder);

// Deletes every file and sub-folder below folder, then folder itself. A
// symbolic link is removed as a link, never followed, wherever it is (folder
// itself included). A folder that does not exist is no error.
bool DeleteTree(const std::filesystem::path& folder, std::string& error);

// Copies source to dest, first creating every folder along dest, replacing
// an existing dest. False (with error) when source cannot be read or dest
// not written.
bool CopyIntoTree(const std::filesystem::path& source, const std::filesystem::path& dest, std::string& error);

}  // namespace exportpath
