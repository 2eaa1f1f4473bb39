#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

namespace {

class KeyQueue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(headless_start({}), "");
        clear_key_queue();
    }
};

TEST_F(KeyQueue, QueuedKeysComeFirstThenTheKeyboard) {
    push_key(KEY_F5);
    push_key('A');
    headless_push_keys({0x3B00, 0x1E61, 0x1C0D});  // F1, a, Enter from the keyboard
    EXPECT_EQ(read_key(), KEY_F5);
    EXPECT_EQ(read_key(), 'A');
    EXPECT_EQ(key_queue_count, 0) << "both counters return to 0 with the last queued key";
    EXPECT_EQ(key_queue_next, 0);
    // The keyboard: ASCII alone when there is one, else the whole word.
    EXPECT_EQ(read_key(), KEY_F1);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), KEY_ENTER);
}

TEST_F(KeyQueue, TheFiveHundredThirteenthKeyIsDropped) {
    for (int i = 0; i < KEY_QUEUE_SIZE; ++i) EXPECT_EQ(push_key(static_cast<int16_t>(i + 1)), i + 1);
    push_key(9999);
    EXPECT_EQ(key_queue_count, KEY_QUEUE_SIZE);
    for (int i = 0; i < KEY_QUEUE_SIZE; ++i) ASSERT_EQ(read_key(), i + 1);
    EXPECT_EQ(read_key(), KEY_ESC) << "after the queue the keyboard, which without a terminal gives Esc";
}

TEST_F(KeyQueue, KeyWaitingSeesOnlyTheKeyboard) {
    push_key(KEY_F9);
    EXPECT_EQ(key_waiting(), 0);
    headless_push_key(0x4800);
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_key(), KEY_F9) << "key_waiting left the queue alone";
    EXPECT_EQ(key_waiting(), 1) << "and the key in the keyboard";
    EXPECT_EQ(read_key(), KEY_UP);
    EXPECT_EQ(key_waiting(), 0);
}

TEST_F(KeyQueue, ClearingDropsEveryQueuedKey) {
    push_key(KEY_F5);
    push_key(KEY_F9);
    read_key();
    clear_key_queue();
    headless_push_key(0x011B);
    EXPECT_EQ(read_key(), KEY_ESC);
    EXPECT_EQ(headless_keys_left(), 0);
}

}  // namespace
