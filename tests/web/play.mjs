// Every game of the build (its games.txt, cmake/halvok_game.cmake) played
// in headless Chromium as a player would: the title, a start with Enter,
// with a tap and with a pad's A, steering, dash or boost, a pause with
// Escape, with the pad's START and by hiding the page or leaving the
// window, going on again; a lost WebGL context given back (the round waits, paused); the sound
// running after the first gesture and not silent; and two bad
// environments: no WebGL 2 (the page says why) and no Web Audio (the game
// runs silent). The game's state is read from its page
// (Module._halvok_game_state(), halvok_add_game's STATE); a game without
// one (the test card) has the checks that need no state: its size, the
// page's drawing buffer, a key's sound, a lost context and both bad
// environments. Screenshots go to OUTDIR; the figures (sizes, start-up,
// frame rate) are printed.
//   node play.mjs SITE OUTDIR [GAMES]   (GAMES default SITE/../games.txt)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {readGames} from './games.mjs';
import {PAD_FRAMES, TITLE_FRAMES, checks, launch, screenshotBrightness, waitFrames, withSite}
    from './lib.mjs';

const [site, outdir, gamesFile] = process.argv.slice(2);
if (!site || !outdir) {
  console.error('usage: node play.mjs SITE OUTDIR [GAMES]');
  process.exit(2);
}
fs.mkdirSync(outdir, {recursive: true});

// Every game with a state numbers it alike: 0 the title, 1 a round, 2 paused.
const TITLE = 0, PLAYING = 1, PAUSED = 2;
const GAMES = readGames(gamesFile || path.join(site, '..', 'games.txt'));
const SIZE_LIMIT = 400 * 1024;

// A pad the page sees through navigator.getGamepads(), in the standard
// layout, moved by the test (window.testPad).
const FAKE_PAD = `
  (() => {
    const pad = {id: 'test pad', index: 0, connected: false, mapping: 'standard', timestamp: 0,
                 axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
    window.testPad = pad;
    navigator.getGamepads = () => [pad.connected ? pad : null, null, null, null];
  })();`;

async function state(page) {
  return page.evaluate(() => Module._halvok_game_state());
}

async function waitState(page, want, what) {
  try {
    await page.waitForFunction((w) => Module._halvok_game_state() === w, want,
                               {timeout: 20000});
  } catch {
    throw new Error(`${what}: the state is ${await state(page)}, not ${want}`);
  }
}

async function started(page) {
  await page.waitForFunction(() => window.Module && (Module.halvokStarted || Module.halvokFailed),
                             null, {timeout: 60000});
  const failed = await page.evaluate(() => Module.halvokFailed);
  assert.equal(failed, undefined, `the game failed to start: ${failed}`);
  // The first frame: the one after start-up, since navigation began.
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(performance.now()))));
}

async function shot(page, name) {
  await page.screenshot({path: path.join(outdir, `${name}.png`)});
}

// The mean brightness of the page's pixels, 0..255.
async function brightness(page) {
  return screenshotBrightness(page, (await page.screenshot()).toString('base64'));
}

async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible',
                                                        configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function padButton(page, index, pressed) {
  await page.evaluate(([i, p]) => {
    testPad.buttons[i] = {pressed: p, touched: p, value: p ? 1 : 0};
    testPad.timestamp++;
  }, [index, pressed]);
}

// Held and let go for a few frames each: the page reads the pad once a frame.
async function padPress(page, index) {
  await padButton(page, index, true);
  await waitFrames(page, PAD_FRAMES);
  await padButton(page, index, false);
  await waitFrames(page, PAD_FRAMES);
}

async function frameRate(page) {
  return page.evaluate(() => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const tick = (now) => {
      frames++;
      if (now - start < 2000) requestAnimationFrame(tick);
      else resolve(frames / ((now - start) / 1000));
    };
    requestAnimationFrame(tick);
  }));
}

const figures = [];
const silentFps = {};
const {check, finish} = checks();

await withSite(site, async (base) => {
  const browser = await launch();
  try {
    for (const {name: game, state: hasState} of GAMES) {
      // The program's files carry their contents' hashes in their names.
      const named = (ext) => fs.readdirSync(site).find(
          (f) => new RegExp(`^${game}\\.[0-9a-f]{12}\\.${ext}$`).test(f));
      const bytes = fs.statSync(path.join(site, named('wasm'))).size +
                    fs.statSync(path.join(site, named('js'))).size;
      await check(`${game}: .wasm and .js at most 400 KB`, async () => {
        assert.ok(bytes <= SIZE_LIMIT, `${bytes} bytes`);
      });

      // Keys, the page out of sight, a lost context, the sound; on a HiDPI
      // screen (two device pixels to a CSS pixel).
      await check(`${game}: ${hasState ? 'keys, pauses, ' : 'a key, '}a lost context and the sound`,
                  async () => {
        const context = await browser.newContext({viewport: {width: 960, height: 540},
                                                  deviceScaleFactor: 2});
        const page = await context.newPage();
        const errors = [];
        page.on('pageerror', (e) => errors.push(e.message));
        await page.goto(`${base}${game}.html`);
        const firstFrame = await started(page);
        const size = await page.evaluate(() => [canvas.width, canvas.height]);
        assert.deepEqual(size, [1920, 1080], 'the drawing buffer has the page\'s device pixels');
        // A resize (a phone turned, a window dragged) is followed.
        await page.setViewportSize({width: 500, height: 700});
        await page.waitForFunction(() => canvas.width === 1000 && canvas.height === 1400, null,
                                   {timeout: 10000});
        await shot(page, `${game}_portrait`);
        await page.setViewportSize({width: 960, height: 540});
        await page.waitForFunction(() => canvas.width === 1920 && canvas.height === 1080, null,
                                   {timeout: 10000});
        let fps = 0;
        if (!hasState) {
          // No round to play: a key, which sounds, and a while for the sound
          // (a second of it pulled).
          await waitFrames(page, TITLE_FRAMES);
          await page.keyboard.press('Enter');
          await page.waitForFunction(() => Module.halvokAudio && Module.halvokAudio.pulled > 22050,
                                     null, {timeout: 30000}).catch(() => {});
          await shot(page, `${game}_page`);
          fps = await frameRate(page);
        } else {
          assert.equal(await state(page), TITLE);
          await waitFrames(page, TITLE_FRAMES);
          await shot(page, `${game}_title`);
          await page.keyboard.press('Enter');
          await waitState(page, PLAYING, 'Enter starts');
          await page.keyboard.down('ArrowRight');
          await page.keyboard.down('ArrowUp');
          await waitFrames(page, 40);
          await page.keyboard.press('Space');
          await waitFrames(page, 18);
          await page.keyboard.up('ArrowUp');
          await page.keyboard.up('ArrowRight');
          await shot(page, `${game}_playing`);
          fps = await frameRate(page);
          await page.keyboard.press('Escape');
          await waitState(page, PAUSED, 'Escape pauses');
          await shot(page, `${game}_paused`);
          await page.keyboard.press('Escape');
          await waitState(page, PLAYING, 'Escape goes on');
          await setHidden(page, true);
          await waitState(page, PAUSED, 'a hidden page pauses');
          await setHidden(page, false);
          await waitFrames(page, 18);
          assert.equal(await state(page), PAUSED, 'showing the page again leaves the pause');
          await page.keyboard.press('Enter');
          await waitState(page, PLAYING, 'Enter goes on');
          await page.evaluate(() => window.dispatchEvent(new Event('blur')));
          await waitState(page, PAUSED, 'leaving the window pauses');
          await page.keyboard.press('Escape');
          await waitState(page, PLAYING, 'Escape goes on after a blur');
        }

        const audio = await page.evaluate(() => {
          const a = Module.halvokAudio;
          return a && {state: a.context.state, rate: a.context.sampleRate, pulled: a.pulled,
                       peak: a.peak};
        });
        assert.ok(audio, 'Web Audio opened');
        assert.equal(audio.state, 'running', 'the sound runs after the first key');
        assert.equal(audio.rate, 22050);
        assert.ok(audio.pulled > 22050, `${audio.pulled} samples pulled`);
        assert.ok(audio.peak > 0.01, `the sound is not silent (peak ${audio.peak})`);

        // The browser takes the context away and, once the game has run a
        // few frames without it, gives it back.
        await page.evaluate(() => {
          window.contextEvents = [];
          for (const e of ['webglcontextlost', 'webglcontextrestored']) {
            canvas.addEventListener(e, () => contextEvents.push(e));
          }
          window.loseContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
          loseContext.loseContext();
        });
        await page.waitForFunction(() => contextEvents.includes('webglcontextlost'), null,
                                   {timeout: 20000});
        await waitFrames(page, 12);
        await page.evaluate(() => loseContext.restoreContext());
        await page.waitForFunction(() => contextEvents.includes('webglcontextrestored'), null,
                                   {timeout: 20000});
        await waitFrames(page, 12);
        if (hasState) assert.equal(await state(page), PAUSED, 'the round waits, paused, for the player');
        // The picture again, within a bound.
        let light = 0;
        for (const end = Date.now() + 30000; ;) {
          light = await brightness(page);
          if (light > 12 || Date.now() > end) break;
          await waitFrames(page, 6);
        }
        assert.ok(light > 12, `the restored context draws (mean brightness ${light.toFixed(1)})`);
        await shot(page, `${game}_restored`);
        assert.deepEqual(errors, [], 'no page errors');
        figures.push(`${game}: ${(bytes / 1024).toFixed(0)} KB (.wasm + .js), first frame ` +
                     `${firstFrame.toFixed(0)} ms after navigation, ${fps.toFixed(1)} frames/s ` +
                     `at 1920 x 1080 device pixels`);
        await context.close();
      });

      // A phone: a tap starts, a held finger steers.
      if (hasState) await check(`${game}: a tap starts and a finger steers`, async () => {
        const context = await browser.newContext({viewport: {width: 800, height: 400},
                                                  hasTouch: true, isMobile: true,
                                                  deviceScaleFactor: 1});
        const page = await context.newPage();
        await page.goto(`${base}${game}.html`);
        await started(page);
        await waitFrames(page, TITLE_FRAMES);
        await page.touchscreen.tap(400, 200);
        await waitState(page, PLAYING, 'a tap starts');
        const cdp = await context.newCDPSession(page);
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart',
                                                   touchPoints: [{x: 700, y: 100}]});
        for (let i = 0; i < 10; i++) {
          await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove',
                                                     touchPoints: [{x: 700 - i * 5, y: 100}]});
          await waitFrames(page, 3);
        }
        await shot(page, `${game}_touch`);
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
        assert.equal(await state(page), PLAYING);
        await context.close();
      });

      // A pad: A starts, the stick steers, START pauses, B goes on, and
      // unplugged mid-round it leaves nothing held.
      if (hasState) await check(`${game}: a game pad starts, steers, pauses and goes on`, async () => {
        const context = await browser.newContext({viewport: {width: 640, height: 360}});
        await context.addInitScript(FAKE_PAD);
        const page = await context.newPage();
        await page.goto(`${base}${game}.html`);
        await started(page);
        await page.evaluate(() => { testPad.connected = true; });
        await waitFrames(page, TITLE_FRAMES);
        await padPress(page, 0);
        await waitState(page, PLAYING, 'A starts');
        await page.evaluate(() => { testPad.axes[0] = 1; testPad.axes[1] = -0.5; });
        await padButton(page, 7, true);
        await page.evaluate(() => { testPad.buttons[7].value = 1; });
        await waitFrames(page, 30);
        await shot(page, `${game}_pad`);
        await page.evaluate(() => {
          testPad.axes[0] = 0;
          testPad.axes[1] = 0;
          testPad.buttons[7] = {pressed: false, touched: false, value: 0};
        });
        await padPress(page, 9);
        await waitState(page, PAUSED, 'START pauses');
        await padPress(page, 1);
        await waitState(page, PLAYING, 'B goes on');
        await page.evaluate(() => { testPad.axes[0] = -1; });
        await waitFrames(page, 12);
        await page.evaluate(() => { testPad.connected = false; });
        await waitFrames(page, 18);
        assert.equal(await state(page), PLAYING, 'an unplugged pad leaves the round running');
        await context.close();
      });

      // No WebGL 2: the page says so instead of a blank canvas.
      await check(`${game}: without WebGL 2 the page says why`, async () => {
        const context = await browser.newContext({viewport: {width: 800, height: 450}});
        await context.addInitScript(() => {
          const get = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
            return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
          };
        });
        const page = await context.newPage();
        await page.goto(`${base}${game}.html`);
        await page.waitForFunction(() => window.Module && Module.halvokFailed, null,
                                   {timeout: 60000});
        const text = await page.evaluate(() => document.getElementById('message').innerText);
        assert.match(text, /WebGL 2/);
        assert.ok(await page.isVisible('#message'));
        await shot(page, `${game}_no_webgl2`);
        await context.close();
      });

      // No Web Audio: the game runs, silent.
      await check(`${game}: without Web Audio the game runs silent`, async () => {
        const context = await browser.newContext({viewport: {width: 1280, height: 720}});
        await context.addInitScript(() => {
          window.AudioContext = undefined;
          window.webkitAudioContext = undefined;
        });
        const page = await context.newPage();
        await page.goto(`${base}${game}.html`);
        await started(page);
        await waitFrames(page, TITLE_FRAMES);
        await page.keyboard.press('Enter');
        if (hasState) await waitState(page, PLAYING, 'Enter starts a silent game');
        assert.equal(await page.evaluate(() => Module.halvokAudio), undefined);
        silentFps[game] = await frameRate(page);
        await context.close();
      });
    }
  } finally {
    await browser.close();
  }
});

for (const f of figures) console.log(`  ${f}`);
for (const [game, fps] of Object.entries(silentFps)) {
  console.log(`  ${game}: ${fps.toFixed(1)} frames/s at 1280 x 720`);
}
finish('web play');
