/*
 * Presses F6, F7, F8, T and U while no files are listed and checks that each is refused with a
 * message and one tone, leaving mark, tags and bar alone.
 */
#include "actions/listed_entry.h"

#include "app/actions_test_support.h"

namespace actions_test {
namespace {

class ListedEntryTest : public ActionTest {};

TEST_F(ListedEntryTest, ActionsOnAnEmptyListAreRefusedInTheMessageBox) {
    for (uint16_t key : std::initializer_list<uint16_t>{READ_KEY_F6, READ_KEY_F7, READ_KEY_F8, 'T', 'U'}) {
        SCOPED_TRACE(key);
        start_case();
        blank_message_row();
        // Taken just before the key, so the difference counts that key's tone alone.
        const size_t tones = headless_tones().size();
        press(key);
        EXPECT_NE(message_row().find("No duplicate files in list.  Function cancelled."), std::string::npos)
            << message_row();
        EXPECT_EQ(headless_tones().size(), tones + 1);
        EXPECT_EQ(marked_index, -1);
        EXPECT_EQ(tagged_count, 0);
        EXPECT_EQ(redraw_bar, 0);
        EXPECT_EQ(row_colours(2), "  ");  // no bar
    }
}

}  // namespace
}  // namespace actions_test
