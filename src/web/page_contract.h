// What the page (page.js) and the program agree on: how a key or mouse event is packed into its
// flags, the mouse actions' numbers, the screen's geometry and the file errors the page tells
// apart. Written here once; the page gets it as generated JavaScript (page_contract_js.cpp, run
// at build time), so the two cannot drift.
#pragma once

#include <array>
#include <cerrno>
#include <string_view>

#include "mouse/mouse_keys.h"
#include "pc/text_mode.h"

namespace web::contract {

struct Named {
  std::string_view name;  // as page.js calls it
  int value;
};

// The bits of an event's flags.
inline constexpr int kFlagDown = 1 << 0;
inline constexpr int kFlagShift = 1 << 1;
inline constexpr int kFlagCtrl = 1 << 2;
inline constexpr int kFlagAlt = 1 << 3;
inline constexpr int kFlagCapsLock = 1 << 4;
inline constexpr int kFlagNumLock = 1 << 5;
inline constexpr int kFlagBlur = 1 << 6;   // the canvas lost the keyboard
inline constexpr int kFlagMouse = 1 << 7;  // a mouse event: its action, column and row below
inline constexpr auto kKeyFlags = std::to_array<Named>({
    {"down", kFlagDown},
    {"shift", kFlagShift},
    {"ctrl", kFlagCtrl},
    {"alt", kFlagAlt},
    {"capsLock", kFlagCapsLock},
    {"numLock", kFlagNumLock},
    {"blur", kFlagBlur},
    {"mouse", kFlagMouse},
});

// A mouse event's fields in its flags.
inline constexpr int kMouseActionShift = 8, kMouseColumnShift = 12, kMouseRowShift = 20;
inline constexpr int kMouseActionMask = 0xF, kMouseCellMask = 0xFF;
static_assert(pc::kTextColumns - 1 <= kMouseCellMask && pc::kTextRows - 1 <= kMouseCellMask);

// The mouse actions, numbered by their place here.
struct NamedAction {
  std::string_view name;
  mouse::Action action;
};
inline constexpr auto kMouseActions = std::to_array<NamedAction>({
    {"press", mouse::Action::kPress},
    {"drag", mouse::Action::kDrag},
    {"release", mouse::Action::kRelease},
    {"wheelUp", mouse::Action::kWheelUp},
    {"wheelDown", mouse::Action::kWheelDown},
});
static_assert(kMouseActions.size() - 1 <= kMouseActionMask);

// The screen: its picture in pixels and its cells.
inline constexpr auto kGeometry = std::to_array<Named>({
    {"screenWidth", pc::kScreenWidth},
    {"screenHeight", pc::kScreenHeight},
    {"cellWidth", pc::kCellWidth},
    {"cellHeight", pc::kCellHeight},
    {"columns", pc::kTextColumns},
    {"rows", pc::kTextRows},
    {"mouseActionShift", kMouseActionShift},
    {"mouseColumnShift", kMouseColumnShift},
    {"mouseRowShift", kMouseRowShift},
});

// The file system's error numbers the page tells apart: those of the C library the program is
// built with, which Emscripten's file system throws (FS.ErrnoError's errno).
inline constexpr auto kFileErrors = std::to_array<Named>({
    {"notFound", ENOENT},
});

}  // namespace web::contract
