// What the program learns of the X server itself, through the libX11 that SDL's X11 driver
// loads: SDL reports neither why it could not connect (it falls back to another driver) nor a
// connection lost later (Xlib prints its own message and exits).
#pragma once

#include <optional>
#include <string>

namespace window {

// The exit code when the display goes away while the program runs (sysexits' EX_IOERR).
inline constexpr int kLostDisplayExitCode = 74;

struct X11Failure {
  std::string message;  // e.g. cannot connect to X server ":3": No such file or directory
  bool transient;       // a busy server, not a missing one: worth trying again shortly
};
// Why a connection to the X server of DISPLAY cannot be made now; nothing when it can, or when
// libX11 is not there to ask.
std::optional<X11Failure> X11ConnectionError();

// From now on X protocol errors (a request naming a window that is already gone, such as the
// wake-up event SDL sends, on a connection of its own, to a window it has since replaced) are
// let pass: Xlib's default handler would end the program for them with exit code 1. Called
// before SDL's video starts: SDL keeps the handler it finds and puts it back as it stops, just
// before it closes its connections, when such an error is reported. Loads libX11 if it is not
// loaded yet (SDL's X11 driver then uses the same library); nothing when there is none.
void LetProtocolErrorsPass();

// Once SDL's X11 driver runs: a lost connection to the X server (the server gone, the client
// killed) ends the program with "runeloom: lost the display ..." on standard error and
// kLostDisplayExitCode. brelv.out is closed after every record, so it is whole then. False
// when SDL does not use libX11.
bool EndOnLostDisplay();

}  // namespace window
