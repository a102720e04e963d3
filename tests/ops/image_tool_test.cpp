// The stand-in image tool: what it builds, and the exit code for each kind of bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "testdata/game_executable.h"

namespace {

namespace fs = std::filesystem;
using testdata::PatchRecord;

// One run of the tool in a folder of its own, so output files from one case cannot be mistaken for
// another's. The paths are only names until a test writes the inputs.
struct ToolRun {
  test::TempFolder folder;
  fs::path Xex() const { return folder.path() / "default.xex"; }
  fs::path Patch() const { return folder.path() / "default.xexp"; }
  fs::path Img() const { return folder.path() / "default.img"; }
  fs::path Hdr() const { return folder.path() / "default.xexhdr"; }
  int Run(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {test::ToolPath("vnr-image-tool")};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv).exitCode;
  }
  // The complete, correct command line; tests of bad usage pass their own arguments to the other
  // overload.
  int Run() const {
    return Run({Xex().string(), "--patch", Patch().string(), "--out-img", Img().string(),
                "--out-header", Hdr().string()});
  }
};

TEST(ImageTool, WritesThePatchedCodeAndTheHeader) {
  ToolRun run;
  const std::string xex = testdata::MakeExecutable("HEADER", "0123456789");
  test::WriteText(run.Xex(), xex);
  // Records apply in order: the later one wins where they overlap; one may end at the very end.
  test::WriteText(run.Patch(), testdata::MakePatch(xex, {{2, "ab"}, {3, "XY"}, {8, "zz"}, {10, ""}}));
  ASSERT_EQ(run.Run(), 0);
  // Step by step: 0123456789, then 01ab456789, then 01aXY56789, then 01aXY567zz; the empty record
  // at 10 changes nothing.
  EXPECT_EQ(test::ReadText(run.Img()), "01aXY567zz");
  EXPECT_EQ(test::ReadText(run.Hdr()), "HEADER");
}

// Code 2 stands for an input that is missing or malformed, code 3 for a well-formed patch that
// does not fit the executable.
TEST(ImageTool, ExitCodesTellTheFailures) {
  const std::string xex = testdata::MakeExecutable("H", "0123456789");
  const std::string goodPatch = testdata::MakePatch(xex, {{0, "x"}});
  struct Case {
    const char* name;
    std::string xex;   // empty: no file
    std::string patch;
    int code;
  };
  std::string cutPatch = goodPatch;
  cutPatch.pop_back();
  // The other executable differs only in its last code byte, so the length cannot give it away.
  // The code is 10 bytes long: a record of two bytes at 9 would end at 11, and one byte at the
  // largest 64-bit offset makes offset plus length wrap to 0, which a check on the sum alone would
  // let through.
  const Case cases[] = {
      {"sound", xex, goodPatch, 0},
      {"missing executable", "", goodPatch, 2},
      {"missing patch", xex, "", 2},
      {"executable one byte short", xex.substr(0, xex.size() - 1), goodPatch, 2},
      {"executable one byte long", xex + "!", goodPatch, 2},
      {"executable with another magic", "VXEY" + xex.substr(4), goodPatch, 2},
      {"patch cut short", xex, cutPatch, 2},
      {"patch with trailing bytes", xex, goodPatch + "!", 2},
      {"patch with another magic", xex, "VXEQ" + goodPatch.substr(4), 2},
      {"patch for another executable", xex,
       testdata::MakePatch(testdata::MakeExecutable("H", "0123456780"), {{0, "x"}}), 3},
      {"patch record past the code", xex, testdata::MakePatch(xex, {{9, "xy"}}), 3},
      {"patch record far past the code", xex, testdata::MakePatch(xex, {{~uint64_t{0}, "x"}}), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run;
    if (!c.xex.empty()) test::WriteText(run.Xex(), c.xex);
    if (!c.patch.empty()) test::WriteText(run.Patch(), c.patch);
    EXPECT_EQ(run.Run(), c.code);
    // Both outputs exist exactly when the tool succeeds, so a failed run leaves no half result.
    EXPECT_EQ(fs::exists(run.Img()), c.code == 0);
    EXPECT_EQ(fs::exists(run.Hdr()), c.code == 0);
  }
}

TEST(ImageTool, BadUsageIsExitOne) {
  // No input file is written, yet the expected code is 1 and not 2: the arguments are judged
  // before any file is opened.
  ToolRun run;
  const std::string x = run.Xex().string(), p = run.Patch().string(), i = run.Img().string(),
                    h = run.Hdr().string();
  EXPECT_EQ(run.Run({}), 1);
  EXPECT_EQ(run.Run({x, "--patch", p, "--out-img", i, "--out-header"}), 1);
  EXPECT_EQ(run.Run({x, "--patch", p, "--out-img", i, "--out-header", h, "extra"}), 1);
  // All the options are present but in another order, which the tool rejects: their positions are
  // fixed.
  EXPECT_EQ(run.Run({x, "--out-img", p, "--patch", i, "--out-header", h}), 1);
}

TEST(ImageTool, FailedWriteLeavesNeitherFile) {
  ToolRun run;
  const std::string xex = testdata::MakeExecutable("H", "0123456789");
  test::WriteText(run.Xex(), xex);
  // A patch without records is valid, so the inputs give no reason to fail and only the write can.
  test::WriteText(run.Patch(), testdata::MakePatch(xex, {}));
  // The folder "no" does not exist, so the header cannot be created although the image path is
  // writable. The image must then be absent as well.
  EXPECT_EQ(run.Run({run.Xex().string(), "--patch", run.Patch().string(), "--out-img",
                     run.Img().string(), "--out-header", (run.folder.path() / "no/hdr").string()}),
            4);
  EXPECT_FALSE(fs::exists(run.Img()));
}

}  // namespace
