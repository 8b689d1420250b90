# Stored pairs: parameter [3] with a complete and with a half pair, F6 browsing
# pairs 2 and 7 (V, M, S), F6 on a file without a complete pair, F5, and F7 with
# and without [3].
source "$(dirname "$0")/lib/common.bash"
tool="$(dirname "$orbikon")/../tools/orbikon-data"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .
cat >pairs.toml <<'T'
[[pair]]
pairNo = 2
pairName1 = "AO-7"
pairName2 = "FO-29"

[[pair]]
pairNo = 3
pairName1 = "SO-50"
pairName2 = ""

[[pair]]
pairNo = 7
pairName1 = "ISS"
pairName2 = "AO-91"
T
"$tool" pairs pairs.toml 2>/dev/null >/dev/null

# Keys of the second poll (F5, F6, F7) come twice: the first poll takes and loses
# a key typed while it looks, as the tracker always did; the second one works.

# [3] = 7: the pair without questions; [3] = 3: the half pair, tracked alone.
cat >start7.script <<'S'
source preamble/quick.script
until "QRX !" 5000
text first.txt
wait 20000
text tracking.txt
key F10
S
run start7 0 s "" 7
lacks first.txt "Kahden satelliitin"
lacks first.txt "Tiedostossa"
has tracking.txt "     1. "
has tracking.txt "     2. "
cat >start3.script <<'S'
source preamble/quick.script
until "QRX !" 5000
wait 5000
text tracking.txt
key F10
S
run start3 0 s "" 3
has tracking.txt "     1. SO-50"
lacks tracking.txt "     2. "

# F6: pair 2, M pair 7, M pair 2 again, V takes it.
cat >browse.script <<'S'
source preamble/iss.script
wait 3000
key F6
until "Pari no  2" 1000
text pair2.txt
type m
until "Pari no  7" 1000
text pair7.txt
type m
until "Pari no  2" 1000
text pair2again.txt
type v
until "QRX !" 20000
wait 20000
text taken.txt
key F10
S
run browse 0 s
has pair2.txt "Tallennetut parit tiedostossa SATSEL.DTA"
has pair2.txt "Pari no  2  Sat 1 =          AO-7     Sat 2 =         FO-29"
has pair2.txt "Valitaan <v> muu pari <m> muu satelliitti <s>"
has pair7.txt "Pari no  7  Sat 1 =           ISS     Sat 2 =         AO-91"
has pair2again.txt "Pari no  2"
has taken.txt "AO-7"
has taken.txt "FO-29"

# F6 and S: no pair, single mode and the choice by number.
cat >other.script <<'S'
source preamble/iss.script
wait 3000
key F6
until "Pari no  2" 1000
type s
until "Ei satelliittien vuorottelua" 1000
text single.txt
until "kierratys 0" 3000
text choice.txt
line 5
until "QRX !" 5000
key F10
S
run other 0 s
has single.txt "Ei satelliittien vuorottelua"
has choice.txt "Valitaan satelliitti * no (tai kierratys 0) ?"

# F6 on a file without a complete pair: one look at records 1-25, no pair.
mkdir -p halves
cp "$demo"/*.DTA "$demo"/RADAT.SAT halves/
cat >halves.toml <<'T'
[[pair]]
pairNo = 4
pairName1 = "ISS"
pairName2 = ""
T
"$tool" pairs --dir halves halves.toml 2>/dev/null >/dev/null
cat >nopair.script <<'S'
source preamble/iss.script
wait 3000
key F6
until "Ei satelliittien vuorottelua" 1000
text nopair.txt
until "kierratys 0" 3000
line 3
until "QRX !" 5000
key F10
S
run nopair 0 --dir halves s
has nopair.txt "Ei satelliittien vuorottelua"
lacks nopair.txt "Pari no"

# F7 with [3] (set aside by "x" at the start) returns to pair 7; F5 then gives
# the single choice again.
cat >f7.script <<'S'
source preamble/quick.script
until "k/e ?" 3000
type e
until "no ?" 100
line 6
until "QRX !" 5000
wait 3000
text alone.txt
key F7
until "     2. " 20000
wait 5000
text pair.txt
key F5
until "Ei satelliittien vuorottelua" 1000
until "kierratys 0" 3000
text single.txt
line 6
until "QRX !" 5000
key F10
S
run f7 0 s x 7
lacks alone.txt "     2. "
has pair.txt "ISS"
has pair.txt "AO-91"
has single.txt "Valitaan satelliitti * no (tai kierratys 0) ?"

# F7 without [3] does nothing.
cat >nof7.script <<'S'
source preamble/iss.script
wait 3000
key F7
wait 3000
text still.txt
key F10
S
run nof7 0 s
has still.txt "     1. ISS"
lacks still.txt "kierratys"
finish
