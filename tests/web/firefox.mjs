// A smoke run of every game with a state in Debian's Firefox ESR, in a real window (run
// it under a display: tests/web/run.sh starts Xvfb), driven through
// WebDriver BiDi by puppeteer-core: each game starts, draws (its canvas is
// not black), a key starts a round, Escape pauses it and goes on again.
// The game's state is read from its page (Module._game_state).
//   node firefox.mjs SITE OUTDIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {readGames} from './games.mjs';
import {TITLE_FRAMES, screenshotBrightness, waitFrames, withSite} from './lib.mjs';

const [site, outdir] = process.argv.slice(2);
if (!site || !outdir) {
  console.error('usage: node firefox.mjs SITE OUTDIR');
  process.exit(2);
}
const firefox = process.env.FIREFOX || '/usr/bin/firefox-esr';
if (!fs.existsSync(firefox)) {
  console.error(`firefox smoke: no Firefox at ${firefox} (Debian: apt-get install firefox-esr)`);
  process.exit(2);
}
fs.mkdirSync(outdir, {recursive: true});

const TITLE = 0, PLAYING = 1, PAUSED = 2;

async function state(page) {
  return page.evaluate(() => Module.HEAP32[Module._game_state >> 2]);
}

async function waitState(page, want, what) {
  try {
    await page.waitForFunction((w) => Module.HEAP32[Module._game_state >> 2] === w,
                               {timeout: 30000}, want);
  } catch {
    throw new Error(`${what}: the state is ${await state(page)}, not ${want}`);
  }
}

// The mean brightness of the window's picture, 0..255.
async function brightness(page) {
  return screenshotBrightness(page, await page.screenshot({encoding: 'base64'}));
}

let failures = 0;
await withSite(site, async (base) => {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefox,
    headless: false,
    defaultViewport: {width: 960, height: 540},
    protocolTimeout: 120000,
    extraPrefsFirefox: {'media.autoplay.default': 0},
  });
  try {
    for (const {name: game} of readGames(path.join(site, '..', 'games.txt')).filter((g) => g.state)) {
      try {
        const page = await browser.newPage();
        await page.goto(`${base}${game}.html`);
        await page.waitForFunction(() => window.Module && (Module.halvokStarted ||
                                                           Module.halvokFailed),
                                   {timeout: 90000});
        assert.equal(await page.evaluate(() => Module.halvokFailed), undefined,
                     'the game started');
        assert.equal(await state(page), TITLE);
        // Past the title's start delay; the title looked at until it shows,
        // within a bound.
        await waitFrames(page, TITLE_FRAMES);
        let light = 0;
        for (const end = Date.now() + 30000; ;) {
          light = await brightness(page);
          if (light > 12 || Date.now() > end) break;
          await waitFrames(page, 6);
        }
        assert.ok(light > 12, `the title is drawn (mean brightness ${light.toFixed(1)})`);
        await page.keyboard.press('Enter');
        await waitState(page, PLAYING, 'Enter starts');
        await page.keyboard.down('ArrowRight');
        await waitFrames(page, 36);
        await page.keyboard.up('ArrowRight');
        await page.screenshot({path: path.join(outdir, `${game}_firefox.png`)});
        await page.keyboard.press('Escape');
        await waitState(page, PAUSED, 'Escape pauses');
        await page.keyboard.press('Escape');
        await waitState(page, PLAYING, 'Escape goes on');
        await page.close();
        console.log(`  ok    ${game}: starts, draws, plays and pauses in Firefox`);
      } catch (e) {
        failures++;
        console.log(`  FAIL  ${game}: ${e.message}`);
      }
    }
  } finally {
    await browser.close();
  }
});

if (failures > 0) {
  console.log(`firefox smoke: ${failures} checks failed`);
  process.exit(1);
}
console.log('firefox smoke: every check held');
