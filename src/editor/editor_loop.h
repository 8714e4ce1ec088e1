// The editor's state, its key loop with the fifteen commands, and the sign-off.
#pragma once

#include <cstdint>

extern std::uint8_t CursorColumn;  // 1..8
extern std::uint8_t CursorRow;     // 1..16
extern std::uint8_t ActiveCode;    // 1..255, never the scratch slot 0
extern bool QuitRequested;
extern std::uint16_t LastKeyCode;
extern std::uint32_t RandomSeed;  // 0 when the program starts, never reseeded

void RunEditor();
void ShowSignOff();
std::uint8_t RandomByte();
