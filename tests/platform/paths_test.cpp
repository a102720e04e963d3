#include "platform/paths.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Paths, ParentIsEverythingBeforeTheLastSeparatorAndKeepsTheRoot) {
  const struct {
    std::wstring path;
    std::wstring parent;
  } cases[] = {
      {L"/home/ann/Games/VantrelRecomp", L"/home/ann/Games"},
      {L"/home/ann/Games/VantrelRecomp/", L"/home/ann/Games/VantrelRecomp"},
      {L"/vantrel.exe", L"/"},  // a file at the root lives in the root, not in ""
      {L"/", L""},             // the root has no parent
      {L"", L""},
      {L"settings.ini", L""},  // a bare name: no folder part
      {L"game/default.img", L"game"},
      {L"a//b", L"a/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentPath(c.path), c.parent) << c.path;
}

TEST(Paths, ARelativePathIsReadFromTheGivenFolder) {
  const struct {
    std::wstring path;
    std::wstring absolute;
  } cases[] = {
      {L"rel/Vantrel", L"/home/ann/rel/Vantrel"},
      {L"./rel/Vantrel", L"/home/ann/rel/Vantrel"},
      {L".//./disc1.iso", L"/home/ann/disc1.iso"},
      {L".", L"/home/ann"},
      {L"../Vantrel", L"/home/ann/../Vantrel"},  // ".." is the file system's to resolve
      {L".hidden/disc", L"/home/ann/.hidden/disc"},
      {L"/srv/Vantrel", L"/srv/Vantrel"},
      {L"", L""},  // nothing given stays nothing, so that a missing option is still missing
  };
  for (const auto& c : cases) EXPECT_EQ(AbsoluteFrom(L"/home/ann", c.path), c.absolute) << c.path;
  EXPECT_EQ(AbsoluteFrom(L"/", L"Vantrel"), L"/Vantrel");
  EXPECT_TRUE(IsAbsolutePath(L"/"));
  EXPECT_FALSE(IsAbsolutePath(L"Vantrel"));
}

TEST(Paths, JoinPutsOneSeparatorBetween) {
  const struct {
    std::wstring folder;
    std::wstring name;
    std::wstring joined;
  } cases[] = {
      {L"/home/ann", L"registry.ini", L"/home/ann/registry.ini"},
      {L"/tmp/vantrelrecomp-1000/", L"setup", L"/tmp/vantrelrecomp-1000/setup"},
      {L"/", L"home", L"/home"},
      {L"", L"game", L"game"},
      {L"dir", L"sub/file", L"dir/sub/file"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder;
  // Joining a name onto the parent gives the path back.
  EXPECT_EQ(JoinPath(ParentPath(L"/a/b/c.txt"), L"c.txt"), L"/a/b/c.txt");
  EXPECT_EQ(JoinPath(ParentPath(L"/c.txt"), L"c.txt"), L"/c.txt");
}

}  // namespace
}  // namespace platform
