# A serial port or rig daemon that cannot be used is one clear line on stderr
# before anything opens; the run ends with 1, a malformed option with 2.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .
printf 'quit\n' >quit.script
run quit 1 --serial tty:/dev/serial/by-id/no-such-adapter
has quit.err "orbikon: serial port /dev/serial/by-id/no-such-adapter: no such device"
[ "$(wc -l <quit.err)" = 1 ] || { echo "FAIL: more than one line"; failures=$((failures + 1)); }
run quit 2 --serial com1
has quit.err "--serial: wants tty:PATH, capture:FILE or none"
run quit 1 --serial capture:no-such-dir/serial.txt
has quit.err "cannot write the serial capture no-such-dir/serial.txt"
run quit 2 --rigctld 127.0.0.1:rig
has quit.err "--rigctld: wants HOST:PORT, [IPv6]:PORT or HOST"
run quit 0 --serial capture:serial.txt
[ -f serial.txt ] || { echo "FAIL: no capture file"; failures=$((failures + 1)); }
finish
