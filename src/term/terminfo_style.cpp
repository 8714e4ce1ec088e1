/*
 * Builds the terminal's own escape strings for a cell's rendition from its terminfo capabilities.
 * The constructor reads sgr0, bold, blink and rev once as text and keeps setaf and setab, falling
 * back to setf and setb only when both are absent. Colour expands a colour string with tiparm on
 * first use and caches it by plane and number. AppendChange resets when any attribute goes off,
 * then adds only the attributes and colours that differ.
 */
#include "term/terminfo_style.h"

#include <curses.h>
#include <term.h>

#include "term/curses_session.h"

namespace terminal {
namespace {

std::string CapabilityText(const char* name) {
  const char* value = CursesSession::Capability(name);
  // A capability the description lacks becomes empty text, so appending it sends nothing.
  return value ? value : "";
}

// setf and setb number the colours blue 1, red 4; setaf and setab red 1, blue 4 (ANSI).
int LegacyColourNumber(int ansi) { return (ansi & ~5) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

}  // namespace

TerminfoStyle::TerminfoStyle()
    : reset_(CapabilityText("sgr0")),
      bold_(CapabilityText("bold")),
      blink_(CapabilityText("blink")),
      reverse_(CapabilityText("rev")),
      setForeground_(CursesSession::Capability("setaf")),
      setBackground_(CursesSession::Capability("setab")) {
  // The legacy pair is tried only when neither setaf nor setab exists; the legacy order is set
  // only if setf or setb was found.
  if (setForeground_ == nullptr && setBackground_ == nullptr) {
    setForeground_ = CursesSession::Capability("setf");
    setBackground_ = CursesSession::Capability("setb");
    legacyColourOrder_ = setForeground_ != nullptr || setBackground_ != nullptr;
  }
}

const std::string& TerminfoStyle::Colour(bool background, int number) {
  // The number is masked to 0..255 to index the cache, so a number outside that range shares the
  // slot of its low byte.
  std::optional<std::string>& cached =
      colours_[background][static_cast<std::size_t>(number & 0xFF)];
  if (!cached) {
    const char* set = background ? setBackground_ : setForeground_;
    // The legacy order swaps bits 0 and 2: ANSI 1 becomes 4, 4 becomes 1, and 3 becomes 6.
    const int parameter = legacyColourOrder_ ? LegacyColourNumber(number) : number;
    const char* text = set ? tiparm(set, parameter) : nullptr;
    // A missing capability or a failed expansion caches empty text, so the lookup is not retried.
    cached = text ? text : "";
  }
  return *cached;
}

void TerminfoStyle::AppendChange(std::string& out, const std::optional<CellStyle>& from,
                                 const CellStyle& to, ColourDepth depth) {
  // There are no per-attribute off strings here, so turning any attribute off takes sgr0, which
  // also clears the colours.
  const bool attributeOff = !from || (from->bold && !to.bold) || (from->blink && !to.blink) ||
                            (from->reverse && !to.reverse);
  if (attributeOff) out.append(reset_);
  // After a reset the old state counts as nothing set, and colours of -1 make both colours resent.
  const CellStyle was = attributeOff ? CellStyle{-1, -1, false, false, false} : *from;
  if (to.bold && !was.bold) out.append(bold_);
  if (to.blink && !was.blink) out.append(blink_);
  if (to.reverse && !was.reverse) out.append(reverse_);
  // At kNone only the attributes are sent.
  if (depth == ColourDepth::kNone) return;
  if (to.foreground != was.foreground) out.append(Colour(false, to.foreground));
  if (to.background != was.background) out.append(Colour(true, to.background));
}

}  // namespace terminal
