#include "actions/tags.h"

int32_t tagged_count = 0;
