/* Single bodies and a stack settle through the public header at every
 * substep count and for soft and stiff presets alike: a box dropped on a held
 * floor, a box held by friction on a 20° slope and two stacked unit boxes
 * fall asleep within 3 s of landing and then stay where they are. */
#include "settle_fixture.h"

int main(int argc, char** argv) {
  Settling cases[3];
  memset(cases, 0, sizeof cases);
  cases[0].name = "box dropped on the floor";
  cases[0].count = 1;
  cases[0].boxes[0] = settling_box(-0.5, 0.5, 1.0);
  cases[0].drop = 0.5;
  cases[0].sideways = 0.15;
  cases[1].name = "box on a 20 degree slope";
  cases[1].count = 1;
  cases[1].boxes[0] = settling_box(-0.5, 0.0, 1.0);
  cases[1].degrees = 20; /* tan 20° ≈ 0.36 is below the floor's friction 0.6 */
  cases[1].sideways = 0.05;
  cases[2].name = "two stacked unit boxes";
  cases[2].count = 2;
  cases[2].boxes[0] = settling_box(-0.5, 0.005, 1.0);
  cases[2].boxes[1] = settling_box(-0.5, 1.01, 1.0);
  cases[2].sideways = 0.05;
  settle_all(cases, 3, argc, argv);
  CHECK_DONE();
}
