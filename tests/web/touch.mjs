// Every game on a phone and at the browser's edges, in headless Chromium:
// two fingers (the first steers, a second dashes or boosts until it lifts,
// the steering finger lifted first leaves the other as neither), the pause
// control a touch player gets, fullscreen asked for after a touch tap, the
// desktop's F key and Tab, a lost WebGL context pausing the round and the
// page offering a reload when it stays lost, the drawing buffer clamped to
// what the browser gives, a pad of unknown layout playing, and the steps
// of each frame of a driven frame callback at 60, 120 and 144 Hz. Touches go
// through CDP (Input.dispatchTouchEvent); the game's state is read from its
// page (Module._game_state), what the fingers hold from
// Module._web_controls_flags. A phone screenshot of each game goes to
// OUTDIR.
//   node touch.mjs SITE OUTDIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {readGames} from './games.mjs';
import {PAD_FRAMES, TITLE_FRAMES, checks, launch, waitFrames, withSite} from './lib.mjs';

const [site, outdir] = process.argv.slice(2);
if (!site || !outdir) {
  console.error('usage: node touch.mjs SITE OUTDIR');
  process.exit(2);
}
fs.mkdirSync(outdir, {recursive: true});

const TITLE = 0, PLAYING = 1, PAUSED = 2;
// Every game of the build with a state to read (games.txt); the test card
// has none.
const GAMES = readGames(path.join(site, '..', 'games.txt')).filter((g) => g.state);
// A phone held sideways (390 x 844 CSS px upright).
const PHONE = {viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true,
               deviceScaleFactor: 3};

async function state(page) {
  return page.evaluate(() => Module.HEAP32[Module._game_state >> 2]);
}

async function waitState(page, want, what) {
  try {
    await page.waitForFunction((w) => Module.HEAP32[Module._game_state >> 2] === w, want,
                               {timeout: 20000});
  } catch {
    throw new Error(`${what}: the state is ${await state(page)}, not ${want}`);
  }
}

// bit 0 the action held, bit 1 the pointer down, from bit 8 the fingers.
async function held(page) {
  const f = await page.evaluate(() => Module._web_controls_flags());
  return {action: (f & 1) !== 0, pointer: (f & 2) !== 0, fingers: f >> 8};
}

// A few frames, so that the shell has run steps on what was sent.
async function frames(page, n = 6) {
  await waitFrames(page, n);
}

// When an element of the page's controls was first shown, by the page's
// clock (window.shownAt[id]), whatever the test was doing then.
const WATCH_SHOWN = `(() => {
  window.shownAt = {};
  new MutationObserver(() => {
    for (const id of ['halvok-lost', 'halvok-pad-hint']) {
      const e = document.getElementById(id);
      if (e && !e.hidden && !(id in shownAt)) shownAt[id] = performance.now();
    }
  }).observe(document, {subtree: true, childList: true, attributes: true,
                        attributeFilter: ['hidden']});
})();`;

// The game's page, started and (if asked) past the title's start delay,
// so that a first press starts a round.
async function open(browser, game, options, init, pastTitle = true) {
  const context = await browser.newContext(options);
  await context.addInitScript(WATCH_SHOWN);
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}${game}.html`);
  await page.waitForFunction(() => window.Module && (Module.halvokStarted || Module.halvokFailed),
                             null, {timeout: 60000});
  assert.equal(await page.evaluate(() => Module.halvokFailed), undefined, 'the game started');
  if (pastTitle) await waitFrames(page, TITLE_FRAMES);
  return {context, page, errors};
}

// Touch points as CDP takes them, each with its id: for a start or a move
// every finger down, for an end the fingers that lift (none: all).
function points(fingers) {
  return Object.entries(fingers).map(([id, [x, y]]) => ({x, y, id: Number(id)}));
}

async function touches(cdp, type, fingers) {
  await cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points(fingers)});
}

async function tap(cdp, x, y) {
  await touches(cdp, 'touchStart', {0: [x, y]});
  await touches(cdp, 'touchEnd', {});
}

async function visible(page, selector) {
  return page.evaluate((s) => {
    const e = document.querySelector(s);
    return !!e && !e.hidden && getComputedStyle(e).display !== 'none';
  }, selector);
}

async function brightness(page, x0, x1) {
  const png = await page.screenshot({scale: 'css', timeout: 60000});
  return page.evaluate(async ([b64, a, b]) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(a, 0, b - a, c.height).data;
    let sum = 0;
    for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];
    return sum / (d.length / 4) / 3;
  }, [png.toString('base64'), x0, x1]);
}

const {check, finish} = checks();

let base = '';
await withSite(site, async (url) => {
  base = url;
  const browser = await launch();
  try {
    for (const {name: game} of GAMES) {
      await check(`${game}: two fingers, the pause control and fullscreen on a phone`, async () => {
        const {context, page, errors} = await open(browser, game, PHONE);
        const cdp = await context.newCDPSession(page);
        // The title tells a touch player what the second finger does.
        assert.ok(await visible(page, '#halvok-touch-hint'), 'the touch hint shows on the title');
        const hint = await page.evaluate(() => document.body.dataset.touchHint);
        assert.ok(hint, 'the game names what a second finger does (TOUCH_HINT)');
        assert.equal(await page.textContent('#halvok-touch-hint'), hint);
        assert.equal(await visible(page, '#halvok-pause'), false, 'no pause control on the title');
        assert.equal(await page.evaluate(() => Module.halvokFullscreenRequests || 0), 0);
        await tap(cdp, 422, 195);
        await waitState(page, PLAYING, 'a tap starts');
        assert.ok(await page.evaluate(() => Module.halvokFullscreenRequests) >= 1,
                  'the tap asked for fullscreen');
        assert.equal(await visible(page, '#halvok-touch-hint'), false, 'the hint goes in a round');

        // The first finger steers; a second is the action while it is down.
        await touches(cdp, 'touchStart', {0: [300, 250]});
        await frames(page);
        assert.deepEqual(await held(page), {action: false, pointer: true, fingers: 1});
        await touches(cdp, 'touchStart', {0: [300, 250], 1: [700, 300]});
        await touches(cdp, 'touchMove', {0: [320, 240], 1: [700, 300]});
        await frames(page);
        assert.deepEqual(await held(page), {action: true, pointer: true, fingers: 2},
                         'the second finger dashes or boosts');
        await shot(page, game);
        await touches(cdp, 'touchEnd', {1: [700, 300]});
        await frames(page);
        assert.deepEqual(await held(page), {action: false, pointer: true, fingers: 1},
                         'the action ends as its finger lifts');
        // Steering finger lifted first: the other is neither.
        await touches(cdp, 'touchStart', {0: [320, 240], 2: [650, 200]});
        await frames(page);
        assert.equal((await held(page)).action, true);
        await touches(cdp, 'touchEnd', {0: [320, 240]});
        await frames(page);
        assert.deepEqual(await held(page), {action: false, pointer: false, fingers: 1},
                         'a finger left after the steering one lifted is neither');
        await touches(cdp, 'touchEnd', {});
        await frames(page);
        assert.equal(await state(page), PLAYING);

        // The pause control: shown for touch, 44 CSS px or more, clear of the
        // HUD's bar; its tap pauses and a tap on the game goes on.
        assert.ok(await visible(page, '#halvok-pause'), 'the pause control shows for touch');
        const box = await page.evaluate(() => {
          const r = document.getElementById('halvok-pause').getBoundingClientRect();
          return {x: r.left, y: r.top, w: r.width, h: r.height};
        });
        assert.ok(box.w >= 44 && box.h >= 44, `the control is ${box.w} x ${box.h} px`);
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.w <= 844 && box.y + box.h <= 390,
                  'inside the screen');
        // The canvas fills 693 x 390 in the middle; its HUD bar ends at y 68
        // of 720: the control sits beside the canvas or below that.
        const s = Math.min(844 / 1280, 390 / 720), left = (844 - 1280 * s) / 2;
        assert.ok(box.x >= left + 1280 * s || box.y >= 68 * s, `clear of the HUD: ${box.x}, ${box.y}`);
        await tap(cdp, box.x + box.w / 2, box.y + box.h / 2);
        await waitState(page, PAUSED, 'the pause control pauses');
        await tap(cdp, 422, 195);
        await waitState(page, PLAYING, 'a tap on the game goes on');

        // Keys in use again: the control goes.
        await page.keyboard.press('ArrowLeft');
        await frames(page);
        assert.equal(await visible(page, '#halvok-pause'), false, 'keys hide the pause control');

        // A lost context lets go of every finger.
        await touches(cdp, 'touchStart', {0: [300, 250], 1: [700, 300]});
        await frames(page);
        await page.evaluate(() => {
          window.loseContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
          loseContext.loseContext();
        });
        await waitState(page, PAUSED, 'a lost context pauses');
        assert.deepEqual(await held(page), {action: false, pointer: false, fingers: 0},
                         'a lost context lets go of every finger');
        await page.evaluate(() => loseContext.restoreContext());
        await touches(cdp, 'touchEnd', {});
        assert.deepEqual(errors, [], 'no page errors');
        await context.close();
      });

      await check(`${game}: upright on a phone, a hint to turn it`, async () => {
        const {context, page} = await open(browser, game,
                                           {...PHONE, viewport: {width: 390, height: 844}});
        assert.ok(await visible(page, '#halvok-turn'), 'the hint to turn the phone');
        await page.setViewportSize({width: 844, height: 390});
        await frames(page);
        assert.equal(await visible(page, '#halvok-turn'), false, 'gone once sideways');
        await context.close();
      });

      await check(`${game}: a desktop's fullscreen button and F key, and Tab`, async () => {
        const {context, page} = await open(browser, game, {viewport: {width: 960, height: 540}});
        assert.ok(await visible(page, '#halvok-fullscreen'), 'a fullscreen button');
        assert.equal(await visible(page, '#halvok-touch-hint'), false, 'no touch hint');
        await page.keyboard.press('Enter');
        await waitState(page, PLAYING, 'Enter starts');
        for (let i = 0; i < 3; i++) await page.keyboard.press('Tab');
        await frames(page, 18);
        assert.equal(await state(page), PLAYING, 'Tab does not pause');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas',
                     'the game keeps the focus');
        await page.keyboard.press('KeyF');
        await page.waitForFunction(() => !!document.fullscreenElement, null, {timeout: 20000});
        assert.equal(await state(page), PLAYING, 'F is no game key');
        await page.keyboard.press('KeyF');
        await page.waitForFunction(() => !document.fullscreenElement, null, {timeout: 20000});
        await page.click('#halvok-fullscreen');
        await page.waitForFunction(() => !!document.fullscreenElement, null, {timeout: 20000});
        await context.close();
      });

      await check(`${game}: a lost context pauses, and the page offers a reload`, async () => {
        const {context, page} = await open(browser, game, {viewport: {width: 960, height: 540}});
        await page.keyboard.press('Enter');
        await waitState(page, PLAYING, 'Enter starts');
        await page.keyboard.down('ArrowRight');
        await page.evaluate(() => {
          canvas.addEventListener('webglcontextlost', () => { window.lostAt = performance.now(); });
          window.loseContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
          loseContext.loseContext();
        });
        await waitState(page, PAUSED, 'a lost context pauses');
        // The notice comes after the page's own wait (3 s), timed by the
        // page's clock from the loss, not by how long this test took to look.
        await page.waitForFunction(() => !document.getElementById('halvok-lost').hidden, null,
                                   {timeout: 30000});
        const after = await page.evaluate(() => shownAt['halvok-lost'] - lostAt);
        assert.ok(after >= 2500, `no notice in the first seconds: it came ${after.toFixed(0)} ms ` +
                                 'after the loss');
        assert.match(await page.textContent('#halvok-lost'), /Reload/);
        await page.evaluate(() => loseContext.restoreContext());
        await page.waitForFunction(() => document.getElementById('halvok-lost').hidden, null,
                                   {timeout: 20000});
        await page.keyboard.up('ArrowRight');
        await frames(page, 18);
        assert.equal(await state(page), PAUSED, 'still paused once given back');
        await page.keyboard.press('Escape');
        await waitState(page, PLAYING, 'Escape goes on');
        await context.close();
      });

      await check(`${game}: the drawing buffer is clamped to what the browser gives`, async () => {
        // 1200 x 480 CSS px at ten device pixels each: a 12000 x 4800 canvas
        // (which software WebGL on a busy machine may draw at a frame in
        // seconds: nothing here waits for frames).
        const {context, page} = await open(browser, game,
                                           {viewport: {width: 1200, height: 480},
                                            deviceScaleFactor: 10}, null, false);
        const size = await page.evaluate(() => {
          const gl = canvas.getContext('webgl2');
          return {w: canvas.width, h: canvas.height, bw: gl.drawingBufferWidth,
                  bh: gl.drawingBufferHeight};
        });
        assert.equal(size.w, size.bw, `canvas ${size.w} x ${size.h}, buffer ${size.bw} x ${size.bh}`);
        assert.equal(size.h, size.bh, `canvas ${size.w} x ${size.h}, buffer ${size.bw} x ${size.bh}`);
        assert.ok(Math.abs(size.w / size.h - 2.5) < 0.01, 'at the page\'s shape');
        // The picture: 853 x 480 CSS px in the middle, black bars beside it.
        // Looked at again until the picture is there, within a bound.
        const bar = 173;
        let leftBar, rightBar, nearLeft, nearRight;
        for (const end = Date.now() + 60000; ;) {
          leftBar = await brightness(page, 0, bar - 20);
          rightBar = await brightness(page, 1200 - bar + 20, 1200);
          nearLeft = await brightness(page, bar + 5, bar + 60);
          nearRight = await brightness(page, 1200 - bar - 60, 1200 - bar - 5);
          if ((nearLeft > 8 && nearRight > 8) || Date.now() > end) break;
          await page.waitForTimeout(250);
        }
        assert.ok(leftBar < 2 && rightBar < 2, `bars ${leftBar.toFixed(1)}, ${rightBar.toFixed(1)}`);
        assert.ok(nearLeft > 8 && nearRight > 8,
                  `the picture reaches both sides: ${nearLeft.toFixed(1)}, ${nearRight.toFixed(1)}`);
        await context.close();
      });

      // The page's frame callback driven by the test with timestamps at a
      // display's rate, each off by up to 1 ms, and the steps of each frame
      // counted (Module._web_steps_run).
      await check(`${game}: one step a frame at 60 Hz, never two at 120 or 144 Hz`, async () => {
        const driven = () => {
          window.pendingFrames = [];
          window.requestAnimationFrame = (callback) => window.pendingFrames.push(callback);
          // Each run starts a second after the last (a stall: the phase is
          // set anew).
          let start = 1000000;
          window.driveFrames = (rate, count) => {
            let seed = 12345;
            const counts = [];
            for (let k = 0; k < count; k++) {
              seed = (seed * 1103515245 + 12345) % 2147483648;
              const t = start + (k * 1000) / rate + (seed / 2147483648 * 2 - 1);
              const callbacks = window.pendingFrames;
              window.pendingFrames = [];
              const before = Module._web_steps_run();
              for (const callback of callbacks) callback(t);
              counts.push(Module._web_steps_run() - before);
            }
            start += (count * 1000) / rate + 1000;
            return counts;
          };
        };
        const {context, page} = await open(browser, game, {viewport: {width: 320, height: 180}},
                                           driven, false);
        const figures = [];
        for (const rate of [60, 120, 144]) {
          const frames = rate * 10;
          // The first frame ends the stall, the second sets the phase.
          const counts = (await page.evaluate(([r, n]) => driveFrames(r, n), [rate, frames]))
              .slice(2);
          const tally = [0, 1, 2, 3, 4].map((n) => counts.filter((c) => c === n).length);
          figures.push(`${rate} Hz: ${tally.slice(0, 3).join(' / ')}`);
          assert.equal(tally[2] + tally[3] + tally[4], 0, `${rate} Hz: frames of two steps or more`);
          if (rate === 60) assert.equal(tally[1], counts.length, `60 Hz: ${tally.join(' / ')}`);
          if (rate === 120) {
            for (let i = 1; i < counts.length; i++) {
              assert.notEqual(counts[i], counts[i - 1], `120 Hz: frames ${i - 1} and ${i}`);
            }
          }
        }
        console.log(`        frames of 0 / 1 / 2 steps: ${figures.join(', ')}`);
        await context.close();
      });

      await check(`${game}: a pad of unknown layout plays, with a hint`, async () => {
        const pad = `(() => {
          const pad = {id: 'odd pad', index: 0, connected: true, mapping: '', timestamp: 0,
                       axes: [0, 0, 0, 0, 0, 0],
                       buttons: Array.from({length: 12}, () => ({pressed: false, touched: false,
                                                                 value: 0}))};
          window.testPad = pad;
          navigator.getGamepads = () => [pad, null, null, null];
        })();`;
        const {context, page} = await open(browser, game, {viewport: {width: 640, height: 360}},
                                           pad);
        // Shown once the page sees the pad (for a while: whether it still
        // shows depends on how long this took to look).
        await page.waitForFunction(() => 'halvok-pad-hint' in shownAt, null, {timeout: 30000});
        const press = async (i) => {
          await page.evaluate((b) => {
            testPad.buttons[b] = {pressed: true, touched: true, value: 1};
          }, i);
          await frames(page, PAD_FRAMES);
          await page.evaluate((b) => {
            testPad.buttons[b] = {pressed: false, touched: false, value: 0};
          }, i);
          await frames(page, PAD_FRAMES);
        };
        await press(0);
        await waitState(page, PLAYING, 'button 1 starts');
        await press(9);
        await waitState(page, PAUSED, 'button 10 pauses');
        await press(1);
        await waitState(page, PLAYING, 'button 2 goes on');
        await context.close();
      });
    }
  } finally {
    await browser.close();
  }
});

async function shot(page, game) {
  await page.screenshot({path: path.join(outdir, `${game}_phone.png`), scale: 'css'});
}

finish('web touch');
