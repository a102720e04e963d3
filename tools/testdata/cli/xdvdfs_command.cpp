// vnr-testdata xdvdfs: a disc image from a folder, or from a description file whose lines are
//   dir  <path>                     a folder (parents are made as needed)
//   file <path> <size> [<seed>]     a file of pattern bytes
//   text <path> <text...>           a file holding the rest of the line
// with "/" between path components; blank lines and lines starting with "#" are skipped.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../xdvdfs_writer.h"
#include "commands.h"

namespace testdata::cli {
namespace {

// Drops empty components, so "/a//b/" gives a and b, and "/" gives an empty list.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream stream(path);
  for (std::string part; std::getline(stream, part, '/');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// The folder node list at path, created as needed.
std::vector<ImageNode>* FolderAt(std::vector<ImageNode>& root, const std::vector<std::string>& parts,
                                 size_t count) {
  std::vector<ImageNode>* level = &root;
  for (size_t i = 0; i < count; ++i) {
    ImageNode* found = nullptr;
    for (ImageNode& node : *level) {
      if (node.isDir && node.name == parts[i]) found = &node;
    }
    if (found == nullptr) {
      level->push_back(Folder(parts[i], {}));
      // Taken after push_back, which may move the nodes of this list. The lists further up do not
      // grow here, so the chain of pointers stays valid.
      found = &level->back();
    }
    level = &found->children;
  }
  return level;
}

// Adds to root line by line, so after a failure root holds what came before the bad line and
// should not be used.
bool ParseDescription(const std::string& file, std::vector<ImageNode>& root, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read " + file;
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank lines and comments are skipped, so error messages match the line
    // numbers an editor shows.
    ++number;
    // Drops the carriage return of a file with Windows line ends, which would otherwise end up in
    // a path or text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string kind, path;
    // Reading stops at white space, so a path in a description cannot contain spaces.
    words >> kind >> path;
    if (kind.empty() || kind[0] == '#') continue;
    const std::vector<std::string> parts = SplitPath(path);
    if (parts.empty()) {
      error = "line " + std::to_string(number) + ": no path";
      return false;
    }
    if (kind == "dir") {
      // Called only for the folders it makes; naming an existing folder again changes nothing.
      FolderAt(root, parts, parts.size());
      continue;
    }
    std::vector<ImageNode>* folder = FolderAt(root, parts, parts.size() - 1);
    if (kind == "file") {
      uint64_t size = 0;
      // The line number is the default seed, so files without one still differ from each other.
      // When the line ends after the size, the read below fails without touching it.
      uint32_t seed = static_cast<uint32_t>(number);
      if (!(words >> size)) {
        error = "line " + std::to_string(number) + ": no size";
        return false;
      }
      words >> seed;
      folder->push_back(PatternFile(parts.back(), size, seed));
    } else if (kind == "text") {
      std::string text;
      // Skips the blanks between path and text; spaces within the text are kept.
      std::getline(words >> std::ws, text);
      folder->push_back(TextFile(parts.back(), text));
    } else {
      error = "line " + std::to_string(number) + ": unknown kind " + kind;
      return false;
    }
  }
  return true;
}

// Base 0 lets the text be decimal, hexadecimal with 0x, or octal with a leading 0. Values 0 to 3
// pick an entry of kPartitionStarts, larger ones are the offset itself: "2" selects the third
// entry, "0x10000" starts at 65536.
bool ParsePartition(const std::string& text, uint64_t& start) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0') return false;
  start = value < 4 ? kPartitionStarts[value] : value;
  return true;
}

}  // namespace

int RunXdvdfs(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  std::string from, describe, out, partition = "0";
  TakeOption(args, "--from", from);
  TakeOption(args, "--describe", describe);
  TakeOption(args, "--partition", partition);
  // The two empty() results are equal when both sources are given or neither is, and both cases
  // are refused. args is checked last, once all four options have been taken out.
  if (!TakeOption(args, "--out", out) || from.empty() == describe.empty() || !args.empty()) {
    return Fail("xdvdfs needs --out and exactly one of --from and --describe");
  }
  ImageOptions options;
  if (!ParsePartition(partition, options.partitionStart)) return Fail("bad --partition " + partition);
  std::vector<ImageNode> root;
  std::string error;
  // Only the chosen source is read; both ways fill the same tree and error text.
  const bool described = from.empty() ? ParseDescription(describe, root, error)
                                      : TreeFromFolder(from, root, error);
  if (!described || !WriteImage(out, root, options, error)) return Fail(error);
  return 0;
}

}  // namespace testdata::cli
