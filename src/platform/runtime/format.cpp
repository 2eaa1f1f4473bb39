#include "platform/runtime/format.h"

#include <cstdio>

namespace plat {

std::string format_va(const char* format, va_list args) {
    // Most texts are short: one formatting pass into the stack is enough.
    char first_try[256];
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(first_try, sizeof first_try, format, measure);
    va_end(measure);
    if (length <= 0) return {};
    if (static_cast<size_t>(length) < sizeof first_try) return std::string(first_try, static_cast<size_t>(length));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace plat
