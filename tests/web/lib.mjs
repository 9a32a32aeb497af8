// What the browser tests share: Debian's Chromium, headless, driven by
// playwright-core, and the site folder served on 127.0.0.1.
import fs from 'node:fs';
import {chromium} from 'playwright-core';
import {startServer} from './serve.mjs';

// Chromium's own software WebGL (SwiftShader) must be allowed explicitly
// in headless mode; the autoplay policy stays the browser's default, so
// that the games' sound starts on a gesture as it does for a player.
export const CHROMIUM_ARGS = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader',
                              '--ignore-gpu-blocklist'];

export function chromiumPath() {
  const path = process.env.CHROMIUM || '/usr/bin/chromium';
  if (!fs.existsSync(path)) {
    throw new Error(`no Chromium at ${path} (Debian: apt-get install chromium; or set CHROMIUM)`);
  }
  return path;
}

export async function launch() {
  return chromium.launch({executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS});
}

// The site served for the length of `body(base)`; base ends with '/'.
export async function withSite(folder, body) {
  if (!fs.existsSync(`${folder}/index.html`)) {
    throw new Error(`no site at ${folder} (cmake --preset web && cmake --build --preset web)`);
  }
  const server = await startServer(folder);
  try {
    return await body(`http://127.0.0.1:${server.address().port}/`);
  } finally {
    server.close();
  }
}

// A capture script's run as its header gives it: "# NAME_capture --seed N
// --steps N [--size WxH] ...". Only these three options are taken.
export function scriptRun(program, text) {
  const header = text.split('\n').find((l) => l.startsWith(`# ${program} `));
  if (!header) return null;
  const seed = /--seed (\d+)/.exec(header);
  const steps = /--steps (\d+)/.exec(header);
  const size = /--size (\d+x\d+)/.exec(header);
  if (!seed || !steps) return null;
  const args = ['--seed', seed[1], '--steps', steps[1]];
  if (size) args.push('--size', size[1]);
  return args;
}

// The mean brightness, 0..255, of a screenshot (a PNG in base64), decoded
// by the page itself (Playwright's and Puppeteer's pages alike).
export async function screenshotBrightness(page, base64) {
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let sum = 0;
    for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];
    return sum / (d.length / 4) / 3;
  }, base64);
}

// Game time, which follows the page's frames rather than the clock: a game
// steps once an animation frame at 60 Hz (every other frame at 120 Hz) and
// a busy machine draws fewer frames a second. Waits until the page has
// drawn `frames` more animation frames and, on a game's page
// (Module._web_steps_run), its game has run as many more fixed steps.
// Playwright's and Puppeteer's pages alike; bounded by `timeoutMs` of the
// clock, which only a page that has stopped drawing reaches.
export async function waitFrames(page, frames, timeoutMs = 60000) {
  const done = await page.evaluate(([n, bound]) => new Promise((resolve) => {
    const steps = () => (window.Module && typeof Module._web_steps_run === 'function'
                             ? Module._web_steps_run() : null);
    const first = steps();
    let seen = 0;
    const timer = setTimeout(() => resolve(false), bound);
    const tick = () => {
      seen++;
      const s = steps();
      if (seen >= n && (first === null || s === null || s - first >= n)) {
        clearTimeout(timer);
        resolve(true);
      } else {
        requestAnimationFrame(tick);
      }
    };
    requestAnimationFrame(tick);
  }), [frames, timeoutMs]);
  if (!done) throw new Error(`the page drew no ${frames} frames within ${timeoutMs / 1000} s`);
}

// Frames past a title's start delay (TITLE_START_DELAY in shell/kit/game_kit.h,
// 0.3 s: 18 steps), with a margin, before a start press counts.
export const TITLE_FRAMES = 30;

// Frames a pad's button is held or let go: the page reads the pads once a
// frame, so a press must span a few of them to be seen.
export const PAD_FRAMES = 4;

// A test program's named checks: each runs, is reported "ok" or "FAIL" with
// its reason, and a failure does not stop the ones after it. `finish(what)`
// sums up and ends the program with exit code 1 when any check failed.
export function checks() {
  let failures = 0;
  return {
    async check(name, body) {
      try {
        await body();
        console.log(`  ok    ${name}`);
      } catch (e) {
        failures++;
        console.log(`  FAIL  ${name}: ${e.message}`);
      }
    },
    finish(what) {
      if (failures > 0) {
        console.log(`${what}: ${failures} checks failed`);
        process.exit(1);
      }
      console.log(`${what}: every check held`);
    },
  };
}
