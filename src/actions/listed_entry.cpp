#include "actions/listed_entry.h"

#include <cstring>

#include "core/file_table_state.h"
#include "ui/popups.h"

void listed_path(char* buffer, int32_t k) {
    const FileEntry* entry = listed_file(k);
    dir_path(buffer, entry->dir);
    std::strcat(buffer, entry->name);
}

int16_t refuse_empty_list() {
    if (dup_count != 0) return 0;
    message_box("No duplicate files in list.  Function cancelled.");
    return 1;
}
