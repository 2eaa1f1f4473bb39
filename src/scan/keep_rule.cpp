/*
 * Three of the rules share one search for the least key: the packed stamp, its complement or the
 * length of the full path. That search moves on only for a strictly smaller key, so of equals the
 * first listed wins. The drive rule looks for a match instead and may find none. Results are
 * positions in the group passed in, not table offsets.
 */
#include "scan/keep_rule.h"

#include <cstring>
#include <utility>

namespace {

// Packed DOS date above packed time: later stamps are larger.
uint32_t stamp(const FileEntry* entry) { return uint32_t{entry->date} << 16 | entry->time; }

size_t path_length(const FileEntry* entry) {
    char path[FULL_PATH_BYTES];
    file_path(path, entry);
    return std::strlen(path);
}

// The first entry whose key no other entry's is below.
template <typename Key>
int32_t first_least(std::span<const FileEntry* const> group, Key key) {
    // Needs at least one entry, since group[0] gives the first key; kept_copy turns an empty group
    // away beforehand.
    int32_t best = 0;
    auto best_key = key(group[0]);
    for (size_t i = 1; i < group.size(); ++i) {
        const auto candidate = key(group[i]);
        if (candidate < best_key) {
            best = static_cast<int32_t>(i);
            best_key = candidate;
        }
    }
    return best;
}

int32_t first_on_drive(std::span<const FileEntry* const> group, int drive) {
    for (size_t i = 0; i < group.size(); ++i) {
        if (drive_of(group[i]) == drive) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

std::optional<KeepRule> keep_rule_named(std::string_view word) {
    // clang-format off
    constexpr std::pair<std::string_view, KeepRule> names[] = {
        {"first", KeepRule::first}, {"oldest", KeepRule::oldest}, {"newest", KeepRule::newest},
        {"shortest", KeepRule::shortest}};
    // clang-format on
    for (const auto& [name, rule] : names) {
        if (word == name) return rule;
    }
    return std::nullopt;
}

int32_t kept_copy(std::span<const FileEntry* const> group, KeepChoice choice) {
    if (group.empty()) return -1;
    switch (choice.rule) {
    case KeepRule::first: return 0;
    case KeepRule::oldest: return first_least(group, stamp);
    // The complement reverses the order of unsigned stamps: 5 and 9 become 0xFFFFFFFA and
    // 0xFFFFFFF6, so the later stamp has the least key.
    case KeepRule::newest: return first_least(group, [](const FileEntry* entry) { return ~stamp(entry); });
    case KeepRule::shortest: return first_least(group, path_length);
    case KeepRule::on_drive: return first_on_drive(group, choice.drive);
    }
    return -1;
}
