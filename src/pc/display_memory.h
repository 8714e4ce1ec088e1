// The VGA adapter's display memory: four planes of 64 KB. The memory is taken from the system as
// zero pages that are mapped only when first written, so that a machine that is powered on
// costs nothing for the 250 KB the text modes never touch: a mode set writes the two pages of
// characters and attributes and the font's 8 KB, and a program start used to fault in and
// clear all 64 pages, twice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr std::uint32_t kPlaneSize = 0x10000;
inline constexpr int kPlaneCount = 4;

using Plane = std::array<std::uint8_t, kPlaneSize>;

class DisplayMemory {
 public:
  DisplayMemory();  // every byte zero
  DisplayMemory(const DisplayMemory& other);
  DisplayMemory& operator=(const DisplayMemory& other);
  ~DisplayMemory();

  Plane& operator[](std::size_t plane) { return (*planes_)[plane]; }
  const Plane& operator[](std::size_t plane) const { return (*planes_)[plane]; }

  friend bool operator==(const DisplayMemory& a, const DisplayMemory& b) {
    return *a.planes_ == *b.planes_;
  }

 private:
  using Planes = std::array<Plane, kPlaneCount>;
  Planes* planes_;
};

}  // namespace pc
