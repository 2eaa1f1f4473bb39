// Two folders of one level that need each other.
#include "dialogs/mask_dialog.h"
