// The browser page's sound, in headless Chromium: suspended while the page
// is hidden or left (nothing pulled) and back when it is shown; the "sound
// off - tap" marker after the system suspends it, gone with the next tap;
// the mixer's 22050 Hz kept when the browser ignores the asked-for rate
// (the page resamples: the shell is pulled at 22050 samples a second, not
// at the output's rate, over the output time that had sound), through the
// worklet and the script processor; and no gap in the sound while the
// page's thread stalls for 40 ms every 10th frame or 80 ms every 30th,
// judged only while the page otherwise keeps its frames (on a machine too
// busy for that the figures are printed, not judged), with the mixing
// latency within six blocks. The gaps at 150 ms every 60th frame and the
// latency are printed.
//   node sound.mjs SITE
import assert from 'node:assert/strict';
import {TITLE_FRAMES, checks, launch, waitFrames, withSite} from './lib.mjs';

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node sound.mjs SITE');
  process.exit(2);
}

const RATE = 22050;
const BLOCK = 512;
const PLAYING = 1;

const {check, finish} = checks();

async function audio(page) {
  return page.evaluate(() => {
    const a = Module.halvokAudio;
    const marker = document.getElementById('sound-off');
    return a && {state: a.context.state, rate: a.context.sampleRate, kind: a.kind,
                 pulled: a.pulled, gaps: a.gaps, latest: a.latest, time: a.context.currentTime,
                 filled: window.scriptFilled || 0,
                 marker: marker && !marker.hidden ? marker.textContent : null};
  });
}

async function waitAudio(page, what, test, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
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
  // Past the title's start delay, Enter starts a round.
  await waitFrames(page, TITLE_FRAMES);
  await page.keyboard.press('Enter');
  await page.waitForFunction((w) => Module.HEAP32[Module._game_state >> 2] === w, PLAYING,
                             {timeout: 30000});
  await waitAudio(page, 'the sound runs', (a) => a && a.state === 'running' && a.pulled > 0);
  return page;
}

// The output seconds between two readings that had sound: for the worklet
// the context's time less the output samples it had no block for (gaps),
// for the script processor what its callbacks filled.
function sounding(a0, a1) {
  if (a1.kind === 'script') return (a1.filled - a0.filled) / a1.rate;
  return a1.time - a0.time - (a1.gaps - a0.gaps) / a1.rate;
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
    // The output samples the script processor's callbacks filled
    // (window.scriptFilled): the output time that had sound.
    window.scriptFilled = 0;
    const base = (window.BaseAudioContext || window.AudioContext).prototype;
    const make = base.createScriptProcessor;
    const slot = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
    base.createScriptProcessor = function(...args) {
      const node = make.apply(this, args);
      Object.defineProperty(node, 'onaudioprocess', {
        configurable: true,
        get: () => slot.get.call(node),
        set: (callback) => slot.set.call(node, (event) => {
          callback(event);
          window.scriptFilled += event.outputBuffer.length;
        }),
      });
      return node;
    };
  })();`;
}

// Busy-waits the page's thread for `ms` in every `every`th frame, and
// counts the frames, the stalls and the longest frame (from one frame's
// callback to the next, by the page's clock: how long its thread was
// held) since the plan was set or its count taken anew (window.stallPlan).
async function stall(page, every, ms) {
  await page.evaluate(([e, m]) => {
    window.stallPlan = {every: e, ms: m, stalls: 0, frames: 0, start: performance.now(),
                        longest: 0};
    if (window.stallRunning) return;
    window.stallRunning = true;
    let frame = 0;
    let last = 0;
    const tick = () => {
      const now = performance.now();
      frame++;
      const plan = window.stallPlan;
      plan.frames++;
      if (last > 0) plan.longest = Math.max(plan.longest, now - last);
      last = now;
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

// The sound and the stall plan's counts read at once, the counts then
// started anew.
async function stallReading(page) {
  const a = await audio(page);
  const plan = await page.evaluate(() => {
    const p = window.stallPlan;
    const now = performance.now();
    const r = {stalls: p.stalls, frames: p.frames, ms: now - p.start, longest: p.longest};
    Object.assign(p, {stalls: 0, frames: 0, start: now, longest: 0});
    return r;
  });
  return {a, plan};
}

const FRAME_MS = 1000 / 60;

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
          // Over five seconds of output that had sound: a page starved by a
          // busy machine leaves gaps in which nothing is pulled, and they
          // are no part of the rate.
          const a1 = await waitAudio(page, 'five seconds of sound',
                                     (a) => sounding(a0, a) >= 5, 60000);
          const rate = (a1.pulled - a0.pulled) / sounding(a0, a1);
          // Within a tenth of the mixer's rate (what is queued ahead at either
          // end is at most six blocks); an unresampled output would pull at
          // its own (44100 or 48000).
          assert.ok(Math.abs(rate - RATE) < RATE / 10, `pulled at ${rate.toFixed(0)} Hz`);
          console.log(`        output at ${a0.rate} Hz, the shell pulled at ${rate.toFixed(0)} Hz ` +
                      `over ${sounding(a0, a1).toFixed(1)} s of sound in ` +
                      `${(a1.time - a0.time).toFixed(1)} s of output`);
        } finally {
          await context.close();
        }
      });
    }

    await check('no gap while the page stalls 40 ms every 10th frame or 80 ms every 30th; ' +
                'latency within six blocks', async () => {
      // A small page, which software WebGL draws at the display's 60 Hz.
      const context = await browser.newContext({viewport: {width: 480, height: 270}});
      try {
        const page = await playing(context, base);
        assert.equal((await audio(page)).kind, 'worklet');
        await page.waitForTimeout(1000);
        const figures = [];
        const gapsAt = {};
        const unjudged = [];
        // Each pattern until it has stalled the page `count` times, or for a
        // minute on a page a busy machine has slowed down.
        for (const [every, ms, count] of [[10, 40, 10], [30, 80, 10], [60, 150, 6]]) {
          await stall(page, every, ms);
          await waitFrames(page, 18);
          const {a: a0} = await stallReading(page);
          const end = Date.now() + 60000;
          while ((await page.evaluate(() => window.stallPlan.stalls)) < count &&
                 Date.now() < end) {
            await page.waitForTimeout(200);
          }
          // The last stall's gap, if any, has played out (a frame's
          // stalls included: they are part of the pattern).
          await waitFrames(page, 24);
          const {a: a1, plan} = await stallReading(page);
          if (plan.frames === 0) throw new Error(`${ms} ms every ${every}th frame: no frames`);
          // Output samples without a block, in blocks of the mixer's rate.
          const blocks = (a1.gaps - a0.gaps) * (RATE / a1.rate) / BLOCK;
          gapsAt[ms] = blocks;
          const fps = plan.frames / (plan.ms / 1000);
          figures.push(`${ms} ms every ${every}th frame: ${blocks.toFixed(1)} blocks of gap ` +
                       `over ${plan.stalls} stalls (${(blocks / plan.stalls).toFixed(2)} a stall) ` +
                       `in ${(a1.time - a0.time).toFixed(1)} s; ${plan.frames} frames ` +
                       `(${fps.toFixed(1)} a second), the longest ${plan.longest.toFixed(0)} ms`);
          // The queue is claimed to bridge these stalls on a page that
          // otherwise keeps its frames: every stall made, the whole within
          // half again of its frames at 60 Hz and its stalls, and no frame
          // held past its stall and two frames more. A page a busy machine
          // has slowed leaves gaps that say nothing of the queue.
          const kept = plan.stalls >= count &&
                       plan.ms <= 1.5 * (plan.frames * FRAME_MS + plan.stalls * ms) &&
                       plan.longest <= ms + 2 * FRAME_MS;
          if (!kept) unjudged.push({ms, fps, longest: plan.longest});
        }
        await stall(page, 0, 0);
        const a = await audio(page);
        // A cue waits at most a block for the next mix, then the blocks
        // queued ahead of that one.
        const latency = (a.latest + BLOCK) / RATE * 1000;
        figures.push(`mixing latency at most ${latency.toFixed(1)} ms (` +
                     `${((a.latest + BLOCK) / BLOCK).toFixed(2)} blocks)`);
        for (const f of figures) console.log(`        ${f}`);
        for (const ms of [40, 80]) {
          const slow = unjudged.find((u) => u.ms === ms);
          if (slow) {
            console.log(`        the gaps at ${ms} ms stalls not judged: the page drew only ` +
                        `${slow.fps.toFixed(1)} frames a second, the longest in ` +
                        `${slow.longest.toFixed(0)} ms (a busy machine)`);
          } else {
            assert.equal(gapsAt[ms], 0, `gaps at ${ms} ms stalls`);
          }
        }
        assert.ok(a.latest + BLOCK <= 6 * BLOCK, `latency ${latency.toFixed(1)} ms`);
      } finally {
        await context.close();
      }
    });
  } finally {
    await browser.close();
  }
});

finish('web sound');
