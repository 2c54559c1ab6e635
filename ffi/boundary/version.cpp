/*
 * Hands the host the library version as a string literal, which it must not free.
 */
#include "vossic.h"

extern "C" VOSSIC_API const char* vossic_version(void) { return "0.2.0"; }
