// The site as a phone's player keeps it, in headless Chromium: each game's
// web app manifest and icons, no failed request on any page, both games
// played with the network cut after one visit (the service worker), a new
// build of the site taking over and then played offline in turn, the page
// of one file played from disk (file://), and the site's page opened from
// disk saying why it cannot play.
//   node pwa.mjs WEB_BUILD        (its site/, programs/ and standalone/)
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {TITLE_FRAMES, checks, launch, waitFrames} from './lib.mjs';
import {startServer} from './serve.mjs';

const [build] = process.argv.slice(2);
if (!build) {
  console.error('usage: node pwa.mjs WEB_BUILD');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const siteMaker = path.resolve(here, '../../shell/platform/web/site.mjs');
const webSource = path.resolve(here, '../../shell/platform/web');

// The games a player installs, with their captions.
const GAMES = {marivell: 'Marivell', orivane: 'Orivane'};
const PLAYING = 1;

const {check, finish} = checks();

// A PNG's width and height from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', 'not a PNG file');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// Every request of a page that failed or was answered with an error.
function watchRequests(page) {
  const bad = [];
  page.on('response', (r) => {
    if (r.status() >= 400) bad.push(`${r.status()} ${r.url()}`);
  });
  page.on('requestfailed', (r) => bad.push(`${r.failure()?.errorText} ${r.url()}`));
  return bad;
}

async function started(page) {
  await page.waitForFunction(() => window.Module && (Module.halvokStarted || Module.halvokFailed),
                             null, {timeout: 60000});
  const failed = await page.evaluate(() => Module.halvokFailed);
  assert.equal(failed, undefined, `the game failed to start: ${failed}`);
}

// Past the title's start delay, Enter starts a round.
async function playsRound(page, what) {
  await started(page);
  await waitFrames(page, TITLE_FRAMES);
  await page.keyboard.press('Enter');
  try {
    await page.waitForFunction((w) => Module.HEAP32[Module._game_state >> 2] === w, PLAYING,
                               {timeout: 30000});
  } catch {
    throw new Error(`${what}: Enter started no round`);
  }
}

// A served copy of the site whose network can be cut and given back on the
// same address (a service worker belongs to its origin, port included).
class Host {
  constructor(folder) {
    this.folder = folder;
    this.port = 0;
    this.server = null;
  }
  async up() {
    this.server = await startServer(this.folder, this.port);
    this.port = this.server.address().port;
    return `http://127.0.0.1:${this.port}/`;
  }
  async down() {
    await new Promise((resolve) => {
      this.server.close(resolve);
      this.server.closeAllConnections();
    });
    this.server = null;
  }
}

// Until an async test in the page holds (waitForFunction takes no promise).
async function until(page, what, test, arg) {
  const end = Date.now() + 30000;
  while (!(await page.evaluate(test, arg))) {
    if (Date.now() > end) throw new Error(`${what}: not within 30 s`);
    await page.waitForTimeout(200);
  }
}

// The worker of the page's origin has taken the page and filled its cache.
async function offlineReady(page) {
  await until(page, 'the service worker', async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return !!(r && r.active && r.active.state === 'activated' && navigator.serviceWorker.controller);
  });
}

async function cacheNames(page) {
  return page.evaluate(async () => {
    const names = await caches.keys();
    const out = {};
    for (const n of names) {
      const c = await caches.open(n);
      out[n] = (await c.keys()).map((r) => new URL(r.url).pathname.slice(1));
    }
    return out;
  });
}

// The icons' folder the build took (its CMake cache says).
function iconFolder() {
  const cache = fs.readFileSync(path.join(build, 'CMakeCache.txt'), 'utf8');
  const m = /^HALVOK_WEB_ICON_DIR:PATH=(.*)$/m.exec(cache);
  assert.ok(m, 'no HALVOK_WEB_ICON_DIR in the build');
  return m[1];
}

// The site made again from changed programs, as a new release would be.
function rebuild(work, site, mark) {
  const icons = iconFolder();
  for (const game of Object.keys(GAMES)) {
    const program = path.join(work, 'programs', `${game}.js`);
    fs.appendFileSync(program, `\nwindow.halvokBuildMark = ${JSON.stringify(mark)};\n`);
    execFileSync(process.execPath, [siteMaker, 'page', '--name', game, '--caption', GAMES[game],
                                    '--program', program, '--template',
                                    path.join(webSource, 'shell.html'), '--site', site,
                                    '--standalone', path.join(work, 'standalone'), '--icons',
                                    icons]);
  }
  execFileSync(process.execPath, [siteMaker, 'worker', '--site', site, '--worker',
                                  path.join(webSource, 'service_worker.js'), '--programs',
                                  path.join(work, 'programs'), '--favicon',
                                  path.join(icons, 'marivell.ico')]);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'halvok-pwa-'));
const browser = await launch();
try {
  await check('manifests, icons and home-screen tags; no failed request on any page', async () => {
    const host = new Host(path.join(build, 'site'));
    const base = await host.up();
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      const bad = watchRequests(page);
      await page.goto(base);
      await page.waitForLoadState('load');
      await page.waitForTimeout(500);
      for (const [game, caption] of Object.entries(GAMES)) {
        await page.goto(`${base}${game}.html`);
        await started(page);
        await page.waitForTimeout(500);
        const head = await page.evaluate(() => ({
          manifest: document.querySelector('link[rel=manifest]')?.href,
          icon: document.querySelector('link[rel=icon]')?.href,
          touch: document.querySelector('link[rel=apple-touch-icon]')?.href,
          capable: document.querySelector('meta[name=apple-mobile-web-app-capable]')?.content,
          title: document.querySelector('meta[name=apple-mobile-web-app-title]')?.content,
          theme: document.querySelector('meta[name=theme-color]')?.content,
        }));
        assert.ok(head.manifest, `${game}: no manifest link`);
        assert.equal(head.capable, 'yes', `${game}: no apple-mobile-web-app-capable`);
        assert.equal(head.title, caption);
        const get = async (url) => {
          const r = await page.request.get(url);
          assert.equal(r.status(), 200, url);
          return r;
        };
        const manifest = await (await get(head.manifest)).json();
        assert.equal(manifest.name, caption);
        assert.equal(manifest.display, 'fullscreen');
        assert.equal(manifest.orientation, 'landscape');
        assert.equal(manifest.theme_color, head.theme, `${game}: the manifest's theme colour`);
        assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
        assert.ok(manifest.background_color, `${game}: no background colour`);
        assert.equal(new URL(manifest.start_url, head.manifest).pathname, `/${game}.html`);
        for (const want of [192, 512]) {
          const entry = manifest.icons.find((i) => i.sizes === `${want}x${want}`);
          assert.ok(entry, `${game}: no ${want} px icon in the manifest`);
          const bytes = await (await get(new URL(entry.src, head.manifest).href)).body();
          assert.deepEqual(pngSize(bytes), [want, want], `${game}: ${entry.src}`);
        }
        assert.deepEqual(pngSize(await (await get(head.touch)).body()), [180, 180],
                         `${game}: the touch icon`);
        assert.deepEqual(pngSize(await (await get(head.icon)).body()), [32, 32],
                         `${game}: the favicon`);
      }
      assert.deepEqual(bad, [], 'failed requests');
    } finally {
      await context.close();
      await host.down();
    }
  });

  // A copy of the build, which the update below changes.
  const site = path.join(work, 'site');
  fs.cpSync(path.join(build, 'site'), site, {recursive: true});
  fs.cpSync(path.join(build, 'programs'), path.join(work, 'programs'), {recursive: true});
  const host = new Host(site);
  let base = await host.up();
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    let before = {};
    await check('both games play with the network cut after one visit', async () => {
      await page.goto(`${base}marivell.html`);
      await started(page);
      await offlineReady(page);
      before = await cacheNames(page);
      await host.down();
      for (const game of Object.keys(GAMES)) {
        const response = await page.goto(`${base}${game}.html`);
        assert.ok(response.fromServiceWorker(), `${game}: the page came from the network`);
        await playsRound(page, `${game} offline`);
      }
    });

    await check('a new build of the site takes over, and then plays offline', async () => {
      rebuild(work, site, 'update');
      base = await host.up();
      await page.goto(`${base}marivell.html`);
      // The new worker fills its cache and drops the old one.
      const oldCaches = Object.keys(before);
      assert.equal(oldCaches.length, 1, `caches before: ${oldCaches}`);
      await until(page, 'the new cache', async (old) => {
        const names = await caches.keys();
        return names.length === 1 && names[0] !== old;
      }, oldCaches[0]);
      const after = await cacheNames(page);
      const files = Object.values(after)[0];
      for (const game of Object.keys(GAMES)) {
        const programs = fs.readdirSync(site).filter(
            (f) => new RegExp(`^${game}\\.[0-9a-f]{12}\\.(js|wasm)$`).test(f));
        assert.equal(programs.length, 2, `${game}: the site keeps only its new program`);
        for (const f of programs) assert.ok(files.includes(f), `${f} is not cached`);
      }
      const rebuilt = new RegExp(`^(${Object.keys(GAMES).join('|')})\\.[0-9a-f]{12}\\.js$`);
      for (const f of Object.values(before)[0]) {
        if (rebuilt.test(f)) assert.ok(!files.includes(f), `${f} still cached`);
      }
      await host.down();
      for (const game of Object.keys(GAMES)) {
        await page.goto(`${base}${game}.html`);
        await playsRound(page, `${game} offline after the update`);
        assert.equal(await page.evaluate(() => window.halvokBuildMark), 'update',
                     `${game}: the old program ran`);
      }
    });
  } finally {
    await context.close();
    if (host.server) await host.down();
  }

  await check('the page of one file plays from disk', async () => {
    // Alone in a folder: it needs nothing beside it.
    for (const game of Object.keys(GAMES)) {
      const alone = path.join(work, `disk-${game}`);
      fs.mkdirSync(alone);
      fs.copyFileSync(path.join(build, 'standalone', `${game}.html`), path.join(alone, `${game}.html`));
      const context = await browser.newContext();
      try {
        const page = await context.newPage();
        const bad = watchRequests(page);
        await page.goto(pathToFileURL(path.join(alone, `${game}.html`)).href);
        await playsRound(page, `${game} from disk`);
        assert.deepEqual(bad, [], 'failed requests');
        // The sound through the worklet there too, which bridges stalls.
        await page.waitForFunction(() => Module.halvokAudio.context.state === 'running' &&
                                       Module.halvokAudio.pulled > 0, null, {timeout: 20000});
        assert.equal(await page.evaluate(() => Module.halvokAudio.kind), 'worklet',
                     `${game}: the sound's node from disk`);
      } finally {
        await context.close();
      }
    }
  });

  await check("the site's page opened from disk says why it cannot play", async () => {
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto(pathToFileURL(path.join(build, 'site', 'marivell.html')).href);
      await page.waitForFunction(() => Module.halvokFailed, null, {timeout: 20000});
      const shown = await page.evaluate(() => ({
        loading: !document.getElementById('loading').hidden,
        text: document.getElementById('message').innerText,
      }));
      assert.equal(shown.loading, false, 'the loading line stays');
      assert.match(shown.text, /could not load/);
      assert.match(shown.text, /single-file page/);
    } finally {
      await context.close();
    }
  });
} finally {
  await browser.close();
  fs.rmSync(work, {recursive: true, force: true});
}

finish('web pwa');
