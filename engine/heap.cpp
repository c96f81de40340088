#include "engine/heap.h"

#include <cstdlib>  // defines __GLIBC__ with glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void returnFreeHeap() {
#if defined(__GLIBC__)
  // 0: keep no spare room at the top of the heap; the free pages inside it
  // are given back too (glibc 2.8 on).
  malloc_trim(0);
#endif
}

}  // namespace engine
