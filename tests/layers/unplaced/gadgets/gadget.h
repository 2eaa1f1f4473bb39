// A folder the order does not know.
#include "ui/panel.h"
