# Adapters other than VGA and CGA are refused with exit code 0; CGA is accepted.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .
for adapter in ega hercules; do
  cat >$adapter.script <<'S'
until "Valinta ?" 3000
line 1
# the program ends after the message; the text is saved from its last screen
until "grafiikkaa" 1000
text refusal.txt
S
  run $adapter 0 --adapter $adapter s
  same refusal.txt refusal.txt
done
cat >cga.script <<'S'
until "Valinta ?" 3000
line 1
until "k/e ?" 3000
type e
until "no ?" 100
line 3
until "QRX !" 5000
wait 10000
text cga.txt
key F10
S
run cga 0 --adapter cga s
lacks cga.txt "Ohjelma ei ole pystynyt"
finish
