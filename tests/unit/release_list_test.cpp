#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "install/release_list.h"

namespace {

using install::ReleaseList;

const std::string kDigestA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kDigestB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(ReleaseList, FindsEachFileByThePathThatTheCopyPlansWrite) {
  const auto list = ReleaseList::Parse(kDigestA + " 3 dll/810/MainTextEN.dll\n" + kDigestB + " 0 dll/merako.chm\n" +
                                       kDigestB + " 7 dll/86/AZTEXT~1.DLL\n");
  ASSERT_TRUE(list.has_value());

  const auto library = list->Find(L"\\dll\\810\\MainTextEN.dll");
  ASSERT_TRUE(library.has_value());
  EXPECT_EQ(library->size, 3u);
  EXPECT_EQ(library->sha256[0], 0xba);
  EXPECT_EQ(library->sha256[31], 0xad);
  const auto help = list->Find(L"\\dll\\merako.chm");
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->size, 0u);
  EXPECT_EQ(help->sha256[0], 0xe3);

  EXPECT_EQ(list->Find(L"\\DLL\\810\\maintexten.dll"), library) << "as the media's file system finds it";
  EXPECT_EQ(list->Find(L"dll\\810\\MainTextEN.dll"), library) << "without the leading backslash";
  const auto shortName = list->Find(L"\\dll\\86\\aztext~1.dll");
  ASSERT_TRUE(shortName.has_value()) << "a short name, its letters from A to Z in the other case";
  EXPECT_EQ(shortName->size, 7u);
  // U+014C's low byte is the letter L: a name beyond ASCII never stands for an ASCII one.
  for (const wchar_t* unnamed :
       {L"\\dll\\8312\\MainTextEN.dll", L"\\dll\\810\\MainTextEN.dl", L"dll\\810\\MainTextEN.dll\\x",
        L"\\dll\\810\\MainTextEN.dll\u00e9", L"\\dll\\810\\MainTextEN.dl\u014C", L"\\cll\\810\\MainTextEN.dll", L""}) {
    EXPECT_EQ(list->Find(unnamed), std::nullopt)
        << std::string(unnamed, unnamed + std::char_traits<wchar_t>::length(unnamed));
  }
}

TEST(ReleaseList, RefusesAMalformedList) {
  const std::string line = kDigestA + " 3 dll/810/MainTextEN.dll\n";
  struct Row {
    const char* label;
    std::string text;
  };
  const Row rows[] = {
      {"no file at all", ""},
      {"last line without LF", kDigestA + " 3 dll/810/MainTextEN.dll"},
      {"CR LF", kDigestA + " 3 dll/810/MainTextEN.dll\r\n"},
      {"empty line", line + "\n"},
      {"upper-case digest",
       "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD 3 dll/810/MainTextEN.dll\n"},
      {"digest one digit short", kDigestA.substr(1) + " 3 dll/810/MainTextEN.dll\n"},
      {"digest one digit long", kDigestA + "0 3 dll/810/MainTextEN.dll\n"},
      {"digest with a letter that is no hex digit", "g" + kDigestA.substr(1) + " 3 dll/810/MainTextEN.dll\n"},
      {"two spaces", kDigestA + "  3 dll/810/MainTextEN.dll\n"},
      {"size missing", kDigestA + " dll/810/MainTextEN.dll\n"},
      {"size with a leading zero", kDigestA + " 03 dll/810/MainTextEN.dll\n"},
      {"size with a letter", kDigestA + " 3a dll/810/MainTextEN.dll\n"},
      {"empty size", kDigestA + "  dll/810/MainTextEN.dll\n"},
      {"negative size", kDigestA + " -3 dll/810/MainTextEN.dll\n"},
      {"size beyond 64 bits", kDigestA + " 18446744073709551616 dll/810/MainTextEN.dll\n"},
      {"path outside dll", kDigestA + " 3 setup/MainTextEN.dll\n"},
      {"path that climbs out", kDigestA + " 3 dll/../MainTextEN.dll\n"},
      {"path with an empty part", kDigestA + " 3 dll//MainTextEN.dll\n"},
      {"path ending in a climb", kDigestA + " 3 dll/810/..\n"},
      {"path ending in a dot part", kDigestA + " 3 dll/810/.\n"},
      {"path ending in a slash", kDigestA + " 3 dll/810/\n"},
      {"path with a dot part", kDigestA + " 3 dll/./MainTextEN.dll\n"},
      {"path with a backslash", kDigestA + " 3 dll\\810\\MainTextEN.dll\n"},
      {"path with a tab", kDigestA + " 3 dll/810/Main\tTextEN.dll\n"},
      {"path missing", kDigestA + " 3 \n"},
      {"the same path twice", line + kDigestB + " 0 dll/810/MainTextEN.dll\n"},
      {"the same path twice in other letter case", line + kDigestB + " 0 dll/810/maintexten.dll\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_FALSE(ReleaseList::Parse(row.text).has_value());
  }
  EXPECT_TRUE(ReleaseList::Parse(kDigestA + " 18446744073709551615 dll/810/MainTextEN.dll\n").has_value())
      << "the largest size";
  EXPECT_TRUE(ReleaseList::Parse(kDigestA + " 3 dll/810/Main TextEN.dll\n").has_value()) << "a space in a name";
  EXPECT_TRUE(ReleaseList::Parse(kDigestA + " 3 dll/810/MAINTE~1.DLL\n").has_value()) << "a tilde in a name";
}

}  // namespace
