#include "pc/display_memory.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace pc {
namespace {

#ifdef __EMSCRIPTEN__
// WebAssembly has no pages to map: Emscripten's mmap takes a block of the heap and clears it
// with its C library's memset, a loop that the browser runs in first-tier code as the program
// starts. Cleared here instead, the clearing is one memory.fill instruction (-mbulk-memory,
// the top-level CMakeLists.txt), done at the speed of the browser's own.
void* MapZeroPages(std::size_t size) { return std::memset(::operator new(size), 0, size); }
void UnmapPages(void* pages, std::size_t) { ::operator delete(pages); }
#else
// A private anonymous mapping reads as zeros and gets a page of its own only when written.
void* MapZeroPages(std::size_t size) {
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return pages;
}
void UnmapPages(void* pages, std::size_t size) { munmap(pages, size); }
#endif

}  // namespace

DisplayMemory::DisplayMemory() : planes_(static_cast<Planes*>(MapZeroPages(sizeof(Planes)))) {}

DisplayMemory::DisplayMemory(const DisplayMemory& other) : DisplayMemory() {
  *planes_ = *other.planes_;
}

DisplayMemory& DisplayMemory::operator=(const DisplayMemory& other) {
  *planes_ = *other.planes_;
  return *this;
}

DisplayMemory::~DisplayMemory() { UnmapPages(planes_, sizeof(Planes)); }

}  // namespace pc
