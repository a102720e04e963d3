/*
 * Puts together an installed game folder by running the image tool and writing the remaining files
 * directly, and takes snapshots of folder trees as sorted maps. A test can snapshot a tree, run an
 * operation and compare the two maps with plain equality.
 */
#include "ops/hand_install.h"

#include <gtest/gtest.h>

#include "testdata/game_executable.h"
#include "ops/image_digest.h"
#include "ops/program_install.h"
#include "platform/resources.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace test {

namespace fs = std::filesystem;

void MakeHandInstall(const fs::path& dir) {
  const fs::path game = dir / "game";
  WriteText(game / "default.xex", testdata::DemoExecutable());
  // The patch is kept outside dir, so the finished install holds no trace of it.
  TempFolder scratch;
  WriteText(scratch.path() / "default.xexp", testdata::DemoPatch());
  const auto built = RunProgram({ToolPath("vnr-image-tool"), (game / "default.xex").string(),
                                 "--patch", (scratch.path() / "default.xexp").string(),
                                 "--out-img", (game / "default.img").string(), "--out-header",
                                 (game / "default.xexhdr").string()});
  // A failed ASSERT leaves just this function: the caller carries on with a partial install unless
  // it checks for the failure.
  ASSERT_EQ(built.exitCode, 0) << built.err;
  ASSERT_TRUE(core::WritePayload(platform::kResourceGamePayload, (dir / "vantrel.exe").wstring()));
  WriteText(game / "_dvd.layout", "sku:vantrel-usa|count:0,0\r\n_dvd.layout,0\r\n");
  WriteText(game / "content_packages/00000002/HDPACK0/textures/wall.dds", "wall");
  WriteText(dir / "version.txt", "0.1.1\n");
}

std::map<std::string, int64_t> TreeOf(const fs::path& root) {
  std::map<std::string, int64_t> tree;
  if (!fs::exists(root)) return tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(item.path(), root).string();
    // An empty file has size 0, so -1 keeps a folder distinct from it.
    tree[name] = item.is_directory() ? -1 : static_cast<int64_t>(item.file_size());
  }
  return tree;
}

std::map<std::string, std::string> TreeWithDigests(const fs::path& root) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(root)) return tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    // Must come before the folder check, because is_directory follows links and would report a
    // link to a folder as a folder.
    if (it->is_symlink()) tree[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory()) tree[name] = "<folder>";
    else tree[name] = core::Sha256File(it->path().wstring());
  }
  return tree;
}

}  // namespace test
