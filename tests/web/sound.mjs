// The browser page's sound, in headless Chromium: suspended while the page
// is hidden or left (nothing pulled) and back when it is shown; the "sound
// off - tap" marker after the system suspends it, gone with the next tap;
// the mixer's 22050 Hz kept when the browser ignores the asked-for rate
// (the page resamples: the shell is pulled at 22050 samples a second, not
// at the output's rate), through the worklet and the script processor; and
// no gap in the sound while the page's thread stalls for 40 ms every 10th
// frame or 80 ms every 30th, with the mixing latency within six blocks. The
// gaps at 150 ms every 60th frame and the latency are printed.
//   node sound.mjs SITE
import assert from 'node:assert/strict';
import {launch, withSite} from './lib.mjs';

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node sound.mjs SITE');
  process.exit(2);
}

const RATE = 22050;
const BLOCK = 512;
const PLAYING = 1;

let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`  ok    ${name}`);
  } catch (e) {
    failures++;
    console.log(`  FAIL  ${name}: ${e.message}`);
  }
}

async function audio(page) {
  return page.evaluate(() => {
    const a = Module.halvokAudio;
    const marker = document.getElementById('sound-off');
    return a && {state: a.context.state, rate: a.context.sampleRate, kind: a.kind,
                 pulled: a.pulled, gaps: a.gaps, latest: a.latest, time: a.context.currentTime,
                 marker: marker && !marker.hidden ? marker.textContent : null};
  });
}

async function waitAudio(page, what, test) {
  const end = Date.now() + 20000;
  let a;
  while (!test(a = await audio(page))) {
    if (Date.now() > end) throw new Error(`${what}: ${JSON.stringify(a)}`);
    await page.waitForTimeout(100);
  }
  return a;
}

// The game opened and a round started with Enter, the sound running.
async function playing(context, base, game = 'marivell') {
  const page = await context.newPage();
  await page.goto(`${base}${game}.html`);
  await page.waitForFunction(() => window.Module && (Module.halvokStarted || Module.halvokFailed),
                             null, {timeout: 60000});
  assert.equal(await page.evaluate(() => Module.halvokFailed), undefined);
  await page.waitForTimeout(300);
  for (let i = 0; i < 10; i++) {
    await page.keyboard.press('Enter');
    const round = await page.waitForFunction(
        (w) => Module.HEAP32[Module._game_state >> 2] === w, PLAYING, {timeout: 2000})
        .then(() => true, () => false);
    if (round) break;
  }
  await waitAudio(page, 'the sound runs', (a) => a && a.state === 'running' && a.pulled > 0);
  return page;
}

async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible',
                                                        configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// The page as a browser that ignores the context's sampleRate option (and,
// if asked, one without audio worklets) would make it.
function browserQuirks({ignoreRate, noWorklet}) {
  return `(() => {
    if (${ignoreRate}) {
      const Real = window.AudioContext;
      window.AudioContext = function(options) {
        const o = Object.assign({}, options || {});
        delete o.sampleRate;
        return new Real(o);
      };
      window.AudioContext.prototype = Real.prototype;
    }
    if (${noWorklet}) window.AudioWorkletNode = undefined;
  })();`;
}

// Busy-waits the page's thread for `ms` in every `every`th frame.
async function stall(page, every, ms) {
  await page.evaluate(([e, m]) => {
    window.stallPlan = {every: e, ms: m, stalls: 0};
    if (window.stallRunning) return;
    window.stallRunning = true;
    let frame = 0;
    const tick = () => {
      frame++;
      const plan = window.stallPlan;
      if (plan.every > 0 && frame % plan.every === 0) {
        const t = performance.now();
        while (performance.now() - t < plan.ms) {
          // The page's thread held, as a slow frame would hold it.
        }
        plan.stalls++;
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }, [every, ms]);
}

await withSite(site, async (base) => {
  const browser = await launch();
  try {
    await check('hidden or left, the sound is suspended and nothing is pulled; shown, it plays',
                async () => {
      const context = await browser.newContext();
      try {
        const page = await playing(context, base);
        for (const leave of ['visibilitychange', 'pagehide']) {
          if (leave === 'visibilitychange') await setHidden(page, true);
          else await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
          await waitAudio(page, `${leave}: suspended`, (a) => a.state === 'suspended');
          await page.waitForTimeout(200);
          const before = (await audio(page)).pulled;
          await page.waitForTimeout(1000);
          const after = await audio(page);
          assert.equal(after.pulled, before, `${leave}: samples pulled while away`);
          assert.equal(after.marker, null, `${leave}: the marker while away`);
          if (leave === 'visibilitychange') await setHidden(page, false);
          else await page.evaluate(() => window.dispatchEvent(new Event('pageshow')));
          if (leave === 'pagehide') {
            // A page shown again from the history cache only comes back on a
            // gesture here (the event carries no `persisted`).
            await page.mouse.click(5, 5);
          }
          const back = await waitAudio(page, `${leave}: running again`,
                                       (a) => a.state === 'running' && a.pulled > before);
          assert.equal(back.marker, null);
        }
      } finally {
        await context.close();
      }
    });

    await check('the system suspending the sound shows "sound off - tap" until a tap', async () => {
      const context = await browser.newContext();
      try {
        const page = await playing(context, base);
        await page.evaluate(() => Module.halvokAudio.context.suspend());
        const off = await waitAudio(page, 'the marker', (a) => a.marker !== null);
        assert.equal(off.marker, 'sound off - tap');
        assert.equal(off.state, 'suspended');
        await page.mouse.click(640, 360);
        const on = await waitAudio(page, 'back after the tap',
                                   (a) => a.state === 'running' && a.marker === null);
        assert.equal(on.marker, null);
      } finally {
        await context.close();
      }
    });

    for (const c of [{name: 'the worklet', kind: 'worklet', noWorklet: false},
                     {name: 'the script processor', kind: 'script', noWorklet: true}]) {
      await check(`at the output's own rate the shell is pulled at 22050 Hz (${c.name})`,
                  async () => {
        const context = await browser.newContext();
        try {
          await context.addInitScript(browserQuirks({ignoreRate: true, noWorklet: c.noWorklet}));
          const page = await playing(context, base);
          const a0 = await audio(page);
          assert.notEqual(a0.rate, RATE, 'the browser kept 22050 Hz: nothing to resample');
          assert.equal(a0.kind, c.kind);
          await page.waitForTimeout(3000);
          const a1 = await audio(page);
          const rate = (a1.pulled - a0.pulled) / (a1.time - a0.time);
          // Within two blocks a second of the mixer's rate; an unresampled
          // output would pull at its own (44100 or 48000).
          assert.ok(Math.abs(rate - RATE) < 2 * BLOCK, `pulled at ${rate.toFixed(0)} Hz`);
          console.log(`        output at ${a0.rate} Hz, the shell pulled at ${rate.toFixed(0)} Hz`);
        } finally {
          await context.close();
        }
      });
    }

    await check('no gap while the page stalls 40 ms every 10th frame or 80 ms every 30th; ' +
                'latency within six blocks', async () => {
      const context = await browser.newContext();
      try {
        const page = await playing(context, base);
        assert.equal((await audio(page)).kind, 'worklet');
        await page.waitForTimeout(1000);
        const figures = [];
        const gapsAt = {};
        // Each pattern until it has stalled the page `count` times (the
        // frame rate, and so the time this takes, is the machine's).
        for (const [every, ms, count] of [[10, 40, 10], [30, 80, 10], [60, 150, 6]]) {
          await stall(page, every, ms);
          await page.waitForTimeout(300);
          const a0 = await audio(page);
          const s0 = await page.evaluate(() => window.stallPlan.stalls);
          const end = Date.now() + 120000;
          while ((await page.evaluate(() => window.stallPlan.stalls)) < s0 + count) {
            if (Date.now() > end) throw new Error(`${ms} ms every ${every}th frame: too few frames`);
            await page.waitForTimeout(200);
          }
          // The last stall's gap, if any, has played out.
          await page.waitForTimeout(400);
          const a1 = await audio(page);
          const stalls = (await page.evaluate(() => window.stallPlan.stalls)) - s0;
          // Output samples without a block, in blocks of the mixer's rate.
          const blocks = (a1.gaps - a0.gaps) * (RATE / a1.rate) / BLOCK;
          gapsAt[ms] = blocks;
          figures.push(`${ms} ms every ${every}th frame: ${blocks.toFixed(1)} blocks of gap ` +
                       `over ${stalls} stalls (${(blocks / stalls).toFixed(2)} a stall) in ` +
                       `${(a1.time - a0.time).toFixed(1)} s`);
        }
        await stall(page, 0, 0);
        const a = await audio(page);
        // A cue waits at most a block for the next mix, then the blocks
        // queued ahead of that one.
        const latency = (a.latest + BLOCK) / RATE * 1000;
        figures.push(`mixing latency at most ${latency.toFixed(1)} ms (` +
                     `${((a.latest + BLOCK) / BLOCK).toFixed(2)} blocks)`);
        for (const f of figures) console.log(`        ${f}`);
        assert.equal(gapsAt[40], 0, 'gaps at 40 ms stalls');
        assert.equal(gapsAt[80], 0, 'gaps at 80 ms stalls');
        assert.ok(a.latest + BLOCK <= 6 * BLOCK, `latency ${latency.toFixed(1)} ms`);
      } finally {
        await context.close();
      }
    });
  } finally {
    await browser.close();
  }
});

if (failures > 0) {
  console.log(`web sound: ${failures} checks failed`);
  process.exit(1);
}
console.log('web sound: every check held');
