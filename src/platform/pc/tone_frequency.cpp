#include "platform/pc/tone_frequency.h"

#include <cstdlib>

namespace plat {

unsigned tone_frequency(uint16_t divisor) {
    const unsigned d = divisor == 0 ? 65536u : divisor;
    // Whole frequencies f with pit_clock_hz / f == d lie in [lowest, highest].
    const unsigned highest = pit_clock_hz / d;
    const unsigned lowest = pit_clock_hz / (d + 1) + 1;
    const double exact = static_cast<double>(pit_clock_hz) / d;
    // The nearest whole frequency, halves up; in integers, so that koz needs no libm.
    if (lowest > highest) return (2 * pit_clock_hz + d) / (2 * d);
    for (unsigned step = 1'000'000; step >= 1; step /= 10) {
        const unsigned first = (lowest + step - 1) / step * step;
        if (first > highest) continue;
        unsigned best = first;
        for (unsigned f = first; f <= highest; f += step) {
            if (std::abs(f - exact) < std::abs(best - exact)) best = f;
        }
        return best;
    }
    return highest;
}

}  // namespace plat
