/* A tower of four boxes of 0.5 on a held floor settles through the public
 * header at every substep count, for the presets stiff enough to stand: it
 * falls asleep within 3 s of landing and then stays where it is. */
#include "settle_fixture.h"

int main(int argc, char** argv) {
  Settling tower;
  int k;
  memset(&tower, 0, sizeof tower);
  tower.name = "tower of four boxes of 0.5";
  tower.count = 4;
  for (k = 0; k < 4; ++k) tower.boxes[k] = settling_box(-0.25, 0.005 + 0.505 * k, 0.5);
  /* A rubber column this tall is near its buckling height and leans a little. */
  tower.sideways = 0.1;
  tower.needs_stiff = 1;
  settle_all(&tower, 1, argc, argv);
  CHECK_DONE();
}
