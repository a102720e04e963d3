// Small but complete game inputs for install tests: two discs (images or extracted folders) and a
// title update, each with knobs to break exactly one thing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct GameFile {
  std::string path;  // "/" between components, relative to the disc root
  std::string content;
};

struct GameDataOptions {
  bool folders = false;  // extracted folders instead of disc images
  std::string sku1 = "sku:vantrel-usa";
  std::string sku2 = "sku:vantrel-usa";
  bool xexOnDisc1 = true;
  bool xexOnDisc2 = true;
  bool layoutOnDisc1 = true;
  bool layoutOnDisc2 = true;
  bool hdPackOnDisc2 = true;
  int hdPackages = 2;
  uint32_t hdPackTitleId = 0x4B2E91D7;
  uint32_t hdPackContentType = 2;  // of the last package
  int filesPerDisc = 12;  // plain game files besides the fixed ones
  // Disc 1 also holds files and a folder whose names are not UTF-8 (Latin-1 bytes and bytes that
  // start no character). Folders only: a Linux folder may hold such names, a disc image may not.
  bool namesNotUtf8 = false;
  uint32_t tuTitleId = 0x4B2E91D7;
  uint32_t tuContentType = 0xB0000;
  bool tuReadable = true;
  bool tuOfAnotherBuild = false;  // a patch that builds an image this build does not accept
  std::string tuPatchFolder = "disc001";
};

struct GameData {
  std::filesystem::path disc1, disc2, titleUpdate;
  std::vector<GameFile> files1, files2;
};

// The files of each disc, as the options shape them.
std::vector<GameFile> Disc1Files(const GameDataOptions& options);
std::vector<GameFile> Disc2Files(const GameDataOptions& options);

// Writes both discs and the title update into folder.
GameData MakeGameData(const std::filesystem::path& folder, const GameDataOptions& options = {});

}  // namespace test
