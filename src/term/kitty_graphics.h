// The kitty graphics protocol's commands (APC "G" keys ";" payload ST) as this front end uses
// them: an image sent once under an id, placed in as many cells as show it, deleted by id.
// Every command asks the terminal for no answer (q=2), so nothing comes back among the keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "term/glyph_picture.h"

namespace terminal {

// The query sent at start: a 1 x 1 image under kKittyQueryId that the terminal checks but does
// not keep (a=q); a terminal that speaks the protocol answers "OK".
std::string_view KittyQuery();

// Sends the picture as 24-bit RGB, compressed (zlib) and in base64, in chunks of at most 4096
// bytes, under the id; it replaces an image of that id and removes its placements.
std::string KittyTransmit(std::uint32_t image, const TwoColourPicture& picture);
// Places the image at the cursor, scaled to one cell, the cursor left where it is (C=1); a
// placement of the same image and placement id is moved rather than doubled.
std::string KittyPlace(std::uint32_t image, std::uint32_t placement);
// Removes one placement, keeping the image.
std::string KittyDeletePlacement(std::uint32_t image, std::uint32_t placement);
// Removes the image and all its placements, freeing its data.
std::string KittyDeleteImage(std::uint32_t image);

// RFC 4648 base64 with padding.
std::string Base64(std::string_view bytes);

}  // namespace terminal
