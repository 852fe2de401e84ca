// The page in headless Chromium (software WebGL 2): the shot against the desktop's frame, the
// running show with sound, keys and frame rate, and the user's own modules. Every check needs the
// page to have run in the browser: a browser that does not start or a page that does not draw
// fails the test.
//   node web/test/page_test.js --site DIR --frame LINUX_FRAME_3.png --module GOOD --title TITLE
//        [--screenshot OUT.png]
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const { serve } = require("../serve.js");

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
for (const needed of ["site", "frame", "module", "title"])
  if (!args[needed]) throw new Error(`--${needed} is missing`);
const driver = process.env.VANTREL_PAGE_DRIVER || "playwright-core";
const { chromium } = require(driver);

const browserArgs = ["--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader",
                     "--autoplay-policy=no-user-gesture-required"];

// Brightness PSNR of two PNG images of the same size, computed in the page (which decodes PNG).
async function brightnessPsnr(page, pngA, pngB) {
  return page.evaluate(async ([a, b]) => {
    async function luma(base64) {
      const blob = await (await fetch("data:image/png;base64," + base64)).blob();
      const bitmap = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d");
      context.drawImage(bitmap, 0, 0);
      const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const y = new Float64Array(bitmap.width * bitmap.height);
      for (let i = 0; i < y.length; ++i)
        y[i] = 0.299 * rgba[4 * i] + 0.587 * rgba[4 * i + 1] + 0.114 * rgba[4 * i + 2];
      return { width: bitmap.width, height: bitmap.height, y };
    }
    const [p, q] = [await luma(a), await luma(b)];
    if (p.width !== q.width || p.height !== q.height)
      return { error: `sizes differ: ${p.width}x${p.height} and ${q.width}x${q.height}` };
    let sum = 0;
    for (let i = 0; i < p.y.length; ++i) sum += (p.y[i] - q.y[i]) ** 2;
    const mse = sum / p.y.length;
    return { psnr: mse === 0 ? Infinity : 10 * Math.log10((255 * 255) / mse) };
  }, [pngA.toString("base64"), pngB.toString("base64")]);
}

async function openPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("page error: " + e.message));
  await page.goto(url);
  return { page, log };
}

const vantrel = (page) => page.evaluate(() => Object.assign({}, window.vantrel));

async function shotMatchesTheDesktopFrame(browser, base) {
  const { page, log } = await openPage(browser, base + "?shot=3");
  await page.waitForFunction(() => document.title === "shot ready", null, { timeout: 300000 })
    .catch((e) => { throw new Error(`no shot: ${e.message}\n${log.join("\n")}`); });
  const size = await page.evaluate(() => {
    const c = document.querySelector("canvas");
    return [c.width, c.height];
  });
  assert.deepStrictEqual(size, [1024, 768], "the shot's canvas is 1024 x 768");
  const shot = await page.locator("canvas").first().screenshot();
  const result = await brightnessPsnr(page, shot, fs.readFileSync(args.frame));
  assert.ok(!result.error, result.error);
  console.log(`shot 3 against the desktop frame: brightness PSNR ${result.psnr.toFixed(2)} dB`);
  assert.ok(result.psnr >= 30, `PSNR ${result.psnr} dB is below 30 dB`);
  await page.close();
}

async function runningShowPlaysAndTakesKeys(browser, base) {
  const { page, log } = await openPage(browser, base);
  // Before the click: the card, the playlist published, nothing playing.
  await page.waitForFunction(() => window.vantrel.songs > 0, null, { timeout: 120000 })
    .catch((e) => { throw new Error(`the page did not start: ${e.message}\n${log.join("\n")}`); });
  assert.ok(await page.getByText("click to start").isVisible(), "the card shows before a click");
  let v = await vantrel(page);
  assert.strictEqual(v.songs, 10, "the built-in playlist has ten songs");
  assert.ok(v.title.length > 0, "the first song's title is published");
  assert.strictEqual(v.audioTime, 0, "no sound before the click");

  await page.mouse.click(512, 384);
  assert.ok(!(await page.getByText("click to start").isVisible()), "the click hides the card");
  // The black pause, then the sound: its clock runs with the wall clock.
  await page.waitForFunction(() => window.vantrel.audioTime > 0.2, null, { timeout: 30000 });
  const first = await vantrel(page);
  const wallStart = Date.now();
  await page.waitForTimeout(5000);
  const second = await vantrel(page);
  const wall = (Date.now() - wallStart) / 1000;
  const heard = second.audioTime - first.audioTime;
  console.log(`sound: ${heard.toFixed(2)} s in ${wall.toFixed(2)} s; ` +
              `${second.fps.toFixed(1)} frames per second at ${second.samples} samples per pixel`);
  assert.ok(heard > 0.75 * wall && heard < 1.25 * wall,
            `the sound advanced ${heard} s in ${wall} s of wall clock`);
  assert.ok(second.fps > 0, "the frame rate is reported");
  assert.ok([1, 2, 4].includes(second.samples), `samples per pixel ${second.samples}`);
  assert.strictEqual(second.song, 0, "the first song plays");

  await page.keyboard.press("ArrowRight");
  await page.waitForFunction(() => window.vantrel.song === 1, null, { timeout: 10000 })
    .catch(() => { throw new Error("Right did not change the song"); });
  const switched = await vantrel(page);
  assert.notStrictEqual(switched.title, v.title, "the next song has its own title");
  if (args.screenshot) {
    await page.waitForTimeout(1500);
    await page.screenshot({ path: args.screenshot });
  }
  await page.close();
}

async function ownModulesBecomeThePlaylist(browser, base) {
  const { page, log } = await openPage(browser, base);
  await page.waitForFunction(() => window.vantrel.songs > 0, null, { timeout: 120000 });
  const bad = { name: "not-a-module.xm", mimeType: "application/octet-stream",
                buffer: Buffer.from("these bytes are no module at all".repeat(40)) };
  const good = { name: path.basename(args.module), mimeType: "application/octet-stream",
                 buffer: fs.readFileSync(args.module) };
  await page.locator("input[type=file]").first().setInputFiles([good, bad]);
  await page.waitForFunction(() => window.vantrel.songs === 1, null, { timeout: 20000 })
    .catch(async () => {
      throw new Error(`the files did not become the playlist: ${JSON.stringify(await vantrel(page))}`);
    });
  const v = await vantrel(page);
  assert.strictEqual(v.title, args.title, "the module's own title");
  const shown = await page.locator("#messages").innerText();
  assert.ok(/not-a-module\.xm.*left out/.test(shown),
            `the bad file is named on the page: ${shown}\n${log.join("\n")}`);
  assert.ok(log.some((line) => /not-a-module\.xm.*left out/.test(line)),
            "and in the console");
  // The show then starts with the user's song.
  await page.mouse.click(512, 384);
  await page.waitForFunction(() => window.vantrel.audioTime > 0.2, null, { timeout: 30000 });
  assert.strictEqual((await vantrel(page)).title, args.title);
  await page.close();
}

// A browser window of another shape: the canvas takes its size and the picture keeps 4:3 in the
// middle, black bars at the sides.
async function pictureKeepsItsShapeWithBlackBars(browser, base) {
  const { page } = await openPage(browser, base);
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.waitForFunction(() => window.vantrel.songs > 0, null, { timeout: 120000 });
  await page.mouse.click(640, 360);
  await page.waitForFunction(() => window.vantrel.audioTime > 0.5, null, { timeout: 30000 });
  const size = await page.evaluate(() => {
    const c = document.querySelector("canvas");
    return [c.width, c.height];
  });
  assert.deepStrictEqual(size, [1280, 720], "the canvas has the window's pixels");
  const png = (await page.locator("canvas").first().screenshot()).toString("base64");
  // The picture is 960 x 720 from x = 160: mean brightness of the bars and of the picture.
  const [bars, picture] = await page.evaluate(async (base64) => {
    const blob = await (await fetch("data:image/png;base64," + base64)).blob();
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const mean = (x, w) => {
      const d = context.getImageData(x, 0, w, bitmap.height).data;
      let sum = 0;
      for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];
      return sum / (d.length / 4) / 3;
    };
    return [Math.max(mean(0, 156), mean(1124, 156)), mean(164, 952)];
  }, png);
  assert.strictEqual(bars, 0, "the bars are black");
  assert.ok(picture > 20, `the picture shows between them (mean brightness ${picture})`);
  await page.close();
}

async function main() {
  const server = await new Promise((resolve) => serve(args.site, 0, (s, port) => resolve([s, port])));
  const base = `http://127.0.0.1:${server[1]}/`;
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                          args: browserArgs });
  let failed = 0;
  for (const test of [shotMatchesTheDesktopFrame, runningShowPlaysAndTakesKeys,
                      ownModulesBecomeThePlaylist, pictureKeepsItsShapeWithBlackBars]) {
    const start = Date.now();
    try {
      await test(browser, base);
      console.log(`ok   ${test.name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${test.name}: ${error.message}`);
    }
  }
  await browser.close();
  server[0].close();
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.log(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
