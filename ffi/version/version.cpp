#include "vossic.h"

// A constant: cannot fail, so it needs no call frame and records nothing.
extern "C" VOSSIC_API const char* vossic_version(void) noexcept { return "0.2.0"; }
