// The README's pictures of the viewer: the simulated studio's turn (KORVA_SPINS/Vase)
// on a phone (390 × 844, device pixel ratio 3, pictured at CSS size) and on a
// 1366 × 768 laptop, loaded, as KORVA_SHOTS/spin-viewer-phone.png and
// spin-viewer-laptop.png.
import path from "node:path";
import {serve} from "./server.mjs";
import {launch} from "./browser.mjs";

const spins = process.env.KORVA_SPINS, shots = process.env.KORVA_SHOTS;
const server = await serve({"/": spins});
const browser = await launch();
const devices = {
  phone: {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  laptop: {viewport: {width: 1366, height: 768}, deviceScaleFactor: 1},
};
for (const [name, device] of Object.entries(devices)) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  await page.goto(server.url + "/Vase/index.html?autoplay=0&frame=4");
  await page.waitForFunction(() => document.getElementById("spin").dataset.ready === "full");
  await page.waitForTimeout(300);
  const file = path.join(shots, `spin-viewer-${name}.png`);
  await page.screenshot({path: file, scale: "css"});
  console.log(file);
  await context.close();
}
await browser.close();
await server.close();
