// The list's position, writable: by the list window (the ui library) and,
// for the mark, by the mark commands (actions); every other file reads
// core/list_state.h and asks them.
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_ui) && !defined(KOZ_LIBRARY_actions) && !defined(KOZ_TEST_CODE)
#error "the list window and the mark commands alone move the list's position"
#endif

#include <cstdint>

namespace writable {

#if !defined(KOZ_LIBRARY_actions) || defined(KOZ_TEST_CODE)
extern int32_t top_index;
extern int32_t cursor_row;
extern int32_t current_index;
extern int16_t hscroll;
extern int16_t redraw_bar;
extern int16_t rewrite_row;
#endif
#if !defined(KOZ_LIBRARY_ui) || defined(KOZ_TEST_CODE)
extern int32_t marked_index;
#endif

}  // namespace writable
