// F7 and F8 when the name of a scanned file has been taken, after the scan,
// by a symbolic link (to a copy of the file outside the drive), a FIFO, a
// socket or a directory: nothing is followed, nothing blocks, nothing is
// deleted through them, and the link's target stays as it was.
#include <chrono>

#include "app/fault_test_support.h"

namespace actions_test {
namespace {

using file_faults::Plant;

constexpr Plant ALL_PLANTS[] = {Plant::symlink, Plant::fifo, Plant::socket, Plant::directory};
constexpr auto TIME_LIMIT = std::chrono::seconds(5);

class PlantedEntryTest : public FaultTest {
protected:
    // A1 and A2 in one group; A2's name then taken by `plant`.  The link
    // points at a file outside the drive with the very bytes of A2.
    void plant_in_place_of_a2(int16_t mode, Plant plant) {
        list_groups(mode, {{"A1", "A2"}, {"B1", "B2"}});
        target_ = outside_ / "TARGET";
        file_faults::write_bytes(target_, group_bytes(0));
        ASSERT_TRUE(file_faults::plant_at(host("A2"), plant, target_)) << file_faults::plant_name(plant);
        before_ = disk();
        files_open_ = file_faults::open_files();
    }

    // One key, which must not take long whatever the disk holds.
    void press_in_time(uint16_t key, const std::string& what) {
        file_faults::Watchdog watchdog(TIME_LIMIT, what);
        press(key);
    }

    // Only the files named are gone; the plant, the target and everything
    // else are as they were, and no file was left open.
    void expect_disk_without(const std::vector<std::string>& deleted, Plant plant) {
        EXPECT_EQ(disk(), without_files(before_, deleted));
        EXPECT_TRUE(file_faults::plant_intact(host("A2"), plant, target_));
        EXPECT_EQ(file_faults::read_bytes(target_), group_bytes(0));
        EXPECT_EQ(file_faults::open_files(), files_open_);
    }

    fs::path target_;
    file_faults::Snapshot before_;
    std::vector<std::string> files_open_;
};

TEST_F(PlantedEntryTest, F8OnThePlantedNameDeletesNothing) {
    for (int16_t mode : {MODE_NAME, MODE_ALIAS}) {
        for (Plant plant : ALL_PLANTS) {
            const std::string what = std::string(file_faults::plant_name(plant)) + (mode ? " (ALIAS)" : " (NAME)");
            SCOPED_TRACE(what);
            plant_in_place_of_a2(mode, plant);
            move_to(1);
            note_questions();
            headless_push_key(typed_key_word('y'));
            press_in_time(READ_KEY_F8, "F8 on " + what);
            // Whatever took its name, the file scanned is not there.
            EXPECT_EQ(questions_, std::vector<std::string>{});
            EXPECT_EQ(status_line(), "File does not exist");
            while (headless_keys_left() > 0) bios_read_key();
            expect_disk_without({}, plant);
            EXPECT_EQ(listed_names(), (std::vector<std::string>{"A1", "A2", "B1", "B2"}));
        }
    }
}

// By contents, what took the copy's name is no copy, not even a link to
// the very same bytes.
TEST_F(PlantedEntryTest, ThePlantIsNoCopyOfTheFileUnderTheBar) {
    for (Plant plant : ALL_PLANTS) {
        SCOPED_TRACE(file_faults::plant_name(plant));
        plant_in_place_of_a2(MODE_ALIAS, plant);
        note_questions();
        headless_push_key(typed_key_word('y'));
        press_in_time(READ_KEY_F8, std::string("F8 beside ") + file_faults::plant_name(plant));
        EXPECT_EQ(questions_, std::vector<std::string>{});
        EXPECT_EQ(status_line(), "No other copy is left.  Not deleted");
        while (headless_keys_left() > 0) bios_read_key();
        expect_disk_without({}, plant);
    }
}

TEST_F(PlantedEntryTest, TheTaggedDeletionPassesOverThePlant) {
    struct Case {
        int16_t mode;
        std::vector<std::string> deleted;
    };
    // By contents A1 has no copy left once A2's name is taken.
    const Case cases[] = {{MODE_NAME, {"A1"}}, {MODE_ALIAS, {}}};
    for (const Case& c : cases) {
        for (Plant plant : ALL_PLANTS) {
            SCOPED_TRACE(std::string(file_faults::plant_name(plant)) + (c.mode ? " (ALIAS)" : " (NAME)"));
            plant_in_place_of_a2(c.mode, plant);
            tag("A1");
            tag("A2");
            headless_push_key(typed_key_word('y'));
            press_in_time(READ_KEY_F8, std::string("tagged F8 with ") + file_faults::plant_name(plant));
            expect_disk_without(c.deleted, plant);
            EXPECT_EQ(tags_in_list(), tagged_count);
        }
    }
}

TEST_F(PlantedEntryTest, CompareOpensNeitherThePlantNorWhatItLeadsTo) {
    struct Case {
        int32_t marked, cursor;
        const char* status;
    };
    const Case cases[] = {
        {0, 1, "Cannot open file at cursor.  Compare aborted"},
        {1, 0, "Cannot open marked file.  Compare aborted"},
    };
    for (const Case& c : cases) {
        for (Plant plant : ALL_PLANTS) {
            SCOPED_TRACE(std::string(file_faults::plant_name(plant)) + " " + c.status);
            plant_in_place_of_a2(MODE_ALIAS, plant);
            move_to(c.marked);
            press(READ_KEY_F6);
            move_to(c.cursor);
            press_in_time(READ_KEY_F7, std::string("F7 with ") + file_faults::plant_name(plant));
            EXPECT_EQ(status_line(), c.status);
            EXPECT_EQ(marked_index, c.marked);
            expect_disk_without({}, plant);
        }
    }
}

}  // namespace
}  // namespace actions_test
