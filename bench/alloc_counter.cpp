/*
 * Counts heap use for the benchmarks by replacing the global operator new and delete and, outside
 * an address sanitizer build, malloc and its relatives. operator new goes on to malloc, so there
 * one new raises both counts, while g_inside keeps it to one recorded site. Two recorders share
 * the g_stacks room: site recording keeps a stack per allocation, live recording a table of blocks
 * not yet freed. The print functions turn addresses into names through addr2line and group equal
 * stacks. All state is plain globals without locking.
 */
#include "bench/alloc_counter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Address sanitizer brings its own malloc family, so the replacements stay out; the malloc count
// and the heap bytes then remain 0 and no live block is recorded.
#define FLAK_BENCH_COUNT_MALLOC 0
#else
#define FLAK_BENCH_COUNT_MALLOC 1
#endif

namespace {
// The bench and the game run on one thread; benchmark's own threads are
// not used (no ->Threads()).
long g_new = 0;
long g_malloc = 0;
// Bytes malloc has handed out and not had back (usable sizes), and the most
// since the last resetPeakHeap.
long g_inUse = 0;
long g_peakInUse = 0;

// Site recording (startSiteRecording): one stack per top-level allocation.
constexpr int kStackDepth = 28;
// n says how many entries of pc backtrace filled, at most kStackDepth.
struct Stack {
  void* pc[kStackDepth];
  int n;
};
// Allocated once, by the first start call, and not grown later. g_stackCount only rises, so both
// recorders use up the same room.
Stack* g_stacks = nullptr;
int g_maxStacks = 0, g_stackCount = 0;
long g_sitesDropped = 0;
bool g_recording = false;
bool g_inside = false;  // in an allocation already recorded (new's own malloc)

void recordSite() {
  if (!g_recording || g_inside) return;
  // backtrace may allocate; with the flag up, such an allocation returns at the test above instead
  // of recursing.
  g_inside = true;
  if (g_stackCount < g_maxStacks) {
    Stack& st = g_stacks[g_stackCount++];
    st.n = backtrace(st.pc, kStackDepth);
  } else {
    // Once the room is full the stacks already there are kept, and later ones are only counted.
    ++g_sitesDropped;
  }
  g_inside = false;
}

// Live recording (startLiveRecording): every block malloc hands out while
// it is on, with its stack and size, until it is freed. Open addressing in
// room made at the start; a freed slot keeps a tombstone.
struct LiveBlock {
  // Null marks a slot that was never used, kTombstone one whose block was freed.
  void* p;
  int stack;  // index into g_stacks
  std::size_t size;
};
constexpr std::size_t kLiveSlots = std::size_t(1) << 19;
// malloc's blocks are aligned, so none can have the address 1.
void* const kTombstone = reinterpret_cast<void*>(1);
LiveBlock* g_live = nullptr;
bool g_liveOn = false;

std::size_t liveSlot(const void* p) {
  // The low four bits are dropped because they are 0 in blocks aligned to 16 bytes; the multiplier
  // spreads neighbours apart. Address 0x10 goes to slot 489905 and 0x20 to slot 455522.
  return (reinterpret_cast<std::uintptr_t>(p) >> 4) * 2654435761u % kLiveSlots;
}

// Its own guard, not g_inside: operator new's blocks come through malloc
// with g_inside set, and they are most of what the game keeps.
bool g_inLive = false;

[[maybe_unused]] void liveAdd(void* p, std::size_t n) {
  // A live block needs a stack entry too, so a full g_stacks ends live recording of new blocks
  // even when the table has slots left.
  if (!g_liveOn || !p || g_inLive || g_stackCount >= g_maxStacks) return;
  g_inLive = true;
  // operator new may have raised g_inside already, so the old value is put back afterwards, not
  // false.
  const bool was = g_inside;
  g_inside = true;
  const int stack = g_stackCount++;
  g_stacks[stack].n = backtrace(g_stacks[stack].pc, kStackDepth);
  // Probes slot by slot for one lap at most. A freed slot can be filled again.
  for (std::size_t i = liveSlot(p), k = 0; k < kLiveSlots; ++k, i = (i + 1) % kLiveSlots)
    if (!g_live[i].p || g_live[i].p == kTombstone) {
      g_live[i] = LiveBlock{p, stack, n};
      break;
    }
  g_inside = was;
  g_inLive = false;
}

[[maybe_unused]] void liveForget(void* p) {
  // Tests g_live, not g_liveOn, so blocks freed after recording has stopped still leave the table.
  if (!g_live || !p) return;
  // The search ends at a never-used slot but walks over tombstones. Setting a freed slot to null
  // instead would hide blocks that had been pushed past it.
  for (std::size_t i = liveSlot(p), k = 0; k < kLiveSlots && g_live[i].p; ++k, i = (i + 1) % kLiveSlots)
    if (g_live[i].p == p) {
      g_live[i].p = kTombstone;
      return;
    }
}

// operator new's own malloc is not a second site.
struct Inside {
  // Keeps the earlier value, so nested guards do not lower the flag too soon.
  bool was = g_inside;
  Inside() { g_inside = true; }
  ~Inside() { g_inside = was; }
};

void* allocate(std::size_t n) {
  ++g_new;
  // Must come before the guard: with g_inside up, recordSite returns at once.
  recordSite();
  Inside in;
  // malloc(0) may return null, which would look like a failure here, so a size of 0 asks for 1
  // byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* allocateAligned(std::size_t n, std::align_val_t a) {
  ++g_new;
  recordSite();
  Inside in;
  std::size_t align = static_cast<std::size_t>(a);
  // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at 32
  // become 71 / 32 * 32 = 64.
  std::size_t size = (n + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
// Calls malloc itself, not allocate, because this form must report failure as null and may not
// throw.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++g_new;
  recordSite();
  Inside in;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  ++g_new;
  recordSite();
  Inside in;
  return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
// Every form of delete ends in free, which takes back aligned blocks as well, so size and
// alignment are not needed.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if FLAK_BENCH_COUNT_MALLOC
// glibc's own entry points. The replacements must go through these, since a call to malloc would
// come back to themselves.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);
namespace {
void gained(void* p) {
  if (!p) return;
  // Usable size is what can be asked again when the block is freed, so the amounts gained and lost
  // match.
  g_inUse += long(malloc_usable_size(p));
  g_peakInUse = std::max(g_peakInUse, g_inUse);
}
void lost(void* p) {
  if (p) g_inUse -= long(malloc_usable_size(p));
}
}  // namespace
extern "C" void* malloc(std::size_t n) {
  ++g_malloc;
  recordSite();
  void* p = __libc_malloc(n);
  gained(p);
  liveAdd(p, n);
  return p;
}
extern "C" void* calloc(std::size_t n, std::size_t s) {
  ++g_malloc;
  recordSite();
  void* p = __libc_calloc(n, s);
  gained(p);
  // When n * s overflows, calloc returns null and liveAdd ignores the wrapped product.
  liveAdd(p, n * s);
  return p;
}
extern "C" void* realloc(void* p, std::size_t n) {
  ++g_malloc;
  recordSite();
  // The old block is taken off the books first, because after realloc it may be gone and its size
  // can no longer be read.
  liveForget(p);
  lost(p);
  void* q = __libc_realloc(p, n);
  // A failed realloc leaves p where it was.
  gained(q ? q : (n ? p : nullptr));
  liveAdd(q, n);
  return q;
}
extern "C" void free(void* p) {
  liveForget(p);
  lost(p);
  __libc_free(p);
}
// Aligned blocks come back through free too, so they are counted in.
extern "C" void* __libc_memalign(std::size_t, std::size_t);
extern "C" void* memalign(std::size_t align, std::size_t n) {
  ++g_malloc;
  recordSite();
  void* p = __libc_memalign(align, n);
  gained(p);
  liveAdd(p, n);
  return p;
}
// Goes through memalign, so the call is counted and recorded once, there.
extern "C" void* aligned_alloc(std::size_t align, std::size_t n) { return memalign(align, n); }
extern "C" int posix_memalign(void** out, std::size_t align, std::size_t n) {
  // The alignment must be a multiple of the pointer size and a power of two. With 8-byte pointers
  // 24 passes the first test but fails the second, as 24 & 23 is 16. Errors are returned and the
  // output pointer is left alone.
  if (align % sizeof(void*) != 0 || (align & (align - 1)) != 0) return EINVAL;
  void* p = memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
#endif

namespace flakbench {

AllocCounts allocCounts() { return AllocCounts{g_new, g_malloc}; }
HeapBytes heapBytes() { return HeapBytes{g_inUse, g_peakInUse}; }
// The peak restarts from what is in use now, not from 0, so later growth is measured against that.
void resetPeakHeap() { g_peakInUse = g_inUse; }
bool countsMalloc() { return FLAK_BENCH_COUNT_MALLOC != 0; }

void startSiteRecording(int maxStacks) {
  // Only the first call sets the room; a later one with another maxStacks goes on with the old
  // size.
  if (!g_stacks) {
    g_maxStacks = std::max(1, maxStacks);
    g_stacks = static_cast<Stack*>(std::calloc(size_t(g_maxStacks), sizeof(Stack)));
    void* warm[4];
    backtrace(warm, 4);  // its first call loads the unwinder, which allocates
  }
  // Switched on last, so that the first call does not record its own calloc and warm-up.
  g_recording = g_stacks != nullptr;
}

void stopSiteRecording() { g_recording = false; }

namespace {

struct Resolved {
  std::string function, place;
};

// function and file:line of each pc, through addr2line, one run per module.
std::map<void*, Resolved> resolve(const std::vector<void*>& pcs) {
  std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byModule;
  for (void* pc : pcs) {
    Dl_info info{};
    // An address that belongs to no known module gets no entry, and the print functions skip its
    // frame.
    if (!dladdr(pc, &info) || !info.dli_fname) continue;
    // addr2line wants an offset within the module. A return address lies just after its call, so
    // one byte is taken off to land in the calling line: 0x401235 with base 0x400000 gives 0x1234.
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1;
    byModule[info.dli_fname].push_back({pc, offset});
  }
  std::map<void*, Resolved> out;
  for (auto& [module, list] : byModule) {
    // Asks for at most 200 addresses a command to keep its length bounded: 450 addresses take runs
    // of 200, 200 and 50.
    for (size_t i = 0; i < list.size(); i += 200) {
      std::string cmd = "addr2line -f -C -e '" + module + "'";
      const size_t end = std::min(list.size(), i + 200);
      for (size_t j = i; j < end; ++j) {
        char hex[32];
        std::snprintf(hex, sizeof hex, " 0x%zx", size_t(list[j].second));
        cmd += hex;
      }
      FILE* f = popen(cmd.c_str(), "r");
      if (!f) continue;
      char fn[4096], place[4096];
      // With -f each address yields two lines, function then place, in the order asked, so j keeps
      // step with the output.
      for (size_t j = i; j < end && std::fgets(fn, sizeof fn, f) && std::fgets(place, sizeof place, f); ++j) {
        fn[std::strcspn(fn, "\n")] = 0;
        place[std::strcspn(place, "\n")] = 0;
        std::string m = module.substr(module.rfind('/') + 1);
        out[list[j].first] = Resolved{fn, std::string(place).find("??") == 0 ? m : std::string(place)};
      }
      pclose(f);
    }
  }
  return out;
}

// Frames of the allocator, the C library and the C++ library's own
// templates say nothing of who allocated.
bool plumbing(const Resolved& r) {
  return r.place.find("alloc_counter.cpp") != std::string::npos ||
         r.place.find("/c++/") != std::string::npos || r.place.find("libc.so") != std::string::npos ||
         r.place.find("libstdc++") != std::string::npos ||
         r.place.find("new_allocator.h") != std::string::npos;
}

}  // namespace

void startLiveRecording(int maxStacks) {
  // Borrows the stack room and the unwinder's warm-up from site recording.
  startSiteRecording(maxStacks);
  g_recording = false;  // sites are not wanted, only the live blocks
  if (!g_live) g_live = static_cast<LiveBlock*>(std::calloc(kLiveSlots, sizeof(LiveBlock)));
  g_liveOn = g_live != nullptr;
}

void printLive(int top, int depth) {
  // Stopped before anything else, so the report's own allocations do not enter the table being
  // read. It is not switched on again here.
  g_liveOn = false;
  std::vector<void*> pcs;
  for (std::size_t i = 0; i < kLiveSlots; ++i)
    if (g_live && g_live[i].p && g_live[i].p != kTombstone)
      for (int k = 0; k < g_stacks[g_live[i].stack].n; ++k) pcs.push_back(g_stacks[g_live[i].stack].pc[k]);
  // Sorted and made unique, so an address shared by many stacks is looked up once.
  std::sort(pcs.begin(), pcs.end());
  pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
  const std::map<void*, Resolved> names = resolve(pcs);
  std::map<std::vector<std::string>, std::pair<long, std::size_t>> byStack;  // blocks, bytes
  std::size_t total = 0;
  long blocks = 0;
  for (std::size_t i = 0; i < kLiveSlots; ++i) {
    if (!g_live || !g_live[i].p || g_live[i].p == kTombstone) continue;
    const Stack& st = g_stacks[g_live[i].stack];
    std::vector<std::string> key;
    // Skipped frames do not count towards depth; it limits the frames that are kept.
    for (int k = 0; k < st.n && int(key.size()) < depth; ++k) {
      auto it = names.find(st.pc[k]);
      if (it == names.end() || plumbing(it->second)) continue;
      std::string place = it->second.place;
      // Cuts the discriminator note off, so that frames on the same source line compare equal and
      // their stacks are merged.
      if (const size_t cut = place.find(" (discriminator"); cut != std::string::npos) place.resize(cut);
      key.push_back(it->second.function.substr(0, 90) + "  " + place.substr(place.rfind('/') + 1));
    }
    auto& e = byStack[key];
    ++e.first;
    // Adds the size asked for, so the total can be below heapBytes, which counts usable sizes.
    e.second += g_live[i].size;
    total += g_live[i].size;
    ++blocks;
  }
  std::vector<std::pair<std::size_t, const std::vector<std::string>*>> order;
  // Pointers to the keys stay valid because a std::map does not move its nodes.
  for (const auto& [key, e] : byStack) order.push_back({e.second, &key});
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::printf("still allocated: %ld blocks, %.1f KB, %zu distinct stacks\n", blocks, double(total) / 1024,
              order.size());
  for (int i = 0; i < top && i < int(order.size()); ++i) {
    const auto& key = *order[size_t(i)].second;
    std::printf("%8.1f KB in %5ld  %s\n", double(order[size_t(i)].first) / 1024, byStack[key].first,
                key.empty() ? "?" : key.front().c_str());
    for (size_t k = 1; k < key.size(); ++k) std::printf("                          %s\n", key[k].c_str());
  }
}

void printSites(int top, int depth) {
  const bool was = g_recording;
  // Paused so that the report's own allocations do not add stacks while they are being read; the
  // earlier state returns at the end.
  g_recording = false;
  std::map<void*, Resolved> names;
  {
    std::vector<void*> pcs;
    for (int i = 0; i < g_stackCount; ++i)
      for (int k = 0; k < g_stacks[i].n; ++k) pcs.push_back(g_stacks[i].pc[k]);
    std::sort(pcs.begin(), pcs.end());
    pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
    names = resolve(pcs);
  }
  // Each stack as its first `depth` telling frames, counted.
  std::map<std::vector<std::string>, long> counts;
  for (int i = 0; i < g_stackCount; ++i) {
    std::vector<std::string> key;
    for (int k = 0; k < g_stacks[i].n && int(key.size()) < depth; ++k) {
      auto it = names.find(g_stacks[i].pc[k]);
      if (it == names.end() || plumbing(it->second)) continue;
      std::string place = it->second.place;
      if (const size_t cut = place.find(" (discriminator"); cut != std::string::npos) place.resize(cut);
      key.push_back(it->second.function.substr(0, 90) + "  " + place.substr(place.rfind('/') + 1));
    }
    // Stacks with no telling frame share the empty key, printed as a question mark.
    ++counts[key];
  }
  std::vector<std::pair<long, const std::vector<std::string>*>> order;
  for (const auto& [key, n] : counts) order.push_back({n, &key});
  // Puts the stacks with the most allocations first, where printLive sorts by bytes.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::printf("allocation sites: %d recorded (%ld past the room), %zu distinct stacks\n", g_stackCount,
              g_sitesDropped, order.size());
  for (int i = 0; i < top && i < int(order.size()); ++i) {
    std::printf("%7ld  %s\n", order[size_t(i)].first,
                order[size_t(i)].second->empty() ? "?" : order[size_t(i)].second->front().c_str());
    for (size_t k = 1; k < order[size_t(i)].second->size(); ++k)
      std::printf("         %s\n", (*order[size_t(i)].second)[k].c_str());
  }
  g_recording = was;
}

}  // namespace flakbench
