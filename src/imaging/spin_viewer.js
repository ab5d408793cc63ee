// The spin viewer: script and style in one, no framework, nothing fetched but
// the export's own frames. The export writes it twice: inside index.html and
// as spin-viewer.js for other pages; each time this function expression is
// followed by the export's description D, e.g.
//   {title, frames: [row after row], rows, perRow, width, height, clockwise,
//    frameMs, sets: [{dir, width, height}, ... smallest first, the frames
//    beside the page last with dir ""], sheet: {file, columns, width, height},
//    poster, page: true for index.html}
// The build strips the comment lines and the indentation.
//
// Loading: the poster (frame 1, small) first, then the sheet that holds every
// frame small in one picture, after which the spin turns ("draggable"), then
// the set that fits the view (its width and height times the device pixel
// ratio), nearest frames first. Zooming past that set's pixels loads the
// frame on show from the largest set, and only that frame.
//
// The root element carries the state for pages and tests: data-frame and
// data-row (from 1), data-ready ("first", "low", "full"), data-set (the long
// edge of the set in use), data-loaded and data-failed (frames of that set),
// data-zoom, data-detail (the large frame on show while zoomed), data-playing,
// data-fullscreen.
(function (D) {
  "use strict";
  var doc = document, win = window;
  var script = doc.currentScript;
  var N = D.frames.length, rows = D.rows > 1 ? D.rows : 1, per = D.perRow || N;
  var aspect = D.width / D.height;
  // A clockwise table carries the front to the left from frame to frame, so
  // following the pointer to the right means going back.
  var sense = D.clockwise ? -1 : 1;
  var sets = D.sets, sheetInfo = D.sheet;

  // Settings: the page's query (index.html?autoplay=0&frame=9) or the data-
  // attributes of the script element.
  var given = {};
  if (D.page) {
    location.search.replace(/[?&]([^=&]+)=?([^&]*)/g, function (m, k, v) {
      given[k] = decodeURIComponent(v);
    });
  } else if (script) {
    for (var a = 0; a < script.attributes.length; a++) {
      var attr = script.attributes[a];
      if (attr.name.indexOf("data-") === 0) given[attr.name.slice(5)] = attr.value;
    }
  }
  function number(key, dflt, lo, hi) {
    var v = parseFloat(given[key]);
    return isNaN(v) ? dflt : Math.min(hi, Math.max(lo, v));
  }
  var autoplay = given.autoplay !== "0" && given.autoplay !== "false";
  var frameMs = number("speed", D.frameMs, 10, 5000);
  var zoomMax = number("zoom", 4, 1, 10);
  var frame = Math.round(number("frame", 1, 1, per)) - 1;
  var row = Math.round(number("row", 1, 1, rows)) - 1;

  var base = "";
  if (!D.page && script && script.src) base = script.src.replace(/[^\/?#]*([?#].*)?$/, "");

  var css =
    ".ks{box-sizing:border-box;display:flex;flex-direction:column;align-items:center;gap:6px;" +
    "padding:8px;font:14px/1.3 system-ui,sans-serif;color:#222;-webkit-tap-highlight-color:transparent}" +
    ".ks *{box-sizing:border-box}" +
    ".ks-page{min-height:100vh;min-height:100dvh;justify-content:center}" +
    ".ks-view{position:relative;background:#fff;cursor:grab;touch-action:pan-y;user-select:none;" +
    "-webkit-user-select:none;outline:0;overflow:hidden;box-shadow:0 1px 4px rgba(0,0,0,.2)}" +
    ".ks-view:focus-visible{box-shadow:0 0 0 3px #3a7bd5}" +
    ".ks-rows .ks-view,.ks-view.ks-zoomed{touch-action:none}" +
    ".ks-view.ks-drag{cursor:grabbing}.ks-view.ks-zoomed{cursor:move}" +
    ".ks canvas{display:block;width:100%;height:100%}" +
    ".ks-bar{position:absolute;left:0;right:0;bottom:0;height:4px;background:rgba(0,0,0,.08)}" +
    ".ks-bar i{display:block;height:100%;width:0;background:#3a7bd5;transition:width .2s}" +
    ".ks-ctl{display:flex;align-items:center;gap:6px;max-width:100%}" +
    ".ks button{font:inherit;height:34px;min-width:36px;padding:0 10px;border:1px solid #bbb;" +
    "border-radius:5px;background:#fff;color:#222;cursor:pointer;touch-action:manipulation}" +
    ".ks button:hover{border-color:#888}.ks button:focus-visible{outline:2px solid #3a7bd5}" +
    ".ks svg{display:block;width:16px;height:16px;fill:none;stroke:currentColor;stroke-width:2}" +
    ".ks-num{min-width:7.5em;text-align:center;font-variant-numeric:tabular-nums;white-space:nowrap}" +
    ".ks-hint{color:#666;white-space:nowrap}@media (max-width:600px){.ks-hint{display:none}}" +
    ".ks:fullscreen{background:#fff;justify-content:center}" +
    ".ks-full{position:fixed;inset:0;z-index:2147483647;background:#fff;justify-content:center}";
  if (!doc.getElementById("ks-style")) {
    var style = doc.createElement("style");
    style.id = "ks-style";
    style.textContent = css;
    doc.head.appendChild(style);
  }

  // The viewer's elements: in index.html inside #spin, elsewhere just before
  // the script element.
  var root = D.page ? doc.getElementById("spin") : doc.createElement("div");
  if (!D.page) script.parentNode.insertBefore(root, script);
  root.className += " ks" + (D.page ? " ks-page" : "") + (rows > 1 ? " ks-rows" : "");
  root.innerHTML =
    '<div class="ks-view" tabindex="0" role="img"><canvas></canvas><div class="ks-bar"><i></i></div></div>' +
    '<div class="ks-ctl"><button class="ks-play" type="button">Play</button>' +
    '<span class="ks-num" aria-live="off"></span>' +
    '<button class="ks-out" type="button" aria-label="Zoom out">\u2212</button>' +
    '<button class="ks-in" type="button" aria-label="Zoom in">+</button>' +
    '<button class="ks-fs" type="button" aria-label="Full screen"><svg viewBox="0 0 16 16">' +
    '<path d="M1 6V1h5M10 1h5v5M15 10v5h-5M6 15H1v-5"/></svg></button>' +
    '<span class="ks-hint">Drag to turn' + (rows > 1 ? " and tilt" : "") + "</span></div>";
  function part(name) { return root.querySelector(".ks-" + name); }
  var view = part("view"), canvas = root.querySelector("canvas"), ctx = canvas.getContext("2d");
  var bar = part("bar"), fill = bar.firstChild, num = part("num"), playButton = part("play");
  view.setAttribute("aria-label", D.title + ", 360\u00b0 view" + (rows > 1 ? " in " + rows + " rows" : ""));
  function mark(key, value) { root.setAttribute("data-" + key, String(value)); }

  // ---- pictures --------------------------------------------------------------

  var poster = null, sheet = null;
  // per set: its pictures by frame index (row * per + frame), and their state
  var pics = sets.map(function () { return []; });
  var state = sets.map(function () { return []; });  // 1 loading, 2 loaded, 3 failed
  var detail = {};  // frame index -> picture from the largest set, once asked for
  var want = -1;    // the set that fits the view
  var queue = [], active = 0, ready = "", loaded = 0, failed = 0, lowSettled = false;
  var top = sets.length - 1;

  function load(src, done) {
    var img = new Image();
    img.decoding = "async";
    img.onload = function () {
      // Decoded before first use, so that turning to it does not wait for it.
      (img.decode ? img.decode() : Promise.resolve()).then(function () { done(img); }, function () { done(img); });
    };
    img.onerror = function () { done(null); };
    img.src = src;
    return img;
  }
  // Frame names may hold characters that mean something in an address.
  function url(k, i) { return base + (sets[k].dir ? sets[k].dir + "/" : "") + encodeURIComponent(D.frames[i]); }

  // The frames of the wanted set not yet asked for, nearest to the one on show first.
  function refill() {
    queue = [];
    for (var d = 0; d < N; d++) {
      var i = ring(d);
      if (i >= 0 && !state[want][i]) queue.push(i);
    }
    pump();
  }
  // The d-th frame from the one on show: this row's frames outward, then the other rows'.
  function ring(d) {
    var r = Math.floor(d / per), k = d % per;
    var step = k % 2 ? (k + 1) / 2 : -k / 2;
    var rr = r === 0 ? row : (r <= row ? r - 1 : r);
    return rr * per + (((frame + step) % per) + per) % per;
  }
  function pump() {
    while (active < 4 && queue.length) {
      var i = queue.shift(), k = want;
      if (state[k][i]) continue;
      state[k][i] = 1;
      active++;
      pics[k][i] = load(url(k, i), took(k, i));
    }
  }
  function took(k, i) {
    return function (img) {
      active--;
      state[k][i] = img ? 2 : 3;
      if (k === want) {
        if (img) loaded++; else failed++;
        counts();
      }
      if (img && i === index()) paint();
      pump();
    };
  }
  function counts() {
    mark("loaded", loaded);
    mark("failed", failed);
    progress(sheet ? 0.3 + 0.7 * (loaded + failed) / N : 0.3 * (loaded + failed) / N);
    if (loaded + failed === N) {
      if (ready !== "low") mark("ready", ready = "low");
      mark("ready", ready = "full");
      progress(1);
      startAutoplay();
    }
  }
  function progress(f) {
    fill.style.width = (100 * f) + "%";
    bar.style.display = f >= 1 ? "none" : "";
  }
  // Chooses the set for the view's size; a larger one is loaded as well
  // when the view has grown (full screen, a turned phone).
  function choose() {
    var w = canvas.width, h = canvas.height, k = 0;
    while (k < top && (sets[k].width < w * 0.95 || sets[k].height < h * 0.95)) k++;
    if (k > want) {
      want = k;
      loaded = failed = 0;
      for (var i = 0; i < N; i++) if (state[k][i] > 1) state[k][i] === 2 ? loaded++ : failed++;
      mark("set", Math.max(sets[k].width, sets[k].height));
      counts();
      if (lowSettled) refill();
    }
  }

  // ---- drawing ---------------------------------------------------------------

  var zoom = 1, panX = 0.5, panY = 0.5, raf = 0;
  function index() { return row * per + frame; }
  function good(img) { return img && img.complete && img.naturalWidth > 0; }
  // The sharpest picture of the frame on show that is here: the large frame
  // while zoomed, the wanted set, any other set from the largest down, the
  // sheet, the poster.
  function picture(i) {
    var d = detail[i];
    if (zoom > 1 && d && d.ok) return d.img;
    var k;
    for (k = want; k <= top; k++) if (state[k][i] === 2) return pics[k][i];
    for (k = want - 1; k >= 0; k--) if (state[k][i] === 2) return pics[k][i];
    return null;
  }
  function paint() { if (!raf) raf = win.requestAnimationFrame(draw); }
  function draw() {
    raf = 0;
    var i = index(), img = picture(i), cw = canvas.width, ch = canvas.height;
    var fit = Math.min(cw / D.width, ch / D.height), dw = D.width * fit * zoom, dh = D.height * fit * zoom;
    clampPan(dw, dh);
    var dx = cw / 2 - panX * dw, dy = ch / 2 - panY * dh;
    ctx.fillStyle = "#fff";
    ctx.fillRect(0, 0, cw, ch);
    if (img) {
      ctx.drawImage(img, dx, dy, dw, dh);
    } else if (sheet) {
      var c = sheetInfo.columns, sw = sheetInfo.width, sh = sheetInfo.height;
      ctx.drawImage(sheet, (i % c) * sw, Math.floor(i / c) * sh, sw, sh, dx, dy, dw, dh);
    } else if (poster && i === 0) {
      ctx.drawImage(poster, dx, dy, dw, dh);
    } else {
      return;
    }
    if (!ready) mark("ready", ready = "first");
    mark("detail", img && detail[i] && img === detail[i].img ? D.frames[i] : "");
  }
  function clampPan(dw, dh) {
    var hw = canvas.width / 2 / dw, hh = canvas.height / 2 / dh;
    panX = hw >= 0.5 ? 0.5 : Math.min(1 - hw, Math.max(hw, panX));
    panY = hh >= 0.5 ? 0.5 : Math.min(1 - hh, Math.max(hh, panY));
  }
  // The large frame for the one on show, when the zoom asks for more pixels
  // than the set in use has.
  function needDetail() {
    var i = index();
    if (zoom <= 1 || want === top || detail[i]) return;
    var fit = Math.min(canvas.width / D.width, canvas.height / D.height);
    if (D.width * fit * zoom <= sets[want].width * 1.05) return;
    var d = detail[i] = {ok: false};
    d.img = load(url(top, i), function (img) {
      d.ok = !!img;
      if (img && i === index()) paint();
    });
  }

  function show(f, r) {
    frame = ((f % per) + per) % per;
    row = Math.min(rows - 1, Math.max(0, r === undefined ? row : r));
    num.textContent = "Frame " + (frame + 1) + " / " + per + (rows > 1 ? " \u00b7 Row " + (row + 1) + " / " + rows : "");
    mark("frame", frame + 1);
    mark("row", row + 1);
    needDetail();
    paint();
  }
  function setZoom(z, px, py) {
    var cw = canvas.width, ch = canvas.height, fit = Math.min(cw / D.width, ch / D.height);
    z = Math.min(zoomMax, Math.max(1, z));
    if (px === undefined) { px = cw / 2; py = ch / 2; }
    // The point under (px, py) stays there.
    var dw = D.width * fit * zoom, dh = D.height * fit * zoom;
    var fx = panX + (px - cw / 2) / dw, fy = panY + (py - ch / 2) / dh;
    zoom = z;
    panX = fx - (px - cw / 2) / (D.width * fit * z);
    panY = fy - (py - ch / 2) / (D.height * fit * z);
    view.classList.toggle("ks-zoomed", z > 1);
    mark("zoom", Math.round(z * 100) / 100);
    needDetail();
    paint();
  }

  // ---- layout ----------------------------------------------------------------

  var ctl = part("ctl"), fake = false;
  function full() { return fake || (doc.fullscreenElement || doc.webkitFullscreenElement) === root; }
  // The view as large as the room allows with the controls in sight: the
  // page's or the screen's height, the width of the element around it; never
  // wider than the largest frames outside full screen.
  function layout() {
    var f = full(), cs = getComputedStyle(root);
    var padX = parseFloat(cs.paddingLeft) + parseFloat(cs.paddingRight);
    var padY = parseFloat(cs.paddingTop) + parseFloat(cs.paddingBottom) + parseFloat(cs.rowGap || 0);
    var roomW = (f ? win.innerWidth : root.clientWidth) - padX;
    var roomH = win.innerHeight - padY - ctl.offsetHeight;
    var w = Math.min(roomW, roomH * aspect);
    if (!f) w = Math.min(w, D.width);
    w = Math.max(40, Math.floor(w));
    var h = Math.round(w / aspect);
    view.style.width = w + "px";
    view.style.height = h + "px";
    // At most 16 million pixels behind the view: a large screen at a high
    // ratio gains nothing the frames have from more.
    var dpr = Math.min(win.devicePixelRatio || 1, Math.sqrt(16e6 / (w * h)));
    var bw = Math.round(w * dpr), bh = Math.round(h * dpr);
    if (canvas.width !== bw || canvas.height !== bh) {
      canvas.width = bw;
      canvas.height = bh;
      ctx.imageSmoothingQuality = "high";
    }
    choose();
    needDetail();
    draw();
  }
  mark("fullscreen", 0);
  function toggleFull() {
    stopPlay();
    if (full()) {
      if (fake) { fake = false; root.classList.remove("ks-full"); fullChanged(); }
      else (doc.exitFullscreen || doc.webkitExitFullscreen).call(doc);
      return;
    }
    var go = root.requestFullscreen || root.webkitRequestFullscreen;
    var p = go && go.call(root);
    // Where the page may not go full screen (an iframe without permission,
    // phones that allow it for video only) the viewer fills the window.
    if (!go) fakeFull();
    else if (p && p.catch) p.catch(fakeFull);
  }
  function fakeFull() { fake = true; root.classList.add("ks-full"); fullChanged(); }
  function fullChanged() { mark("fullscreen", full() ? 1 : 0); layout(); }
  doc.addEventListener("fullscreenchange", fullChanged);
  doc.addEventListener("webkitfullscreenchange", fullChanged);
  win.addEventListener("resize", layout);
  if (win.ResizeObserver) new ResizeObserver(layout).observe(root.parentNode || root);

  // ---- playing ---------------------------------------------------------------

  var timer = 0, playLeft = 0, touched = false;
  var still = win.matchMedia && win.matchMedia("(prefers-reduced-motion: reduce)").matches;
  function play(steps) {
    stopPlay();
    playLeft = steps;
    playButton.textContent = "Pause";
    mark("playing", 1);
    timer = setInterval(function () {
      show(frame + 1);
      if (--playLeft === 0) stopPlay();
    }, frameMs);
  }
  function stopPlay() {
    if (timer) { clearInterval(timer); timer = 0; }
    playButton.textContent = "Play";
    mark("playing", 0);
  }
  // One turn, once, when the frames are in: not after a touch, nor for
  // those who ask for less motion.
  var played = false;
  function startAutoplay() {
    if (played || !autoplay || still || touched) return;
    played = true;
    play(per);
  }
  function touch() { touched = true; stopPlay(); stopGlide(); }
  playButton.onclick = function () { if (timer) stopPlay(); else play(-1); };
  part("in").onclick = function () { touch(); setZoom(zoom * 1.5); };
  part("out").onclick = function () { touch(); setZoom(zoom / 1.5); };
  part("fs").onclick = function () { touch(); toggleFull(); };

  // ---- pointer: drag, pinch, double tap, inertia ------------------------------

  var pointers = {}, grab = null, pinch = null, lastTap = null, glide = 0, trail = [], lastType = "";
  function at(e) {
    var r = canvas.getBoundingClientRect(), k = canvas.width / r.width;
    return {x: (e.clientX - r.left) * k, y: (e.clientY - r.top) * k};
  }
  function begin() {
    var ids = Object.keys(pointers);
    if (ids.length === 1) {
      var p = pointers[ids[0]];
      grab = {x: p.x, y: p.y, frame: frame, row: row, panX: panX, panY: panY, moved: false, type: p.type};
      trail = [];
      pinch = null;
    } else if (ids.length === 2) {
      var a = pointers[ids[0]], b = pointers[ids[1]];
      pinch = {d: Math.hypot(a.x - b.x, a.y - b.y) || 1, zoom: zoom};
      grab = null;
    }
  }
  view.addEventListener("pointerdown", function (e) {
    touch();
    if (e.button > 0) return;
    var p = at(e);
    pointers[e.pointerId] = {x: p.x, y: p.y, type: e.pointerType};
    lastType = e.pointerType;
    if (view.setPointerCapture) view.setPointerCapture(e.pointerId);
    view.classList.add("ks-drag");
    begin();
    e.preventDefault();
  });
  view.addEventListener("pointermove", function (e) {
    var p = pointers[e.pointerId];
    if (!p) return;
    var q = at(e);
    p.x = q.x;
    p.y = q.y;
    var ids = Object.keys(pointers);
    if (pinch && ids.length === 2) {
      var a = pointers[ids[0]], b = pointers[ids[1]];
      setZoom(pinch.zoom * Math.hypot(a.x - b.x, a.y - b.y) / pinch.d, (a.x + b.x) / 2, (a.y + b.y) / 2);
      return;
    }
    if (!grab) return;
    var dx = q.x - grab.x, dy = q.y - grab.y;
    if (Math.abs(dx) + Math.abs(dy) > 6 * (canvas.width / view.clientWidth)) grab.moved = true;
    if (zoom > 1) {
      var fit = Math.min(canvas.width / D.width, canvas.height / D.height);
      panX = grab.panX - dx / (D.width * fit * zoom);
      panY = grab.panY - dy / (D.height * fit * zoom);
      paint();
      return;
    }
    var r = grab.row;
    if (rows > 1) r += Math.round(dy / (canvas.height / rows / 1.5));
    show(grab.frame + sense * Math.round(dx / (canvas.width / per)), r);
    trail.push({x: q.x, t: e.timeStamp});
    if (trail.length > 6) trail.shift();
  });
  function end(e) {
    if (!pointers[e.pointerId]) return;
    delete pointers[e.pointerId];
    var g = grab;
    if (Object.keys(pointers).length) { begin(); return; }
    view.classList.remove("ks-drag");
    grab = pinch = null;
    if (!g || e.type === "pointercancel") return;
    // A quick second tap without a move toggles the zoom at that point.
    if (!g.moved && g.type !== "mouse") {
      var q = at(e), now = e.timeStamp;
      if (lastTap && now - lastTap.t < 350 && Math.abs(q.x - lastTap.x) + Math.abs(q.y - lastTap.y) < 40 * (canvas.width / view.clientWidth)) {
        lastTap = null;
        setZoom(zoom > 1 ? 1 : 2.5, q.x, q.y);
      } else {
        lastTap = {x: q.x, y: q.y, t: now};
      }
      return;
    }
    // A fling by touch goes on turning and slows down.
    if (g.type === "touch" && zoom <= 1 && !still && trail.length > 1) {
      var first = trail[0], last = trail[trail.length - 1], dt = last.t - first.t;
      if (dt > 0 && e.timeStamp - last.t < 80) glideFrom((last.x - first.x) / dt);
    }
  }
  view.addEventListener("pointerup", end);
  view.addEventListener("pointercancel", end);
  view.addEventListener("dragstart", function (e) { e.preventDefault(); });
  view.addEventListener("dblclick", function (e) {
    // A double tap is handled above; some browsers report it as a double click too.
    if (lastType !== "mouse") return;
    var q = at(e);
    setZoom(zoom > 1 ? 1 : 2.5, q.x, q.y);
  });
  function glideFrom(v) {
    // v: canvas pixels per millisecond; one view width is one turn.
    var perPx = per / canvas.width, pos = frame, t0 = 0;
    if (Math.abs(v) * perPx * 16 < 0.05) return;
    function step(t) {
      if (t0) {
        var dt = Math.min(50, t - t0);
        pos += sense * v * perPx * dt;
        v *= Math.pow(0.995, dt);
        show(Math.round(pos));
      }
      t0 = t;
      glide = Math.abs(v) * perPx * 16 > 0.03 ? win.requestAnimationFrame(step) : 0;
      mark("gliding", glide ? 1 : 0);
    }
    glide = win.requestAnimationFrame(step);
    mark("gliding", 1);
  }
  function stopGlide() {
    if (glide) { win.cancelAnimationFrame(glide); glide = 0; mark("gliding", 0); }
  }

  // ---- wheel and keys ----------------------------------------------------------

  // The wheel zooms where the viewer is the page or the screen, or is zoomed
  // already; inside another page only with Ctrl (a touchpad's pinch), so
  // that the page still scrolls over the product.
  view.addEventListener("wheel", function (e) {
    if (!(D.page && win.top === win) && !full() && !e.ctrlKey && zoom <= 1) return;
    e.preventDefault();
    touch();
    var q = at(e), dy = e.deltaMode === 1 ? e.deltaY * 16 : e.deltaY;
    setZoom(zoom * Math.exp(-dy * 0.002), q.x, q.y);
  }, {passive: false});
  (D.page ? doc : root).addEventListener("keydown", function (e) {
    if (e.altKey || e.metaKey || e.ctrlKey) return;
    var k = e.key, onButton = e.target && e.target.tagName === "BUTTON";
    if (k === "ArrowRight" || k === "ArrowLeft") show(frame + (k === "ArrowRight" ? sense : -sense));
    else if ((k === "ArrowDown" || k === "ArrowUp") && rows > 1) show(frame, row + (k === "ArrowDown" ? 1 : -1));
    else if (k === "+" || k === "=") setZoom(zoom * 1.5);
    else if (k === "-" || k === "_") setZoom(zoom / 1.5);
    else if (k === "0") setZoom(1);
    else if (k === "f" || k === "F") toggleFull();
    else if (k === "Escape" && fake) toggleFull();
    else if (k === " " && !onButton) { if (timer) { stopPlay(); } else { play(-1); } e.preventDefault(); return; }
    else return;
    if (k !== " ") touch();
    e.preventDefault();
  });

  // ---- start -------------------------------------------------------------------

  mark("frames", N);
  mark("rows", rows);
  mark("zoom", 1);
  mark("playing", 0);
  show(frame, row);
  layout();
  progress(0);
  // The poster and the sheet first; the set for the view once the spin turns.
  if (D.poster && index() === 0) {
    load(base + D.poster, function (img) { poster = img; if (!sheet && !picture(0)) paint(); });
  }
  // Without its sheet the spin turns once the set for the view is in.
  function lowDone(img) {
    sheet = img;
    lowSettled = true;
    if (img && ready !== "full") mark("ready", ready = "low");
    counts();
    paint();
    refill();
  }
  if (sheetInfo) load(base + sheetInfo.file, lowDone);
  else lowDone(null);
})
