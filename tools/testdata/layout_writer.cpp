/*
 * Turns a list of names and sizes into the text of a disc file table, and gathers such a list from
 * a folder on disk so that the two can be chained.
 */
#include "layout_writer.h"

#include <algorithm>

namespace testdata {

// The count and sum cover lines only: a,3 and b,4 give count:2,7 even when the closing line
// follows.
std::string LayoutTable(const std::string& edition, const std::vector<LayoutLine>& lines,
                        bool closingLine) {
  uint64_t sum = 0;
  for (const LayoutLine& line : lines) sum += line.value;
  std::string text = edition + "|count:" + std::to_string(lines.size()) + "," +
                     std::to_string(sum) + "\r\n";
  for (const LayoutLine& line : lines) text += line.name + "," + std::to_string(line.value) + "\r\n";
  if (closingLine) text += "_dvd.layout,0\r\n";
  return text;
}

std::vector<LayoutLine> LayoutLinesOfFolder(const std::filesystem::path& folder) {
  std::vector<LayoutLine> lines;
  std::error_code failure;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, failure);
       !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
    if (!it->is_regular_file()) continue;
    std::string name = std::filesystem::relative(it->path(), folder).generic_string();
    if (name == "_dvd.layout") continue;
    // Separators change before the sort, because a backslash and a slash take different places
    // among other characters.
    std::replace(name.begin(), name.end(), '/', '\\');
    lines.push_back({name, it->file_size()});
  }
  std::sort(lines.begin(), lines.end(),
            [](const LayoutLine& a, const LayoutLine& b) { return a.name < b.name; });
  return lines;
}

}  // namespace testdata
