# --orbit sgp4: a station without RADAT.OMM has each satellite refused at the
# choice, naming it and the command that writes the file; with the file the
# elements command writes, the satellite is tracked, and its figures differ from
# those of the program's own model of the same moment.
source "$(dirname "$0")/lib/common.bash"
tool="$(dirname "$orbikon")/../tools/orbikon-data"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .

cat >refused.script <<'S'
source preamble/quick.script
until "k/e ?" 3000
type e
until "no ?" 100
line 3
until "orbikon-data fetch" 3000
text refused.txt
until "k/e ?" 3000
quit
S
run refused 0 --orbit sgp4 s
has refused.txt "no  3 ISS  SGP4-ratatiedot puuttuvat: orbikon-data fetch !"
has refused.err "no RADAT.OMM"

"$tool" elements --dir . "$here/../../demo/amateur.tle" >elements.out
has elements.out "their whole sets in RADAT.OMM"
cat >tracked.script <<'S'
source preamble/iss.script
wait 3000
text tracked.txt
key F10
S
run tracked 0 --orbit sgp4 s
has tracked.txt "     1. ISS "
lacks tracked.txt "SGP4-ratatiedot puuttuvat"
run tracked 0 s
mv tracked.txt own.txt
run tracked 0 --orbit sgp4 s
cp tracked.txt sgp4.txt
# The panel's figures of the two models part (the demo's sets are days old).
if cmp -s tracked.txt own.txt; then
  echo "FAIL: the screens of --orbit sgp4 and spec are the same"
  failures=$((failures + 1))
fi
# The station's ORBIT.TXT chooses SGP4; --orbit on the command line wins.
echo sgp4 >ORBIT.TXT
run tracked 0 s
if ! cmp -s tracked.txt sgp4.txt; then
  echo "FAIL: ORBIT.TXT sgp4 does not track as --orbit sgp4"
  failures=$((failures + 1))
fi
run tracked 0 --orbit spec s
if ! cmp -s tracked.txt own.txt; then
  echo "FAIL: --orbit spec does not win over ORBIT.TXT"
  failures=$((failures + 1))
fi
echo kepler >ORBIT.TXT
cat >badfile.script <<'S'
S
run badfile 2 s
has badfile.err "ORBIT.TXT wants spec or sgp4, not \"kepler\""
rm ORBIT.TXT
cat >badorbit.script <<'S'
S
run badorbit 2 --orbit kepler s
has badorbit.err "--orbit"
finish
