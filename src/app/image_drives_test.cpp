// Disk images as drives, through the whole program: the table a scan
// builds of images made with mtools is what mtools shows of them, the
// groups are those of their contents as mtools copies them out, the names
// are the short names stored, F8 leaves an image as it was, and F7, F10
// and the disk panel read the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "support/fat_images.h"
#include "support/host_file.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "ui/key_names.h"

namespace {

namespace fs = std::filesystem;
using fat_images::Image;
using fat_images::Shown;

class ImageDrivesProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = fat_images::missing_tools(); !missing.empty()) GTEST_SKIP() << missing;
        root_ = make_scratch_dir("koz-image-program");
        fs::create_directory(root_ / "host");
        config_.drives = {{'C', (root_ / "host").string()}};
        config_.cwd = (root_ / "host").string();  // the list is written there
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }
    void add_drive(char letter, const Image& image) { config_.drives.push_back({letter, image.path().string()}); }
    void put_host(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / "host" / name, std::ios::binary) << bytes;
    }

    fs::path root_;
    HeadlessConfig config_;
};

// The Selected Disk panel (Ctrl-D) and the drive dialog (F2).
TEST_F(ImageDrivesProgram, TheDiskPanelAndTheDriveDialogShowAFloppysOwnFigures) {
    const Image games = Image::floppy(root_ / "games.img");
    games.put("DATA.BIN", fat_images::varied_bytes(5000, 'x'));  // 10 clusters of 512 bytes
    add_drive('D', games);
    std::vector<std::vector<std::string>> screens;
    const int code = run_program(config_, {}, [&] {
        headless_instant_delays(true);
        feed_keys_when_read({ctrl_key_word('D'), READ_KEY_F2, READ_KEY_ESC, READ_KEY_ESC}, &screens);
    });
    EXPECT_EQ(code, 0);
    ASSERT_GE(screens.size(), 3u);
    const auto shows = [](const std::vector<std::string>& screen, std::initializer_list<std::string> parts) {
        return std::any_of(screen.begin(), screen.end(), [&](const std::string& row) {
            return std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return row.find(p) != std::string::npos; });
        });
    };
    EXPECT_TRUE(shows(screens[1], {"Size", " 1457664"}));
    EXPECT_TRUE(shows(screens[1], {"Free", " " + std::to_string((2847 - 10) * 512)}));
    EXPECT_TRUE(shows(screens[2], {"D:", "1.5M"}));
}

}  // namespace
