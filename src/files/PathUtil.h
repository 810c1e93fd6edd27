#pragma once
// Small path helpers shared by the file-access classes. Paths here are texts with '/' as the
// separator; the helpers never touch the disk.
#include <string>
#include <string_view>
#include <vector>

namespace Orv::pathutil {

// Every '\' becomes '/'.
std::string Normalise(std::string_view path);
bool StartsWith(std::string_view text, std::string_view prefix);
// True when `path` is `folder` itself or lies below it: the prefix must end at a '/' boundary,
// so "/data-cache/x" is not below "/data".
bool IsUnder(std::string_view path, std::string_view folder);
bool Contains(std::string_view text, std::string_view fragment);
// The platform's join: a '/' goes between the two unless `root` already ends with one; an
// empty side gives the other side.
std::string Join(std::string_view root, std::string_view path);
// True when `relative` names a place inside the folder it is joined to: not absolute, not
// empty, and no ".." that climbs above the start (".." inside a name is allowed when it
// stays below, like "a/../b").
bool StaysInside(std::string_view relative);
// The segments of `relative` with "." and ".." resolved ('\\' read as '/'): false when it is
// absolute (or has a drive prefix) or a ".." climbs above the start. Resolving to the folder
// itself gives true with no segments.
bool ResolveInside(std::string_view relative, std::vector<std::string>& segments);

}  // namespace Orv::pathutil
