// vnr-testdata layout: a "_dvd.layout" table, from a folder's files or from name=value pairs.
#include <fstream>

#include "../layout_writer.h"
#include "commands.h"

namespace testdata::cli {

int RunLayout(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  std::string out, sku, from;
  if (!TakeOption(args, "--out", out) || !TakeOption(args, "--sku", sku)) {
    return Fail("layout needs --out and --sku");
  }
  std::vector<LayoutLine> lines;
  // With --from taken out, the remaining arguments are all read as pairs. Both sources may be used
  // at once; the pairs then follow the folder's lines.
  if (TakeOption(args, "--from", from)) lines = LayoutLinesOfFolder(from);
  for (const std::string& pair : args) {
    // Splits at the last "=", so a name may contain one: a=b.bin=12 is the file a=b.bin with 12
    // bytes.
    const size_t equals = pair.rfind('=');
    if (equals == std::string::npos) return Fail("expected <name>=<value>, got " + pair);
    lines.push_back({pair.substr(0, equals), std::stoull(pair.substr(equals + 1))});
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << LayoutTable(sku.rfind("sku:", 0) == 0 ? sku : "sku:" + sku, lines);
  file.close();
  // Tested after close, so that a failure while flushing the last bytes is noticed too.
  if (!file) return Fail("cannot write " + out);
  return 0;
}

}  // namespace testdata::cli
