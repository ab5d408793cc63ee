/*
 * Turns one SpinViewerInfo into the text of three web files and returns each as a string; nothing
 * is written to disk here. The viewer page and the stand-alone script share one build: the
 * compacted viewer script, then a call in parentheses whose argument is the object literal that
 * describes the export. The embed page carries neither; it refers to both by address, through the
 * folder named after the title. Text from the caller is escaped for the place it lands in: script
 * string, HTML or address.
 */
#include "imaging/spin_viewer.h"

#include <cstdio>

#include "imaging/spin_viewer_script.h"

namespace korva::imaging {

namespace {

// Text safe inside a script string and inside HTML: everything that could end
// either is written as a \u escape.
std::string scriptString(const std::string& s) {
    std::string out = "\"";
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

// Fits element text and double-quoted attributes; the apostrophe stays as it is, so do not use the
// result inside single quotes.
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

// A name as part of an address: all but letters, digits and "-._~" escaped.
std::string addressPart(const std::string& s) {
    std::string out;
    // Unsigned, so that a UTF-8 byte prints as two hex digits: é (C3 A9) becomes %C3%A9, and each
    // escape with its end mark fills the four bytes of buf.
    for (const unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string description(const SpinViewerInfo& info, bool page) {
    const int n = static_cast<int>(info.frames.size());
    // Falls back to one row when the frames do not divide evenly: 72 frames in 3 rows give perRow
    // 24, while 70 in 3 give one row of 70. The result is at least 1, so the division below is
    // defined.
    const int rows = info.rows > 1 && n % info.rows == 0 ? info.rows : 1;
    std::string d = "{\"title\":" + scriptString(info.title) + ",\"frames\":[";
    for (std::size_t i = 0; i < info.frames.size(); ++i)
        d += (i ? "," : "") + scriptString(info.frames[i]);
    d += "],\"rows\":" + std::to_string(rows) + ",\"perRow\":" + std::to_string(n / rows);
    d += ",\"width\":" + std::to_string(info.width) + ",\"height\":" + std::to_string(info.height);
    d += std::string(",\"clockwise\":") + (info.clockwise ? "true" : "false");
    d += ",\"frameMs\":" + std::to_string(info.frameMs) + ",\"sets\":[";
    // Each entry can end in a comma because the full-size set follows, which also keeps the list
    // running from smallest to largest.
    for (const SpinFrameSet& s : info.smaller)
        d += "{\"dir\":" + scriptString(s.folder) + ",\"width\":" + std::to_string(s.width) +
             ",\"height\":" + std::to_string(s.height) + "},";
    d += "{\"dir\":\"\",\"width\":" + std::to_string(info.width) +
         ",\"height\":" + std::to_string(info.height) + "}]";
    d += ",\"sheet\":";
    if (info.sheet.empty() || info.sheetColumns <= 0)
        d += "null";
    else
        d += "{\"file\":" + scriptString(info.sheet) +
             ",\"columns\":" + std::to_string(info.sheetColumns) +
             ",\"width\":" + std::to_string(info.cellWidth) +
             ",\"height\":" + std::to_string(info.cellHeight) + "}";
    d += ",\"poster\":" + (info.poster.empty() ? std::string("null") : scriptString(info.poster));
    d += std::string(",\"page\":") + (page ? "true" : "false") + "}";
    return d;
}

// Already escaped, so callers insert it as it stands; a second pass would show the entities. The
// dash and the degree sign are UTF-8 bytes, which the pages' charset line covers.
std::string heading(const SpinViewerInfo& info) {
    return htmlText(info.title) + " \xe2\x80\x93 360\xc2\xb0";
}

}  // namespace

// Works line by line and knows nothing of string literals: inside a multi-line one, indentation,
// blank lines and lines starting with "//" would go too. A comment after code on the same line
// stays.
std::string CompactScript(std::string_view script) {
    std::string out;
    out.reserve(script.size());
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the last line would be read for ever.
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        if (line.substr(0, 2) == "//") continue;
        out += line;
        out += '\n';
    }
    return out;
}

// Compacted once, on the first call. The text has to end in a callable expression without a
// semicolon, since callers append the argument list directly.
std::string SpinViewerCode() {
    static const std::string code = CompactScript(kSpinViewerScript);
    return code;
}

std::string SpinViewerPage(const SpinViewerInfo& info) {
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n";
    page += "<title>" + heading(info) + "</title>\n";
    // No icon: the browser would ask the server's root for one.
    page += "<link rel=\"icon\" href=\"data:,\">\n";
    page += "<style>html,body{margin:0;background:#f2f2f2}</style>\n";
    page +=
        "</head>\n<body>\n<div id=\"spin\" data-frame=\"1\" data-loaded=\"0\" data-failed=\"0\" ";
    page += "data-frames=\"" + std::to_string(info.frames.size()) + "\"></div>\n";
    // Placed after the div because an inline script runs as soon as it is parsed, when elements
    // below it do not exist yet.
    page += "<script>\n" + SpinViewerCode() + "(" + description(info, true) + ");\n</script>\n";
    page += "</body>\n</html>\n";
    return page;
}

std::string SpinViewerScript(const SpinViewerInfo& info) {
    return SpinViewerCode() + "(" + description(info, false) + ");\n";
}

std::string SpinEmbedPage(const SpinViewerInfo& info) {
    // The title doubles as the folder's name, so "Red Mug" is addressed as Red%20Mug.
    const std::string folder = htmlText(addressPart(info.title));
    const int w = info.width, h = info.height;
    const std::string ratio = std::to_string(w) + "/" + std::to_string(h);
    std::string iframe = "<iframe src=\"" + folder + "/index.html\" title=\"" + heading(info) +
                         "\" style=\"border:0;width:100%;max-width:" + std::to_string(w) +
                         "px;aspect-ratio:" + ratio +
                         "\" allow=\"fullscreen\" allowfullscreen loading=\"lazy\"></iframe>";
    std::string script = "<script src=\"" + folder +
                         "/spin-viewer.js\" data-autoplay=\"1\" data-speed=\"" +
                         std::to_string(info.frameMs) + "\" data-zoom=\"4\" async></script>";
    // The snippet is HTML already, and this escapes it once more so that the reader sees its
    // source: &amp; in the snippet is written &amp;amp; here.
    auto shown = [](const std::string& code) { return htmlText(code); };
    // Turns src="Mug/index.html" into src="index.html" for the live copy. The opening quote is
    // part of the search, so a match can only start right after a quote, and each replacement
    // shortens the text, so the loop ends.
    auto local = [&](std::string code) {
        // The working copy on this page lies inside the folder itself.
        const std::string prefix = "\"" + folder + "/";
        for (std::size_t at; (at = code.find(prefix)) != std::string::npos;)
            code.replace(at, prefix.size(), "\"");
        return code;
    };
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n";
    page += "<title>" + heading(info) + ": on a page</title>\n";
    page +=
        "<style>body{font:15px/1.5 system-ui,sans-serif;color:#222;max-width:62em;margin:0 "
        "auto;padding:1em}pre{background:#f2f2f2;padding:.8em;overflow:auto;white-space:pre-wrap;"
        "word-break:break-all}code{font-size:13px}</style>\n";
    page += "</head>\n<body>\n<h1>" + heading(info) + " on a page</h1>\n";
    page += "<p>Publish the folder <code>" + htmlText(info.title) +
            "</code> on the web server as it is, then put one of the two forms below into the "
            "shop's page. The addresses assume the page lies beside the folder; where it does "
            "not, write the folder's address instead of <code>" +
            folder + "/</code>.</p>\n";
    page += "<h2>In an iframe</h2>\n<pre><code>" + shown(iframe) + "</code></pre>\n";
    page +=
        "<p>Settings go into the address: <code>index.html?autoplay=0&amp;frame=9</code>.</p>\n";
    page += local(iframe) + "\n";
    page += "<h2>With one script</h2>\n<pre><code>" + shown(script) + "</code></pre>\n";
    page +=
        "<p>The viewer appears where the script stands. Settings: <code>data-autoplay</code> "
        "(1: one turn once the frames are in, 0: none), <code>data-frame</code> and "
        "<code>data-row</code> (shown first, from 1), <code>data-speed</code> (milliseconds a "
        "frame), <code>data-zoom</code> (largest zoom, 1 for none).</p>\n";
    page += local(script) + "\n";
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace korva::imaging
