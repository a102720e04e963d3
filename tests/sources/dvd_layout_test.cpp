/*
 * Checks how the layout tables of two discs are merged, comparing the whole output text byte for
 * byte. LayoutTable or a plain literal supplies the input, and MergeLayouts tells by its result
 * whether the tables belong together and fills its third argument. ParseLayout and LayoutKey are
 * called directly for the line splitting and the matching key.
 */
#include "sources/dvd_layout.h"

#include <gtest/gtest.h>

#include "testdata/layout_writer.h"

namespace core {
namespace {

using testdata::LayoutTable;
using namespace std::string_literals;

// FOO.BIN matches foo.bin whatever the case, so disc one's line stays and disc two adds just
// baz.bin. That leaves three lines and 10 + 20 + 25 = 55; the closing _dvd.layout line is not
// counted.
TEST(DvdLayout, MergesDiscTwoLinesThatDiscOneLacks) {
  const std::string disc1 = LayoutTable("sku:A", {{"foo.bin", 10}, {"bar.bin", 20}});
  const std::string disc2 = LayoutTable("sku:A", {{"FOO.BIN", 10}, {"baz.bin", 25}});
  std::string merged;
  ASSERT_TRUE(MergeLayouts(disc1, disc2, merged));
  EXPECT_EQ(merged,
            "sku:A|count:3,55\r\nfoo.bin,10\r\nbar.bin,20\r\nbaz.bin,25\r\n_dvd.layout,0\r\n");
}

TEST(DvdLayout, EditionsMustBeTheSameSkuName) {
  struct Case {
    const char* edition1;
    const char* edition2;
    bool merges;
  };
  // Both editions must be equal to the letter and begin with lower-case "sku:". Two equal "SKU:A"
  // tables are therefore refused, while a bare "sku:" on both sides merges.
  const Case cases[] = {
      {"sku:A", "sku:A", true},   {"sku:", "sku:", true},      {"sku:A", "sku:a", false},
      {"sku:", "sku:A", false},   {"SKU:A", "SKU:A", false},   {"edition", "edition", false},
      {"sku", "sku", false},      {"", "", false},             {"sku:A", "sku:B", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edition1) + " / " + c.edition2);
    // A refused merge must leave the output alone, which an empty start value could not show.
    std::string merged = "untouched";
    EXPECT_EQ(MergeLayouts(LayoutTable(c.edition1, {{"a", 1}}), LayoutTable(c.edition2, {{"b", 2}}),
                           merged),
              c.merges);
    if (!c.merges) {
      EXPECT_EQ(merged, "untouched");
    }
  }
}

TEST(DvdLayout, MergedTables) {
  struct Case {
    const char* what;
    std::string disc1;
    std::string disc2;
    std::string expected;
  };
  // The value is read after the first comma up to where digits stop: " 7x" gives 7, ",3" and "x"
  // give 0, "1,2" gives 1, hence 4,8. Without a comma the whole line is the key, so "12abc" on
  // disc one also removes "12abc,5" from disc two.
  const Case cases[] = {
      {"no file lines", "sku:A|count:0,0\r\n", "sku:A\r\n_dvd.layout,0\r\n",
       "sku:A|count:0,0\r\n_dvd.layout,0\r\n"},
      {"lone LF is no line end", "sku:A|x\na,1\nb,2\n", "sku:A",
       "sku:A|count:0,0\r\n_dvd.layout,0\r\n"},
      {"header without bar, stale counts replaced", "sku:Z\r\na,5", "sku:Z|count:99,99\r\n",
       "sku:Z|count:1,5\r\na,5\r\n_dvd.layout,0\r\n"},
      {"own line dropped in any case, empty lines skipped",
       "sku:A\r\n_DVD.Layout,0\r\n\r\na,1\r\n", "sku:A\r\n_dvd.layout,0\r\n",
       "sku:A|count:1,1\r\na,1\r\n_dvd.layout,0\r\n"},
      {"own line with another value is a file line", "sku:A\r\n_dvd.layout,7\r\n", "sku:A",
       "sku:A|count:1,7\r\n_dvd.layout,7\r\n_dvd.layout,0\r\n"},
      {"duplicates within one disc are kept", "sku:A\r\na,1\r\nA,2\r\n", "sku:A\r\nb,3\r\nb,4\r\n",
       "sku:A|count:4,10\r\na,1\r\nA,2\r\nb,3\r\nb,4\r\n_dvd.layout,0\r\n"},
      {"line without comma: number at its start, whole line is the key",
       "sku:A\r\n12abc\r\nname\r\n", "sku:A\r\n12ABC\r\n12abc,5\r\nother\r\n",
       "sku:A|count:3,12\r\n12abc\r\nname\r\nother\r\n_dvd.layout,0\r\n"},
      {"values read like strtoull", "sku:A\r\na, 7x\r\nb,,3\r\nc,x\r\nd,1,2\r\n", "sku:A",
       "sku:A|count:4,8\r\na, 7x\r\nb,,3\r\nc,x\r\nd,1,2\r\n_dvd.layout,0\r\n"},
      {"key is cut at the first comma", "sku:A\r\ndir\\a.bin,1\r\n", "sku:A\r\nDIR\\A.BIN,9,9\r\n",
       "sku:A|count:1,1\r\ndir\\a.bin,1\r\n_dvd.layout,0\r\n"},
      {"sum is 64-bit", "sku:A\r\na,4294967296\r\nb,4294967296\r\n", "sku:A",
       "sku:A|count:2,8589934592\r\na,4294967296\r\nb,4294967296\r\n_dvd.layout,0\r\n"},
      {"blanks and bytes kept", "sku:A\r\n a b ,1\r\n\xE9\0z,2\r\n"s, "sku:A",
       "sku:A|count:2,3\r\n a b ,1\r\n\xE9\0z,2\r\n_dvd.layout,0\r\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string merged;
    ASSERT_TRUE(MergeLayouts(c.disc1, c.disc2, merged));
    EXPECT_EQ(merged, c.expected);
  }
}

TEST(DvdLayout, ParseAndKey) {
  // The text starts with a line end, so the header is the empty first line and "a,1" is already a
  // file line.
  const ParsedLayout parsed = ParseLayout("\r\na,1\r\n\r\n_dvd.layout,0\r\nB\r\n");
  EXPECT_EQ(parsed.header, "");
  EXPECT_EQ(parsed.lines, (std::vector<std::string>{"a,1", "B"}));
  EXPECT_EQ(ParseLayout("").header, "");
  EXPECT_TRUE(ParseLayout("").lines.empty());

  EXPECT_EQ(LayoutKey("Media\\Intro.BIK,123"), "media\\intro.bik");
  EXPECT_EQ(LayoutKey("NoComma"), "nocomma");
  EXPECT_EQ(LayoutKey(",5"), "");
}

}  // namespace
}  // namespace core
