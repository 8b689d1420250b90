# Adapters other than VGA and CGA are refused with exit code 0; CGA is accepted.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT .
for adapter in ega hercules; do
  cat >$adapter.script <<'S'
source preamble/quick.script
# the program ends after the message; the text is saved from its last screen
until "grafiikkaa" 1000
text refusal.txt
S
  run $adapter 0 --adapter $adapter s
  same refusal.txt refusal.txt
done
cat >cga.script <<'S'
source preamble/iss.script
wait 10000
text cga.txt
key F10
S
run cga 0 --adapter cga s
lacks cga.txt "Ohjelma ei ole pystynyt"
finish
