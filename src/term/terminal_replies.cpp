/*
 * Scans bytes read back from the terminal for its answers and fills one TerminalReplies from them.
 * ParseTerminalReplies walks from each ESC and sends a control sequence to TakeControlSequence, an
 * application program command to TakeKittyAnswer and an operating system command to
 * TakeOperatingSystemCommand; bytes between escapes are skipped by the search. The helpers share
 * Numbers for semicolon-separated parameters and set a field only when its answer parses whole, so
 * a malformed answer leaves that field as it was. The scan stops at the first answer whose end has
 * not arrived.
 */
#include "term/terminal_replies.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace terminal {
namespace {

constexpr char kEscape = '\x1b';
constexpr int kSixelAttribute = 4;
constexpr int kCellSizeReport = 6;  // CSI 16 t is answered as CSI 6 ; height ; width t
constexpr int kSixelDisplayModeNumber = 80;
constexpr std::string_view kKittyOk = "OK";

// "1;22;4" as numbers; an empty parameter counts as 0. Nothing when a part is not a number.
std::optional<std::vector<int>> Numbers(std::string_view text) {
  std::vector<int> numbers;
  for (;;) {
    // find gives npos when no ';' is left, and min turns that into the text's end, so the last
    // part is taken like the others. Example: "62;" gives the parts "62" and "", so {62, 0}; an
    // empty text gives {0}.
    const std::size_t end = std::min(text.find(';'), text.size());
    int number = 0;
    const std::string_view part = text.substr(0, end);
    if (!part.empty()) {
      const auto [stop, status] = std::from_chars(part.data(), part.data() + part.size(), number);
      // The whole part must be consumed, so "4x" makes the whole list nothing; a number too large
      // for int fails as out of range.
      if (status != std::errc{} || stop != part.data() + part.size()) return std::nullopt;
    }
    numbers.push_back(number);
    if (end == text.size()) return numbers;
    // Skips the ';' itself; end is below the size here, so end + 1 stays in range.
    text.remove_prefix(end + 1);
  }
}

// A control sequence after "ESC [": its parameter and intermediate bytes, its final byte.
void TakeControlSequence(std::string_view body, char final, TerminalReplies& replies) {
  // The '?' marks the private form that the Device Attributes and mode reports use; the cell size
  // report has none.
  const bool privateForm = body.starts_with('?');
  if (privateForm) body.remove_prefix(1);
  if (privateForm && final == 'c') {
    const auto numbers = Numbers(body);
    if (!numbers || numbers->empty()) return;
    replies.deviceAttributesSeen = true;
    // The first number is the terminal's class and is left out, so "?64;1;4c" gives the attributes
    // {1, 4}; seen is set even when nothing follows the class.
    replies.deviceAttributes.assign(numbers->begin() + 1, numbers->end());
  } else if (privateForm && final == 'y' && body.ends_with('$')) {
    // The '$' is an intermediate byte and is still in body, so it is stripped before the numbers
    // are read.
    body.remove_suffix(1);
    const auto numbers = Numbers(body);
    // Only mode 80 with exactly one status is taken, so "?1049;1$y" changes nothing.
    if (numbers && numbers->size() == 2 && (*numbers)[0] == kSixelDisplayModeNumber)
      replies.sixelDisplayMode = (*numbers)[1];
  } else if (!privateForm && final == 't') {
    // The report must be exactly "6;height;width" with both sizes above zero; CellPixels takes the
    // width first, so "6;20;10" becomes width 10, height 20.
    const auto numbers = Numbers(body);
    if (numbers && numbers->size() == 3 && (*numbers)[0] == kCellSizeReport && (*numbers)[1] > 0 &&
        (*numbers)[2] > 0)
      replies.cell = CellPixels{(*numbers)[2], (*numbers)[1]};
  }
}

// A kitty graphics answer: "G" keys ";" message. Only the answer to the query counts.
void TakeKittyAnswer(std::string_view body, TerminalReplies& replies) {
  if (!body.starts_with('G')) return;
  body.remove_prefix(1);
  const std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return;
  const std::string_view keys = body.substr(0, semicolon);
  const std::string id = "i=" + std::to_string(kKittyQueryId);
  bool ours = false;
  // Checks each comma-separated key; `start <= keys.size()` lets the last key be checked, even an
  // empty one, and start = end + 1 ends the loop after it. The id must match a whole key, so
  // "i=310" does not count.
  for (std::size_t start = 0; start <= keys.size();) {
    const std::size_t end = std::min(keys.find(',', start), keys.size());
    if (keys.substr(start, end - start) == id) ours = true;
    start = end + 1;
  }
  // Both our id and the exact message "OK" are needed; an error such as "EINVAL:bad data" leaves
  // kittyGraphics false.
  if (ours && body.substr(semicolon + 1) == kKittyOk) replies.kittyGraphics = true;
}

// "rgb:RRRR/GGGG/BBBB", each channel of 1 to 4 hexadecimal digits scaled to 8 bits.
std::optional<std::uint32_t> ColourSpecification(std::string_view text) {
  constexpr std::string_view kPrefix = "rgb:";
  constexpr int kLongestChannel = 4;
  if (!text.starts_with(kPrefix)) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  std::uint32_t rgb = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const std::size_t end = std::min(text.find('/'), text.size());
    const std::string_view digits = text.substr(0, end);
    unsigned value = 0;
    const auto [stop, status] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // A channel must be 1 to 4 hexadecimal digits and nothing else, so "12345" or an empty channel
    // makes the whole colour nothing.
    if (digits.empty() || digits.size() > kLongestChannel || status != std::errc{} ||
        stop != digits.data() + digits.size())
      return std::nullopt;
    // Scales an n-digit channel to 0..255 with rounding, where maximum is 15, 255, 4095 or 65535.
    // One digit "8" gives (8*255+7)/15 = 136 = 88h; "e5e5" gives (58853*255+32767)/65535 = 229 =
    // E5h.
    const unsigned maximum = (1u << (4 * digits.size())) - 1;
    rgb = (rgb << 8) | ((value * 255 + maximum / 2) / maximum);
    // The first two channels must end at a '/' and the third at the text's end, so "rgb:1234/5678"
    // (two channels) and a fourth channel both fail.
    if ((channel < 2) != (end < text.size())) return std::nullopt;
    // After the third channel end is the text's size, and min keeps remove_prefix in range.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return rgb;
}

// An operating system command's answer: a colour of the palette.
void TakeOperatingSystemCommand(std::string_view body, TerminalReplies& replies) {
  constexpr std::string_view kPaletteColour = "4;";
  // Only palette answers "4;n;spec" count. The index must be one number from 0 to 15, so
  // "4;16;..." is dropped.
  if (!body.starts_with(kPaletteColour)) return;
  body.remove_prefix(kPaletteColour.size());
  const std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return;
  const auto number = Numbers(body.substr(0, semicolon));
  if (!number || number->size() != 1 || (*number)[0] < 0 ||
      static_cast<std::size_t>((*number)[0]) >= kNamedColours)
    return;
  // A colour that fails to parse leaves that palette entry as it was.
  if (const auto rgb = ColourSpecification(body.substr(semicolon + 1)))
    replies.palette[static_cast<std::size_t>((*number)[0])] = *rgb;
}

}  // namespace

bool TerminalReplies::Sixel() const {
  // Searches only the attributes after the class, so a class of 4 ("?4;1c") is not sixel.
  return std::ranges::find(deviceAttributes, kSixelAttribute) != deviceAttributes.end();
}

TerminalReplies ParseTerminalReplies(std::string_view bytes) {
  TerminalReplies replies;
  std::size_t at = 0;
  while ((at = bytes.find(kEscape, at)) != std::string_view::npos) {
    // A lone ESC at the end may start an answer not yet complete, so the scan stops.
    if (at + 1 >= bytes.size()) break;
    const char introducer = bytes[at + 1];
    if (introducer == '[') {
      // Parameters and intermediates (20h..3Fh), then the final byte (40h..7Eh).
      std::size_t end = at + 2;
      while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
      // The sequence runs out before its final byte, so it is left for a later call with more
      // bytes.
      if (end >= bytes.size()) break;  // not complete yet
      // A byte outside 40h..7Eh here ends nothing. The sequence is not taken, and the scan resumes
      // after that byte.
      if (bytes[end] >= 0x40 && bytes[end] <= 0x7E)
        TakeControlSequence(bytes.substr(at + 2, end - at - 2), bytes[end], replies);
      at = end + 1;
    } else if (introducer == '_') {
      // An application program command, up to the string terminator ESC backslash.
      const std::size_t end = bytes.find("\x1b\\", at + 2);
      // An application program command with no string terminator yet stops the scan, so no answer
      // after it is read in this call.
      if (end == std::string_view::npos) break;
      TakeKittyAnswer(bytes.substr(at + 2, end - at - 2), replies);
      at = end + 2;
    } else if (introducer == ']') {
      // An operating system command, up to BEL or the string terminator.
      const std::size_t bell = bytes.find('\a', at + 2);
      const std::size_t terminator = bytes.find("\x1b\\", at + 2);
      // Whichever terminator comes first ends the command. Each find gives npos when it finds
      // nothing, so npos here means neither has come.
      const std::size_t end = std::min(bell, terminator);
      if (end == std::string_view::npos) break;
      TakeOperatingSystemCommand(bytes.substr(at + 2, end - at - 2), replies);
      // BEL is one byte and ESC backslash two.
      at = end + (end == bell ? 1 : 2);
    } else {
      // Any other ESC, such as that of a key's "ESC O", is stepped past, and the bytes after it
      // are scanned as plain text.
      at += 1;
    }
  }
  return replies;
}

}  // namespace terminal
