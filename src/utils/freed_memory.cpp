/*
 * On glibc, reads the allocator's free bytes and trims them back above a threshold; elsewhere
 * these give 0 and false.
 */
#include "utils/freed_memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

std::size_t freedMemoryHeld() {
#ifdef __GLIBC__
    return mallinfo2().fordblks;
#else
    return 0;
#endif
}

bool returnFreedMemory(std::size_t keptBytes) {
#ifdef __GLIBC__
    if (freedMemoryHeld() <= keptBytes) return false;
    malloc_trim(0);
    return true;
#else
    (void)keptBytes;
    return false;
#endif
}
