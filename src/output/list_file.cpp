#include "output/list_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "output/output_dialog.h"
#include "platform/dos.h"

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

// The paths of the directories met lately: a list names the same
// directories again and again, in no order by directory when it goes by
// name, and a path is its parent's with one name more.
class DirPaths {
public:
    const char* of(int32_t dir) {
        if (dir == 0) return "";
        if (Slot& slot = slot_of(dir); slot.dir == dir) return slot.path;
        const DirEntry* entry = dir_at(dir);
        char path[dir_path_bytes];
        size_t length = copy_of(entry->parent, path);
        const size_t name_length = std::strlen(entry->name);
        Slot& slot = slot_of(dir);  // the parent's may have taken it
        slot.dir = dir;
        if (length + name_length + 2 > sizeof slot.path) {
            dir_path(slot.path, dir);
            return slot.path;
        }
        std::memcpy(slot.path, path, length);
        std::memcpy(slot.path + length, entry->name, name_length);
        length += name_length;
        slot.path[length++] = '\\';
        slot.path[length] = '\0';
        return slot.path;
    }

private:
    struct Slot {
        int32_t dir = -1;
        char path[dir_path_bytes];
    };
    Slot& slot_of(int32_t dir) { return slots_[(static_cast<uint32_t>(dir) * 2654435761U >> 22) % slots_.size()]; }
    size_t copy_of(int32_t dir, char* out) {
        const char* path = of(dir);
        const size_t length = std::strlen(path);
        std::memcpy(out, path, length + 1);
        return length;
    }
    std::array<Slot, 1024> slots_{};
};

// Lines are put together by hand: a list of many thousand entries spent
// most of its time in fprintf.  The fields are those of
// "%-12s  %-66.66s  %2d-%02d-%4d  %02d:%02d:%02d  % 10lld   % 5d\n".
char* put_text(char* out, const char* text, size_t width, size_t most) {
    size_t length = 0;
    while (length < most && text[length] != '\0') ++length;
    std::memcpy(out, text, length);
    if (length < width) std::memset(out + length, ' ', width - length);
    return out + std::max(length, width);
}

// Right-aligned in `width`, padded with `pad`; with sign_blank a blank
// stands where a minus would (the printf ' ' flag).
char* put_number(char* out, long long value, int width, char pad, bool sign_blank = false) {
    char digits[24];
    int count = 0;
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const char sign = value < 0 ? '-' : sign_blank ? ' ' : '\0';
    const int length = count + (sign != '\0' ? 1 : 0);
    if (pad == '0' && sign != '\0') *out++ = sign;
    for (int i = length; i < width; ++i) *out++ = pad;
    if (pad != '0' && sign != '\0') *out++ = sign;
    while (count > 0) *out++ = digits[--count];
    return out;
}

// A size or group too wide for its column widens the line; nothing is cut
// but the path.
bool write_entry(FILE* stream, const FileEntry* entry, DirPaths& paths) {
    const char* path = paths.of(entry->dir);
    const Stamp stamp = unpack_stamp(entry->date, entry->time);
    char line[160];
    char* out = put_text(line, entry->name, 12, sizeof entry->name);
    out = put_text(out, "  ", 2, 2);
    out = put_text(out, path, 66, 66);
    out = put_text(out, "  ", 2, 2);
    out = put_number(out, stamp.month, 2, ' ');
    *out++ = '-';
    out = put_number(out, stamp.day, 2, '0');
    *out++ = '-';
    out = put_number(out, stamp.year, 4, ' ');
    out = put_text(out, "  ", 2, 2);
    out = put_number(out, stamp.hours, 2, '0');
    *out++ = ':';
    out = put_number(out, stamp.minutes, 2, '0');
    *out++ = ':';
    out = put_number(out, stamp.seconds, 2, '0');
    out = put_text(out, "  ", 2, 2);
    out = put_number(out, entry->size, 10, ' ', true);
    out = put_text(out, "   ", 3, 3);
    out = put_number(out, static_cast<int>(entry->group), 5, ' ', true);
    *out++ = '\n';
    const auto length = static_cast<size_t>(out - line);
    return std::fwrite(line, 1, length, stream) == length;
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
           std::fprintf(stream, list_title, version_major, version_minor) >= 0 && std::fprintf(stream, "\n\n") >= 0 &&
           std::fprintf(stream, header_format, list_file_path, date.month, date.day, date.year, time.hour, time.minute,
                        time.second, mode_sentence()) >= 0;
}

bool write_list_entries(FILE* stream) {
    auto paths = std::make_unique<DirPaths>();  // too large for the stack
    // The list goes by name, all over the table: each entry and its
    // directory record would be a wait on memory.  They are asked for ahead,
    // the directory once its entry has had time to come.
    constexpr int32_t entry_ahead = 16;
    constexpr int32_t dir_ahead = 8;
    for (int32_t k = 0; k < dup_count; ++k) {
        const auto* ahead = reinterpret_cast<const char*>(listed_file(std::min(k + entry_ahead, dup_count - 1)));
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + FILE_ENTRY_BYTES - 1);
        __builtin_prefetch(dir_at(listed_file(std::min(k + dir_ahead, dup_count - 1))->dir));
        if (!write_entry(stream, listed_file(k), *paths)) return false;
    }
    return true;
}
