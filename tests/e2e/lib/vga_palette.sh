# The VGA text palette's colours for the end-to-end tests, read from the program's one table
# (src/pc/text_palette.h), so that a test compares pixels with what the program draws.

# Prints the colour named as in that table ("light grey", "blue", ...) as rrggbb, lower case.
vga_rgb() {
  local table
  table="$(dirname "${BASH_SOURCE[0]}")/../../../src/pc/text_palette.h"
  sed -nE "s|^ */\\* *[0-9]+ $1 *\\*/ \\{0x(..), 0x(..), 0x(..)\\},.*|\\1\\2\\3|p" "$table" |
    tr 'A-F' 'a-f' | grep . || {
    echo "FAIL: no colour \"$1\" in $table" >&2
    return 1
  }
}
