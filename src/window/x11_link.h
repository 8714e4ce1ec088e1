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

// Once SDL's X11 driver runs: a lost connection to the X server (the server gone, the client
// killed) ends the program with "runeloom: lost the display ..." on standard error and
// kLostDisplayExitCode. brelv.out is closed after every record, so it is whole then. Protocol
// errors, which Xlib would end the program for too, are let pass. False when SDL does not use
// libX11.
bool EndOnLostDisplay();

}  // namespace window
