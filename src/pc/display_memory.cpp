#include "pc/display_memory.h"

#include <sys/mman.h>

#include <new>

namespace pc {
namespace {

// A private anonymous mapping reads as zeros and gets a page of its own only when written.
void* MapZeroPages(std::size_t size) {
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return pages;
}

}  // namespace

DisplayMemory::DisplayMemory() : planes_(static_cast<Planes*>(MapZeroPages(sizeof(Planes)))) {}

DisplayMemory::DisplayMemory(const DisplayMemory& other) : DisplayMemory() {
  *planes_ = *other.planes_;
}

DisplayMemory& DisplayMemory::operator=(const DisplayMemory& other) {
  *planes_ = *other.planes_;
  return *this;
}

DisplayMemory::~DisplayMemory() { munmap(planes_, sizeof(Planes)); }

}  // namespace pc
