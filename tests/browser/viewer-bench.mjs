// The spin viewer against js-cloudimage-360-view 4.9.5 on the same 36 frames,
// side by side in one run of headless Chromium: a timed tool, not a test.
//   tests/browser/run bench build/tests/browser/korva_spin_fixture build/viewer-bench
// KORVA_SPINS names the folder korva_spin_fixture made: Vase, 36 frames of the
// simulated studio exported with the defaults. Both viewers are served from a
// loopback server (gzip for text, as a shop's server) to a browser whose
// network the DevTools protocol holds to 1.6 Mbit/s and 150 ms round trip.
// The other viewer is given the frame set this viewer chose for the same
// screen, so both end with the same pictures.
//
// Figures, the median of RUNS runs (default 3) of each viewer, taken in turn:
//   - script and style, gzipped (goal ≤ 12 KB);
//   - first frame on screen: the first screencast picture whose view matches
//     the view once everything has loaded, 16 × 16 blocks within 12 grey levels
//     on average (goal ≤ 1.0 s);
//   - draggable: the spin can be turned through every frame (this viewer's
//     data-ready "low", the other's onReady) (goal ≤ 2.5 s);
//   - bytes the browser received before that, on a 390 × 844 phone at a
//     device pixel ratio of 3 (goal ≤ 1.5 MB);
//   - drag on a 1280 × 800 view, loaded, unthrottled: the browser's frame rate
//     from its animation-frame times while the mouse drags back and forth for
//     3 s, a sweep of 80 % of the view every 250 ms, faster than a frame an
//     animation frame (goal ≥ 55 fps), and how many of those frames came with
//     a new frame of the turn.
// Each is printed for both viewers with their ratio and the ratio to the goal.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {fileURLToPath} from "node:url";
import {serve} from "./server.mjs";
import {launch} from "./browser.mjs";
import {readPng} from "./png.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const spins = process.env.KORVA_SPINS;
const runs = +(process.env.RUNS || 3);
const ciDir = path.join(here, "node_modules/js-cloudimage-360-view/dist");
const ciScript = path.join(ciDir, "js-cloudimage-360-view.min.js");
const ciVersion = JSON.parse(fs.readFileSync(path.join(ciDir, "../package.json"))).version;
const spin = JSON.parse(fs.readFileSync(path.join(spins, "Vase/spin.json")));
const gz = (text) => zlib.gzipSync(text, {level: 9}).length;

// The other viewer's page for one set of frames, styled as this viewer's page.
function cloudimagePage(set) {
  const folder = set === spin.width ? "/Vase/" : `/Vase/${set}/`;
  const name = spin.files[0].replace(/_001\.jpg$/, "_{index}.jpg");
  const page = `<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1"><title>cloudimage</title>
<style>html,body{margin:0;background:#f2f2f2}#box{margin:8px auto;width:min(calc(100vw - 16px),calc((100vh - 60px) * ${spin.width / spin.height}));aspect-ratio:${spin.width}/${spin.height}}</style>
</head><body><div id="box"></div>
<script src="/ci/js-cloudimage-360-view.min.js"></script>
<script>
window.CI360.init(document.getElementById("box"), {
  folder: ${JSON.stringify(folder)}, filenameX: ${JSON.stringify(name)}, amountX: ${spin.frames},
  indexZeroBase: 3, fullscreen: true, inertia: true, keys: true, hints: false, initialIconShown: false,
  onReady: function () { window.__korvaLoaded = true; window.__korvaReady(performance.now()); },
  onSpin: function (e) { window.__korvaFrame = e.activeImageX; }
});
</script></body></html>`;
  const file = path.join(spins, "bench", `cloudimage-${set}.html`);
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, page);
  return `/bench/cloudimage-${set}.html`;
}

const korvaInit = () => {
  // data-ready "low" (or "full" without a sheet): the spin turns.
  new MutationObserver(() => {
    const s = document.getElementById("spin");
    if (!s) return;
    if (!window.__korvaDone && (s.dataset.ready === "low" || s.dataset.ready === "full")) {
      window.__korvaDone = true;
      window.__korvaReady(performance.now());
    }
    window.__korvaFrame = s.dataset.frame;
  }).observe(document, {subtree: true, attributes: true, attributeFilter: ["data-ready", "data-frame"]});
};

const devices = {
  laptop: {viewport: {width: 1280, height: 800}, deviceScaleFactor: 1},
  phone: {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
};

// One throttled load: {first, draggable} in seconds from navigation, bytes
// received before draggable, and (ours) the set the viewer chose.
async function load(server, browser, viewer, device, set) {
  const context = await browser.newContext(devices[device]);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const received = new Map(), finished = new Map();
  cdp.on("Network.dataReceived", (e) => received.set(e.requestId, (received.get(e.requestId) || 0) + e.encodedDataLength));
  cdp.on("Network.loadingFinished", (e) => finished.set(e.requestId, e.encodedDataLength));
  const bytesNow = () => {
    let sum = 0;
    for (const [id, n] of received) sum += finished.has(id) ? 0 : n;
    for (const n of finished.values()) sum += n;
    return sum;
  };
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", {cacheDisabled: true});
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8});
  let ready = null;
  const readyNow = new Promise((resolve) => {
    page.exposeBinding("__korvaReady", (source, t) => { ready = {t: t / 1000, bytes: bytesNow()}; resolve(); });
  });
  if (viewer === "korva") await page.addInitScript(korvaInit);
  const pictures = [];
  cdp.on("Page.screencastFrame", (f) => {
    pictures.push({at: f.metadata.timestamp, meta: f.metadata, data: f.data});
    cdp.send("Page.screencastFrameAck", {sessionId: f.sessionId}).catch(() => {});
  });
  const {width, height} = devices[device].viewport;
  await cdp.send("Page.startScreencast", {format: "png", maxWidth: width, maxHeight: height, everyNthFrame: 1});
  const url = viewer === "korva" ? "/Vase/index.html?autoplay=0" : cloudimagePage(set);
  await page.goto(server.url + url, {waitUntil: "commit"});
  await Promise.race([readyNow, page.waitForTimeout(180000)]);
  if (!ready) throw new Error(`${viewer} on the ${device} never became draggable`);
  // Everything in, then a moment for the last paint.
  if (viewer === "korva")
    await page.waitForFunction(() => document.getElementById("spin").dataset.ready === "full", null, {timeout: 180000});
  await page.waitForTimeout(1500);
  const origin = await page.evaluate(() => performance.timeOrigin);
  const chosen = viewer === "korva" ? +(await page.getAttribute("#spin", "data-set")) : set;
  const viewBox = await page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return {x: r.left, y: r.top, w: r.width, h: r.height};
  }, viewer === "korva" ? "#spin .ks-view" : "#box");
  await cdp.send("Page.stopScreencast");
  await context.close();
  const first = firstMatch(pictures, viewBox, `${viewer}-${device}`);
  return {first: first === null ? null : first - origin / 1000, draggable: ready.t, bytes: ready.bytes, set: chosen};
}

// Block means (16 × 16) of the view's part of a screencast picture.
function blocks(picture, box) {
  const img = readPng(Buffer.from(picture.data, "base64"));
  const k = img.width / picture.meta.deviceWidth, top = picture.meta.offsetTop || 0;
  const out = [];
  for (let by = 0; by < 16; by++)
    for (let bx = 0; bx < 16; bx++) {
      let sum = 0, n = 0;
      for (let y = 0; y < 4; y++)
        for (let x = 0; x < 4; x++) {
          const px = Math.floor((box.x + box.w * (bx + (x + 0.5) / 4) / 16) * k);
          const py = Math.floor((box.y + top + box.h * (by + (y + 0.5) / 4) / 16) * k);
          if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
          const i = (py * img.width + px) * img.channels;
          sum += (img.pixels[i] + img.pixels[i + 1] + img.pixels[i + 2]) / 3;
          n++;
        }
      out.push(n ? sum / n : 0);
    }
  return out;
}
// The time of the first picture whose view is the final one's, blurred as it may be.
// With KORVA_BENCH_PICTURES=FOLDER the matched picture and the one before it
// are kept there, to be looked at.
function firstMatch(pictures, box, name) {
  if (!pictures.length) return null;
  const final = blocks(pictures[pictures.length - 1], box);
  for (let i = 0; i < pictures.length; i++) {
    const b = blocks(pictures[i], box);
    const diff = b.reduce((s, v, k) => s + Math.abs(v - final[k]), 0) / b.length;
    if (diff < 12) {
      const keep = process.env.KORVA_BENCH_PICTURES;
      if (keep) {
        fs.mkdirSync(keep, {recursive: true});
        fs.writeFileSync(path.join(keep, `${name}-first.png`), Buffer.from(pictures[i].data, "base64"));
        if (i) fs.writeFileSync(path.join(keep, `${name}-before.png`), Buffer.from(pictures[i - 1].data, "base64"));
      }
      return pictures[i].at;
    }
  }
  return null;
}

// Drags back and forth over the loaded view for 3 s: {fps, turns} from the
// page's animation frames and the frames the viewer turned to.
async function drag(server, browser, viewer, set) {
  const context = await browser.newContext(devices.laptop);
  const page = await context.newPage();
  await page.exposeBinding("__korvaReady", () => {});
  if (viewer === "korva") await page.addInitScript(korvaInit);
  await page.goto(server.url + (viewer === "korva" ? "/Vase/index.html?autoplay=0" : cloudimagePage(set)));
  if (viewer === "korva")
    await page.waitForFunction(() => document.getElementById("spin").dataset.ready === "full", null, {timeout: 60000});
  else
    await page.waitForFunction(() => window.__korvaLoaded, null, {timeout: 60000});
  await page.waitForTimeout(1000);
  const box = await page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return {x: r.left, y: r.top, w: r.width, h: r.height};
  }, viewer === "korva" ? "#spin .ks-view" : "#box");
  // Each animation frame's time, and whether the viewer's frame had changed since the last.
  await page.evaluate(() => {
    window.__korvaFrames = [];
    window.__korvaNew = 0;
    let last = window.__korvaFrame;
    const tick = (t) => {
      window.__korvaFrames.push(t);
      if (window.__korvaFrame !== last) { window.__korvaNew++; last = window.__korvaFrame; }
      if (!window.__korvaStop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const cdp = await context.newCDPSession(page);
  const y = box.y + box.h / 2, left = box.x + box.w * 0.1, span = box.w * 0.8;
  const mouse = (type, x) => cdp.send("Input.dispatchMouseEvent",
                                      {type, x, y, button: "left", buttons: type === "mouseReleased" ? 0 : 1, clickCount: 1});
  await mouse("mousePressed", left);
  const start = Date.now();
  while (Date.now() - start < 3000) {
    const t = (Date.now() - start) / 250, phase = t % 2;
    await mouse("mouseMoved", left + span * (phase < 1 ? phase : 2 - phase));
    await new Promise((r) => setTimeout(r, 4));
  }
  await mouse("mouseReleased", left);
  const result = await page.evaluate(() => {
    window.__korvaStop = true;
    const f = window.__korvaFrames;
    return {fps: (f.length - 1) / ((f[f.length - 1] - f[0]) / 1000),
            turns: window.__korvaNew, seconds: (f[f.length - 1] - f[0]) / 1000};
  });
  await context.close();
  return {fps: result.fps, turnsPerSecond: result.turns / result.seconds};
}

const median = (xs) => { const s = xs.filter((x) => x !== null).sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : null; };

const server = await serve({"/": spins, "/ci/": ciDir});
const browser = await launch();
console.log(`spin viewer benchmark: ${spin.frames} frames of ${spin.width} x ${spin.height} ` +
            `(sets ${spin.sizes.map((s) => s.folder).join(", ")}), ${runs} runs each, ` +
            `browser ${browser.version()}, js-cloudimage-360-view ${ciVersion}`);
const js = fs.readFileSync(path.join(spins, "Vase/spin-viewer.js"), "utf8");
const code = js.slice(0, js.lastIndexOf("\n({\"title\"") + 1);
const figures = [];
figures.push({what: "script and style, gzipped (KB)", korva: gz(code) / 1000,
              other: gz(fs.readFileSync(ciScript)) / 1000, goal: 12, low: true});
const results = {};
for (const device of ["laptop", "phone"]) {
  const ours = [], theirs = [];
  for (let i = 0; i < runs; i++) {
    ours.push(await load(server, browser, "korva", device));
    theirs.push(await load(server, browser, "cloudimage", device, ours[ours.length - 1].set));
    process.stderr.write(`  ${device} run ${i + 1}: korva ${JSON.stringify(ours.at(-1))}, cloudimage ${JSON.stringify(theirs.at(-1))}\n`);
  }
  results[device] = {ours, theirs};
  const m = (list, key) => median(list.map((r) => r[key]));
  const size = devices[device].viewport;
  const label = `${size.width} x ${size.height} at ${devices[device].deviceScaleFactor}`;
  figures.push({what: `${label}: first frame on screen (s)`, korva: m(ours, "first"), other: m(theirs, "first"), goal: 1.0, low: true});
  figures.push({what: `${label}: draggable (s)`, korva: m(ours, "draggable"), other: m(theirs, "draggable"), goal: 2.5, low: true});
  figures.push({what: `${label}: received before draggable (MB)`, korva: m(ours, "bytes") / 1e6,
                other: m(theirs, "bytes") / 1e6, goal: device === "phone" ? 1.5 : null, low: true});
}
const set = results.laptop.ours[0].set;
const dragOurs = [], dragTheirs = [];
for (let i = 0; i < runs; i++) {
  dragOurs.push(await drag(server, browser, "korva", set));
  dragTheirs.push(await drag(server, browser, "cloudimage", set));
}
figures.push({what: "1280 x 800: drag, browser frames a second", korva: median(dragOurs.map((d) => d.fps)),
              other: median(dragTheirs.map((d) => d.fps)), goal: 55, low: false});
figures.push({what: "1280 x 800: drag, of them with a new frame", korva: median(dragOurs.map((d) => d.turnsPerSecond)),
              other: median(dragTheirs.map((d) => d.turnsPerSecond)), goal: null, low: false});
await browser.close();
await server.close();

const f = (x) => (x === null || x === undefined ? "-" : x >= 100 ? x.toFixed(0) : x >= 10 ? x.toFixed(1) : x.toFixed(2));
const pad = (s, n) => String(s).padEnd(n);
console.log(pad("", 48) + pad("korva", 9) + pad("cloudimage", 12) + pad("korva/cloud", 13) + pad("goal", 8) + "korva/goal");
for (const x of figures) {
  const ratio = x.korva !== null && x.other ? x.korva / x.other : null;
  const toGoal = x.goal && x.korva !== null ? x.korva / x.goal : null;
  const met = x.goal === null || x.korva === null ? "" : (x.low ? x.korva <= x.goal : x.korva >= x.goal) ? "  met" : "  MISSED";
  console.log(pad(x.what, 48) + pad(f(x.korva), 9) + pad(f(x.other), 12) + pad(f(ratio), 13) +
              pad(x.goal === null ? "" : (x.low ? "<= " : ">= ") + x.goal, 8) + f(toGoal) + met);
}
