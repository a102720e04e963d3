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

// True when path starts at a root ("/" here; a drive root or a share on Windows, written with either
// slash), so that it names the same thing from whatever folder it is read.
bool IsAbsolutePath(std::wstring_view path);
// path as seen from folder: itself when absolute (or empty), else joined onto folder, with the
// "." components of its front dropped ("./game" below /home/ana is /home/ana/game). ".." is kept:
// through a link it does not mean the folder above in the text.
std::wstring AbsoluteFrom(std::wstring_view folder, std::wstring_view path);

}  // namespace platform
