/*
 * Builds the web page by joining a fixed head, the figures handed in and a fixed tail. The head
 * leaves the figures section open and the tail closes it, so the three parts are valid HTML only
 * together and in this order. Once loaded, the script in the tail replaces the figures with each
 * event.
 */
#include "remote/Page.hpp"

namespace remote {

namespace {

constexpr const char* head = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>orbikon station</title>
<style>
body { background: #111; color: #eee; font-family: sans-serif; margin: 1em; }
main { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start; }
#screen { flex: 0 0 auto; width: 640px; max-width: 100%; image-rendering: pixelated;
          border: 1px solid #444; }
#figures { flex: 1 1 18em; }
#figures p { margin: 0.3em 0; font-size: 1.1em; }
#satellite { font-size: 1.5em; font-weight: bold; }
#stale { color: #f66; }
</style>
</head>
<body>
<main>
<img id="screen" src="/screen.png" alt="the station's screen" width="640">
<section id="figures">
)";

// set() finds elements by id, so the figures must contain each id that show() fills; a missing one
// throws and leaves the rest of the update undone. A snapshot with pass 0 is skipped. hhmm() cuts
// characters 11 to 15 from an ISO time, the 13:45 after the T, and turns a null into "not found".
// The changing query makes the browser fetch the picture anew, and EventSource reconnects by
// itself, so the next message clears the notice.
constexpr const char* tail = R"(</section>
</main>
<p id="stale"></p>
<script>
"use strict";
const deg = "\u00b0";
function hhmm(iso) { return iso ? iso.substring(11, 16) + " UTC" : "not found"; }
function set(id, text) { document.getElementById(id).textContent = text; }
function state(axis) { return axis.state + " to " + Math.round(axis.target) + deg; }
function show(s) {
  if (s.pass === 0) return;
  set("satellite", "Satellite " + s.satellite);
  set("time", s.time.substring(11, 19) + " UTC");
  set("direction", "Azimuth " + Math.round(s.azimuth) + deg + ", elevation " +
      Math.round(s.elevation) + deg);
  set("range", "Range " + Math.round(s.rangeKm) + " km, range rate " +
      s.rangeRateKmS.toFixed(2) + " km/s");
  set("subpoint", "Below the satellite " + s.subSatellite.latitude.toFixed(1) + deg + " N, " +
      s.subSatellite.longitude.toFixed(1) + deg + " E");
  set("passes", s.nextPasses.map(p => p.satellite + ": AOS " + hhmm(p.aos) +
      (p.los ? ", LOS " + hhmm(p.los) : "") +
      (p.aos ? ", max " + Math.round(p.maxElevation) + deg : "")).join("; "));
  set("rotators", s.rotators.control ? "Rotators: azimuth " + state(s.rotators.azimuth) +
      ", elevation " + state(s.rotators.elevation) : "Rotators: no antenna control");
  set("radio", "Receiver " + s.tunedMHz.toFixed(4) + " MHz, Doppler " +
      s.doppler.hzPerMHz.toFixed(1) + " Hz/MHz" + (s.testMode ? ", test mode" : ""));
}
const screen = document.getElementById("screen");
setInterval(() => { screen.src = "/screen.png?" + Date.now(); }, 1000);
const events = new EventSource("/events");
events.onmessage = e => { set("stale", ""); show(JSON.parse(e.data)); };
events.onerror = () => set("stale", "No connection to the station; retrying.");
</script>
</body>
</html>
)";

}  // namespace

// The figures go in unchanged, so they must already be HTML with their text escaped.
std::string pageHtml(const std::string& figures) {
    return head + figures + tail;
}

}  // namespace remote
