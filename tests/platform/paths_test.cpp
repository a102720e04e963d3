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
