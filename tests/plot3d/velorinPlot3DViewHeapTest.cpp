// How often loading a surface looks at the heap. The program's own
// definition of the C library's heap query comes before the library's: it
// counts the calls and passes them on.
#include "jnxContainerVector.h"
#include "velorinPlot3DView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <malloc.h>

namespace
{
int heapLooks = 0;

// The next definition of the named function: the C library's.
template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

#if __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)
extern "C" struct mallinfo2 mallinfo2() noexcept
{
    ++heapLooks;
    static const auto library = next<struct mallinfo2 (*)()>("mallinfo2");
    return library();
}
#else
extern "C" struct mallinfo mallinfo() noexcept
{
    ++heapLooks;
    static const auto library = next<struct mallinfo (*)()>("mallinfo");
    return library();
}
#endif

// The heap's free pages go back to the system now and then, but the heap,
// whose query walks all its free blocks, is not looked at on every load: 64
// loads look a few times at most.
TEST(velorinPlot3DViewHeap, LoadsLookAtTheHeapRarely)
{
    jnxContainerVector<double> x, y, z;
    for (int i = 0; i < 3; ++i) {
        x << i;
        y << i;
    }
    for (int k = 0; k < 9; ++k)
        z << k % 4;
    velorinPlot3DView view;
    heapLooks = 0;
    for (int load = 0; load < 64; ++load)
        view.setData(&x, &y, &z);
    EXPECT_GE(heapLooks, 1);
    EXPECT_LE(heapLooks, 8);
}
#endif
