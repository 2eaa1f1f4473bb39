// The tests' waits are for something that will come (a screen, a file, an
// exit); on a loaded machine it comes later.  KOZ_TEST_TIME_SCALE (default
// 1) stretches every one of them alike.
#pragma once

#include <chrono>
#include <cstdlib>

inline std::chrono::milliseconds test_time(std::chrono::milliseconds base) {
    static const double scale = [] {
        const char* text = std::getenv("KOZ_TEST_TIME_SCALE");
        const double value = text != nullptr ? std::atof(text) : 1.0;
        return value > 0 ? value : 1.0;
    }();
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(base.count()) * scale));
}
