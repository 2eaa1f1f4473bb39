// The scan mask, writable: by the mask check of the dialogs, which accepts a mask.
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_dialogs) && !defined(KOZ_TEST_CODE)
#error "the mask check alone accepts a mask"
#endif

namespace writable {

extern char mask_text[13];
extern char name_mask[9];
extern char ext_mask[4];
extern int mask_matches_all;

}  // namespace writable
