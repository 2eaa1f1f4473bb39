// Unit tests of the parts of the program that work on the file table start
// from what start-up leaves (support/screen_fixture.h) and an empty table.
#pragma once

#include <gtest/gtest.h>

#include "scan/file_table.h"
#include "support/screen_fixture.h"

inline void start_program_screen(const HeadlessConfig& config = {}) {
    start_screen(config);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(table_allocate());
    table_reset();
}
