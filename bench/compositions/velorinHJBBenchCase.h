#pragma once

class HJBTabs;

// The HJB case of the composition benchmarks on the tabs' week from 4
// January 2010: their coal plant, an Ornstein-Uhlenbeck price from 40 at
// volatility 0.02, a tax of 5 on every tonne, the implicit scheme on n x n
// points over emissions 0 to 4000 and prices 0 to 100, ten policy passes to
// 1e-7, the HJB tab shown at 1300 x 900.
void velorinSetHJBBenchCase(HJBTabs &tabs, int n);
