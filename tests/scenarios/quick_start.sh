# Quick starts skip the information screen, banner and test question; "K" and
# "kk" are not quick starts.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .
for p in s k e; do
  cat >quick-$p.script <<'S'
source preamble/quick.script
until "k/e ?" 3000
text quick.txt
type e
until "no ?" 100
line 3
until "QRX !" 5000
key F10
S
  run quick-$p 0 $p
  lacks quick.txt "ORBIKON"
  lacks quick.txt "Jatkan k/e"
done
for p in K kk; do
  cat >full-$p.script <<'S'
source preamble/full.script
text full.txt
S
  run full-$p 124 $p
  has full.txt "* ORBIKON *"
done
finish
