/*
 * Exercises the key queue and the two key readers against the headless keyboard, where the tests
 * place BIOS key words for the readers to turn into codes. Queued keys are read_key codes already
 * and come back unchanged. The cases cover the order of the two sources, the limit of the queue,
 * what key_waiting and read_view_key leave alone, and the code of each key listed in the tables.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

namespace {

class KeyQueue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(headless_start({}), "");
        // The queue is a global that outlives a test; a key left in it would be read before
        // anything put in the keyboard.
        clear_key_queue();
    }
};

TEST_F(KeyQueue, QueuedKeysComeFirstThenTheKeyboard) {
    push_key(READ_KEY_F5);
    push_key('A');
    headless_push_keys({KEYWORD_F1, typed_key_word('a'), KEYWORD_ENTER});  // F1, a, Enter from the keyboard
    EXPECT_EQ(read_key(), READ_KEY_F5);
    EXPECT_EQ(read_key(), 'A');
    EXPECT_EQ(key_queue_count, 0) << "both counters return to 0 with the last queued key";
    EXPECT_EQ(key_queue_next, 0);
    // The keyboard: ASCII alone when there is one, else the whole word.
    EXPECT_EQ(read_key(), READ_KEY_F1);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), READ_KEY_ENTER);
}

TEST_F(KeyQueue, TheFiveHundredThirteenthKeyIsDropped) {
    // Each key is its position plus 1, so the reads below show both that the order is kept and
    // that none was lost.
    for (int i = 0; i < KEY_QUEUE_SIZE; ++i) EXPECT_EQ(push_key(static_cast<int16_t>(i + 1)), i + 1);
    // The queue is full, so the count stays at 512 and 9999 does not turn up in the reads.
    push_key(9999);
    EXPECT_EQ(key_queue_count, KEY_QUEUE_SIZE);
    for (int i = 0; i < KEY_QUEUE_SIZE; ++i) ASSERT_EQ(read_key(), i + 1);
    EXPECT_EQ(read_key(), READ_KEY_ESC) << "after the queue the keyboard, which without a terminal gives Esc";
}

TEST_F(KeyQueue, KeyWaitingSeesOnlyTheKeyboard) {
    // key_waiting asks only the BIOS, so a queued F9 alone gives 0.
    push_key(READ_KEY_F9);
    EXPECT_EQ(key_waiting(), 0);
    headless_push_key(KEYWORD_UP);
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_key(), READ_KEY_F9) << "key_waiting left the queue alone";
    EXPECT_EQ(key_waiting(), 1) << "and the key in the keyboard";
    EXPECT_EQ(read_key(), READ_KEY_UP);
    EXPECT_EQ(key_waiting(), 0);
}

TEST_F(KeyQueue, ClearingDropsEveryQueuedKey) {
    push_key(READ_KEY_F5);
    push_key(READ_KEY_F9);
    // One key is taken first so that key_queue_next is 1 when the queue is cleared; clearing has
    // to reset both counters, not just the count.
    read_key();
    clear_key_queue();
    headless_push_key(KEYWORD_ESC);
    EXPECT_EQ(read_key(), READ_KEY_ESC);
    EXPECT_EQ(headless_keys_left(), 0);
}

// The codes each reader gives for the keyboard's words, the values every
// caller relies on by name: the ASCII code when the key has one, else the
// word itself from read_key, 0xFF00 plus the scan code from read_view_key.
TEST_F(KeyQueue, EveryNamedKeyReadsAsItsCode) {
    // The literal numbers in word and code pin the values; named_word and named_code are the
    // constants from the headers. F1 is 0x3B00: its low byte is 0, so read_key gives 0x3B00 and
    // read_view_key 0xFF3B. Enter, 0x1C0D, gives 13 from both.
    struct Named {
        uint16_t word, code;  // as the BIOS gives it, as the reader gives it
        uint16_t named_word, named_code;
    };
    const Named read_keys[] = {
        {0x1C0D, 13, KEYWORD_ENTER, READ_KEY_ENTER},
        {0x011B, 27, KEYWORD_ESC, READ_KEY_ESC},
        {0x0E08, 8, KEYWORD_BACKSPACE, READ_KEY_BACKSPACE},
        {0x3B00, 0x3B00, KEYWORD_F1, READ_KEY_F1},
        {0x3C00, 0x3C00, KEYWORD_F2, READ_KEY_F2},
        {0x3D00, 0x3D00, KEYWORD_F3, READ_KEY_F3},
        {0x3E00, 0x3E00, KEYWORD_F4, READ_KEY_F4},
        {0x3F00, 0x3F00, KEYWORD_F5, READ_KEY_F5},
        {0x4000, 0x4000, KEYWORD_F6, READ_KEY_F6},
        {0x4100, 0x4100, KEYWORD_F7, READ_KEY_F7},
        {0x4200, 0x4200, KEYWORD_F8, READ_KEY_F8},
        {0x4300, 0x4300, KEYWORD_F9, READ_KEY_F9},
        {0x4400, 0x4400, KEYWORD_F10, READ_KEY_F10},
        {0x4700, 0x4700, KEYWORD_HOME, READ_KEY_HOME},
        {0x4800, 0x4800, KEYWORD_UP, READ_KEY_UP},
        {0x4900, 0x4900, KEYWORD_PGUP, READ_KEY_PGUP},
        {0x4B00, 0x4B00, KEYWORD_LEFT, READ_KEY_LEFT},
        {0x4D00, 0x4D00, KEYWORD_RIGHT, READ_KEY_RIGHT},
        {0x4F00, 0x4F00, KEYWORD_END, READ_KEY_END},
        {0x5000, 0x5000, KEYWORD_DOWN, READ_KEY_DOWN},
        {0x5100, 0x5100, KEYWORD_PGDN, READ_KEY_PGDN},
        {0x1474, 't', typed_key_word('t'), 't'},
        {0x3920, ' ', typed_key_word(' '), ' '},
        {0x2E03, 3, ctrl_key_word('C'), 3},  // drive C's key
    };
    const Named view_keys[] = {
        {0x1C0D, 13, KEYWORD_ENTER, VIEW_KEY_ENTER},
        {0x011B, 27, KEYWORD_ESC, VIEW_KEY_ESC},
        {0x3B00, 0xFF3B, KEYWORD_F1, VIEW_KEY_F1},
        {0x4700, 0xFF47, KEYWORD_HOME, VIEW_KEY_HOME},
        {0x4800, 0xFF48, KEYWORD_UP, VIEW_KEY_UP},
        {0x4900, 0xFF49, KEYWORD_PGUP, VIEW_KEY_PGUP},
        {0x4B00, 0xFF4B, KEYWORD_LEFT, VIEW_KEY_LEFT},
        {0x4D00, 0xFF4D, KEYWORD_RIGHT, VIEW_KEY_RIGHT},
        {0x4F00, 0xFF4F, KEYWORD_END, VIEW_KEY_END},
        {0x5000, 0xFF50, KEYWORD_DOWN, VIEW_KEY_DOWN},
        {0x5100, 0xFF51, KEYWORD_PGDN, VIEW_KEY_PGDN},
        {0x7300, 0xFF73, KEYWORD_CTRL_LEFT, VIEW_KEY_CTRL_LEFT},
        {0x7400, 0xFF74, KEYWORD_CTRL_RIGHT, VIEW_KEY_CTRL_RIGHT},
        {0x7600, 0xFF76, KEYWORD_CTRL_PGDN, VIEW_KEY_CTRL_PGDN},
        {0x7700, 0xFF77, KEYWORD_CTRL_HOME, VIEW_KEY_CTRL_HOME},
        {0x8400, 0xFF84, KEYWORD_CTRL_PGUP, VIEW_KEY_CTRL_PGUP},
        {0x1474, 't', typed_key_word('t'), 't'},
        {0x3920, ' ', typed_key_word(' '), ' '},
    };
    // This loop needs an empty queue, since read_key would take a queued key before the word just
    // pushed to the keyboard. That is why 'q' is queued only after it.
    for (const Named& key : read_keys) {
        SCOPED_TRACE(testing::Message() << "read_key " << std::hex << key.word);
        EXPECT_EQ(key.named_word, key.word);
        EXPECT_EQ(key.named_code, key.code);
        headless_push_key(key.word);
        EXPECT_EQ(read_key(), key.code);
    }
    push_key('q');  // read_view_key never takes a queued key
    for (const Named& key : view_keys) {
        SCOPED_TRACE(testing::Message() << "read_view_key " << std::hex << key.word);
        EXPECT_EQ(key.named_word, key.word);
        EXPECT_EQ(key.named_code, key.code);
        headless_push_key(key.word);
        EXPECT_EQ(read_view_key(), key.code);
    }
    // The 'q' is still there after every read of the second table.
    EXPECT_EQ(scripted_keys_left(), 1);
}

}  // namespace
