# No TRCFG.DTA: the missing-file screen, its colours, and exit code 0.
source "$(dirname "$0")/lib/common.bash"
cat >none.script <<'S'
text none.txt
attrs none.attrs
sounds none.sounds
S
run none 0
same none.txt missing-config.txt
same none.attrs missing-config.attrs
has none.sounds "bell"
finish
