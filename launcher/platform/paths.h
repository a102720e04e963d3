// Path arithmetic that every system shares: the folder above a path and the joining of a name onto
// a folder. Pure text work, no file system access.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder part of path: everything before its last separator. A path directly below a root
// keeps the root's separator ("/game" gives "/", "C:\game" gives "C:\" on Windows), so the result
// always names a folder. Empty when path holds no separator, or is a root itself.
std::wstring ParentPath(std::wstring_view path);

// name below folder, with exactly one separator between them when folder already ends in one (a
// root, or the temporary folder with its trailing separator). An empty folder gives name alone.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

}  // namespace platform
