#!/bin/sh
# Takes the README's screenshot: starts Vornix on a virtual display with a
# fresh home folder and captures its main window into docs/screenshot.png.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh --target vornix
SANDBOX=$(mktemp -d)
trap 'rm -rf "$SANDBOX"' EXIT
cat > "$SANDBOX/capture.sh" <<'INNER'
#!/bin/sh
./build/vornix &
PID=$!
sleep "${SHOT_DELAY:-6}"
import -window root -crop 872x768+180+131 +repage docs/screenshot.png
kill $PID
INNER
mkdir -p docs
HOME="$SANDBOX" XDG_CONFIG_HOME="$SANDBOX/.config" XDG_DATA_HOME="$SANDBOX/.local/share" \
WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=${WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS:-} \
  xvfb-run -a -s "-screen 0 1280x1024x24" sh "$SANDBOX/capture.sh"
echo "docs/screenshot.png"
