/*
 * Brings the shared state back to its start-up values by calling each part's own reset. A part
 * added to this state needs its call here too, or its values last into the next run.
 */
#include "core/program_state.h"

#include "core/command_line_state.h"
#include "core/drive_state.h"
#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "core/identify_state.h"
#include "core/key_loop_state.h"
#include "core/list_state.h"
#include "core/mask_state.h"
#include "core/not_searched_state.h"
#include "core/output_state.h"
#include "core/tag_state.h"

void reset_program_state() {
    reset_driver_state();
    reset_command_line_state();
    reset_key_loop_state();
    reset_drive_state();
    reset_file_table_state();
    reset_mask_state();
    reset_list_state();
    reset_tag_state();
    reset_identify_state();
    reset_output_state();
    reset_not_searched_state();
}
