// The discs' "_dvd.layout" file tables: one header line naming the edition, then one "name,value"
// line per file, CR LF line ends. The install merges the two discs' tables into one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

struct ParsedLayout {
  std::string header;
  // In table order, unchanged, without empty lines and without the table's own line.
  std::vector<std::string> lines;
};

ParsedLayout ParseLayout(std::string_view text);

// The text before the line's first comma (all of it without one), lower-cased byte by byte.
std::string LayoutKey(std::string_view line);

// Every line of disc 1, then the lines of disc 2 whose key disc 1 lacks, under a recounted header
// and closed by the table's own line. False (output untouched) unless both headers name the same
// "sku:" edition.
bool MergeLayouts(std::string_view layout1, std::string_view layout2, std::string& output);

}  // namespace core
