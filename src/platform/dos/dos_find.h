// The table of searches behind dos_find_first / dos_find_next.
#pragma once

namespace plat {

// Forgets every search: records of earlier searches then report no more files.
void reset_searches();

}  // namespace plat
