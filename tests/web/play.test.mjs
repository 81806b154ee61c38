// Plays the browser build as a phone player would, in headless Chromium driven through its
// DevTools protocol: a phone-sized touch screen, the title drawn, Play, chapter one, Start, the
// stick held with one finger while another taps jump, and the progress still there after a
// reload (and a damaged stored file handled as on the desktop).
//
//   node play.test.mjs PAGE_FOLDER [--shots FOLDER] [--figures FILE]
//
// The game's state is read through the hooks the page exposes (trapline_dump: the headless
// runner's dump; trapline_where: where a UI object and the touch controls are on the page).
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const args = process.argv.slice(2);
const root = path.resolve(args[0] ?? '');
const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : undefined; };
const shots = opt('--shots');
const figuresFile = opt('--figures');
const browserPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
const viewport = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
  return ok;
}
function fatal(what) {
  console.log(`FAIL ${what}`);
  throw new Error(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page over plain HTTP from a local port; only files inside the page folder are served.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const file = path.resolve(root, '.' + decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function main() {
  if (!fs.existsSync(path.join(root, 'index.html'))) fatal(`no page in ${root}`);
  const server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'trapline-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', '--mute-audio',
    '--autoplay-policy=user-gesture-required', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');  // root cannot use the sandbox
  const browser = await puppeteer.launch({ executablePath: browserPath, headless: false, ignoreDefaultArgs: true,
    args: flags, pipe: true, protocolTimeout: 60000 });
  const figures = {};
  try {
    const page = await browser.newPage();
    await page.emulate({ viewport, userAgent: (await browser.userAgent()).replace('Headless', '') + ' Mobile' });
    const client = await page.createCDPSession();
    await client.send('Network.setCacheDisabled', { cacheDisabled: true });
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('page error: ' + e.message));

    const call = (name, ...a) => page.evaluate((n, a) => Module.ccall(n, 'string', a.map(() => 'string'), a), name, a);
    const dump = async () => JSON.parse(await call('trapline_dump'));
    const where = async (p = '') => JSON.parse(await call('trapline_where', p));
    const object = (d, name) => d.objects.find((o) => o.path === name || o.name === name);
    async function waitFor(what, test, ms = 10000) {
      const end = Date.now() + ms;
      for (;;) {
        const v = await test().catch(() => undefined);
        if (v) return v;
        if (Date.now() > end) fatal(`${what} (waited ${ms} ms)\n  last log lines:\n    ${log.slice(-8).join('\n    ')}`);
        await sleep(50);
      }
    }
    const firstFrame = () => waitFor('the first frame is drawn', () => page.evaluate(() => window.Module && Module.firstFrameMs), 30000);
    const scene = (name) => waitFor(`scene ${name} runs`, async () => (await dump()).scene === name && name);
    async function tap(p, id = 1) {
      const point = { x: p[0], y: p[1], id, radiusX: 8, radiusY: 8, force: 1 };
      await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
      await sleep(80);
      await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    async function tapObject(p) {
      const w = await waitFor(`${p} is on screen`, async () => { const w = await where(p); return w.at && w; });
      await tap(w.at);
    }
    async function shot(name) {
      const png = await page.screenshot({ type: 'png' });
      if (shots) { fs.mkdirSync(shots, { recursive: true }); fs.writeFileSync(path.join(shots, name), png); }
      return png;
    }
    // How varied a region of a screenshot is: distinct colours, and the share not black.
    async function look(png, rect) {
      return page.evaluate(async (b64, rect) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + b64;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width; c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        const r = rect ?? [0, 0, img.width, img.height];
        const px = g.getImageData(r[0], r[1], r[2], r[3]).data;
        const colours = new Set();
        let lit = 0;
        for (let i = 0; i < px.length; i += 4) {
          colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
          if (px[i] + px[i + 1] + px[i + 2] > 30) lit++;
        }
        return { colours: colours.size, lit: lit / (px.length / 4) };
      }, Buffer.from(png).toString('base64'), rect);
    }

    // The title.
    const t0 = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    figures.firstTitleFrameMs = Math.round(await firstFrame());
    figures.firstTitleFrameWallMs = Date.now() - t0;
    await scene('Start');
    await sleep(500);
    const title = await look(await shot('web-title.png'));
    check(title.colours > 50 && title.lit > 0.5, 'the title screen is drawn', JSON.stringify(title));
    let d = await dump();
    const panel = object(d, 'Canvas/TitlePanel');
    check(panel && panel.activeInHierarchy, 'the title panel is up');
    const begin = await where('Canvas/BeginButton');
    check(begin.css[0] === viewport.width && begin.css[1] === viewport.height, 'the canvas fills the viewport', JSON.stringify(begin.css));

    // Sound waits for the first touch (the browser's rule), then plays.
    const audioState = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
    const silentBefore = await audioState();

    // Play, chapter one, Start.
    await tapObject('Canvas/BeginButton');
    const audioAfter = await waitFor('sound starts on the first touch', async () => (await audioState()) === 'running' && 'running', 3000).catch(() => audioState());
    // (Headless Chromium does not hold sound back before a gesture, so only "after" is checked.)
    check(audioAfter === 'running', 'sound plays after the first touch', `${silentBefore} -> ${audioAfter}`);
    await scene('StartMenu');
    await sleep(300);
    await shot('web-chapter-select.png');
    await tapObject('Canvas/BgPanel/Panel/LevelOne');
    await sleep(200);
    await tapObject('Canvas/BgPanel/Panel/Ok');
    await scene('SceneOne');
    await sleep(1200);  // the player lands
    await shot('web-chapter-one.png');

    // Stick held right with one finger; jump tapped with another while it is held.
    const kit = await waitFor('the touch controls are on screen', async () => { const w = await where(); return w.stick && w.button && w; });
    const before = object(await dump(), 'Player');
    if (!before) fatal('no Player in chapter one');
    const stick = { x: kit.stick[0], y: kit.stick[1], id: 1, radiusX: 10, radiusY: 10, force: 1 };
    await page.evaluate(() => Module.ccall('trapline_stats_reset', null, [], []));
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [stick] });
    for (let i = 1; i <= 4; i++) {
      await sleep(30);
      await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ ...stick, x: stick.x + 15 * i }] });
    }
    const held = { ...stick, x: stick.x + 60 };
    await sleep(500);
    const jump = { x: kit.button[0], y: kit.button[1], id: 2, radiusX: 10, radiusY: 10, force: 1 };
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [held, jump] });
    let highest = -Infinity, movedRight = false, lastX = before.position[0];
    const startY = before.position[1];
    for (let i = 0; i < 16; i++) {
      if (i === 3) await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [held] });  // jump finger up
      await sleep(50);
      const p = object(await dump(), 'Player');
      highest = Math.max(highest, p.position[1]);
      lastX = p.position[0];
      if (lastX > before.position[0] + 0.5) movedRight = true;
    }
    const during = await dump();
    const stickStillHeld = await where();
    await sleep(1500);
    const stats = JSON.parse(await call('trapline_stats'));
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    check(movedRight, 'the player walks right while the stick is held', `x ${before.position[0].toFixed(2)} -> ${lastX.toFixed(2)}`);
    check(highest > startY + 0.5, 'the player jumps while walking', `y ${startY.toFixed(2)} -> highest ${highest.toFixed(2)}`);
    check(during.scene === 'SceneOne' && stickStillHeld.stick, 'two fingers at once keep the chapter running');
    figures.chapterFrame = stats;

    // The keyboard still walks on a desktop browser.
    const x0 = object(await dump(), 'Player').position[0];
    await page.keyboard.down('ArrowRight');
    await sleep(400);
    await page.keyboard.up('ArrowRight');
    const x1 = object(await dump(), 'Player').position[0];
    check(x1 > x0 + 0.3, 'the Right key walks', `x ${x0.toFixed(2)} -> ${x1.toFixed(2)}`);

    // Hidden, the game stands still and the sound is held; shown again, both go on.
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await sleep(100);
    const frameHidden = (await dump()).frame;
    await sleep(400);
    const stillHidden = (await dump()).frame;
    const audioHidden = await audioState();
    await setHidden(false);
    await sleep(400);
    const frameShown = (await dump()).frame;
    const audioShown = await audioState();
    check(stillHidden === frameHidden && frameShown > stillHidden, 'no game time passes while the page is hidden', `frames ${frameHidden}, ${stillHidden}, then ${frameShown}`);
    check(audioHidden === 'suspended' && audioShown === 'running', 'sound is held while hidden', `${audioHidden} -> ${audioShown}`);

    // Turned upright: the canvas follows, and the page suggests turning the phone back.
    const upright = { ...viewport, width: viewport.height, height: viewport.width, isLandscape: false };
    await page.emulate({ viewport: upright, userAgent: await page.evaluate(() => navigator.userAgent) });
    const rotated = await waitFor('the canvas follows the rotation', async () => {
      const w = await where();
      return w.css[0] === upright.width && w.css[1] === upright.height && w;
    }, 3000).catch(() => null);
    const hint = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
    check(rotated !== null, 'the canvas follows the rotation', JSON.stringify(rotated?.css));
    check(hint !== 'none', 'upright, the page suggests landscape', hint);
    if (shots) await shot('web-upright.png');
    await page.emulate({ viewport, userAgent: await page.evaluate(() => navigator.userAgent) });
    const back = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
    check(back === 'none', 'sideways again, the suggestion goes', back);

    // Memory: the wasm heap and the page's process.
    figures.wasmHeapMiB = +(await page.evaluate(() => Module.HEAP8.length / 1048576)).toFixed(1);
    const metrics = await client.send('Performance.enable').then(() => client.send('Performance.getMetrics'));
    const js = metrics.metrics.find((m) => m.name === 'JSHeapUsedSize');
    figures.jsHeapMiB = js ? +(js.value / 1048576).toFixed(1) : null;
    figures.rendererPssMiB = rendererPss(browser.process()?.pid);

    // The progress is in browser storage: reload and find it.
    await waitFor('the progress is saved', () => page.evaluate(() => Module.storage.saves > 0 && !Module.storage.saving));
    await page.reload({ waitUntil: 'load' });
    figures.reloadFirstFrameMs = Math.round(await firstFrame());
    d = await dump();
    check(d.prefs.level_name === 'LevelOne' && d.prefs.level_num === 1, 'the chosen chapter is kept across a reload', JSON.stringify(d.prefs));
    // The same text as the desktop game writes (numbers included: the browser's C++ library
    // prints floats through a stand-in).
    const checkpoint = '{"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null}';
    check(d.files['LevelOne.json'] === checkpoint, 'the chapter checkpoint file is kept across a reload', d.files['LevelOne.json'] ?? Object.keys(d.files).join(' '));

    // A damaged store: kept aside, the game starts afresh, as on the desktop.
    await page.evaluate(() => { FS.writeFile('/data/preferences.store', '{ not a store'); Module.saveProgress(); });
    await waitFor('the damaged file is saved', () => page.evaluate(() => !Module.storage.saving));
    await sleep(200);
    await waitFor('the damaged file is saved', () => page.evaluate(() => !Module.storage.saving));
    log.length = 0;
    await page.reload({ waitUntil: 'load' });
    await firstFrame();
    d = await dump();
    check(d.scene === 'Start' && log.some((l) => l.includes('is damaged')), 'a damaged store is reported and the title comes up', log.find((l) => l.includes('damaged')) ?? '');
    check(Object.keys(d.files).some((f) => f.startsWith('preferences.store.bad')), 'the damaged store is kept aside', Object.keys(d.files).join(' '));
    const errors = log.filter((l) => /Aborted|page error|exception/i.test(l));
    check(errors.length === 0, 'no errors on the page', errors.join(' | '));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  figures.download = sizes();
  console.log('figures: ' + JSON.stringify(figures));
  if (figuresFile) fs.writeFileSync(figuresFile, JSON.stringify(figures, null, 2) + '\n');
  if (failures) throw new Error(`${failures} check(s) failed`);
}

// Proportional memory of the browser's page (renderer) processes, in MiB.
function rendererPss(browserPid) {
  if (!browserPid) return null;
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      if (!cmd.includes('--type=renderer') || !descends(+pid, browserPid)) continue;
      const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (m && stat) total += +m[1];
    } catch { /* gone meanwhile */ }
  }
  return +(total / 1024).toFixed(1);
}
function descends(pid, ancestor) {
  for (let p = pid, n = 0; p > 1 && n < 20; n++) {
    if (p === ancestor) return true;
    const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
    p = +stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
  }
  return false;
}

// What a player downloads: raw and gzip-compressed.
function sizes() {
  const out = {};
  for (const f of ['index.wasm', 'index.js', 'index.data', 'index.html']) {
    const buf = fs.readFileSync(path.join(root, f));
    out[f] = { raw: buf.length, gzip: zlibGzipSize(buf) };
  }
  return out;
}
function zlibGzipSize(buf) { return zlib.gzipSync(buf, { level: 9 }).length; }

main().then(() => console.log('web: all checks passed'), (e) => { console.error(e.message); process.exit(1); });
