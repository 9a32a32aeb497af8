// The site server (serve.mjs) as a separate process on 127.0.0.1, as
// scripts/web runs it: what each request is answered, and that no request,
// however hostile, stops it. Node's own test runner, no npm package:
//   node --test tests/web/serve_test.mjs
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const SERVE = path.join(path.dirname(fileURLToPath(import.meta.url)), 'serve.mjs');
const BOUND_MS = 20000;  // a hang, not a pace: no run on a busy machine comes near it

// The server, started on any free port; resolves with its port once it
// prints its address. Run as root, it runs as nobody, so that a file the
// folder's owner keeps to itself really cannot be read; it then runs from a
// copy beside the site, since the checkout may lie where nobody cannot go.
function startServe(folder, args = ['0'], asNobody = false) {
  const options = {stdio: ['ignore', 'pipe', 'pipe']};
  let serve = SERVE;
  if (asNobody) {
    options.uid = 65534;
    options.gid = 65534;
    serve = path.join(path.dirname(folder), 'serve.mjs');
    fs.copyFileSync(SERVE, serve);
    fs.chmodSync(serve, 0o644);
  }
  const child = spawn(process.execPath, [serve, folder, ...args], options);
  child.out = '';
  child.err = '';
  child.stdout.on('data', (d) => (child.out += d));
  child.stderr.on('data', (d) => (child.err += d));
  child.ended = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  child.port = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address within ${BOUND_MS} ms`)), BOUND_MS);
    child.stdout.on('data', () => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(child.out);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`serve.mjs ended with ${code}: ${child.err}`));
    });
  });
  return child;
}

// One request; resolves with the status, headers and body. `target` goes
// out exactly as written (no normalisation of dots or escapes).
function request(port, method, target) {
  return new Promise((resolve, reject) => {
    const req = http.request(
        {host: '127.0.0.1', port, method, path: target, agent: false, timeout: BOUND_MS},
        (res) => {
          const chunks = [];
          res.on('data', (c) => chunks.push(c));
          res.on('end', () => resolve({status: res.statusCode, headers: res.headers,
            body: Buffer.concat(chunks).toString()}));
          res.on('error', reject);
          res.on('close', () => {
            if (!res.complete) reject(new Error(`${method} ${target}: aborted`));
          });
        });
    req.on('timeout', () => req.destroy(new Error(`${method} ${target}: no answer`)));
    req.on('error', reject);
    req.end();
  });
}

// A free port on 127.0.0.1, held by a listener of this test until closed.
function holdPort(port = 0) {
  return new Promise((resolve, reject) => {
    const blocker = net.createServer();
    blocker.once('error', reject);
    blocker.listen(port, '127.0.0.1', () => resolve(blocker));
  });
}

const INDEX = '<!doctype html><title>site</title>\n';
const asRoot = process.getuid && process.getuid() === 0;

// The site: index.html, a script, a sub-folder, a file nobody may read, a
// pipe, links that stay inside and links that lead out.
function makeSite() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-test-'));
  fs.chmodSync(top, 0o755);
  const site = path.join(top, 'site');
  const outside = path.join(top, 'outside');
  fs.mkdirSync(path.join(site, 'sub'), {recursive: true});
  fs.mkdirSync(outside);
  for (const dir of [site, path.join(site, 'sub'), outside]) fs.chmodSync(dir, 0o755);
  fs.writeFileSync(path.join(site, 'index.html'), INDEX);
  fs.writeFileSync(path.join(site, 'game.js'), 'let x = 1;\n');
  fs.writeFileSync(path.join(site, 'sub', 'index.html'), 'sub\n');
  fs.writeFileSync(path.join(site, 'secret.html'), 'kept\n', {mode: 0o600});
  fs.chmodSync(path.join(site, 'secret.html'), asRoot ? 0o600 : 0o000);
  fs.writeFileSync(path.join(outside, 'private.txt'), 'outside the folder\n');
  for (const f of ['index.html', 'game.js', 'sub/index.html', '../outside/private.txt']) {
    fs.chmodSync(path.join(site, f), 0o644);
  }
  execFileSync('mkfifo', [path.join(site, 'pipe')]);
  fs.symlinkSync('game.js', path.join(site, 'inner.js'));
  fs.symlinkSync(path.join(outside, 'private.txt'), path.join(site, 'leak.txt'));
  fs.symlinkSync('/etc/passwd', path.join(site, 'passwd'));
  fs.symlinkSync(outside, path.join(site, 'away'));
  fs.symlinkSync('missing.html', path.join(site, 'dangling.html'));
  return {top, site};
}

describe('the site server', () => {
  let site;
  let top;
  let server;
  let port;
  before(async () => {
    ({site, top} = makeSite());
    server = startServe(site, ['0'], asRoot);
    port = await server.port;
  });
  after(() => {
    server.kill();
    fs.rmSync(top, {recursive: true, force: true});
  });

  // Each request is answered, and the server still serves the next one.
  const CASES = [
    ['GET', '/', 200, INDEX],
    ['GET', '/index.html', 200, INDEX],
    ['GET', '/sub/', 200, 'sub\n'],
    ['GET', '/inner.js', 200, 'let x = 1;\n'],
    ['HEAD', '/index.html', 200, ''],
    ['GET', '/%00', 400],
    ['GET', '/index.html%00.png', 400],
    ['GET', '/%E0%A4%A', 400],
    ['GET', '/secret.html', 403],
    ['GET', '/missing.html', 404],
    ['GET', '/dangling.html', 404],
    ['GET', '/sub', 404],
    ['GET', '/pipe', 404],
    ['GET', '/leak.txt', 404],
    ['GET', '/passwd', 404],
    ['GET', '/away/private.txt', 404],
    ['GET', '/../outside/private.txt', 404],
    ['GET', '/%2e%2e/outside/private.txt', 404],
    ['POST', '/index.html', 405],
    ['PUT', '/index.html', 405],
    ['DELETE', '/index.html', 405],
    ['OPTIONS', '/', 405],
  ];
  for (const [method, target, status, body] of CASES) {
    it(`answers ${method} ${target} with ${status} and keeps serving`, async () => {
      const r = await request(port, method, target);
      assert.equal(r.status, status, `${method} ${target}: ${r.body}`);
      if (body !== undefined) assert.equal(r.body, body);
      if (status === 405) assert.equal(r.headers.allow, 'GET, HEAD');
      if (status >= 400) assert.ok(!r.body.includes('outside the folder'));
      const next = await request(port, 'GET', '/index.html');
      assert.equal(next.status, 200, `after ${method} ${target}: ${server.err}`);
    });
  }

  it('gives HEAD the length and type of the file, without the file', async () => {
    const r = await request(port, 'HEAD', '/game.js');
    assert.equal(r.status, 200);
    assert.equal(r.headers['content-length'], '11');
    assert.match(r.headers['content-type'], /^text\/javascript/);
    assert.equal(r.body, '');
  });

  // A rebuild while serving. Moved into place whole, every answer is the
  // whole file or a 404; rewritten in place, an answer may be cut short
  // (the file shrank under it) but never holds more than it announced.
  const CHURNS = [
    ['moved into place', (file, text) => {
      fs.writeFileSync(`${file}.new`, text, {mode: 0o644});
      fs.chmodSync(`${file}.new`, 0o644);
      fs.renameSync(`${file}.new`, file);
    }, false],
    ['rewritten in place', (file, text) => {
      fs.writeFileSync(file, text, {mode: 0o644});
      fs.chmodSync(file, 0o644);
    }, true],
  ];
  for (const [how, write, mayBeCut] of CHURNS) {
    it(`survives a file ${how} and removed while it is requested`, async () => {
      const file = path.join(site, 'churn.js');
      const text = 'x'.repeat(65536);
      let running = true;
      const churn = (async () => {
        while (running) {
          write(file, text);
          fs.rmSync(file, {force: true});
          await new Promise((r) => setImmediate(r));
        }
      })();
      try {
        for (let i = 0; i < 300; ++i) {
          let r;
          try {
            r = await request(port, 'GET', '/churn.js');
          } catch (err) {
            if (mayBeCut && /aborted|ECONNRESET|socket hang up/.test(err.message)) continue;
            throw err;
          }
          const whole = r.status === 200 && (r.body === text ||
              (mayBeCut && r.body === text.slice(0, r.body.length)));
          assert.ok(r.status === 404 || whole, `request ${i}: ${r.status}, ${r.body.length} bytes`);
          if (r.status === 200) assert.equal(r.headers['content-length'], String(r.body.length));
        }
      } finally {
        running = false;
        await churn;
      }
      assert.equal((await request(port, 'GET', '/index.html')).status, 200, server.err);
    });
  }
});

describe('the site server on a busy port', () => {
  let top;
  let site;
  before(() => ({site, top} = makeSite()));
  after(() => fs.rmSync(top, {recursive: true, force: true}));

  it('says in one line which port is taken and ends with 1', async () => {
    const blocker = await holdPort();
    try {
      const taken = blocker.address().port;
      const child = startServe(site, [String(taken)]);
      child.port.catch(() => {});
      const code = await child.ended;
      assert.equal(code, 1);
      assert.equal(child.err, `serve.mjs: port ${taken} is in use\n`);
    } finally {
      blocker.close();
    }
  });

  it('moves on to the next port when asked to try more than one', async () => {
    // Two ports in a row, the first held: the server takes the second.
    for (let attempt = 0; ; ++attempt) {
      const first = await holdPort();
      const taken = first.address().port;
      let second;
      try {
        second = await holdPort(taken + 1);
      } catch {
        first.close();
        if (attempt < 20) continue;  // the next port was someone else's
        throw new Error('no two free ports in a row');
      }
      second.close();
      await new Promise((r) => second.on('close', r));
      const child = startServe(site, [String(taken), '3']);
      try {
        // (taken + 2 if another program took taken + 1 meanwhile)
        const port = await child.port;
        assert.ok(port === taken + 1 || port === taken + 2, `port ${port}`);
        assert.ok(child.err.startsWith(`serve.mjs: port ${taken} is in use; trying ${taken + 1}\n`),
            child.err);
        assert.equal((await request(port, 'GET', '/')).status, 200);
      } finally {
        child.kill();
        first.close();
      }
      return;
    }
  });
});
