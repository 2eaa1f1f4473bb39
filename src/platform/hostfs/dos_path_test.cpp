/*
 * Drives the DOS path functions with tables of cases: a row holds an input and what the call must
 * yield, and the loop below its table prints the text of the row that fails. Parsing is tested
 * first, on paths it takes and then on paths it refuses; after it comes the applying of "." and
 * ".." to a working directory, and last the conversion between a directory string and its names.
 * The functions under test are pure, so a row needs nothing from the rows before it.
 */
#include "platform/hostfs/dos_path.h"

#include <gtest/gtest.h>

#include "platform/hostfs/dos_codes.h"

namespace {

using plat::DosPath;
using plat::LastPart;
using Parts = std::vector<std::string>;

TEST(DosPathParse, SplitsDrivesAndComponentsAsDosReadsThem) {
    const struct {
        const char* text;
        LastPart last;
        // Counted from A = 0, so "C:" gives 2 and "z:" gives 25; -1 where the text has no prefix.
        int drive;
        bool absolute;
        Parts parts;
        // The root's own backslash counts as absolute, not as trailing: "z:\" has false here,
        // "C:\DOS\" has true.
        bool trailing;
    } cases[] = {
        {"C:\\DOS\\UTIL", LastPart::name, 2, true, {"DOS", "UTIL"}, false},
        {"d:", LastPart::name, 3, false, {}, false},
        {"z:\\", LastPart::name, 25, true, {}, false},
        {"\\", LastPart::name, -1, true, {}, false},
        {"sub\\file.txt", LastPart::name, -1, false, {"SUB", "FILE.TXT"}, false},
        {"..\\x", LastPart::name, -1, false, {"..", "X"}, false},
        {".", LastPart::name, -1, false, {"."}, false},
        {"e:..\\.\\A", LastPart::name, 4, false, {"..", ".", "A"}, false},
        {"C:\\DOS\\", LastPart::name, 2, true, {"DOS"}, true},
        {"longfilename.text", LastPart::name, -1, false, {"LONGFILE.TEX"}, false},
        {"verylongdir\\x", LastPart::name, -1, false, {"VERYLONG", "X"}, false},
        {"a.", LastPart::name, -1, false, {"A"}, false},
        {"{x}~!.#$%", LastPart::name, -1, false, {"{X}~!.#$%"}, false},
        {"C:\\DOS\\*.COM", LastPart::pattern, 2, true, {"DOS", "*.COM"}, false},
        {"??x*.*", LastPart::pattern, -1, false, {"??X*.*"}, false},
    };
    for (const auto& c : cases) {
        DosPath path;
        // An assertion, as the fields compared below mean nothing after a failed parse.
        ASSERT_EQ(plat::parse_dos_path(c.text, c.last, path), 0) << c.text;
        EXPECT_EQ(path.drive, c.drive) << c.text;
        EXPECT_EQ(path.absolute, c.absolute) << c.text;
        EXPECT_EQ(path.parts, c.parts) << c.text;
        EXPECT_EQ(path.trailing_separator, c.trailing) << c.text;
    }
}

// The place of the bad component decides the code: "my file" fails as a file, "my dir\x" as a
// path. A forward slash is no separator, so "/etc/passwd" is one bad last name.
TEST(DosPathParse, RefusesWhatDosNeverAccepts) {
    const struct {
        const char* text;
        // LastPart::pattern admits wildcards in the last part only, so "D*\X.TXT" still fails; in
        // "DIR\*.*\" the separator after the wildcards makes them a directory name.
        LastPart last;
        int error;
    } cases[] = {
        {"", LastPart::name, DOSERR_PATH_NOT_FOUND},
        {"1:\\X", LastPart::name, DOSERR_INVALID_DRIVE},
        {"?:X", LastPart::name, DOSERR_INVALID_DRIVE},
        {"my file", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"my dir\\x", LastPart::name, DOSERR_PATH_NOT_FOUND},
        {"a+b", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"a,b", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"a;b", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"a=b", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"[a]", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"a\x01", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"caf\x82", LastPart::name, DOSERR_FILE_NOT_FOUND},  // a small é of code page 437
        {"\xE0", LastPart::name, DOSERR_FILE_NOT_FOUND},     // α
        {"A.B.C", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {".TXT", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"...", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"A\\\\B", LastPart::name, DOSERR_PATH_NOT_FOUND},
        {"\\\\", LastPart::name, DOSERR_PATH_NOT_FOUND},
        {"/etc/passwd", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"C:/etc\\x", LastPart::name, DOSERR_PATH_NOT_FOUND},
        {"*.TXT", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"A?", LastPart::name, DOSERR_FILE_NOT_FOUND},
        {"D*\\X.TXT", LastPart::pattern, DOSERR_PATH_NOT_FOUND},
        {"DIR\\*.*\\", LastPart::pattern, DOSERR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        DosPath path;
        EXPECT_EQ(plat::parse_dos_path(c.text, c.last, path), c.error) << c.text;
    }
}

TEST(DosPathNormalize, AppliesDotsAgainstTheWorkingDirectory) {
    const struct {
        const char* cwd;
        // True drops cwd: {"..", "A"} from "\A" starts at the root and fails at once.
        bool absolute;
        Parts parts;
        int error;
        // Left empty in the failing rows, where the output is not compared.
        Parts expected;
    } cases[] = {
        {"\\", false, {"A", "B"}, 0, {"A", "B"}},
        {"\\DOS", false, {"X"}, 0, {"DOS", "X"}},
        {"\\DOS\\UTIL", false, {"..", "BIN"}, 0, {"DOS", "BIN"}},
        {"\\DOS", true, {"A", ".", "B", ".."}, 0, {"A"}},
        {"\\DOS", false, {".", "."}, 0, {"DOS"}},
        {"\\DOS", false, {"..", "..", "X"}, DOSERR_PATH_NOT_FOUND, {}},
        {"\\", false, {".."}, DOSERR_PATH_NOT_FOUND, {}},
        {"\\A", true, {"..", "A"}, DOSERR_PATH_NOT_FOUND, {}},
    };
    for (const auto& c : cases) {
        Parts out;
        ASSERT_EQ(plat::normalize_dos_path(c.cwd, c.absolute, c.parts, out), c.error) << c.cwd;
        if (c.error == 0) {
            EXPECT_EQ(out, c.expected) << c.cwd;
        }
    }
}

TEST(DosPathJoin, RootAndNestedDirectoriesRoundTrip) {
    EXPECT_EQ(plat::join_dos_dir(Parts{}), "\\");
    EXPECT_EQ(plat::join_dos_dir(Parts{"DOS", "UTIL"}), "\\DOS\\UTIL");
    EXPECT_EQ(plat::split_dos_dir("\\"), Parts{});
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(plat::split_dos_dir("\\DOS\\UTIL"), (Parts{"DOS", "UTIL"}));
}

}  // namespace
