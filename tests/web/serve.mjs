// A static file server for the browser build's site folder, on 127.0.0.1
// only: what a person opens to play (scripts/web) and what the tests load
// pages from. Serves regular files that really lie inside the folder (a
// symlink is followed only as far as the folder reaches) and nothing else,
// to GET and HEAD; no request stops it:
//   400  a path that is not a path (bad URL, bad %-escape, a NUL byte)
//   403  a file the server may not read
//   404  nothing there, not a regular file, or outside the folder
//   405  any other method (Allow: GET, HEAD)
//   500  a file that fails while it is read (the answer is cut short if it
//        had begun)
//   node serve.mjs FOLDER [PORT [TRIES]]
// PORT 0 or none: any free port. TRIES (default 1): when PORT is taken, the
// ports after it are tried, up to TRIES in all, each taken one said in a
// line. Prints "serving FOLDER at http://127.0.0.1:PORT/" once it listens;
// when it cannot listen, one line naming the port and exit code 1.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.ico': 'image/x-icon',
};

const METHODS = ['GET', 'HEAD'];

// The status a failed file call answers with.
function errorStatus(err) {
  return err && (err.code === 'EACCES' || err.code === 'EPERM') ? 403 : 404;
}

function answer(res, status, headers = {}) {
  if (res.headersSent) {
    res.destroy();
    return;
  }
  const text = {400: 'bad request', 403: 'forbidden', 404: 'not found',
    405: 'method not allowed', 500: 'read error'}[status];
  res.writeHead(status, {'Content-Type': 'text/plain', ...headers}).end(`${text}\n`);
}

function inside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

// The request's path inside the folder, or a status to answer with.
function requestedFile(root, req) {
  let relative;
  try {
    relative = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  } catch {
    return {status: 400};
  }
  // No file call sees a NUL byte: node refuses such a path by throwing.
  if (relative.includes('\0')) return {status: 400};
  if (relative.endsWith('/')) relative += 'index.html';
  const file = path.resolve(root, '.' + relative);
  // Only files inside the folder, whatever the path says.
  if (!inside(root, file)) return {status: 404};
  return {file};
}

// Sends the file: its real path must lie inside the folder; it is opened
// once (without blocking on a pipe, without following a link swapped in
// since), and its size and kind are read from the open file, so that a file
// removed or replaced meanwhile gives a clean 404 and never a crash.
function sendFile(root, file, req, res) {
  fs.realpath(file, (err, real) => {
    if (err) return answer(res, errorStatus(err));
    if (!inside(root, real)) return answer(res, 404);
    const flags = fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOFOLLOW;
    fs.open(real, flags, (err, fd) => {
      if (err) return answer(res, errorStatus(err));
      fs.fstat(fd, (err, st) => {
        if (err || !st.isFile()) {
          fs.close(fd, () => {});
          return answer(res, errorStatus(err));
        }
        res.writeHead(200, {
          'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
          'Content-Length': st.size,
          'Cache-Control': 'no-cache',
        });
        if (req.method === 'HEAD' || st.size === 0) {
          fs.close(fd, () => {});
          res.end();
          return;
        }
        // Never more than the length announced; a file cut shorter while it
        // is read cuts the answer short, as a failed read does.
        const stream = fs.createReadStream(real, {fd, autoClose: true, start: 0, end: st.size - 1});
        let sent = 0;
        stream.on('data', (chunk) => (sent += chunk.length));
        stream.on('error', () => answer(res, 500));
        stream.on('end', () => {
          if (sent < st.size) res.destroy();
        });
        res.on('close', () => stream.destroy());
        stream.pipe(res);
      });
    });
  });
}

export function startServer(folder, port = 0) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((req, res) => {
    try {
      if (!METHODS.includes(req.method)) {
        answer(res, 405, {Allow: METHODS.join(', ')});
        return;
      }
      const {file, status} = requestedFile(root, req);
      if (status) {
        answer(res, status);
        return;
      }
      sendFile(root, file, req, res);
    } catch {
      // Whatever else goes wrong ends this request only.
      answer(res, 500);
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      // Once listening, a failure (too many open files, say) is said and
      // the server goes on.
      server.on('error', (err) => console.error(`serve.mjs: ${err.message}`));
      resolve(server);
    });
  });
}

// Why a port could not be listened on, in a few words.
function listenFailure(err) {
  if (err.code === 'EADDRINUSE') return 'is in use';
  if (err.code === 'EACCES') return 'may not be used by this user';
  return `cannot be listened on (${err.code || err.message})`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2];
  const port = process.argv[3] === undefined ? 0 : Number(process.argv[3]);
  const tries = process.argv[4] === undefined ? 1 : Number(process.argv[4]);
  if (!folder || !fs.existsSync(folder) || !fs.statSync(folder).isDirectory()) {
    console.error(`serve.mjs: no site folder ${folder ?? '(none given)'}`);
    process.exit(2);
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve.mjs: bad port ${process.argv[3]}`);
    process.exit(2);
  }
  if (!Number.isInteger(tries) || tries < 1 || tries > 100) {
    console.error(`serve.mjs: bad number of ports to try ${process.argv[4]} (1 to 100)`);
    process.exit(2);
  }
  const last = port === 0 ? 0 : Math.min(65535, port + tries - 1);
  for (let p = port; ; ++p) {
    try {
      const server = await startServer(folder, p);
      console.log(`serving ${folder} at http://127.0.0.1:${server.address().port}/`);
      break;
    } catch (err) {
      if (err.code === 'EADDRINUSE' && p < last) {
        console.error(`serve.mjs: port ${p} is in use; trying ${p + 1}`);
        continue;
      }
      console.error(`serve.mjs: port ${p} ${listenFailure(err)}`);
      process.exit(1);
    }
  }
}
