#ifndef VELORIN_NORMALRAND_H
#define VELORIN_NORMALRAND_H

// One standard normal draw (Box-Muller) on the process-wide generator rand(),
// which the library never seeds.
double normalrand();

#endif // VELORIN_NORMALRAND_H
