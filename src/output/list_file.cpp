#include "output/list_file.h"

#include <cstring>

#include "app/driver.h"
#include "output/output_dialog.h"
#include "platform/dos.h"
#include "scan/file_table.h"

namespace {

// The title is centred by the length of its format, not of the printed text.
constexpr char list_title[] = " KOZ - V%d.%02d ";
constexpr int title_span = 113;

// The creation line, the mode sentence and the column header in one go; the
// column names stand over the columns of the entry lines.
constexpr char header_format[] =
    "Duplicate file list %s created on %d/%d/%d at %02d:%02d:%02d\n\n%s\n\n\n"
    "  Filename              Pathname                                                     Date       Time"
    "        Size      Group\n\n";

constexpr int dir_path_bytes = 81;  // a full path is at most 80 characters

const char* mode_sentence() {
    return ScanMode == MODE_ALIAS ? "Duplicates found by comparison of contents using ALIAS mode."
                                  : "Duplicates found by comparison of file NAMES.";
}

// DOS packed date: day bits 0-4, month 5-8, years since 1980 9-15; packed
// time: two-second units 0-4, minutes 5-10, hours 11-15.
struct Stamp {
    int month, day, year, hours, minutes, seconds;
};

Stamp unpack_stamp(uint16_t date, uint16_t time) {
    return Stamp{(date >> 5) & 0x0F, date & 0x1F,        (date >> 9) + 1980,
                 time >> 11,         (time >> 5) & 0x3F, (time & 0x1F) * 2};
}

// A size or group too wide for its column widens the line; nothing is cut
// but the path.
bool write_entry(FILE* stream, const FileEntry* entry) {
    char path[dir_path_bytes];
    dir_path(path, entry->dir);
    const Stamp stamp = unpack_stamp(entry->date, entry->time);
    const long long size = entry->size;
    const int group = static_cast<int>(entry->group);
    return std::fprintf(stream, "%-12s  %-66.66s  %2d-%02d-%4d  %02d:%02d:%02d  % 10lld", entry->name, path,
                        stamp.month, stamp.day, stamp.year, stamp.hours, stamp.minutes, stamp.seconds, size) >= 0 &&
           std::fprintf(stream, "   % 5d\n", group) >= 0;
}

}  // namespace

bool write_list_header(FILE* stream) {
    DosDate date{};
    DosTime time{};
    dos_get_date(&date);
    dos_get_time(&time);
    // At least one blank, even if the title grew to the whole span.
    const int margin = (title_span - static_cast<int>(std::strlen(list_title))) / 2;
    return std::fprintf(stream, "%*s", margin, " ") >= 0 &&
           std::fprintf(stream, list_title, version_major, version_minor) >= 0 &&
           std::fprintf(stream, "\n\n") >= 0 &&
           std::fprintf(stream, header_format, list_file_path, date.month, date.day, date.year, time.hour,
                        time.minute, time.second, mode_sentence()) >= 0;
}

bool write_list_entries(FILE* stream) {
    for (int32_t k = 0; k < dup_count; ++k) {
        if (!write_entry(stream, listed_file(k))) return false;
    }
    return true;
}
