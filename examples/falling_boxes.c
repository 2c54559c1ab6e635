#include <stdio.h>

#include "vossic.h"

int main(void) {
  printf("libvossic %s\n", vossic_version());
  return 0;
}
