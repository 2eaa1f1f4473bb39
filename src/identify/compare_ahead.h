// Byte comparisons made before the grouping, several at once, so that the
// grouping need not wait for them one by one: the pairs it is expected to
// compare, each with the answer its own comparison would give.  A pair the
// grouping meets that was not compared ahead is compared then.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Pairs of FileEntry offsets: a base and a candidate.  `work` (the bar's
// share for these comparisons) is credited to the progress bar as the
// pairs are compared, each by the size of its files, and in full by the end.
void compare_ahead(std::vector<std::pair<int32_t, int32_t>> pairs, int64_t work);
// 1 when the two hold the same bytes and are two files, 0 when not, -1
// when that was not found out ahead.
int compared_ahead(int32_t base, int32_t candidate);
void forget_compared();
