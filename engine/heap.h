#pragma once
// The process heap between scenes.

namespace engine {

// Hands the allocator's wholly free pages back to the system. A released
// scene leaves its memory in holes between blocks that outlive it (caches
// filled during the scene, the next scene built before the old one went),
// and glibc keeps such holes resident for good: each scene change that
// needed more at once than any before would raise the resident size for
// the rest of the run. Blocks in use stay where they are. Call it where a
// large part of the heap has just been freed (the director does, after it
// releases a replaced scene); it walks the allocator's free lists, so not
// every frame. Does nothing with another C library.
void returnFreeHeap();

}  // namespace engine
