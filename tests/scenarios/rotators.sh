# The start-up rotator check on the simulated station: both channels, azimuth
# only with its tone, the unit off, F2; and the device options' error lines.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .

cat >both.script <<'S'
source preamble/quick.script
wait 1000
station save both.state
text both.txt
until "Kahden satelliitin vuorottelu seurannassa k/e ?" 5000
type e
until "no ?" 3000
line 3
until "QRX !" 20000
key F10
S
run both 0 s
has both.state "az target 10 position 10.00 targetDeg 180.00 positionDeg 180.00 mode auto"
has both.state "el target 20 position 20.00 targetDeg 0.00 positionDeg 0.00 mode auto"
has both.state "control 0x04"
lacks both.txt "Ei antennien ohjausta"

cat >az-only.script <<'S'
station turn el 300
source preamble/quick.script
until "korkeuden ohjaus EI" 3000
wait 2500
text az-only.txt
sounds az-only.sounds
key F2
wait 1000
text az-only-after.txt
until "Kahden satelliitin vuorottelu seurannassa k/e ?" 5000
type e
until "no ?" 3000
line 3
until "QRX !" 20000
key F10
S
run az-only 0 s
has az-only.txt "Automaattinen korkeuden ohjaus EI käytössä"
has az-only.txt "Ei antennien ohjausta <F2>   Jos antennien ohjaus,"
has az-only.txt "kytke VASTA NYT sekä Az- että El-automaattiohjaus"
grep -q " 800 2000$" az-only.sounds || { echo "FAIL: no 800 Hz tone of 2000 ms"; failures=$((failures + 1)); }
lacks az-only-after.txt "Ei antennien ohjausta"

cat >off.script <<'S'
station unit off
source preamble/quick.script
until "POISSA" 3000
text off.txt
wait 2000
sounds off.sounds
key F2
wait 2000
until "Kahden satelliitin vuorottelu seurannassa k/e ?" 5000
type e
until "no ?" 3000
line 3
until "QRX !" 20000
key F10
S
run off 0 s
has off.txt "Suunta- ja korkeusohjaus POISSA käytöstä"
[ ! -s off.sounds ] || { echo "FAIL: the unit off sounds a tone"; failures=$((failures + 1)); }

cat >none.script <<'S'
station unit on
S
run none 124 --parallel none s
grep -q "station lines need the simulated station" none.err || { echo "FAIL: none.err"; cat none.err; failures=$((failures + 1)); }

cat >dev.script <<'S'
key F10
S
run dev 1 --parallel ppdev:/dev/parport9 s
grep -qx "orbikon: no parallel port /dev/parport9 (is the ppdev module loaded?)" dev.err || { echo "FAIL: dev.err"; cat dev.err; failures=$((failures + 1)); }
cp dev.script usb.script
run usb 1 --parallel ppdev:/dev/usb/lp0 s
grep -q "USB printer cable" usb.err || { echo "FAIL: usb.err"; failures=$((failures + 1)); }
finish
