// Writes "_dvd.layout" disc file tables: a header "sku:<edition>|count:<lines>,<sum>" and one
// "name,value" line per file, every line ended by CR LF, closed by the table's own line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testdata {

struct LayoutLine {
  std::string name;
  uint64_t value = 0;
};

// edition is the whole text before "|" (normally "sku:" and a name).
std::string LayoutTable(const std::string& edition, const std::vector<LayoutLine>& lines,
                        bool closingLine = true);
// One line per regular file below folder ("dir\name" with backslashes, as on the disc), valued by
// its size, in name order.
std::vector<LayoutLine> LayoutLinesOfFolder(const std::filesystem::path& folder);

}  // namespace testdata
