// The answer the platform's command line gave (--list-exists) to the
// question an existing list file raises, for dos_list_exists_answer.
#pragma once

namespace plat {

// 'A' (append), 'W' (write over), or 0 for none.
void set_list_exists_answer(char answer);

}  // namespace plat
