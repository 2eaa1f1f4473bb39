#include "scan/walk.h"
