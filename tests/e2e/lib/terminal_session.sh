# Shared by the end-to-end scripts in a terminal: the tmux server of tmux_server.sh, the program
# started in a pane of a given size and environment, and what the pane shows (text, colours,
# the cursor, the bytes sent, the exit code). Source it after setting binary and here.
: "${binary:?terminal_session.sh needs binary}" "${here:?terminal_session.sh needs here}"
# shellcheck source=tmux_server.sh
source "$here/lib/tmux_server.sh"

# The program runs in a shell of its own inside a fresh directory; the shell prints a line
# before it, then keeps the pane open once it has ended so that the restored terminal can be
# read, and writes the exit code to a file.
cat >"$work/run.sh" <<'EOF'
cd "$1" || exit 1
shift
unset DISPLAY WAYLAND_DISPLAY
clear
echo "before the program"
stty -g >stty-before
code=0
"$@" || code=$?
stty -g >stty-after
echo "$code" >exit-code.tmp && mv exit-code.tmp exit-code
exec sleep 600
EOF

# start NAME COLUMNS ROWS [ENV=VALUE ...] -- [OPTION ...]: starts the program in session NAME
# in the directory $work/NAME; the bytes it sends to the terminal go to $work/NAME.bytes.
start() {
  local name=$1 columns=$2 rows=$3
  shift 3
  local environment=()
  while [ "$1" != "--" ]; do
    environment+=("$1")
    shift
  done
  shift
  run="$work/$name"
  mkdir -p "$run"
  pane="$name"
  tmux new-session -d -s "$name" -x "$columns" -y "$rows" \
    "env -u COLORTERM -u NO_COLOR LANG=C.UTF-8 LC_ALL=C.UTF-8 ${environment[*]} bash --norc --noprofile $work/run.sh $run $binary $*"
  tmux pipe-pane -t "$name" -O "cat >>$work/$name.bytes"
}

screen() { tmux capture-pane -p -t "$pane"; }
screen_row() { screen | sed -n "$1p"; }
screen_has() { screen | grep -qF -- "$1"; }
cursor() { tmux display -p -t "$pane" '#{cursor_flag} #{cursor_x} #{cursor_y}'; }
keys() { tmux send-keys -t "$pane" "$@"; }
text() { tmux send-keys -t "$pane" -l "$1"; }

# The capture with colours, one row per line, as text with colour marks: "{BF}" before a run
# of cells in VGA background B and foreground F (hexadecimal). A space shows no foreground, so
# a space only starts a run of its own, "{B-}", when its background differs: how the terminal
# came to colour a blank (spaces written or a line erased) does not matter. "*" marks blink.
# The VGA colour is read back from each form a terminal is sent: the 8 and 16 colours of
# their names, the nearest of the 256-colour cube and grey ramp, and the exact values.
coloured_screen() {
  local -A vga=([0]=0 [1]=4 [2]=2 [3]=6 [4]=1 [5]=5 [6]=3 [7]=7)
  local -A cube=([16]=0 [19]=1 [34]=2 [37]=3 [124]=4 [127]=5 [130]=6 [248]=7 [240]=8 [63]=9
    [83]=A [87]=B [203]=C [207]=D [227]=E [231]=F)
  local -A rgb=([0;0;0]=0 [0;0;170]=1 [0;170;0]=2 [0;170;170]=3 [170;0;0]=4 [170;0;170]=5
    [170;85;0]=6 [170;170;170]=7 [85;85;85]=8 [85;85;255]=9 [85;255;85]=A [85;255;255]=B
    [255;85;85]=C [255;85;255]=D [255;255;85]=E [255;255;255]=F)
  local line rest char sgr code key state out fg=d bg=d blink="" i colour
  # tmux carries the colours over from one line to the next.
  tmux capture-pane -p -e -t "$pane" | while IFS= read -r line; do
    state="" out=""
    while [ -n "$line" ]; do
      if [[ "$line" == $'\e['* ]]; then
        rest=${line#$'\e['}
        sgr=${rest%%m*}
        line=${rest#*m}
        IFS=';' read -ra codes <<<"${sgr:-0}"
        for ((i = 0; i < ${#codes[@]}; i++)); do
          code=${codes[$i]}
          colour=""
          if [[ "$code" == [34]8 && "${codes[$((i + 1))]}" == 5 ]]; then
            colour=${cube[${codes[$((i + 2))]}]:-?}
            i=$((i + 2))
          elif [[ "$code" == [34]8 && "${codes[$((i + 1))]}" == 2 ]]; then
            colour=${rgb[${codes[$((i + 2))]};${codes[$((i + 3))]};${codes[$((i + 4))]}]:-?}
            i=$((i + 4))
          fi
          case $code in
            0) fg=d bg=d blink="" ;;
            5) blink="*" ;;
            25) blink="" ;;
            38) fg=$colour ;;
            48) bg=$colour ;;
            3[0-7]) fg=${vga[${code#3}]} ;;
            9[0-7]) fg=$(printf '%X' $((vga[${code#9}] + 8))) ;;
            39) fg=d ;;
            4[0-7]) bg=${vga[${code#4}]} ;;
            49) bg=d ;;
          esac
        done
        continue
      fi
      char=${line:0:1}
      line=${line:1}
      if [ "$char" = " " ]; then
        [[ "$state" == "{$blink$bg"* ]] || { state="{$blink$bg-}" && out+=$state; }
      else
        key="{$blink$bg$fg}"
        [ "$state" = "$key" ] || { state=$key && out+=$key; }
      fi
      out+=$char
    done
    printf '%s\n' "$out"
  done
}

exit_code() { cat "$run/exit-code" 2>/dev/null; }
has_ended() { [ -s "$run/exit-code" ]; }
expect_exit() {
  wait_until "the program to end" has_ended
  [ "$(exit_code)" = "$1" ] || fail "exit code $(exit_code), expected $1"
}

# What the terminal shows once the program has ended: the line printed before it, then the
# program's last output and nothing more; the full-screen view is gone and the cursor is
# visible again.
expect_restored() {
  local expected
  expected=$(printf 'before the program\n%s\n\n' "$1")
  local lines
  lines=$(($(printf '%s\n' "$expected" | wc -l) + 1))
  local actual
  actual=$(screen | sed -n '/^before the program$/,$p' | head -n "$lines")
  [ "$actual" = "$expected" ] ||
    fail "the restored terminal shows \"$actual\", expected \"$expected\""
  ! screen_has "═" || fail "the editor's screen is still there after the end"
  [ "$(cursor | cut -d' ' -f1)" = 1 ] || fail "the cursor is hidden after the end"
}

# The editor waits for keys once the active character's value is there: it draws it after
# discarding the keys typed before.
wait_until_ready() { wait_until "the editor's first screen" screen_has "Active char: 01 h   001 d"; }

# Where the editor's screen starts in the pane, 0-based: centred in a larger one.
origin_column=0
origin_row=0
# The values panel's text of pixel row $1, columns 19 to 32: layout::kRowValuesLeft..Right
# (src/editor/screen_layout.h) and a blank either side, on screen row layout::kFirstRowValuesRow
# for pixel row 1.
values_row() {
  local line
  line=$(screen_row $(($1 + 2 + origin_row)))
  printf '%s' "${line:$((18 + origin_column)):14}"
}
# Row 17: layout::kActiveCodeRow.
active_char() { screen_row $((17 + origin_row)) | sed 's/.*Active char: //'; }
shows_active() { [ "$(active_char)" = "$1" ]; }
expect_active() { wait_until "active character $1" shows_active "$1"; }


# shows_first_screen_at COLUMN ROW: the pane shows the first screen, text and colours, with its
# top left at that cell (0-based), and nothing but blanks in default colours around it.
shows_first_screen_at() {
  local column=$1 row=$2 expected margin
  margin=$(printf '%*s' "$column" '')
  [ "$column" = 0 ] || margin="{d-}$margin"
  expected=$(
    for ((i = 0; i < row; i++)); do echo; done
    sed "s/^/$margin/" "$here/terminal_first_screen.txt"
  )
  [ "$(coloured_screen | head -n $((row + 25)))" = "$expected" ] &&
    [ -z "$(screen | tail -n +$((row + 26)) | tr -d ' \n')" ]
}
