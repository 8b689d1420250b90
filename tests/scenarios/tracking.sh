# The tracking cycle: a search ("QRX !") and the pass it found, F9 to the table
# viewer and back with the map and the panel drawn again, F10 during a search and
# during tracking, and the marker file of the satellite followed.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .

cat >f9.script <<'S'
source preamble/iss.script
text search.txt
wait 3000
text before.txt
png before.png
key F9
until "Ei Seurantatiedostoja *.LOC" 1000
text viewer.txt
until "Kierros" 10000
wait 1000
text after.txt
png after.png
key F10
S
run f9 0 s
has search.txt "QRX !"
has before.txt "AOS: UTC 1906 21.01."
has before.txt "Etaisyys maapallosta"
has before.txt "     1.  9.0"
has viewer.txt "Laadi ohjelmalla LISTAAJA.EXE"
has after.txt "AOS: UTC 1906 21.01."
has after.txt "El"
has after.txt "Kierros"
has after.txt "     1. ISS "
has after.txt "ORBIKON QQ0QQ 08.03.94"
[ -f ISS.NXT ] && [ ! -s ISS.NXT ] || { echo "FAIL: no empty ISS.NXT"; failures=$((failures + 1)); }
[ "$(ls *.NXT | wc -l)" = 1 ] || { echo "FAIL: more than one .NXT"; failures=$((failures + 1)); }
cmp -s before.png after.png && { echo "FAIL: nothing moved on the map"; failures=$((failures + 1)); }

cat >f10search.script <<'S'
source preamble/quick.script
until "k/e ?" 3000
type e
until "no ?" 100
line 7
until "QRX !" 5000
key F10
text end.txt
S
run f10search 0 s
[ -z "$(tr -d ' \n' <end.txt)" ] || { echo "FAIL: the screen is not cleared at F10"; failures=$((failures + 1)); }

cat >f10tracking.script <<'S'
source preamble/quick.script
until "k/e ?" 3000
type e
until "no ?" 100
line 3
until "Kierros" 10000
wait 2000
key F10
text end.txt
S
run f10tracking 0 s
[ -z "$(tr -d ' \n' <end.txt)" ] || { echo "FAIL: the screen is not cleared at F10"; failures=$((failures + 1)); }
finish
