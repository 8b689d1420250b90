# The full start-up on the demo station: help pages, station choice, information
# screen, banner, test question with a step beyond the limit, reference lines.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .
cat >full.script <<'S'
until "jatkuu ..." 100
text help1.txt
key Space
until "Toisto k/e ?" 100
text help2.txt
# any key but E shows the help again
type x
until "jatkuu ..." 100
key Enter
until "Toisto k/e ?" 100
type E
source preamble/full.script
text banner.txt
attrs banner.attrs
png banner.png
type k
until "Aika-askeleen" 100
line 75
until "Askel enintäin 59 sekuntia" 100
text limit.txt
wait 3000
until "Up/Down ohjaus" 100
text reference.txt
attrs reference.attrs
key Space
until "k/e ?" 3000
text cleared.txt
type e
until "no ?" 100
line 3
until "QRX !" 5000
key F10
S
run full 0 --clock "2018-01-21 12:00:00" "?"
same help1.txt help-page1.txt
same help2.txt help-page2.txt
same banner.txt banner.txt
same banner.attrs banner.attrs
has limit.txt "Askel enintäin 59 sekuntia"
same reference.txt reference.txt
same reference.attrs reference.attrs
[ -s banner.png ] || { echo "FAIL: no banner.png"; failures=$((failures + 1)); }
lacks cleared.txt "ORBIKON"
finish
