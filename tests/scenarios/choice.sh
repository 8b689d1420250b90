# The satellite choice: the first choice in text mode, single and of two
# satellites, a number beyond the list there and on the map screen, and the map
# screen's list of 20 satellites shown eight at a time.
source "$(dirname "$0")/lib/common.bash"
tool="$(dirname "$orbikon")/../tools/orbikon-data"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .

cat >single.script <<'S'
source preamble/quick.script
until "k/e ?" 3000
text list.txt
type e
until "satelliitti * no ?" 100
line 3
until "QRX !" 5000
text search.txt
wait 3000
text tracking.txt
key F10
S
run single 0 s
has list.txt "Tiedostossa \"RADAT.SAT\" on seuraavien satelliittien ratatiedot:"
has list.txt "          AO-7 *  1         FO-29 *  2           ISS *  3         SO-50 *  4"
has list.txt "Kahden satelliitin vuorottelu seurannassa k/e ?"
has list.txt "Pulssiohjauksessa Rx-alkuviritys  435.1500 MHz"
has search.txt "QRX !"
has tracking.txt "     1. ISS "
lacks tracking.txt "     2. "

cat >two.script <<'S'
source preamble/quick.script
until "k/e ?" 3000
type K
until "Valitaan 1. satelliitti * no ?" 100
line 3
until "Valitaan 2. satelliitti * no ?" 100
line 5
until "QRX !" 5000
wait 5000
text tracking.txt
key F10
S
run two 0 s
has tracking.txt "     1. "
has tracking.txt "     2. "
has tracking.txt "AO-91"
has tracking.txt "ISS"

# A number beyond the list at satellite 2: the choice starts again with the question.
cat >beyond.script <<'S'
source preamble/quick.script
until "k/e ?" 3000
type k
until "Valitaan 1. satelliitti * no ?" 100
line 3
until "Valitaan 2. satelliitti * no ?" 100
line 9
until "ratatiedot puuttuvat" 100
text beyond.txt
attrs beyond.attrs
sounds beyond.sounds
until "Kahden satelliitin vuorottelu seurannassa k/e ?" 3000
text again.txt
type e
until "satelliitti * no ?" 100
line 2
until "QRX !" 5000
key F10
S
run beyond 0 s
has beyond.txt "no  9  ratatiedot puuttuvat !"
grep -q "0C0C0C" beyond.attrs || { echo "FAIL: the message is not light red"; failures=$((failures + 1)); }
has beyond.sounds "bell"
has again.txt "Kahden satelliitin vuorottelu seurannassa k/e ?"

# Twenty satellites: pages 1-8, 9-16, 17-20 and 1-8 again on the map screen.
mkdir -p twenty
cp "$demo"/*.DTA twenty/
"$tool" elements --dir twenty --select AO-7 --select UO-11 --select LO-19 --select AO-27 \
  --select IO-26 --select RS-15 --select FO-29 --select GO-32 --select ISS --select NO-44 \
  --select SO-50 --select CO-55 --select CO-57 --select RS-22 --select CO-58 \
  --select SWISSCUBE --select BEESAT --select "ITUPSAT 1" --select HO-68 --select "TISAT 1" \
  "$here/../tools/data/amateur-2018-01.tle" >/dev/null
cat >pages.script <<'S'
source preamble/quick.script
until "k/e ?" 3000
text textlist.txt
type e
until "satelliitti * no ?" 100
line 9
until "QRX !" 5000
wait 3000
key F5
until "kierratys 0" 3000
text page1.txt
line 0
until "SWISSCUBE * 16" 1000
text page2.txt
line 0
until "TISAT 1 * 20" 1000
text page3.txt
line 0
until "AO-7 *  1" 1000
text page4.txt
line 25
until "ratatiedot puuttuvat" 1000
text mapbeyond.txt
until "kierratys 0" 3000
line 11
until "QRX !" 5000
key F10
S
run pages 0 --dir twenty s
has textlist.txt "       TISAT 1 * 20"
has page1.txt "          AO-7 *  1         UO-11 *  2         LO-19 *  3         AO-27 *  4"
has page1.txt "         IO-26 *  5         RS-15 *  6         FO-29 *  7         GO-32 *  8"
has page2.txt "           ISS *  9         NO-44 * 10         SO-50 * 11         CO-55 * 12"
has page2.txt "         CO-57 * 13         RS-22 * 14         CO-58 * 15     SWISSCUBE * 16"
has page3.txt "        BEESAT * 17     ITUPSAT 1 * 18         HO-68 * 19       TISAT 1 * 20"
lacks page3.txt "AO-7 *"
has page4.txt "          AO-7 *  1         UO-11 *  2"
has mapbeyond.txt "no 25  ratatiedot puuttuvat !"
finish
