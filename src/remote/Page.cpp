/*
 * Joins two fixed halves of HTML around text supplied by the caller and returns the whole page as
 * one string. The first half ends inside the open figures section, and the second closes it and
 * carries the sky plot, the pass table, the picture and the script. The status and pass list JSON
 * go into two data elements just ahead of that script, which draws from them while the page loads.
 * From then on the browser keeps the page current: events bring new status, a timer and certain
 * status changes fetch the pass list again, and another timer reloads the picture. Nothing here
 * holds state between calls.
 */
#include "remote/Page.hpp"

namespace remote {

namespace {

// Stops inside the open figures section, so the caller's markup lands there and the second half
// must begin by finishing that section. Some rules style elements found in neither half, such as
// #satellite and #time, which have to come with the figures. Others match classes that the script
// assigns while running: warn on old elements, tracked and now on table rows. The wide class drops
// the azimuth columns on narrow screens; the table's header cells and the script's cell indexes 2,
// 5 and 7 must agree on it, or headings and values shift apart.
constexpr const char* head = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>orbikon station</title>
<style>
body { background: #111; color: #eee; font-family: sans-serif; margin: 0.8em; }
main { display: flex; flex-wrap: wrap; gap: 1.2em; align-items: flex-start; }
section { flex: 1 1 20em; min-width: 0; }
#figures { flex: 1 1 17em; }
#upcoming { flex: 2 1 28em; }
h2 { font-size: 1em; color: #9cf; margin: 0.2em 0 0.4em; }
#sky { flex: 0 1 20em; }
#sky svg { width: 100%; max-width: 20em; display: block; }
#screen { width: 640px; max-width: 100%; image-rendering: pixelated; border: 1px solid #444; }
#figures p { margin: 0.25em 0; }
#satellite { font-size: 1.5em; font-weight: bold; }
#time, #local { font-size: 1.15em; }
.warn { color: #fb4; font-weight: bold; }
#notice { color: #fb4; }
#stale { color: #f66; }
#next { font-size: 1.15em; margin: 0.2em 0 0.5em; }
.list { overflow-x: auto; }
table { border-collapse: collapse; font-size: 0.88em; white-space: nowrap; }
th, td { padding: 0.12em 0.4em; text-align: right; }
th:first-child, td:first-child { text-align: left; }
th { color: #9cf; font-weight: normal; border-bottom: 1px solid #444; }
tr.tracked td { color: #ff6; font-weight: bold; }
tr.now td { background: #233; }
.legend { font-size: 0.85em; color: #bbb; }
.legend span { white-space: nowrap; margin-right: 0.8em; }
@media (max-width: 600px) { body { margin: 0.4em; } .wide { display: none; } }
</style>
</head>
<body>
<main>
<section id="figures">
)page";

// The plot puts the horizon at radius 100 and the zenith at the centre, so the rings must follow
// xy(): elevation 30 gives (90 - 30) / 90 * 100 = 66.7. For an overlap span of 300 to 400 degrees
// the first arc runs from 360 to 400 and the second, from 300 to 0, stays empty. show() writes to
// ids such as direction, range and rig that the figures must supply, since set() throws on a
// missing element and the rest of the update is lost. List rows and the countdown go by the
// station's time in the status, not the browser's clock.
constexpr const char* tail = R"page(<p id="stale"></p>
</section>
<section id="sky">
<h2>Sky</h2>
<svg id="plot" viewBox="-120 -120 240 240" role="img" aria-label="sky plot">
<circle r="100" fill="#0b1a2a" stroke="#6a8" stroke-width="1"/>
<circle r="66.7" fill="none" stroke="#355" stroke-width="0.7"/>
<circle r="33.3" fill="none" stroke="#355" stroke-width="0.7"/>
<path d="M0,-100V100M-100,0H100" stroke="#355" stroke-width="0.5"/>
<g fill="#9cf" font-size="10" text-anchor="middle">
<text y="-104">N</text><text x="110" y="4">E</text><text y="113">S</text><text x="-110" y="4">W</text>
<text x="3" y="-64" font-size="7" text-anchor="start">30&#176;</text>
<text x="3" y="-31" font-size="7" text-anchor="start">60&#176;</text>
</g>
<path id="overlap" fill="none" stroke="#f80" stroke-width="5" opacity="0.8"/>
<text id="flip" y="-6" font-size="9" fill="#f80" text-anchor="middle" visibility="hidden">flip</text>
<polyline id="track" fill="none" stroke="#6cf" stroke-width="1.6"/>
<g id="marks" font-size="8" fill="#eee"></g>
<g id="antennaTarget" stroke="#f6c" stroke-width="1.6" visibility="hidden">
<path d="M-6,0H6M0,-6V6"/></g>
<circle id="antennaReadBack" r="6" fill="none" stroke="#6f6" stroke-width="1.6" visibility="hidden"/>
<circle id="sat" r="4.5" fill="#ff6" stroke="#000" visibility="hidden"/>
</svg>
<p id="trackTitle" class="legend"></p>
<p class="legend"><span style="color:#ff6">&#9679; satellite</span>
<span style="color:#f6c">+ antenna target</span>
<span style="color:#6f6">&#9675; antenna read-back</span>
<span style="color:#f80">&#9644; rotator overlap, flip over the zenith</span></p>
<p id="plan"></p>
</section>
<section id="upcoming">
<h2>Upcoming passes, next 24 hours</h2>
<p id="next"></p>
<div class="list"><table>
<thead><tr><th>Satellite</th><th>AOS</th><th class="wide">Az</th><th>Max</th><th>El</th>
<th class="wide">Az</th><th>LOS</th><th class="wide">Az</th></tr></thead>
<tbody id="passList"></tbody></table></div>
<p id="skipped" class="legend"></p>
</section>
<section>
<h2>Screen</h2>
<img id="screen" src="/screen.png" alt="the station's screen" width="640">
</section>
</main>
<script>
"use strict";
const deg = "\u00b0";
const $ = id => document.getElementById(id);
function set(id, text) { $(id).textContent = text; }
function hhmm(iso) { return iso ? iso.substring(11, 16) + " UTC" : "not found"; }
function clock(iso) { return iso.substring(11, 16); }
function state(axis) { return axis.state + " to " + Math.round(axis.target) + deg; }
function fixed(v, n) { return v === null ? "off" : v.toFixed(n) + " MHz"; }
// North up, east to the right; the horizon is the outer ring.
function xy(az, el) {
  const r = (90 - Math.max(-5, Math.min(90, el))) / 90 * 100, a = az * Math.PI / 180;
  return [r * Math.sin(a), -r * Math.cos(a)];
}
function place(id, az, el) {
  const node = $(id);
  if (az === null) { node.setAttribute("visibility", "hidden"); return; }
  const [x, y] = xy(az, el);
  if (node.tagName === "circle") { node.setAttribute("cx", x); node.setAttribute("cy", y); }
  else node.setAttribute("transform", "translate(" + x + "," + y + ")");
  node.setAttribute("visibility", "visible");
}
function mark(group, az, el, label, colour) {
  const [x, y] = xy(az, el);
  const ns = "http://www.w3.org/2000/svg";
  const dot = document.createElementNS(ns, "circle");
  dot.setAttribute("cx", x); dot.setAttribute("cy", y); dot.setAttribute("r", 2.5);
  dot.setAttribute("fill", colour);
  const text = document.createElementNS(ns, "text");
  // Labels lean inwards so that the outer ones stay on the plot.
  text.setAttribute("x", x * 0.82); text.setAttribute("y", y * 0.82 + 3);
  text.setAttribute("text-anchor", "middle"); text.setAttribute("fill", colour);
  text.textContent = label;
  group.append(dot, text);
}
let list = null, status = null, shownTrack = "";
function arc(low, high) {
  const pts = [];
  for (let a = low; a <= high; a += 2) pts.push(xy(a, 0).map(v => (v * 1.04).toFixed(1)).join(","));
  return pts.length ? "M" + pts.join("L") : "";
}
function drawTrack() {
  if (!list) return;
  const t = list.track, marks = $("marks");
  const key = t ? t.satellite + t.points[0].time : "";
  if (key === shownTrack) return;
  shownTrack = key;
  marks.replaceChildren();
  if (!t) { $("track").setAttribute("points", ""); set("trackTitle", "No pass within the day"); return; }
  $("track").setAttribute("points", t.points.map(p => xy(p.azimuth, p.elevation).join(",")).join(" "));
  const p = list.passes.find(q => q.satellite === t.satellite && q.aos === t.points[0].time);
  const first = t.points[0], last = t.points[t.points.length - 1];
  mark(marks, first.azimuth, 0, "AOS " + clock(first.time), "#6f6");
  mark(marks, last.azimuth, 0, "LOS " + clock(last.time), "#f66");
  if (p) mark(marks, p.culminationAzimuth, p.maxElevation,
              "max " + Math.round(p.maxElevation) + deg + " " + clock(p.culmination), "#ff6");
  set("trackTitle", t.satellite + ": AOS " + hhmm(first.time) + ", LOS " + hhmm(last.time) +
      (p ? ", max " + p.maxElevation.toFixed(0) + deg + " at " + hhmm(p.culmination) : ""));
}
function countdown(seconds) {
  const s = Math.max(0, Math.round(seconds)), h = Math.floor(s / 3600), m = Math.floor(s / 60) % 60;
  return (h ? h + " h " : "") + m + " min " + String(s % 60).padStart(2, "0") + " s";
}
function drawList() {
  if (!list || !status) return;
  const now = Date.parse(status.time), body = $("passList");
  const rows = list.passes.filter(p => Date.parse(p.los) > now);
  body.replaceChildren(...rows.map(p => {
    const tr = document.createElement("tr");
    tr.className = (p.tracked ? "tracked" : "other") + (Date.parse(p.aos) <= now ? " now" : "");
    const cells = [(p.tracked ? "\u2605 " : "") + p.satellite, clock(p.aos), Math.round(p.aosAzimuth) + deg,
      clock(p.culmination), p.maxElevation.toFixed(0) + deg, Math.round(p.culminationAzimuth) + deg,
      clock(p.los), Math.round(p.losAzimuth) + deg];
    cells.forEach((c, i) => {
      const td = document.createElement("td");
      if (i === 2 || i === 5 || i === 7) td.className = "wide";
      td.textContent = c; tr.append(td);
    });
    return tr;
  }));
  const next = rows.find(p => Date.parse(p.aos) > now);
  set("next", next ? "Next AOS: " + next.satellite + " in " + countdown((Date.parse(next.aos) - now) / 1000) +
      " (" + hhmm(next.aos) + ")" : "No AOS within the day");
  set("skipped", list.skipped.length ? "Not listed: " +
      list.skipped.map(s => s.satellite + " (" + s.why + ")").join(", ") : "");
}
function show(s) {
  if (s.pass === 0) return;
  status = s;
  set("satellite", "Satellite " + s.satellite);
  set("time", s.time.substring(11, 19) + " UTC");
  set("local", s.localTime.substring(11, 19) + " station time (UTC" + s.localTime.substring(19) + ")");
  set("direction", "Azimuth " + Math.round(s.azimuth) + deg + ", elevation " +
      Math.round(s.elevation) + deg);
  set("range", "Range " + Math.round(s.rangeKm) + " km, range rate " +
      s.rangeRateKmS.toFixed(2) + " km/s");
  set("subpoint", "Below the satellite " + s.subSatellite.latitude.toFixed(1) + deg + " N, " +
      s.subSatellite.longitude.toFixed(1) + deg + " E");
  set("passes", s.nextPasses.map(p => p.satellite + ": AOS " + hhmm(p.aos) +
      (p.los ? ", LOS " + hhmm(p.los) : "") +
      (p.aos ? ", max " + Math.round(p.maxElevation) + deg : "")).join("; "));
  const r = s.rotators;
  set("rotators", r.control ? "Rotators: azimuth " + state(r.azimuth) +
      ", elevation " + state(r.elevation) : "Rotators: no antenna control");
  set("radio", "Receiver " + s.tunedMHz.toFixed(4) + " MHz, Doppler " +
      s.doppler.hzPerMHz.toFixed(1) + " Hz/MHz" + (s.testMode ? ", test mode" : ""));
  set("rig", s.rig.cat ? "CAT rig: receive " + fixed(s.rig.rxMHz, 6) + ", transmit " +
      fixed(s.rig.txMHz, 6) : "");
  const age = s.elementAgeDays;
  set("elements", "Elements " + Math.abs(age).toFixed(1) + (age < 0 ? " days ahead" : " days old"));
  $("elements").className = Math.abs(age) > 14 ? "warn" : "";
  set("notice", s.notice ? "Notice: " + s.notice : "");
  place("sat", s.elevation >= -5 ? s.azimuth : null, s.elevation);
  place("antennaTarget", r.control ? r.azimuth.target : null, r.elevation.target);
  place("antennaReadBack", r.antenna ? r.antenna.azimuth : null, r.antenna ? r.antenna.elevation : 0);
  const plan = r.plan;
  // The overlap is the part of the span past a full turn, either way.
  $("overlap").setAttribute("d", plan && plan.kind === "overlap" ?
      arc(Math.max(plan.azimuthSpan[0], 360), plan.azimuthSpan[1]) + arc(plan.azimuthSpan[0], Math.min(plan.azimuthSpan[1], 0)) : "");
  $("flip").setAttribute("visibility", plan && plan.kind === "flip" ? "visible" : "hidden");
  set("plan", plan ? "Rotator plan for " + plan.satellite + ": " + plan.kind +
      (plan.kind === "overlap" ? " (azimuth " + Math.round(plan.azimuthSpan[0]) + deg + " to " +
       Math.round(plan.azimuthSpan[1]) + deg + ")" : "") +
      (plan.kind === "flip" ? " (elevation past 90" + deg + ", azimuth turned half round)" : "") : "");
  // A new satellite, or the plotted pass over: the list has been made again.
  const t = list && list.track;
  if (t && (t.satellite !== s.satellite ||
            Date.parse(t.points[t.points.length - 1].time) < Date.parse(s.time))) fetchList();
  drawList();
}
let fetching = false;
function fetchList() {
  if (fetching) return;
  fetching = true;
  // Not made yet at the start: asked again shortly.
  fetch("/passes.json").then(r => r.ok ? r.json() : null).then(j => {
    if (j) { list = j; drawTrack(); drawList(); } else setTimeout(fetchList, 2000);
  }).catch(() => {}).finally(() => { fetching = false; });
}
// The page comes with the figures and the list of its moment, so that it is whole
// before the first event arrives.
for (const [id, use] of [["statusData", show], ["passData", j => { list = j; drawTrack(); drawList(); }]]) {
  const data = $(id).textContent;
  if (data) use(JSON.parse(data));
}
if (!list) fetchList();
setInterval(fetchList, 30000);
const screen = $("screen");
setInterval(() => { screen.src = "/screen.png?" + Date.now(); }, 1000);
const events = new EventSource("/events");
events.onmessage = e => { set("stale", ""); show(JSON.parse(e.data)); };
events.onerror = () => set("stale", "No connection to the station; retrying.");
</script>
</body>
</html>
)page";

// JSON inside a script element: "</" would end the element; "<\/" is the same text.
std::string scriptSafe(const std::string& json) {
    // Copies the text byte by byte and slips a backslash between "<" and "/". JSON allows "/" to
    // be written as "\/", so JSON.parse gives back the same string, while the browser's HTML
    // parser no longer meets an end tag in the data. In valid JSON a "<" can stand only within a
    // string, so the added backslash falls where such an escape is allowed.
    std::string out;
    // A lower bound rather than the final size: each "</" adds one byte, and the string grows by
    // itself when there are some.
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        out += json[i];
        // Looks one byte ahead, and the bounds test comes first so that a "<" at the very end is
        // copied alone. The slash itself is added by the next turn of the loop: "a</b" has its "<"
        // at index 1, gets the backslash there and the "/" at index 2, and ends as "a<\/b". Empty
        // input skips the loop and returns an empty string.
        if (json[i] == '<' && i + 1 < json.size() && json[i + 1] == '/') out += '\\';
    }
    return out;
}

}  // namespace

// The figures go in unchanged, so they must already be HTML, with special characters escaped by
// the caller; only the two JSON texts pass through scriptSafe(). An empty status or pass list
// still gets its element, because the script reads both by id, and it skips one whose text is
// empty. Without a pass list it asks for /passes.json at once, and without a status the live
// figures wait for the first event.
std::string pageHtml(const std::string& figures, const std::string& status,
                     const std::string& passes) {
    const std::string rest = tail;
    // Searches the fixed second half alone, so text in the figures or the JSON cannot shift the
    // place found. The tag must stay there exactly as written, without attributes: if it were
    // missing, find() would give npos and the last substr() below would throw std::out_of_range.
    const auto script = rest.find("<script>");
    // The data elements must come before the script, which runs as soon as the parser reaches it
    // and looks them up straight away; placed after it, they would not exist yet. Their
    // application/json type makes the browser keep the content as plain text instead of running
    // it. The ids statusData and passData are the ones the script's loading loop names, so both
    // places have to change together. That loop takes the status first, which lets drawList() find
    // both parts once the pass list follows.
    return head + figures + rest.substr(0, script) +
           "<script id=\"statusData\" type=\"application/json\">" + scriptSafe(status) +
           "</script>\n<script id=\"passData\" type=\"application/json\">" + scriptSafe(passes) +
           "</script>\n" + rest.substr(script);
}

}  // namespace remote
