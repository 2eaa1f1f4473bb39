/*
 * Holds the one Runtime the platform shares, built on first use.
 */
#include "platform/runtime/runtime.h"

namespace plat {

Runtime& runtime() {
    static Runtime state;
    return state;
}

}  // namespace plat
