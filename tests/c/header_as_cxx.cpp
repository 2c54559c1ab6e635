// The public header must be valid C++ as well as C.
#include "vossic.h"

#include <cstring>

int main() { return std::strcmp(vossic_version(), "0.2.0") == 0 ? 0 : 1; }
