/*
 * Holds one character, 0 until set, which the setter stores and dos_list_exists_answer returns.
 */
#include "platform/dos/list_exists.h"

#include "platform/dos.h"

namespace plat {

namespace {

char given_answer = 0;

}  // namespace

void set_list_exists_answer(char answer) { given_answer = answer; }

}  // namespace plat

char dos_list_exists_answer() { return plat::given_answer; }
