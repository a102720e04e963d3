// How the install classifies the paths of a source's entries: which files are never copied into
// the install, and where disc 2 keeps the HD texture pack.
#pragma once

#include <string>

#include "platform/text.h"
#include "sources/disc.h"

namespace core {

// The HD texture pack's content packages on disc 2, lower case, with the trailing separator.
inline const std::wstring HdPackFolder =
    platform::NativePath(L"content/0000000000000000/4b2e91d7/00000002/");

// True for the disc's system update folder, the HD texture pack packages (unpacked separately)
// and the root "_dvd.layout" (merged from both discs instead). Case does not matter.
bool IsCopyExcluded(const Entry& entry);

}  // namespace core
