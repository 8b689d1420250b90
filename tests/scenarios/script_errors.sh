# A script never hangs: a failed until, a bad line, or a script that ends while
# the program waits for input end the run with 124 and a message.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .
printf 'until "Valinta ?" 3000\n' >ends.script
run ends 124
[ -s ends.err ] || { echo "FAIL: no message for a script that ended"; failures=$((failures + 1)); }
printf 'until "never shown" 5000\n' >never.script
run never 124
has never.err "never shown"
printf 'key F13\n' >bad.script
run bad 124
has bad.err "1"
printf 'quit\n' >quit.script
run quit 0
finish
