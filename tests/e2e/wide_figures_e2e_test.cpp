// Today's sizes and dates on the real screen: list rows keep their 78
// characters and drive-dialog rows their 27, and every panel figure a
// blank before its frame.  The disks' figures are given through
// KOZ_TEST_DISK_FIGURES, so no disk of that size is needed.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cctype>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "support/koz_screen.h"

namespace {

// Local noon on 15 June of the year, as the platform packs it.
std::time_t noon_in(int year) {
    // tm counts years from 1900 and months from 0, so 2107 is stored as 207 and June as 5. The -1
    // for daylight saving leaves mktime to work out whether it applies on that day, so noon stays
    // local noon.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

bool set_mtime(const std::string& path, std::time_t when) {
    // Access time first, then modification time, both on a whole second.
    const timeval times[2] = {{when, 0}, {when, 0}};
    return utimes(path.c_str(), times) == 0;
}

TEST(WideFigures, ListRowsDriveRowsAndPanelFiguresKeepTheirWidths) {
    struct Listed {
        const char* name;
        std::uintmax_t size;
        int year;  // 0: as created
        // Ten cells, right-aligned. 9999999999 fills them exactly; 10000000000 is one digit too
        // long and shows as 9765625K, which is 10000000000 / 1024.
        const char* size_shown;
        // The last two digits of the year, so 2100 reads 00; nullptr leaves the date's value
        // unchecked.
        const char* year_shown;
    };
    // clang-format off
    const Listed files[] = {
        {"five.dat", 5ull << 40, 0, "  5242880M", nullptr},
        {"nines.dat", 9999999999ull, 2100, "9999999999", "00"},
        {"tebi.dat", 1ull << 40, 2107, "  1048576M", "07"},
        {"ten.dat", 10000000000ull, 2099, "  9765625K", "99"},
        {"zero.dat", 0, 1980, "         0", "80"},
    };
    // clang-format on
    FixtureTree tree;
    for (const char* dir : {"c", "c/a", "c/b", "d", "e"}) tree.dir(dir);
    for (const Listed& f : files) {
        // Each file gets a twin of the same name and size in the other folder, so five names make
        // the ten list rows read below.
        for (const char* dir : {"c/a/", "c/b/"}) {
            const std::string path = tree.path(std::string(dir) + f.name);
            tree.file(std::string(dir) + f.name, "");
            std::error_code error;
            // Growing an empty file leaves a hole, so terabytes need no real space where the file
            // system allows it; where it refuses, the test is skipped, not failed.
            std::filesystem::resize_file(path, f.size, error);
            if (error) GTEST_SKIP() << "no sparse file of " << f.size << " bytes here: " << error.message();
            // Set after the resize, because changing the size also updates the modification time.
            if (f.year != 0) {
                ASSERT_TRUE(set_mtime(path, noon_in(f.year))) << path;
            }
        }
    }
    TmuxScreen::Options options;
    options.cwd = tree.path("c");
    // C's total has exactly ten digits; D's has twelve and E's fourteen, so those fit a ten-cell
    // figure only when shortened with a unit letter.
    options.env = {
        "KOZ_TEST_DISK_FIGURES=C=2000000000:1000000000,D=250000000000:249000000000,"
        "E=16000000000000:16000000000000"};
    TmuxScreen screen({KOZ_BINARY, "--drive", "C=" + tree.path("c"), "--drive", "D=" + tree.path("d"), "--drive",
                       "E=" + tree.path("e")},
                      options);
    ASSERT_TRUE(screen.wait_for("Select mode and drives to begin")) << screen.dump();
    auto cells = [&](int row, int col, int width) { return cells_text(screen.line(row), col, width); };

    // A panel figure: ten cells, a blank, the frame.
    const std::regex figure(R"( *[0-9]+[KMGT]? )"
                            "\u2502");
    auto panels_keep_their_frames = [&](const std::string& what) {
        for (int row = 4; row <= 6; ++row) {
            EXPECT_TRUE(std::regex_match(cells(row, 67, 12), figure)) << what << " row " << row << "\n"
                                                                      << screen.dump();
        }
        // These figures start at the left: column 15 holds the first digit and column 26 the
        // frame. The pattern alone would accept a figure touching the frame, so the next check
        // asks for blanks in columns 24 and 25.
        EXPECT_TRUE(std::regex_match(cells(6, 15, 12), std::regex(R"([0-9]+[KMGT]? *)"
                                                                  "\u2502")))
            << what << "\n"
            << screen.dump();
        EXPECT_EQ(cells(6, 24, 3), "  \u2502") << what << ": Dup Bytes keeps a blank";
    };

    // The count of 10 is the two sets of five files; the rows are read only once it shows.
    ASSERT_TRUE(screen.press("F5", [&] { return cells(5, 15, 6) == "10    "; })) << screen.dump();
    // Each row: name from column 1, size at 51, date at 62, time at 71, the
    // frame right after its 78 characters.
    const std::regex row_tail(R"( [ 0-9]{9}[0-9KMGT] \d\d-\d\d-\d\d \d\d:\d\d[ap] )"
                              "\u2502");
    for (int row = 10; row < 20; ++row) {
        const std::string line = screen.line(row);
        EXPECT_EQ(cells_text(line, 0, 1), "\u2502") << row;
        // Columns 51 to 79: blank, ten of size, blank, eight of date, blank, six of time, blank,
        // frame.
        EXPECT_TRUE(std::regex_match(cells_text(line, 51, 29), row_tail)) << row << "\n" << screen.dump();
        const std::string name = cells_text(line, 2, 12);
        for (const Listed& f : files) {
            std::string upper;
            for (const char* c = f.name; *c != '\0'; ++c) upper += static_cast<char>(std::toupper(*c));
            if (name.rfind(upper, 0) != 0) continue;
            EXPECT_EQ(cells_text(line, 52, 10), f.size_shown) << upper;
            if (f.year_shown != nullptr) {
                // The date starts at column 63 as month-day-year, which puts the year's two digits
                // at 69.
                EXPECT_EQ(cells_text(line, 69, 2), f.year_shown) << upper;
            }
        }
    }
    panels_keep_their_frames("C:");

    // Drive rows: 27 cells between the popup's sides, before and after the
    // list scrolls.
    const std::regex drive_row(
        "\u2502"
        R"(  (Yes|No )       [CDE]:   [ 0-9.]{6}[MGT]   )"
        "\u2502");
    ASSERT_TRUE(
        screen.press("F2", [&] { return screen.dump().find("Select disk(s) to process") != std::string::npos; }));
    // Units here are decimal, unlike the list's: 2000000000 bytes read 2000.0M.
    const char* sizes[] = {"2000.0M", " 250.0G", "  16.0T"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::regex_match(cells(10 + i, 25, 29), drive_row)) << i << "\n" << screen.dump();
        EXPECT_EQ(cells(10 + i, 43, 7), sizes[i]) << i;
    }
    // Three drives leave the fourth row of the popup blank, yet its sides must still stand.
    EXPECT_EQ(cells(13, 25, 29), "\u2502" + std::string(27, ' ') + "\u2502");
    for (int i = 0; i < 4; ++i) screen.keys({"Down"});
    // Once the list has moved up a row, D's size stands where C's was.
    ASSERT_TRUE(screen.wait_until([&] { return cells(10, 43, 7) == sizes[1]; })) << "scrolled\n" << screen.dump();
    for (int row = 10; row < 14; ++row) {
        EXPECT_EQ(cells(row, 25, 1), "\u2502") << row;
        EXPECT_EQ(cells(row, 53, 1), "\u2502") << row << ": the frame after scrolling";
    }
    ASSERT_TRUE(screen.press("Escape", [&] { return screen.dump().find("Select disk(s)") == std::string::npos; }));

    for (const char* key : {"C-d", "C-e"}) {
        const std::string letter(1, key[2] == 'd' ? 'D' : 'E');
        // The drive letter at the panel's top shows that the switch has happened, so the figures
        // checked next are the new drive's.
        ASSERT_TRUE(screen.press(key, [&] { return cells(3, 67, 1) == letter; })) << key << "\n" << screen.dump();
        panels_keep_their_frames(letter + ":");
    }
}

}  // namespace
