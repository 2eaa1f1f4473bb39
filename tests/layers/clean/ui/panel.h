// Includes that go down only.
#include "core/driver_state.h"
#include "platform/dos.h"
