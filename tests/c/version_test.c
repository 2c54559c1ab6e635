#include "check.h"
#include "vossic.h"

int main(void) {
  CHECK_STR(vossic_version(), "0.2.0");
  /* The text is static: the same address on every call. */
  CHECK(vossic_version() == vossic_version());
  CHECK_DONE();
}
