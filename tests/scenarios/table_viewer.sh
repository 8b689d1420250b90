# F9 from tracking: the viewer opens today's table, pages it, and the map screen
# comes back after it.
source "$(dirname "$0")/lib/common.bash"
cp "$demo"/*.DTA "$demo"/RADAT.SAT "$demo"/*.LOC .
cat >f9.script <<'S'
source preamble/quick.script
until "Kahden satelliitin vuorottelu seurannassa k/e ?" 3000
type e
until "Valitaan satelliitti * no ?" 3000
line 1
until "toimintajaksoa aikarajoissa" 5000
text summary.txt
until "Transp. aikarajat" 600000
text pass.txt
wait 100
key F9
until "Hakemistossa ovat seuraavat paikannustiedostot:" 5000
text list.txt
line 1
until "*21. 1.2018" 5000
text table.txt
key PgDn
wait 100
text table2.txt
key Esc
until "Uusi lukeminen k/e ?" 5000
type e
until "Kierros" 5000
wait 2000
text back.txt
png back.png
key F10
S
run f9 0 s
has summary.txt "toimintajaksoa aikarajoissa"
has pass.txt "Transp. aikarajat"
has list.txt "AO-7.LOC"
has list.txt "ISS.LOC"
has table.txt " UTC"
has table.txt "*21. 1.2018"
lacks back.txt "Uusi lukeminen"
has back.txt "Kierros"
finish
