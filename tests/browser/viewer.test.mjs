// The exported spin viewer in headless Chromium, served over HTTP from the
// loopback address as a shop would serve it. KORVA_SPINS names the folder
// korva_spin_fixture made: Stripes (24 frames of 2000 × 1333 in one row, sets
// of 640 and 1280, one-pixel stripes in the middle that only the full-size
// frames keep) and Rows (the same frames as 3 rows of 8).
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import {serve} from "./server.mjs";
import {launch} from "./browser.mjs";

const spins = process.env.KORVA_SPINS;
let server, browser;

before(async () => {
  assert.ok(spins, "KORVA_SPINS names the fixture's folder");
  server = await serve({"/": spins});
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// A page on a context of its own; `requests` collects the addresses it asked for.
async function open(path, options = {}) {
  const context = await browser.newContext({viewport: {width: 1280, height: 800}, ...options});
  const page = await context.newPage();
  const requests = [], errors = [];
  page.on("request", (r) => requests.push(new URL(r.url()).pathname));
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(server.url + path);
  return {context, page, requests, errors};
}
const state = (page, root = "#spin") =>
  page.evaluate((sel) => ({...document.querySelector(sel).dataset}), root);
const until = (page, condition, arg) => page.waitForFunction(condition, arg, {timeout: 15000});
const readyFull = (page, root = "#spin") =>
  until(page, (sel) => document.querySelector(sel)?.dataset.ready === "full", root);
async function box(page, selector) {
  return page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return {x: r.left, y: r.top, w: r.width, h: r.height, bottom: r.bottom, right: r.right};
  }, selector);
}
// The spread of the grey levels the canvas shows in its middle tenth: the
// full-size frames' one-pixel stripes give a large one, a smaller set's blur
// a small one.
const contrast = (page) => page.evaluate(() => {
  const c = document.querySelector("#spin canvas"), g = c.getContext("2d");
  const w = Math.round(c.width / 10), h = Math.round(c.height / 10);
  const d = g.getImageData(Math.round((c.width - w) / 2), Math.round((c.height - h) / 2), w, h).data;
  let sum = 0, sq = 0, n = 0;
  for (let i = 0; i < d.length; i += 4) { sum += d[i]; sq += d[i] * d[i]; n++; }
  return Math.sqrt(sq / n - (sum / n) ** 2);
});

test("loads the poster and the sheet first, then the set for the view; nothing else", async () => {
  server.requests.length = 0;
  const {context, page, requests, errors} = await open("/Stripes/index.html?autoplay=0");
  await readyFull(page);
  // What the server saw, the browser's own asking (an icon) included.
  assert.deepEqual(server.requests.filter((r) => !r.startsWith("/Stripes/")), []);
  const s = await state(page);
  assert.equal(s.set, "1280", "a view 1116 pixels wide takes the 1280 set");
  assert.equal(s.loaded, "24");
  assert.equal(s.failed, "0");
  const frames = requests.filter((r) => r.endsWith(".jpg"));
  assert.deepEqual(frames.slice(0, 2).sort(), ["/Stripes/spin-poster.jpg", "/Stripes/spin-sheet.jpg"]);
  assert.equal(frames.length, 2 + 24);
  assert.ok(frames.slice(2).every((r) => r.startsWith("/Stripes/1280/")), frames.join(" "));
  // The frame on show comes first, then its neighbours on both sides.
  assert.deepEqual(frames.slice(2, 5),
                   ["/Stripes/1280/Stripes_01_001.jpg", "/Stripes/1280/Stripes_01_002.jpg",
                    "/Stripes/1280/Stripes_01_024.jpg"]);
  assert.deepEqual(requests.filter((r) => !r.startsWith("/Stripes/")), []);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the set follows the view's width times the device pixel ratio", async () => {
  const cases = [
    {viewport: {width: 360, height: 640}, scale: 1, set: "640"},
    {viewport: {width: 390, height: 844}, scale: 3, set: "1280"},
    {viewport: {width: 1280, height: 800}, scale: 2, set: "2000"},
    {viewport: {width: 2560, height: 1440}, scale: 1, set: "2000"},
  ];
  for (const c of cases) {
    const {context, page, requests} = await open("/Stripes/index.html?autoplay=0",
                                                 {viewport: c.viewport, deviceScaleFactor: c.scale});
    await readyFull(page);
    const s = await state(page);
    const what = `${c.viewport.width} x ${c.viewport.height} at ${c.scale}`;
    assert.equal(s.set, c.set, what);
    const folder = c.set === "2000" ? "/Stripes/Stripes_" : `/Stripes/${c.set}/`;
    assert.equal(requests.filter((r) => r.startsWith(folder)).length, 24, what);
    await context.close();
  }
});

test("product and controls stay in view from 360 x 640 to 2560 x 1440", async () => {
  for (const [width, height] of [[360, 640], [640, 360], [1366, 768], [1280, 800], [2560, 1440]]) {
    const {context, page} = await open("/Stripes/index.html?autoplay=0", {viewport: {width, height}});
    await readyFull(page);
    const view = await box(page, "#spin .ks-view"), controls = await box(page, "#spin .ks-ctl");
    const what = `${width} x ${height}: view ${JSON.stringify(view)}, controls ${JSON.stringify(controls)}`;
    for (const b of [view, controls]) {
      assert.ok(b.x >= 0 && b.y >= 0 && b.right <= width && b.bottom <= height, what);
    }
    assert.ok(controls.y >= view.bottom, what);
    assert.ok(Math.abs(view.w / view.h - 2000 / 1333) < 0.01, what);
    // As large as the room allows: the width or the height nearly taken.
    assert.ok(view.w >= Math.min(2000, width - 16) - 2 || view.bottom + controls.h + 24 >= height, what);
    await context.close();
  }
});

test("zoom loads the frame on show from the full-size frames, and only that frame", async () => {
  const {context, page, requests} = await open("/Stripes/index.html?autoplay=0");
  await readyFull(page);
  const blurred = await contrast(page);
  // The large frame is held back until the zoomed view of the 1280 set is seen.
  let release;
  const held = new Promise((r) => { release = r; });
  await page.route("**/Stripes/Stripes_01_*.jpg", async (route) => { await held; await route.continue(); });
  const v = await box(page, "#spin .ks-view");
  await page.mouse.move(v.x + v.w / 2, v.y + v.h / 2);
  for (let i = 0; i < 8; i++) await page.mouse.wheel(0, -200);
  await until(page, () => +document.querySelector("#spin").dataset.zoom >= 3.9);
  await page.waitForTimeout(100);
  assert.equal((await state(page)).detail, "", "no large frame before it has come");
  const zoomedSet = await contrast(page);
  release();
  await until(page, () => document.querySelector("#spin").dataset.detail === "Stripes_01_001.jpg");
  const zoomedDetail = await contrast(page);
  assert.ok(zoomedDetail > 60 && zoomedDetail > 3 * zoomedSet,
            `stripes: ${blurred.toFixed(1)} unzoomed, ${zoomedSet.toFixed(1)} zoomed on the set, ` +
            `${zoomedDetail.toFixed(1)} on the full-size frame`);
  // Turning while zoomed brings that frame's large picture, and no other.
  await page.keyboard.press("ArrowLeft");
  await until(page, () => document.querySelector("#spin").dataset.detail === "Stripes_01_002.jpg");
  const large = requests.filter((r) => /^\/Stripes\/Stripes_01_\d+\.jpg$/.test(r));
  assert.deepEqual(large, ["/Stripes/Stripes_01_001.jpg", "/Stripes/Stripes_01_002.jpg"]);
  // Keys and a double click take the zoom back.
  await page.keyboard.press("0");
  assert.equal((await state(page)).zoom, "1");
  await page.keyboard.press("+");
  assert.equal((await state(page)).zoom, "1.5");
  await page.mouse.dblclick(v.x + v.w / 2, v.y + v.h / 2);
  assert.equal((await state(page)).zoom, "1");
  await page.mouse.dblclick(v.x + v.w / 2, v.y + v.h / 2);
  assert.equal((await state(page)).zoom, "2.5");
  await context.close();
});

// Touches through the DevTools protocol: points in CSS pixels of the page.
async function touches(page, steps, pause = 16) {
  const cdp = await page.context().newCDPSession(page);
  for (const [type, points] of steps) {
    await cdp.send("Input.dispatchTouchEvent", {type, touchPoints: points.map(([x, y], id) => ({x, y, id}))});
    await page.waitForTimeout(pause);
  }
  await cdp.detach();
}

test("touch: a pinch and a double tap zoom, a fling turns on and slows down", async () => {
  const {context, page} = await open("/Stripes/index.html?autoplay=0",
                                     {viewport: {width: 390, height: 844}, deviceScaleFactor: 3,
                                      isMobile: true, hasTouch: true});
  await readyFull(page);
  const v = await box(page, "#spin .ks-view");
  const cx = v.x + v.w / 2, cy = v.y + v.h / 2;
  const pinch = [["touchStart", [[cx - 20, cy], [cx + 20, cy]]]];
  for (let i = 1; i <= 6; i++) pinch.push(["touchMove", [[cx - 20 - 10 * i, cy], [cx + 20 + 10 * i, cy]]]);
  pinch.push(["touchEnd", []]);
  await touches(page, pinch);
  const pinched = +(await state(page)).zoom;
  assert.ok(pinched > 3 && pinched <= 4, `a pinch from 40 to 160 pixels zooms ${pinched}`);
  await page.keyboard.press("0");
  // Double tap.
  await touches(page, [["touchStart", [[cx, cy]]], ["touchEnd", []], ["touchStart", [[cx, cy]]], ["touchEnd", []]], 60);
  assert.equal((await state(page)).zoom, "2.5");
  await page.keyboard.press("0");
  // A quick swipe to the left: the frame goes on changing after the finger has left.
  const fling = [["touchStart", [[cx + 100, cy]]]];
  for (let i = 1; i <= 6; i++) fling.push(["touchMove", [[cx + 100 - 30 * i, cy]]]);
  fling.push(["touchEnd", []]);
  await page.evaluate(() => {
    const spin = document.querySelector("#spin");
    window.seen = [];
    new MutationObserver(() => window.seen.push(+spin.dataset.frame))
      .observe(spin, {attributeFilter: ["data-frame"]});
  });
  await touches(page, fling, 12);
  const atRelease = +(await state(page)).frame;
  await until(page, () => document.querySelector("#spin").dataset.gliding === "0");
  const seen = await page.evaluate(() => window.seen);
  // The front follows the finger: to the left on a clockwise table is forward,
  // 180 of the view's 374 pixels about 11 frames of 24.
  assert.ok(atRelease >= 10 && atRelease <= 14, `frame ${atRelease} after the swipe`);
  const after = seen.slice(seen.lastIndexOf(atRelease));
  const steps = after.slice(1).map((f, i) => (f - after[i] + 24) % 24);
  assert.ok(steps.length >= 3 && steps.every((d) => d <= 3),
            `the spin glides on forward after the finger has left: ${after.join(" ")}`);
  await context.close();
});

test("mouse drag follows the pointer and stops with it; arrow keys step", async () => {
  const {context, page} = await open("/Stripes/index.html?autoplay=0");
  await readyFull(page);
  const v = await box(page, "#spin .ks-view");
  const y = v.y + v.h / 2;
  await page.mouse.move(v.x + v.w * 0.3, y);
  await page.mouse.down();
  await page.mouse.move(v.x + v.w * 0.3 + v.w / 4, y, {steps: 10});
  await page.mouse.up();
  // A quarter of the view to the right is a quarter turn back on a clockwise table.
  assert.equal((await state(page)).frame, "19");
  await page.waitForTimeout(150);
  assert.equal((await state(page)).frame, "19", "no glide after a mouse drag");
  await page.keyboard.press("ArrowRight");
  assert.equal((await state(page)).frame, "18");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowLeft");
  assert.equal((await state(page)).frame, "20");
  assert.equal(await page.locator("#spin .ks-num").textContent(), "Frame 20 / 24");
  await context.close();
});

test("rows: vertical drag and the up and down keys change the row", async () => {
  const {context, page, requests} = await open("/Rows/index.html?autoplay=0");
  await readyFull(page);
  let s = await state(page);
  assert.equal(s.rows, "3");
  assert.equal(s.row, "1");
  assert.equal(await page.locator("#spin .ks-num").textContent(), "Frame 1 / 8 \u00b7 Row 1 / 3");
  await page.keyboard.press("ArrowDown");
  assert.equal((await state(page)).row, "2");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  assert.equal((await state(page)).row, "3", "rows do not wrap");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowUp");
  const v = await box(page, "#spin .ks-view");
  const x = v.x + v.w / 2;
  await page.mouse.move(x, v.y + v.h * 0.2);
  await page.mouse.down();
  await page.mouse.move(x, v.y + v.h * 0.8, {steps: 10});
  await page.mouse.up();
  s = await state(page);
  assert.equal(s.row, "3", "a drag down most of the view's height goes two rows on");
  assert.equal(s.frame, "1", "a vertical drag does not turn");
  // Frames within a row: a turn of the row is its 8 frames.
  await page.keyboard.press("ArrowLeft");
  assert.equal((await state(page)).frame, "2");
  assert.ok(requests.includes("/Rows/1280/Rows_017.jpg"), "row 3's first frame is frame 17 of the export");
  await context.close();
});

test("full screen by the button and by the key, and back", async () => {
  const {context, page} = await open("/Stripes/index.html?autoplay=0", {viewport: {width: 900, height: 700}});
  await readyFull(page);
  await page.click("#spin .ks-fs");
  await until(page, () => document.fullscreenElement === document.querySelector("#spin"));
  await until(page, () => document.querySelector("#spin").dataset.fullscreen === "1");
  const inFull = await box(page, "#spin .ks-view"), controls = await box(page, "#spin .ks-ctl");
  const screen = await page.evaluate(() => [innerWidth, innerHeight]);
  assert.ok(controls.bottom <= screen[1] && inFull.w >= Math.min(screen[0], (screen[1] - 60) * 1.5) - 20,
            `full screen ${screen}: view ${JSON.stringify(inFull)}`);
  await page.click("#spin .ks-fs");
  await until(page, () => !document.fullscreenElement);
  await until(page, () => document.querySelector("#spin").dataset.fullscreen === "0");
  await page.keyboard.press("f");
  await until(page, () => document.fullscreenElement !== null);
  await context.close();
});

test("one turn plays by itself once, stops at a touch, and never for reduced motion", async () => {
  // Played through.
  let {context, page} = await open("/Stripes/index.html");
  await readyFull(page);
  await until(page, () => document.querySelector("#spin").dataset.playing === "1");
  await until(page, () => document.querySelector("#spin").dataset.playing === "0");
  assert.equal((await state(page)).frame, "1", "one whole turn ends where it began");
  await page.waitForTimeout(200);
  assert.equal((await state(page)).playing, "0", "only once");
  await context.close();
  // Stopped by a touch.
  ({context, page} = await open("/Stripes/index.html?speed=300"));
  await readyFull(page);
  await until(page, () => document.querySelector("#spin").dataset.frame === "2");
  const v = await box(page, "#spin .ks-view");
  await page.mouse.move(v.x + v.w / 2, v.y + v.h / 2);
  await page.mouse.down();
  await page.mouse.up();
  const stopped = await state(page);
  assert.equal(stopped.playing, "0");
  await page.waitForTimeout(700);
  assert.equal((await state(page)).frame, stopped.frame);
  await context.close();
  // Reduced motion.
  ({context, page} = await open("/Stripes/index.html", {reducedMotion: "reduce"}));
  await readyFull(page);
  await page.waitForTimeout(300);
  const still = await state(page);
  assert.equal(still.playing, "0");
  assert.equal(still.frame, "1");
  await context.close();
});

test("the spin turns on the sheet before any frame of the set has come", async () => {
  const {context, page} = await open("/Stripes/index.html?autoplay=0", {viewport: {width: 1280, height: 800}});
  // Frames of the set come only when let through.
  let release;
  const held = new Promise((r) => { release = r; });
  await page.route("**/Stripes/1280/*.jpg", async (route) => { await held; await route.continue(); });
  await page.reload();
  await until(page, () => document.querySelector("#spin").dataset.ready === "low");
  assert.equal((await state(page)).loaded, "0");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowLeft");
  assert.equal((await state(page)).frame, "3");
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  // Frame 3's band, drawn from the sheet: the canvas is no longer frame 1's.
  const band = await page.evaluate(() => {
    const c = document.querySelector("#spin canvas"), d = c.getContext("2d").getImageData(0, 0, c.width, 1).data;
    let first = -1;
    for (let x = 0; x < c.width; x++) if (d[x * 4 + 2] > d[x * 4] + 60) { first = x; break; }
    return first / c.width;
  });
  assert.ok(band > 0.07 && band < 0.1, `frame 3's band starts at ${band} of the width`);
  release();
  await readyFull(page);
  await context.close();
});

test("embedding: the iframe and the one script of embed.html both show the spin", async () => {
  const {context, page, requests, errors} = await open("/Stripes/embed.html", {viewport: {width: 1000, height: 800}});
  const frame = page.frameLocator("iframe");
  await frame.locator("#spin[data-ready=full]").waitFor({timeout: 15000});
  const scripted = page.locator("body > .ks");
  await scripted.waitFor();
  await until(page, () => document.querySelector("body > .ks").dataset.ready === "full");
  // The script's viewer stands where the script stands, after the iframe.
  assert.ok(await page.evaluate(() => {
    const s = document.querySelector("script[src='spin-viewer.js']");
    return s.previousElementSibling === document.querySelector("body > .ks");
  }), "the viewer stands just before its script");
  // Inside another page the wheel scrolls the page; with Ctrl (a touchpad pinch) it zooms.
  await page.evaluate(() => window.scrollTo(0, document.querySelector("body > .ks").offsetTop - 100));
  let v = await box(page, "body > .ks .ks-view");
  await page.mouse.move(v.x + v.w / 2, v.y + 150);
  const scrolled = await page.evaluate(() => scrollY);
  await page.mouse.wheel(0, -100);
  await until(page, (before) => scrollY < before, scrolled);  // the page scrolled
  assert.equal(await scripted.getAttribute("data-zoom"), "1");
  v = await box(page, "body > .ks .ks-view");
  await page.mouse.move(v.x + v.w / 2, v.y + 150);
  await page.keyboard.down("Control");
  await page.mouse.wheel(0, -300);
  await page.keyboard.up("Control");
  assert.ok(+(await scripted.getAttribute("data-zoom")) > 1, "Ctrl and the wheel zoom");
  assert.deepEqual(requests.filter((r) => !r.startsWith("/Stripes/")), []);
  assert.deepEqual(errors, []);
  await context.close();
});
