// A panel that reads the driver: the include goes up.
#include "app/driver.h"
