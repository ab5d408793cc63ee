/*
 * Builds the viewer page as one string: escaped caller data, a fixed style sheet and a fixed
 * script. The caller's values reach the script as three global variables, declared just ahead of
 * it, and the script finds its elements by the ids in the markup. In the browser, dragging, the
 * arrow keys and the play timer all change the picture through show(), which keeps the image, the
 * number and the data-frame attribute in step.
 */
#include "imaging/spin_viewer.h"

#include <cstdio>

namespace korva::imaging {

namespace {

// Text safe inside a script string and inside HTML: everything that could end
// either is written as a \u escape.
std::string scriptString(const std::string& s) {
    std::string out = "\"";
    // The bytes are taken as unsigned so that those of a UTF-8 sequence (0x80 and up) do not
    // compare as negative, below 0x20, and get escaped one by one; they pass through unchanged.
    for (const unsigned char c : s) {
        if (c < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || c == '\'') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Each character is replaced on its own, so the "&" of an entity written here is not escaped
// again. The double quote is included because the title also goes into an alt attribute delimited
// by double quotes.
std::string htmlText(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The ids match those in the markup and the script. Without touch-action:none the browser could
// take a touch drag as scrolling and cancel the pointer, and pointer-events:none on the image
// makes the view itself the target of the drag.
const char* const kStyle = R"(<style>
html,body{margin:0;background:#f2f2f2;color:#222;font:15px/1.4 sans-serif}
#spin{display:flex;flex-direction:column;align-items:center;padding:12px}
#view{position:relative;cursor:grab;touch-action:none;user-select:none;-webkit-user-select:none;
background:#fff;box-shadow:0 1px 4px rgba(0,0,0,.25);max-width:96vw}
#view.dragging{cursor:grabbing}
#view img{display:block;width:100%;height:auto;pointer-events:none}
#progress{position:absolute;left:10%;right:10%;top:50%;height:8px;margin-top:-4px;
background:#ddd;border-radius:4px;overflow:hidden}
#fill{height:100%;width:0;background:#3a7bd5;transition:width .1s}
#controls{display:flex;gap:16px;align-items:center;margin-top:10px}
#play{font:inherit;padding:4px 14px}
#number{min-width:7em;font-variant-numeric:tabular-nums}
</style>
)";

// Expects `frames`, `clockwise` and `frameMs` to exist already. show() wraps in both directions:
// with 36 frames, index -1 becomes 35. A drag is measured from where it began, not from the
// previous event, so rounding does not add up: in a view 720 pixels wide with 36 frames a step is
// 20 pixels, and 60 pixels to the right on a clockwise table goes from index 10 to 7. Failed
// images count towards the progress bar, so it still disappears. Space toggles only when the body
// has the focus, as a focused button already answers it with a click.
const char* const kScript = R"JS(
(function () {
  var spin = document.getElementById("spin");
  var view = document.getElementById("view");
  var picture = document.getElementById("frame");
  var fill = document.getElementById("fill");
  var progress = document.getElementById("progress");
  var number = document.getElementById("number");
  var play = document.getElementById("play");
  var n = frames.length, shown = 0, loaded = 0, failed = 0, timer = null;
  // A clockwise table carries the object's front to the left from frame to
  // frame, so following the pointer to the right means going back.
  var sense = clockwise ? -1 : 1;
  function show(i) {
    shown = ((i % n) + n) % n;
    picture.src = frames[shown];
    number.textContent = "Frame " + (shown + 1) + " / " + n;
    spin.setAttribute("data-frame", String(shown + 1));
  }
  function settled() {
    fill.style.width = (100 * (loaded + failed) / n) + "%";
    spin.setAttribute("data-loaded", String(loaded));
    spin.setAttribute("data-failed", String(failed));
    if (loaded + failed === n) progress.style.display = "none";
  }
  var store = [];
  frames.forEach(function (name) {
    var img = new Image();
    img.onload = function () { loaded++; settled(); };
    img.onerror = function () { failed++; settled(); };
    img.src = name;
    store.push(img);
  });
  show(0);

  var dragX = null, dragFrame = 0;
  view.addEventListener("pointerdown", function (e) {
    stop();
    dragX = e.clientX;
    dragFrame = shown;
    view.classList.add("dragging");
    if (view.setPointerCapture) view.setPointerCapture(e.pointerId);
    e.preventDefault();
  });
  view.addEventListener("pointermove", function (e) {
    if (dragX === null) return;
    var perFrame = view.clientWidth / n;
    var steps = Math.round((e.clientX - dragX) / perFrame);
    show(dragFrame + sense * steps);
  });
  function endDrag() { dragX = null; view.classList.remove("dragging"); }
  view.addEventListener("pointerup", endDrag);
  view.addEventListener("pointercancel", endDrag);
  view.addEventListener("dragstart", function (e) { e.preventDefault(); });

  document.addEventListener("keydown", function (e) {
    if (e.key === "ArrowRight") { stop(); show(shown + sense); e.preventDefault(); }
    else if (e.key === "ArrowLeft") { stop(); show(shown - sense); e.preventDefault(); }
    else if (e.key === " " && e.target === document.body) { toggle(); e.preventDefault(); }
  });
  function stop() {
    if (timer !== null) { clearInterval(timer); timer = null; play.textContent = "Play"; }
  }
  function toggle() {
    if (timer !== null) { stop(); return; }
    timer = setInterval(function () { show(shown + 1); }, frameMs);
    play.textContent = "Pause";
  }
  play.addEventListener("click", toggle);
})();
)JS";

}  // namespace

std::string SpinViewerPage(const SpinViewerInfo& info) {
    std::string list = "[";
    for (std::size_t i = 0; i < info.frames.size(); ++i)
        list += (i ? "," : "") + scriptString(info.frames[i]);
    list += "]";
    const std::string title = htmlText(info.title);
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n";
    page += "<title>" + title + " \xe2\x80\x93 360\xc2\xb0</title>\n";
    page += kStyle;
    page +=
        "</head>\n<body>\n<div id=\"spin\" data-frame=\"1\" data-loaded=\"0\" data-failed=\"0\" ";
    page += "data-frames=\"" + std::to_string(info.frames.size()) + "\">\n";
    // The aspect ratio reserves the view's height before the first image arrives, and keeps the
    // shape when the style's max-width narrows it on a small screen.
    page += "<div id=\"view\" style=\"width:" + std::to_string(info.width) +
            "px;aspect-ratio:" + std::to_string(info.width) + "/" + std::to_string(info.height) +
            "\"><img id=\"frame\" alt=\"" + title + "\" draggable=\"false\">";
    page += "<div id=\"progress\"><div id=\"fill\"></div></div></div>\n";
    page += "<div id=\"controls\"><button id=\"play\" type=\"button\">Play</button>";
    page +=
        "<span id=\"number\"></span><span>Drag, or use \xe2\x86\x90 \xe2\x86\x92</span></div>\n";
    // The script element follows the markup because the script looks its elements up as soon as it
    // runs. The three variables must come before kScript for the same reason.
    page += "</div>\n<script>\nvar frames = " + list + ";\n";
    page += std::string("var clockwise = ") + (info.clockwise ? "true" : "false") + ";\n";
    page += "var frameMs = " + std::to_string(info.frameMs) + ";\n";
    page += kScript;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace korva::imaging
