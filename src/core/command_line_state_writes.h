// Whether the run is unattended, writable: by the command line (app).
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_app) && !defined(KOZ_TEST_CODE)
#error "the command line alone makes a run unattended"
#endif

#include <cstdint>

namespace writable {

extern int16_t unattended_run;

}  // namespace writable
