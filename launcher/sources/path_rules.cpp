/*
 * Tests an entry's lower-cased path against two folder prefixes and one exact name, so a
 * "_dvd.layout" in some other folder is not excluded.
 */
#include "sources/path_rules.h"

namespace core {
namespace {

const std::wstring kSystemUpdateFolder = platform::NativePath(L"$systemupdate/");
constexpr std::wstring_view kLayoutTable = L"_dvd.layout";

}  // namespace

bool IsCopyExcluded(const Entry& entry) {
  const std::wstring lower = LowerPath(entry.path);
  return lower.starts_with(kSystemUpdateFolder) || lower.starts_with(HdPackFolder) ||
         lower == kLayoutTable;
}

}  // namespace core
