#include "app/key_loop.h"

#include <gtest/gtest.h>

#include "core/driver_state.h"
#include "scan/drives_test_support.h"

namespace {

using drivestest::Drives;

// Ctrl-E with no drive E: the panel goes on showing the drive it showed,
// letter and figures alike.
TEST_F(Drives, AFailedCtrlLetterKeepsTheDriveThatWasCurrent) {
    ASSERT_EQ(log_to_drive(3), 1);
    headless_push_key(typed_key_word(' '));  // closes the message box
    EXPECT_FALSE(key_loop_serve(5));
    EXPECT_EQ(headless_keys_left(), 0) << "the refusal was shown";
    EXPECT_EQ(current_drive, 3);
    EXPECT_EQ(dos_get_drive(), 3);
    show_scan_stats();
    EXPECT_EQ(panel(3, 67, 1), "D");
}

}  // namespace
