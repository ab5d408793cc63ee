// Debian's chromium (or the one named by KORVA_CHROMIUM, or found on PATH),
// started headless by playwright-core with the flags this machine's closed
// network needs.
import fs from "node:fs";
import path from "node:path";
import {chromium} from "playwright-core";

export function findChromium() {
  if (process.env.KORVA_CHROMIUM) return process.env.KORVA_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":"))
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
    }
  return null;
}

export function launch() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
}
