#include "platform/runtime/runtime.h"

#include "platform/runtime/seams.h"

namespace plat {

Runtime& runtime() {
    static Runtime state;
    return state;
}

Seams& seams() {
    static Seams state;
    return state;
}

}  // namespace plat
