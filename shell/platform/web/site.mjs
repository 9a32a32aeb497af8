// The browser build's site, made from the linked programs (run by the build,
// see CMakeLists.txt here; the browser tests run it again to make an update).
//
//   node site.mjs page --name NAME --caption TEXT --program DIR/NAME.js
//        --template shell.html --site SITE --standalone DIR [--icons DIR]
//        [--theme #RRGGBB] [--touch-hint TEXT]
//     SITE/NAME.HASH.wasm and SITE/NAME.HASH.js (HASH: the first 12 hex
//     digits of the file's SHA-256; the .js names its own .wasm, so a page
//     never pairs one build's .js with another's .wasm), SITE/NAME.html that
//     loads them, SITE/NAME.webmanifest and the icons in SITE/icons/, and
//     the page of one file that plays from disk, DIR/NAME.html (the .js and
//     the .wasm inside it, and the page's own scripts beside the template,
//     such as page_controls.js). Older NAME.*.js and .wasm leave the site.
//     The files of the page are listed in DIR-of-program/NAME.site.json.
//   node site.mjs worker --site SITE --worker service_worker.js
//        --programs DIR [--favicon FILE.ico]
//     SITE/sw.js, the service worker that keeps the files of every page
//     listed in DIR/*.site.json (and the index, offline.js and favicon.ico,
//     copied from FILE.ico) for offline play, its cache named
//     by a hash of all their contents, so that any change makes a new one.
//
// Every file is written beside its place and renamed into it, so that a
// failure leaves no half-written file; a file whose content is unchanged is
// left alone. Exits 2 on a bad argument, 1 when a file cannot be read or
// written, each with a message naming it.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

// The icons a page names: the favicon, the iOS home-screen icon and the
// manifest's two.
const FAVICON_SIZE = 32;
const TOUCH_ICON_SIZE = 180;
const MANIFEST_ICON_SIZES = [192, 512];

class Failure extends Error {
  constructor(message, code) {
    super(message);
    this.code = code;
  }
}

function usage(text) {
  throw new Failure(text, 2);
}

function hash(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

function read(file) {
  try {
    return fs.readFileSync(file);
  } catch (e) {
    throw new Failure(`cannot read ${file}: ${e.message}`, 1);
  }
}

function write(file, data) {
  const bytes = Buffer.isBuffer(data) ? data : Buffer.from(data);
  try {
    if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
    fs.mkdirSync(path.dirname(file), {recursive: true});
    const part = `${file}.part`;
    fs.writeFileSync(part, bytes);
    fs.renameSync(part, file);
  } catch (e) {
    try {
      fs.rmSync(`${file}.part`, {force: true});
    } catch {
      // Nothing more to tidy.
    }
    throw new Failure(`cannot write ${file}: ${e.message}`, 1);
  }
}

// --key value pairs and the words after them.
function parse(args, known) {
  const options = {};
  const rest = [];
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (!a.startsWith('--')) {
      rest.push(a);
      continue;
    }
    const key = a.slice(2);
    if (!known.includes(key)) usage(`unknown option '${a}'`);
    if (i + 1 >= args.length) usage(`'${a}' needs a value`);
    options[key] = args[++i];
  }
  return {options, rest};
}

function need(options, keys) {
  for (const k of keys) {
    if (options[k] === undefined || options[k] === '') usage(`no --${k} given`);
  }
}

function escapeHtml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;');
}

// The template with its @NAME@ fields filled; every field must be known.
function fill(template, fields, where) {
  return template.replace(/@([A-Z_]+)@/g, (whole, key) => {
    if (!(key in fields)) throw new Failure(`${where}: unknown field ${whole}`, 1);
    return fields[key];
  });
}

function page(args) {
  const {options, rest} = parse(args, ['name', 'caption', 'program', 'template', 'site',
                                       'standalone', 'icons', 'theme', 'touch-hint']);
  if (rest.length) usage(`unexpected argument '${rest[0]}'`);
  need(options, ['name', 'caption', 'program', 'template', 'site', 'standalone']);
  const name = options.name;
  if (!/^[a-z0-9_]+$/.test(name)) usage(`bad game name '${name}'`);
  const theme = options.theme || '#000000';
  if (!/^#[0-9a-fA-F]{6}$/.test(theme)) usage(`bad colour '${theme}' (give #RRGGBB)`);
  const caption = escapeHtml(options.caption);
  const site = options.site;
  const program = options.program;
  const template = read(options.template).toString('utf8');

  // The program and its module under names of their contents. The .js
  // names its module once, as a string.
  const wasm = read(program.replace(/\.js$/, '.wasm'));
  const wasmName = `${name}.${hash(wasm).slice(0, 12)}.wasm`;
  const jsText = read(program).toString('utf8');
  const literal = `"${name}.wasm"`;
  const at = jsText.indexOf(literal);
  if (at < 0 || jsText.indexOf(literal, at + 1) >= 0) {
    throw new Failure(`${program}: does not name ${literal} exactly once`, 1);
  }
  const js = jsText.slice(0, at) + `"${wasmName}"` + jsText.slice(at + literal.length);
  const jsName = `${name}.${hash(js).slice(0, 12)}.js`;

  // The icons, from the icon tool's folder (a Linux build's icons/).
  const icons = {};
  const sizes = [FAVICON_SIZE, TOUCH_ICON_SIZE, ...MANIFEST_ICON_SIZES];
  if (options.icons) {
    for (const size of sizes) {
      const file = path.join(options.icons, `${size}x${size}`, 'apps', `${name}.png`);
      if (fs.existsSync(file)) icons[size] = read(file);
    }
  }
  const iconName = (size) => `icons/${name}-${size}.png`;
  // A game the icon tool draws no icon for (the test card) goes without.
  const hasIcons = sizes.every((s) => icons[s]);

  const manifest = {
    id: `./${name}.html`,
    name: options.caption,
    short_name: options.caption,
    start_url: `./${name}.html`,
    scope: './',
    display: 'fullscreen',
    orientation: 'landscape',
    background_color: '#000000',
    theme_color: theme,
    icons: hasIcons ? MANIFEST_ICON_SIZES.map((s) => ({
      src: iconName(s), sizes: `${s}x${s}`, type: 'image/png', purpose: 'any'})) : [],
  };

  const homeScreen = [
    '<meta name="mobile-web-app-capable" content="yes">',
    '<meta name="apple-mobile-web-app-capable" content="yes">',
    `<meta name="apple-mobile-web-app-title" content="${caption}">`,
    '<meta name="apple-mobile-web-app-status-bar-style" content="black-translucent">',
  ];
  const siteHead = [
    `<link rel="manifest" href="${name}.webmanifest">`,
    hasIcons ? `<link rel="icon" type="image/png" sizes="32x32" href="${iconName(FAVICON_SIZE)}">`
             : '<link rel="icon" href="favicon.ico">',
    ...(hasIcons ? [`<link rel="apple-touch-icon" sizes="180x180" href="${
                       iconName(TOUCH_ICON_SIZE)}">`] : []),
    ...homeScreen,
    '<script src="offline.js" defer></script>',
  ];
  // From disk nothing else can be loaded: the favicon comes inside.
  const diskHead = [
    hasIcons ? `<link rel="icon" type="image/png" sizes="32x32" href="data:image/png;base64,${
                   icons[FAVICON_SIZE].toString('base64')}">`
             : '<link rel="icon" href="data:,">',
    ...homeScreen,
  ];

  const scriptTag = '<script src="@HALVOK_SCRIPT@"';
  if (!template.includes(scriptTag)) {
    throw new Failure(`${options.template}: has no ${scriptTag}...></script>`, 1);
  }
  const fields = (head) => ({HALVOK_CAPTION: caption, HALVOK_THEME: theme,
                             HALVOK_TOUCH_HINT: escapeHtml(options['touch-hint'] || ''),
                             HALVOK_HEAD: head.join('\n'), HALVOK_SCRIPT: jsName,
                             HALVOK_WASM: wasmName});
  const html = fill(template, fields(siteHead), options.template);
  // The page of one file: the module as base64 for the loader to take
  // (Module.wasmBinary) instead of fetching it, and the loader inline.
  const inline = (text) => text.replace(/<\/script/gi, '<\\/script');
  // The page's other scripts (beside the template) go inside it too.
  const pageScripts = [];
  const diskTemplate = template.replace(/<script src="@HALVOK_SCRIPT@"[^>]*><\/script>/,
                                        () => '@HALVOK_INLINE@')
      .replace(/<script src="([a-z0-9_]+\.js)"><\/script>/g, (whole, src) => {
        pageScripts.push(src);
        const text = read(path.join(path.dirname(options.template), src)).toString('utf8');
        return '<script>' + text.replace(/<\/script/gi, '<\\/script') + '</script>';
      });
  const diskFields = {...fields(diskHead), HALVOK_INLINE: '@HALVOK_INLINE@'};
  const diskHtml = fill(diskTemplate, diskFields, options.template).replace(
      '@HALVOK_INLINE@',
      () => '<script>Module.wasmBinary = Uint8Array.from(atob("' + wasm.toString('base64') +
          '"), function(c) { return c.charCodeAt(0); });</script>\n<script>' + inline(js) +
          '</script>');

  // The program's files first, the page that names them last.
  write(path.join(site, wasmName), wasm);
  write(path.join(site, jsName), js);
  const files = [`${name}.html`, jsName, wasmName, `${name}.webmanifest`, ...pageScripts];
  if (hasIcons) {
    for (const size of sizes) {
      write(path.join(site, iconName(size)), icons[size]);
      files.push(iconName(size));
    }
  }
  write(path.join(site, `${name}.webmanifest`), JSON.stringify(manifest, null, 2) + '\n');
  write(path.join(site, `${name}.html`), html);
  write(path.join(options.standalone, `${name}.html`), diskHtml);
  write(program.replace(/\.js$/, '.site.json'), JSON.stringify(files) + '\n');
  const stale = new RegExp(`^${name}\\.[0-9a-f]{12}\\.(js|wasm)$`);
  for (const entry of fs.readdirSync(site)) {
    if (stale.test(entry) && entry !== jsName && entry !== wasmName) {
      fs.rmSync(path.join(site, entry), {force: true});
    }
  }
}

function worker(args) {
  const {options, rest} = parse(args, ['site', 'worker', 'programs', 'favicon']);
  if (rest.length) usage(`unexpected argument '${rest[0]}'`);
  need(options, ['site', 'worker', 'programs']);
  const site = options.site;
  if (options.favicon) write(path.join(site, 'favicon.ico'), read(options.favicon));
  const files = ['./', 'index.html', 'offline.js'];
  if (options.favicon) files.push('favicon.ico');
  let lists;
  try {
    lists = fs.readdirSync(options.programs).filter((f) => f.endsWith('.site.json')).sort();
  } catch (e) {
    throw new Failure(`cannot read ${options.programs}: ${e.message}`, 1);
  }
  for (const entry of lists) {
    const list = path.join(options.programs, entry);
    let names;
    try {
      names = JSON.parse(read(list).toString('utf8'));
    } catch (e) {
      if (e instanceof Failure) throw e;
      throw new Failure(`${list}: not a list of files: ${e.message}`, 1);
    }
    if (!Array.isArray(names)) throw new Failure(`${list}: not a list of files`, 1);
    for (const n of names) if (!files.includes(n)) files.push(n);
  }
  const version = crypto.createHash('sha256');
  for (const f of files) {
    const file = path.join(site, f === './' ? 'index.html' : f);
    version.update(f + '\0').update(read(file));
  }
  const text = fill(read(options.worker).toString('utf8'), {
    HALVOK_VERSION: version.digest('hex').slice(0, 16),
    HALVOK_FILES: JSON.stringify(files),
  }, options.worker);
  write(path.join(site, 'sw.js'), text);
}

const [command, ...args] = process.argv.slice(2);
try {
  if (command === 'page') page(args);
  else if (command === 'worker') worker(args);
  else usage(command ? `unknown command '${command}' (page or worker)` : 'no command (page or worker)');
} catch (e) {
  if (!(e instanceof Failure)) throw e;
  console.error(`site.mjs: ${e.message}`);
  process.exit(e.code);
}
