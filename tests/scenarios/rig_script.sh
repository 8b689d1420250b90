# A rig script on the serial port: the demo's SO-50 script is read at the set-up,
# and sent once when the pass comes, 5 ms a character and 500 ms a line; a
# missing frequency list is shown at each set-up.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT "$demo"/SO-50com.dta .

cat >rig.script <<'S'
source preamble/full.script
type k
until "sekuntia ?" 3000
line 30
until "Up/Down ohjaus" 5000
type " "
until "Kahden satelliitin vuorottelu seurannassa k/e ?" 5000
type e
until "no ?" 3000
line 4
until "PC-ohjaus" 10000
text setup.txt
until "Kierros" 60000
wait 3600000
text later.txt
key F10
S
run rig 0 --serial capture:serial.txt
has setup.txt "PC-ohjaus"
[ "$(grep -c ' line ' serial.txt)" = 1 ] && grep -q "line 9600 8N1" serial.txt ||
  { echo "FAIL: not one 9600 8N1 line in serial.txt"; failures=$((failures + 1)); }
sent=$(grep -o 'byte [0-9A-F][0-9A-F] .' serial.txt | awk '{print $3}' | tr -d '\n')
[ "$sent" = "FA00436795000;FB00145850000;" ] || { echo "FAIL: sent \"$sent\""; failures=$((failures + 1)); }
# Characters 5 ms apart, and 500 ms after each line.
awk '/ byte /{ if (last != "") d[NR] = $1 - last; last = $1 } END { for (k in d) print d[k] }' serial.txt |
  sort -n | uniq -c >gaps.txt
grep -qE '^ +26 +5$' gaps.txt || { echo "FAIL: character gaps"; cat gaps.txt; failures=$((failures + 1)); }

rm FREQSAT.DTA
cat >nofreq.script <<'S'
source preamble/quick.script
until "Kahden satelliitin vuorottelu seurannassa k/e ?" 5000
type e
until "no ?" 3000
line 2
until "FREQSAT.DTA puuttuu" 10000
text nofreq.txt
key F10
S
run nofreq 0 s
has nofreq.txt "FREQSAT.DTA puuttuu"
finish
