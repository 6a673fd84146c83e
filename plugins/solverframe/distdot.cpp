// The strided dot product that SPARSKIT's Krylov routines call.
extern "C" double distdot_(const int *n, const double *x, const int *ix, const double *y, const int *iy)
{
    double sum = 0.0;
    const int incx = *ix;
    const int incy = *iy;
    int px = incx < 0 ? (1 - *n) * incx : 0;
    int py = incy < 0 ? (1 - *n) * incy : 0;
    for (int i = 0; i < *n; ++i, px += incx, py += incy)
        sum += x[px] * y[py];
    return sum;
}
