/*
 * Joins two key sources: read_key drains the queue first and then waits on the BIOS keyboard,
 * while the viewer's readers go to the BIOS alone.
 */
#include "ui/keyboard.h"

#include "platform/bios.h"
#include "platform/dos.h"
#include "ui/popups.h"

uint16_t key_queue[KEY_QUEUE_SIZE];
int16_t key_queue_count = 0;
int16_t key_queue_next = 0;

uint16_t read_key(int) {
    if (key_queue_count != 0) return pop_key();
    // A box an unattended run passed over goes before someone answers keys.
    popup_take_down_left();
    return read_key_code(bios_read_key());
}

uint16_t read_view_key() { return view_key_code(bios_read_key()); }

uint16_t peek_view_key() {
    const uint16_t word = bios_peek_key();
    return word != 0 ? view_key_code(word) : 0;
}

int16_t push_key(int16_t code) {
    // A key past the 512th is dropped, yet its code still comes back.
    if (key_queue_count < KEY_QUEUE_SIZE) key_queue[key_queue_count++] = static_cast<uint16_t>(code);
    return code;
}

// Needs a queued key, so read_key looks at key_queue_count first. Slots already read are free
// again only when the last key is taken and both counters return to 0.
uint16_t pop_key() {
    uint16_t code = key_queue[key_queue_next++];
    if (key_queue_next >= key_queue_count) clear_key_queue();
    return code;
}

void clear_key_queue() {
    key_queue_count = 0;
    key_queue_next = 0;
}

int scripted_keys_left() { return key_queue_count - key_queue_next; }

int key_waiting() { return bios_key_ready() ? 1 : 0; }

bool keyboard_is_console() {
    uint16_t info = 0;
    return dos_ioctl_device_info(0, &info) == 0 && (info & DEVINFO_CONSOLE_IN) != 0;
}
