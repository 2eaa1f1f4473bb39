// The two forms of a host list: JSON Lines, and NUL-ended records.
#include "output/host_list_format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The lengths cover each remainder by three: "f" and "foob" leave one byte and get two signs of
// padding, "fo" and "fooba" leave two and get one, "foo" and "foobar" leave none.
TEST(HostListFormat, Base64AsRfc4648Gives) {
    // clang-format off
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    // clang-format on
    for (const auto& [bytes, text] : cases) EXPECT_EQ(base64(bytes), text);
    // The length is given because the string would otherwise end before its zero byte. The 24 bits
    // split into 63, 63, 56 and 0, which are /, /, 4 and A; the zero digit here is data, not
    // padding.
    EXPECT_EQ(base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

// Whole lines are compared, so the order of the fields and the absence of optional ones are
// checked too.
TEST(HostListFormat, AGroupIsOneLineOfJson) {
    struct Case {
        const char* what;
        std::vector<HostListedFile> files;
        std::string line;
    };
    // The braces fill HostListedFile in the order of its fields, so the kept file must spell out
    // false for in_image first. Reordering the struct would change what these cases mean.
    const Case cases[] = {
        {"plain names, one size",
         {{"/data/x/Long name 1.txt", "C:\\X\\LONGNA~1.TXT", 123}, {"/data/y", "C:\\Y", 123}},
         R"({"group":7,"size":123,"files":[{"path":"/data/x/Long name 1.txt","dos":"C:\\X\\LONGNA~1.TXT"},)"
         R"({"path":"/data/y","dos":"C:\\Y"}]})"},
        {"quotes, backslashes and control characters escaped",
         {{"/d/\"q\"\\b\tt\nn\r\x01\x7f\x1f", "C:\\Q", 5}},
         R"({"group":7,"size":5,"files":[{"path":"/d/\"q\"\\b\tt\nn\r\u0001\u007f\u001f","dos":"C:\\Q"}]})"},
        {"UTF-8 as it is, code page 437 as its characters",
         {{"/d/r\xC3\xA9sum\xC3\xA9.pdf", "C:\\R\x90SUM\x90.PDF", 9}},
         "{\"group\":7,\"size\":9,\"files\":[{\"path\":\"/d/r\xC3\xA9sum\xC3\xA9.pdf\",\"dos\":\"C:\\\\R\xC3\x89SUM\xC3\x89"
         ".PDF\"}]}"},
        {"bytes that are not UTF-8 in base64: a stray byte, an overlong slash, a surrogate, a cut character",
         {{"/d/\xff", "C:\\_", 1},
          {"/d/\xC0\xAF", "C:\\_~1", 1},
          {"/\xED\xA0\x80", "C:\\_~2", 1},
          {"/\xE2\x82", "C:\\_~3", 1}},
         R"({"group":7,"size":1,"files":[{"path_bytes":"L2Qv/w==","dos":"C:\\_"},)"
         R"({"path_bytes":"L2QvwK8=","dos":"C:\\_~1"},{"path_bytes":"L+2ggA==","dos":"C:\\_~2"},)"
         R"({"path_bytes":"L+KC","dos":"C:\\_~3"}]})"},
        {"the copy --keep keeps marked last, the others without the field",
         {{"/a/X", "C:\\A\\X", 10}, {"/b/\xff", "C:\\B\\_", 10, false, true}},
         R"({"group":7,"size":10,"files":[{"path":"/a/X","dos":"C:\\A\\X"},)"
         R"({"path_bytes":"L2Iv/w==","dos":"C:\\B\\_","keep":true}]})"},
        {"files of disk images by their images, one of a name that is not UTF-8",
         {{"/img/games.img", "D:\\GAMES\\DOOM\\DATA.BIN", 8, true},
          {"/d/x", "C:\\X", 8},
          {"/img/\xff.img", "E:\\A", 8, true}},
         R"({"group":7,"size":8,"files":[{"image":"/img/games.img","dos":"D:\\GAMES\\DOOM\\DATA.BIN"},)"
         R"({"path":"/d/x","dos":"C:\\X"},{"image_bytes":"L2ltZy//LmltZw==","dos":"E:\\A"}]})"},
        {"sizes that differ (by names): null for the group, each file its own",
         {{"/a/X", "C:\\A\\X", 10}, {"/b/X", "C:\\B\\X", 20}},
         R"({"group":7,"size":null,"files":[{"path":"/a/X","dos":"C:\\A\\X","size":10},)"
         R"({"path":"/b/X","dos":"C:\\B\\X","size":20}]})"},
    };
    for (const Case& c : cases) {
        // The line feed is added here, so that each case checks it.
        EXPECT_EQ(json_group_line(7, c.files), c.line + "\n") << c.what;
    }
}

TEST(HostListFormat, ARecordForXargsIsGroupSizePathAndNul) {
    // The path holds a tab, a line feed and a byte that is not UTF-8, and all must come out
    // unchanged.
    constexpr char record[] = "12\t4096\t/d/a\tb\nc\xff";  // and its NUL
    // sizeof counts the literal's closing NUL. Without a length the expected string would stop
    // before it and be one byte short.
    EXPECT_EQ(nul_record(12, {"/d/a\tb\nc\xff", "C:\\D\\AB~1", 4096}), std::string(record, sizeof record));
}

}  // namespace
