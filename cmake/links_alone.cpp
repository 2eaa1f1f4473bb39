// The main of a library's link check (koz_library in koz_libraries.cmake):
// the library is linked whole, with nothing but the libraries below it, so
// that any call it makes upward is an undefined reference.
int main() { return 0; }
