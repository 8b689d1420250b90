# The whole run in English: help pages, station choice, information screen,
# banner, test question, reference lines, satellite choice, tracking, F9 and
# F10, every screen read for English and for Finnish left behind.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT "$demo"/*.LOC .
cat >en.script <<'S'
until "more ..." 100
text help1.txt
key Space
until "Again y/n ?" 100
text help2.txt
# the Finnish keys keep working: e ends the help as n does
type e
until "Choice ?" 3000
text stations.txt
line 1
until "Go on y/n ?" 100
text info.txt
type y
until "Program test y/n ?" 100
text banner.txt
type n
until "Up/Down control" 3000
text reference.txt
key Space
until "y/n ?" 3000
text choice.txt
type n
until "Choose satellite * no ?" 100
line 1
until "periods of operation" 5000
text summary.txt
until "Transp. time span" 600000
until "Orbit" 5000
wait 3000
text pass.txt
png pass.png
key F9
until "tracking tables:" 5000
text list.txt
line 1
until "*21. 1.2018" 5000
key Esc
until "Read again y/n ?" 5000
text again.txt
type n
until "Orbit" 5000
wait 2000
text back.txt
key F10
S
run en 0 --language en "?"
has help1.txt "Start: orbikon [1] [2] [3]"
has help2.txt "orbikon-data loc"
has stations.txt "Choose a station by number"
has info.txt "are written with orbikon-data modes"
has info.txt "are written with orbikon-data pairs"
has banner.txt "Write the station's files with orbikon-data"
has banner.txt "AZ and EL supervision"
has reference.txt "PC control: sum of pulses = 0"
has choice.txt "Two satellites tracked by turns y/n ?"
has summary.txt "periods of operation"
has pass.txt "Phase"
has pass.txt "Orbit"
has pass.txt "Azimuth: "
has pass.txt "Height above Earth"
has list.txt "The directory holds these tracking tables:"
has list.txt "No of the table to read, or 0"
has back.txt "Orbit"
for f in help1 help2 stations info banner reference choice summary pass list again back; do
  for finnish in "k/e" "Valitaan" "Ratatiedot" "Kierros" "Vaihe" "ohjaus" "Tiedosto" "TOIMIJA" "PARVAL"; do
    lacks "$f.txt" "$finnish"
  done
done

# The CGA map screen takes the same texts.
cp en.script cga.script
run cga 0 --language en --adapter cga "?"
has pass.txt "Height above Earth"
has pass.txt "Azimuth: "

# Elements years old: the English notice stays on the notice row while tracking.
cat >stale.script <<'S'
until "Choice ?" 3000
line 1
until "y/n ?" 3000
type n
until "Choose satellite * no ?" 100
line 3
until "Orbit" 600000
wait 3000
text stale.txt
key F10
S
run stale 0 --language en --clock "2027-01-03 12:00:00" k
has stale.txt "  Elements 3269 days old"

# The station's LANGUAGE.TXT chooses English; --language fi overrides it.
echo en >LANGUAGE.TXT
# (each ends while the program waits: exit code 124)
cat >quick.script <<'S'
until "Choice ?" 3000
text quick.txt
S
run quick 124
has quick.txt "Choose a station by number"
cat >fi.script <<'S'
until "Valinta ?" 3000
S
run fi 124 --language fi

# A missing file stops with the orbikon-data command that writes it.
rm ZOZ.DTA
cat >stop.script <<'S'
until "missing" 3000
text stop.txt
S
run stop 0 k
has stop.txt "File ZOZ.DTA is missing or damaged"
has stop.txt "Write it with orbikon-data stations"

# Neither a word the tracker does not know nor a bad file is taken.
echo sv >LANGUAGE.TXT
run badfile 2
has badfile.err "LANGUAGE.TXT wants fi or en, not \"sv\""
rm LANGUAGE.TXT
run badoption 2 --language sv
has badoption.err "wants fi or en"
finish
