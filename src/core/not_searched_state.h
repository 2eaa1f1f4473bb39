// The directories a scan recorded but did not search, per drive and
// reason, for the run to tell: a failure to look is never a clean result.
// Directories left out on purpose (mount points, which no drive shows)
// are not among them.
#pragma once

#include <cstdint>

enum NotSearchedReason : uint8_t {
    NOT_SEARCHED_TOO_DEEP,    // its path would pass the 67 characters of a DOS path
    NOT_SEARCHED_UNREADABLE,  // it could not be entered or listed
    NOT_SEARCHED_VANISHED,    // it was gone by the time the walk came to it
};
constexpr int NOT_SEARCHED_REASONS = 3;
// How many of them keep their path for the run's report.
constexpr int NOT_SEARCHED_NAMED = 5;

// A new scan, and the program's start: nothing noted.
void reset_not_searched_state();
void note_dir_not_searched(int drive, NotSearchedReason reason, const char* dos_path);

int32_t dirs_not_searched(int drive, NotSearchedReason reason);
// Over every drive.
int32_t dirs_not_searched(NotSearchedReason reason);

// The first ones noted, in the order the walk met them (i below
// named_dirs_not_searched()).
struct NamedDirNotSearched {
    int8_t drive;
    NotSearchedReason reason;
    char path[81];
};
int named_dirs_not_searched();
const NamedDirNotSearched& named_dir_not_searched(int i);

// What the run says of one reason, into `out` (80 bytes; a message box's
// 60 characters up to a million directories): "12 directories too deep for
// DOS paths were not searched."
constexpr int NOT_SEARCHED_TEXT_ROOM = 80;
void describe_dirs_not_searched(char* out, int32_t count, NotSearchedReason reason);
