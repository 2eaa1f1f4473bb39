// Disk figures for the end-to-end tests' build of koz, so that the panels
// can be seen with disks of any size:
//
//   KOZ_TEST_DISK_FIGURES=C=TOTAL:FREE,D=TOTAL:FREE   (bytes)
//
// given to the drives once they are mapped.  An item that does not read so
// stops the program, so a test never passes on figures it did not give.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/dos/dos_state.h"
#include "platform/runtime/seams.h"

namespace {

bool give_item(std::string_view item) {
    const size_t equals = item.find('=');
    const size_t colon = item.find(':');
    if (equals != 1 || colon == std::string_view::npos || colon < equals) return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
    int64_t total_bytes = 0, free_bytes = 0;
    const char* total_end = item.data() + colon;
    const char* free_end = item.data() + item.size();
    if (std::from_chars(item.data() + 2, total_end, total_bytes).ptr != total_end ||
        std::from_chars(total_end + 1, free_end, free_bytes).ptr != free_end)
        return false;
    return letter >= 'A' && letter <= 'Z' && plat::give_disk_figures(letter - 'A', total_bytes, free_bytes);
}

void give_figures() {
    std::string_view rest = std::getenv("KOZ_TEST_DISK_FIGURES");
    while (!rest.empty()) {
        const size_t comma = std::min(rest.find(','), rest.size());
        if (!give_item(rest.substr(0, comma))) {
            std::fprintf(stderr, "KOZ_TEST_DISK_FIGURES: cannot give \"%.*s\"\n", static_cast<int>(comma), rest.data());
            std::exit(1);
        }
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
}

[[maybe_unused]] const bool installed = [] {
    if (std::getenv("KOZ_TEST_DISK_FIGURES") == nullptr) return false;
    plat::seams().started = give_figures;
    return true;
}();

}  // namespace
