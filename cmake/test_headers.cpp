// The unit test programs' precompiled header is made with this file, so
// that it is made once, by a target no test program's failure can stop.
