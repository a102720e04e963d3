/*
 * Builds the contents of two discs and a title update in memory, then writes them to disk.
 * MakeGameData takes each disc's list of paths and contents from Disc1Files or Disc2Files, and
 * WriteDisc turns a list into a plain folder or a disc image. The lists go back to the caller in
 * GameData, so a test can compare an install with what the discs held. A failed write is reported
 * as a test failure, but the remaining inputs are still written.
 */
#include "ops/game_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testdata/game_executable.h"
#include "support/temp_folder.h"
#include "testdata/layout_writer.h"
#include "testdata/stfs_writer.h"
#include "testdata/xdvdfs_writer.h"

namespace test {
namespace {

namespace fs = std::filesystem;

// Stays the same when hdPackTitleId changes, so a wrong title id shows only inside the package,
// not in its path.
const char kHdFolder[] = "Content/0000000000000000/4B2E91D7/00000002/";

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Distinct contents per file, so a file copied from the wrong place shows.
std::string Content(const std::string& tag, size_t size) {
  // Each piece carries its own offset, so shifted blocks show too: tag "a" with size 10 gives
  // "a:0;a:4;a:", the last piece cut to fit.
  std::string text;
  while (text.size() < size) text += tag + ":" + std::to_string(text.size()) + ";";
  text.resize(size);
  return text;
}

// Covers just the files already in the list, so callers add the layout last and it has no line for
// itself.
std::string Layout(const std::string& sku, const std::vector<GameFile>& files) {
  std::vector<testdata::LayoutLine> lines;
  for (const auto& file : files) {
    std::string name = file.path;
    for (char& c : name)
      if (c == '/') c = '\\';
    lines.push_back({name, file.content.size()});
  }
  return testdata::LayoutTable(sku, lines);
}

std::string HdPackage(const GameDataOptions& options, int index) {
  testdata::StfsBuilder builder;
  builder.titleId = options.hdPackTitleId;
  // Only the last package takes the option's type, so the ones before it are unpacked first.
  builder.contentType = index + 1 == options.hdPackages ? options.hdPackContentType : 2;
  builder.displayName = u"Vantrel HD Textures " + std::u16string(1, static_cast<char16_t>(u'A' + index));
  const int textures = builder.AddDirectory("textures");
  builder.AddFile("pack" + std::to_string(index) + ".txt", Content("hdpack" + std::to_string(index), 300));
  builder.AddFile("wall.dds", Content("wall" + std::to_string(index), 9000), textures);
  builder.AddPatternFile("floor.dds", 70000 + 4096 * static_cast<uint64_t>(index), 77u + static_cast<uint32_t>(index), textures);
  TempFolder scratch;
  std::string error;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(builder.Write((scratch.path() / "pkg").string(), error)) << error;
  return ReadAll(scratch.path() / "pkg");
}

void AddGameFiles(std::vector<GameFile>& files, const std::string& disc, int count) {
  for (int i = 0; i < count; ++i)
    files.push_back({"data/" + disc + "/level" + std::to_string(i) + ".pak",
                     Content(disc + "-" + std::to_string(i), 1000 + 997 * static_cast<size_t>(i))});
}

// Returns the child list of folderPath, creating the folders that are not there yet; names are
// compared with case. Use the reference at once: a folder added later to a list higher up can
// reallocate that list and move the node which holds this one.
std::vector<testdata::ImageNode>& FolderNodes(std::vector<testdata::ImageNode>& root,
                                              const std::string& folderPath) {
  std::vector<testdata::ImageNode>* level = &root;
  std::stringstream parts(folderPath);
  for (std::string part; std::getline(parts, part, '/');) {
    testdata::ImageNode* found = nullptr;
    for (auto& node : *level)
      if (node.isDir && node.name == part) found = &node;
    if (found == nullptr) {
      level->push_back(testdata::Folder(part, {}));
      found = &level->back();
    }
    level = &found->children;
  }
  return *level;
}

void WriteDisc(const fs::path& path, const std::vector<GameFile>& files, bool asFolder) {
  if (asFolder) {
    for (const auto& file : files) WriteText(path / file.path, file.content);
    return;
  }
  std::vector<testdata::ImageNode> root;
  for (const auto& file : files) {
    // Without a slash, rfind gives npos and slash + 1 wraps to 0, so the whole path becomes the
    // file name.
    const size_t slash = file.path.rfind('/');
    auto& level = slash == std::string::npos ? root : FolderNodes(root, file.path.substr(0, slash));
    level.push_back(testdata::TextFile(file.path.substr(slash + 1), file.content));
  }
  std::string error;
  ASSERT_TRUE(testdata::WriteImage(path, root, {}, error)) << error;
}

std::string TitleUpdate(const GameDataOptions& options) {
  if (!options.tuReadable) return "LIVE but nothing more";
  testdata::StfsBuilder builder;
  builder.titleId = options.tuTitleId;
  builder.contentType = options.tuContentType;
  builder.displayName = u"Title Update 3";
  const int folder = builder.AddDirectory(options.tuPatchFolder);
  std::string patch = testdata::DemoPatch();
  // Made for the same executable as the demo patch, so it is the resulting image that differs, not
  // the fit between patch and executable.
  if (options.tuOfAnotherBuild)
    patch = testdata::MakePatch(testdata::DemoExecutable(), {{64, "another build"}});
  builder.AddFile("default.xexp", patch, folder);
  TempFolder scratch;
  std::string error;
  EXPECT_TRUE(builder.Write((scratch.path() / "tu").string(), error)) << error;
  return ReadAll(scratch.path() / "tu");
}

}  // namespace

std::vector<GameFile> Disc1Files(const GameDataOptions& options) {
  std::vector<GameFile> files;
  if (options.xexOnDisc1) files.push_back({"default.xex", testdata::DemoExecutable()});
  // Disc 2 has this path in other letter case and with other contents, so the text that ends up
  // installed tells which disc won.
  files.push_back({"shared/common.ini", "disc 1 wins"});
  files.push_back({"$SystemUpdate/su20076000_00000000", Content("update", 5000)});
  AddGameFiles(files, "one", options.filesPerDisc);
  if (options.namesNotUtf8) {
    // The character after each hex escape is no hex digit, so every escape stays one byte. In the
    // third name, E2 82 begins a three-byte UTF-8 sequence that the dot breaks off.
    files.push_back({"data/caf\xE9/men\xFC.pak", Content("latin-1", 3000)});
    files.push_back({"data/caf\xE9/\xFF\xFE\x80.bin", Content("no characters", 2000)});
    files.push_back({"data/one/half \xE2\x82.pak", Content("cut short", 1000)});
  }
  if (options.layoutOnDisc1) files.push_back({"_dvd.layout", Layout(options.sku1, files)});
  return files;
}

std::vector<GameFile> Disc2Files(const GameDataOptions& options) {
  std::vector<GameFile> files;
  if (options.xexOnDisc2) files.push_back({"default.xex", testdata::DemoExecutable()});
  files.push_back({"SHARED/Common.ini", "disc 2 loses"});
  files.push_back({"$SystemUpdate/su20076000_00000000", Content("update", 5000)});
  AddGameFiles(files, "two", options.filesPerDisc);
  // The packages go in before the layout is made, so the layout lists them with their sizes.
  if (options.hdPackOnDisc2)
    for (int i = 0; i < options.hdPackages; ++i)
      files.push_back({kHdFolder + std::string("HDPACK") + std::to_string(i), HdPackage(options, i)});
  if (options.layoutOnDisc2) files.push_back({"_dvd.layout", Layout(options.sku2, files)});
  return files;
}

GameData MakeGameData(const fs::path& folder, const GameDataOptions& options) {
  GameData data;
  fs::create_directories(folder);
  const char* suffix = options.folders ? "" : ".iso";
  data.disc1 = folder / (std::string("disc1") + suffix);
  data.disc2 = folder / (std::string("disc2") + suffix);
  data.titleUpdate = folder / "tu00000005_00000000";
  data.files1 = Disc1Files(options);
  data.files2 = Disc2Files(options);
  WriteDisc(data.disc1, data.files1, options.folders);
  WriteDisc(data.disc2, data.files2, options.folders);
  // The title update is a single package file even when the discs are written as folders.
  WriteText(data.titleUpdate, TitleUpdate(options));
  return data;
}

}  // namespace test
