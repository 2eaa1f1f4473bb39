// printf-style formatting into a string of whatever length it takes.
#pragma once

#include <cstdarg>
#include <string>

namespace plat {

std::string format_va(const char* format, va_list args);

}  // namespace plat
