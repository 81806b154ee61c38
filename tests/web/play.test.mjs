// Plays the browser build as a phone player would, in headless Chromium driven through its
// DevTools protocol, served by the game's own server (scripts/web-serve.py): a phone-sized touch
// screen, the title drawn, Play, chapter one, Start, the stick held with one finger while another
// taps jump, and the progress still there after a reload (and a damaged stored file handled as on
// the desktop). On the way: every button of every panel reached big enough for a thumb at phone
// sizes, the page idle when nothing changes, held upright the game paused and untouchable, the
// back button and a return from the background pausing, Quit not offered, a problem report
// kept and downloaded, a second tab kept off the progress, an offline start after one visit,
// what is sent over the network and how much, and the log kept off the console.
//
//   node play.test.mjs PAGE_FOLDER [--shots FOLDER] [--figures FILE]
//
// The game's state is read through the hooks the page exposes (trapline_dump: the headless
// runner's dump; trapline_where: where a UI object and the touch controls are on the page).
import fs from 'node:fs';
import { spawn } from 'node:child_process';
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

// The page from the game's own server on a local port (the one `web.sh serve` runs).
const serverScript = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../scripts/web-serve.py');
function serve(folder = root) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', [serverScript, folder, '0', '127.0.0.1'], { stdio: ['ignore', 'pipe', 'inherit'],
      env: { ...process.env, TRAPLINE_WEB_QUIET: '1' } });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /serving on port (\d+)/.exec(out);
      if (m) resolve({ port: +m[1], close: () => child.kill('SIGTERM'), child });
    });
    child.on('exit', (code) => reject(new Error(`the page server stopped (${code})`)));
  });
}
const kMinTap = 44;  // CSS pixels
// The shown buttons at their page rectangles: each at least kMinTap on its shorter side, inside
// the viewport, and none over another.
function tapProblems(buttons, w, h) {
  const bad = [];
  for (const b of buttons) {
    const [x, y, bw, bh] = b.rect;
    if (Math.min(bw, bh) < kMinTap - 0.01) bad.push(`${b.path} ${bw.toFixed(0)}x${bh.toFixed(0)}`);
    if (x < -0.5 || y < -0.5 || x + bw > w + 0.5 || y + bh > h + 0.5) bad.push(`${b.path} off screen`);
  }
  for (let i = 0; i < buttons.length; i++)
    for (let j = i + 1; j < buttons.length; j++) {
      const [ax, ay, aw, ah] = buttons[i].rect, [bx, by, bw, bh] = buttons[j].rect;
      if (ax < bx + bw - 0.5 && bx < ax + aw - 0.5 && ay < by + bh - 0.5 && by < ay + ah - 0.5)
        bad.push(`${buttons[i].path} over ${buttons[j].path}`);
    }
  return bad;
}
// Phone screens (CSS pixels and pixel ratio), on their side: the smallest, common ones, a wide one.
const phones = [
  { width: 640, height: 360, deviceScaleFactor: 2 }, { width: 844, height: 390, deviceScaleFactor: 3 },
  { width: 915, height: 412, deviceScaleFactor: 2.625 }, { width: 800, height: 360, deviceScaleFactor: 3 },
];
// CPU seconds used so far by the browser's page and GPU processes.
function cpuSeconds(browserPid, only = /--type=(renderer|gpu-process)/) {
  let ticks = 0;
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!only.test(cmd) || !descends(+pid, browserPid)) continue;
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += +f[11] + +f[12];
    } catch { /* gone meanwhile */ }
  }
  return ticks / 100;  // USER_HZ
}

async function main() {
  if (!fs.existsSync(path.join(root, 'index.html'))) fatal(`no page in ${root}`);
  // The page folder holds the page's own files and nothing else.
  const allowed = /^(index\.(html|js|wasm|data)|sw\.js|manifest\.webmanifest|icon[\w-]*\.(svg|png)|apple-touch-icon\.png)(\.gz)?$|^files\.txt$/;
  const strays = fs.readdirSync(root).filter((f) => !allowed.test(f));
  check(strays.length === 0, 'the page folder holds only the page', strays.join(' '));
  let server = await serve();
  const port = server.port;
  const origin = `http://127.0.0.1:${port}`;
  const url = `${origin}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'trapline-chromium-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'trapline-downloads-'));
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', '--mute-audio',
    '--autoplay-policy=user-gesture-required', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');  // root cannot use the sandbox
  const browser = await puppeteer.launch({ executablePath: browserPath, headless: false, ignoreDefaultArgs: true,
    args: flags, pipe: true, protocolTimeout: 60000 });
  const figures = {};
  const log = [];
  try {
    // What the server sends: types, compression, cache rules, and nothing beyond the page.
    const head = async (name, enc = 'gzip') => {
      const r = await fetch(`${origin}/${name}`, { headers: { 'Accept-Encoding': enc } });
      return { status: r.status, type: r.headers.get('content-type'), encoding: r.headers.get('content-encoding'),
        cache: r.headers.get('cache-control'), bytes: (await r.arrayBuffer()).byteLength };
    };
    const wasm = await head('index.wasm');
    check(wasm.status === 200 && wasm.type === 'application/wasm' && wasm.encoding === 'gzip' && /no-cache/.test(wasm.cache ?? ''),
      'the server sends the wasm compressed, with its type and cache rule', JSON.stringify(wasm));
    const html = await head('index.html');
    check(html.type?.startsWith('text/html') && html.encoding === 'gzip', 'the page is sent compressed as HTML', JSON.stringify(html));
    const sw = await head('sw.js');
    check(sw.status === 200 && sw.type?.startsWith('text/javascript'), 'the service worker is served', JSON.stringify(sw));
    const refused = [];
    for (const n of ['CMakeFiles/', 'cmake_install.cmake', 'files.txt', '../CMakeCache.txt', '%2e%2e/CMakeCache.txt', 'index.wasm.gz', '.icons'])
      if ((await head(n)).status !== 404) refused.push(n);
    check(refused.length === 0, 'the server hands out nothing but the page', refused.join(' '));

    const page = await browser.newPage();
    const mobileAgent = (await browser.userAgent()).replace('Headless', '') + ' Mobile';
    await page.emulate({ viewport, userAgent: mobileAgent });
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads }).catch(() =>
      client.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads }));
    let transferred = 0;
    client.on('Network.loadingFinished', (e) => { transferred += e.encodedDataLength; });
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('page error: ' + e.message));

    const call = (name, ...a) => page.evaluate((n, a) => Module.ccall(n, 'string', a.map(() => 'string'), a), name, a);
    const dump = async () => JSON.parse(await call('trapline_dump'));
    const where = async (p = '') => JSON.parse(await call('trapline_where', p));
    // The buttons a tap can reach now (those under a panel's shade are out of reach).
    const buttons = async () => JSON.parse(await call('trapline_buttons')).filter((b) => b.reachable);
    const object = (d, name) => d.objects.find((o) => o.path === name || o.name === name);
    const shownIn = (d, name) => { const o = object(d, name); return !!(o && o.activeInHierarchy); };
    async function waitFor(what, test, ms = 10000) {
      const end = Date.now() + ms;
      for (;;) {
        const v = await test().catch(() => undefined);
        if (v) return v;
        if (Date.now() > end) fatal(`${what} (waited ${ms} ms)\n  last log lines:\n    ${log.slice(-8).join('\n    ')}`);
        await sleep(50);
      }
    }
    const firstFrame = (p = page) => waitFor('the first frame is drawn', () => p.evaluate(() => window.Module && Module.firstFrameMs), 30000);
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
    const setViewport = async (v) => {
      await page.emulate({ viewport: { isMobile: true, hasTouch: true, isLandscape: v.width > v.height, ...v }, userAgent: mobileAgent });
      await waitFor(`the canvas is ${v.width}x${v.height}`, async () => { const w = await where(); return w.css[0] === v.width && w.css[1] === v.height; }, 3000);
      await sleep(150);
    };
    // The panel on screen now, at every phone size: big enough, on screen, apart.
    const tapSizes = {};
    async function checkTaps(panel, shotName, sizes = phones, upright = true) {
      const bad = [];
      let least = Infinity;
      for (const v of sizes) {
        await setViewport(v);
        const b = await buttons();
        for (const x of b) least = Math.min(least, x.rect[2], x.rect[3]);
        for (const p of tapProblems(b, v.width, v.height)) bad.push(`${v.width}x${v.height}: ${p}`);
        if (b.length === 0) bad.push(`${v.width}x${v.height}: no buttons`);
      }
      await setViewport(viewport);
      tapSizes[panel] = +least.toFixed(1);
      check(bad.length === 0, `every button of the ${panel} is at least ${kMinTap} CSS px and apart from the others at phone sizes`, bad.slice(0, 6).join('; '));
      if (shotName && shots) {
        await shot(`web-${shotName}-844x390.png`);
        if (!upright) return;
        await page.emulate({ viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false }, userAgent: mobileAgent });
        await sleep(400);
        await shot(`web-${shotName}-390x844.png`);
        await setViewport(viewport);
      }
    }
    // CPU of the page and the GPU process over a stretch with nothing happening, and the frames
    // the game presented then.
    // (Two stretches, the lower counts: the browser's own housekeeping, a save or a collection,
    // may land in one.)
    async function idleCost(what) {
      await sleep(1500);  // what came before (a save, a resize) settles
      let best = null;
      for (let round = 0; round < 2; round++) {
        await page.evaluate(() => Module.ccall('trapline_stats_reset', null, [], []));
        const g0 = cpuSeconds(browser.process()?.pid, /--type=gpu-process/);
        const c0 = cpuSeconds(browser.process()?.pid), t0 = Date.now();
        await sleep(3000);
        const c1 = cpuSeconds(browser.process()?.pid), t1 = Date.now();
        const g1 = cpuSeconds(browser.process()?.pid, /--type=gpu-process/);
        const stats = JSON.parse(await call('trapline_stats'));
        const s = (t1 - t0) / 1000;
        const m = { share: (100 * (c1 - c0)) / s, gpu: (100 * (g1 - g0)) / s, stats };
        if (!best || m.share < best.share) best = m;
      }
      figures[`idle_${what}_percentOfCore`] = +best.share.toFixed(1);
      figures[`idle_${what}_gpuPercent`] = +best.gpu.toFixed(1);
      check(best.share < 5, `${what}: page and GPU under 5 % of a core`, `${best.share.toFixed(1)} %, ${best.stats.frames} frames presented in ${best.stats.passes} passes`);
      check(best.stats.frames <= 1, `${what}: nothing is presented when nothing changes`, `${best.stats.frames} of ${best.stats.passes}`);
    }

    // ---- first visit: the title
    await page.goto('about:blank');
    const t0 = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    figures.firstTitleFrameMs = Math.round(await firstFrame());
    figures.firstTitleFrameWallMs = Date.now() - t0;
    await scene('Start');
    await sleep(800);
    figures.firstVisitBytes = transferred;
    check(transferred < 3e6, 'the first visit transfers under 3 MB', `${transferred} bytes`);
    const title = await look(await shot('web-title.png'));
    check(title.colours > 50 && title.lit > 0.5, 'the title screen is drawn', JSON.stringify(title));
    let d = await dump();
    check(shownIn(d, 'Canvas/TitlePanel'), 'the title panel is up');
    check(!shownIn(d, 'Canvas/QuitButton'), 'the browser offers no Quit');
    const begin = await where('Canvas/BeginButton');
    check(begin.css[0] === viewport.width && begin.css[1] === viewport.height, 'the canvas fills the viewport', JSON.stringify(begin.css));
    await idleCost('still title');
    await checkTaps('title', 'title');

    // Icons and the manifest for installing.
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    const iconSizes = await page.evaluate(async (icons) => {
      const out = {};
      for (const i of icons.concat([{ src: 'apple-touch-icon.png' }])) {
        if (!i.src.endsWith('.png')) continue;
        const img = new Image();
        img.src = i.src;
        await img.decode().catch(() => {});
        out[i.src] = `${img.naturalWidth}x${img.naturalHeight}${i.purpose === 'maskable' ? ' maskable' : ''}`;
      }
      out.appleLink = document.querySelector('link[rel=apple-touch-icon]')?.getAttribute('href');
      return out;
    }, manifest.icons);
    check(iconSizes['icon-192.png'] === '192x192' && iconSizes['icon-512.png'] === '512x512' &&
      iconSizes['icon-maskable-512.png'] === '512x512 maskable' && iconSizes['apple-touch-icon.png'] === '180x180' &&
      iconSizes.appleLink === 'apple-touch-icon.png' && manifest.orientation === 'landscape',
      'PNG icons at 192 and 512, a maskable one, an apple-touch-icon, landscape when installed', JSON.stringify(iconSizes));

    // The settings from the title.
    await tapObject('Canvas/SettingsButton');
    await waitFor('the settings open', async () => shownIn(await dump(), 'SettingsPanel/Panel'));
    await checkTaps('settings', 'settings');
    const vibrationsBefore = await page.evaluate(() => Module.vibrations || 0);
    await tapObject('SettingsPanel/Panel/Box/VibrationRow/Vibration');  // off
    await sleep(150);
    const offPref = (await dump()).prefs.settings_vibration;
    await tapObject('SettingsPanel/Panel/Box/VibrationRow/Vibration');  // on again: a sample buzz
    await sleep(150);
    const vibrationsAfter = await page.evaluate(() => Module.vibrations || 0);
    check(offPref === 0 && (await dump()).prefs.settings_vibration === 1 && vibrationsAfter === vibrationsBefore + 1,
      'the vibration setting turns off and on, and buzzes when turned on', `pref off ${offPref}, buzzes ${vibrationsBefore} -> ${vibrationsAfter}`);
    await tapObject('SettingsPanel/Panel/Box/Close');
    await sleep(200);

    // Sound waits for the first touch (the browser's rule), then plays; full screen is asked for.
    const audioState = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
    const askedFullscreen = await page.evaluate(() => !!Module.askedFullscreen);
    check(askedFullscreen, 'the first tap asks for full screen');

    // Play: the chapter select shows the four chapters.
    await tapObject('Canvas/BeginButton');
    const audioAfter = await waitFor('sound starts on the first touch', async () => (await audioState()) === 'running' && 'running', 3000).catch(() => audioState());
    check(audioAfter === 'running', 'sound plays after the first touch', audioAfter);
    await scene('StartMenu');
    await sleep(300);
    d = await dump();
    const tiles = d.objects.filter((o) => /^Canvas\/BgPanel\/Panel\/Level\w+$/.test(o.path) && o.activeInHierarchy).map((o) => o.name);
    check(tiles.join(' ') === 'LevelOne LevelTwo LevelThree LevelFour', 'the chapter select shows the four chapters', tiles.join(' '));
    await checkTaps('chapter select', 'chapter-select');
    await tapObject('Canvas/BgPanel/Panel/LevelOne');
    await sleep(200);
    await tapObject('Canvas/BgPanel/Panel/Ok');
    await scene('SceneOne');
    await sleep(1200);  // the player lands
    await shot('web-chapter-one.png');
    const deathsAtStart = (await dump()).prefs.die_num ?? 0;
    const buzzesAtStart = await page.evaluate(() => Module.vibrations || 0);
    await checkTaps('chapter (pause button)', 'chapter-one');
    if ((await dump()).timeScale === 0) {  // the upright picture paused it
      await tapObject('GamePanelHome/PanelGame/Panel/Continue');
      await waitFor('the game goes on', async () => (await dump()).timeScale > 0);
      await sleep(300);
    }

    // The keyboard still walks on a desktop browser.
    const x0 = object(await dump(), 'Player').position[0];
    await page.keyboard.down('ArrowRight');
    await sleep(400);
    await page.keyboard.up('ArrowRight');
    const x1 = object(await dump(), 'Player').position[0];
    check(x1 > x0 + 0.3, 'the Right key walks', `x ${x0.toFixed(2)} -> ${x1.toFixed(2)}`);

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

    // A death (walked into the first pit, unless the jump above found it already): the failure
    // panel counts down with its buttons, and the phone buzzed for each death.
    await page.keyboard.down('ArrowRight');
    const died = await waitFor('the player dies', async () => shownIn(await dump(), 'UILose'), 8000).catch(() => false);
    await page.keyboard.up('ArrowRight');
    if (died) {
      await checkTaps('failure panel', 'failure', phones.slice(0, 2), false);
      const deaths = ((await dump()).prefs.die_num ?? 0) - deathsAtStart;
      const buzzes = (await page.evaluate(() => Module.vibrations || 0)) - buzzesAtStart;
      check(deaths >= 1 && buzzes >= deaths, 'each death buzzes the phone', `${deaths} deaths, ${buzzes} buzzes`);
      await waitFor('the player is back', async () => !shownIn(await dump(), 'UILose') && (await dump()).timeScale > 0, 8000);
      await sleep(500);
    } else {
      check(false, 'the player dies in the first pit');
    }

    const paused = async () => (await dump()).timeScale === 0 && shownIn(await dump(), 'GamePanelHome/PanelGame');
    const resume = async () => { await tapObject('GamePanelHome/PanelGame/Panel/Continue'); await waitFor('the game goes on', async () => (await dump()).timeScale > 0); };

    // Hidden, the game stands still and the sound is held; shown again, the pause panel is there.
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await sleep(100);
    const audioHidden = await audioState();
    await sleep(300);
    await setHidden(false);
    await sleep(400);
    const audioShown = await audioState();
    check(await paused(), 'back from the background, the pause panel is up');
    check(audioHidden === 'suspended' && audioShown === 'running', 'sound is held while hidden', `${audioHidden} -> ${audioShown}`);
    await idleCost('open pause panel');
    await checkTaps('pause panel', 'pause');

    // The problem report: kept in browser storage, downloaded, and the panel says where.
    await tapObject('GamePanelHome/PanelGame/Panel/Report');
    const reportName = await waitFor('the report is offered as a download', () => page.evaluate(() => Module.lastReportDownload), 5000);
    d = await dump();
    const sayText = (await where('GamePanelHome/PanelGame/ReportSaved')).text ?? '';
    const downloaded = await waitFor('the report file arrives', async () => fs.existsSync(path.join(downloads, reportName)) && fs.statSync(path.join(downloads, reportName)).size > 100, 5000).catch(() => false);
    check(d.files[reportName] !== undefined || await page.evaluate((n) => FS.analyzePath('/data/' + n).exists, reportName),
      'the report is kept in browser storage', reportName);
    check(downloaded, 'the report is downloaded as a file', reportName);
    check(/browser/.test(sayText) && sayText.includes(reportName), 'the panel says where the report went', sayText);
    await checkTaps('pause panel with a report', 'report');

    // The settings from the pause panel.
    await tapObject('GamePanelHome/PanelGame/Panel/Settings');
    await waitFor('the settings open', async () => shownIn(await dump(), 'SettingsPanel/Panel'));
    await checkTaps('settings over the pause panel');
    await tapObject('SettingsPanel/Panel/Box/Close');
    await sleep(200);
    await resume();

    // Turned upright: the game pauses under the notice, which takes every touch.
    const upright = { ...viewport, width: viewport.height, height: viewport.width, isLandscape: false };
    await page.emulate({ viewport: upright, userAgent: mobileAgent });
    const rotated = await waitFor('the canvas follows the rotation', async () => {
      const w = await where();
      return w.css[0] === upright.width && w.css[1] === upright.height && w;
    }, 3000).catch(() => null);
    check(rotated !== null, 'the canvas follows the rotation', JSON.stringify(rotated?.css));
    await sleep(300);
    const hint = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
    check(hint !== 'none', 'upright, the page asks to turn the phone', hint);
    const frameUp = (await dump()).frame;
    const xUp = object(await dump(), 'Player').position[0];
    const kitUp = await where();
    if (kitUp.stick) {
      const f = { x: kitUp.stick[0], y: kitUp.stick[1], id: 1, radiusX: 10, radiusY: 10, force: 1 };
      await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [f] });
      await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ ...f, x: f.x + 60 }] });
      await sleep(500);
      await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    const cont = await where('GamePanelHome/PanelGame/Panel/Continue');
    if (cont.at) await tap(cont.at);
    await sleep(300);
    d = await dump();
    check(d.timeScale === 0 && Math.abs(object(d, 'Player').position[0] - xUp) < 0.01,
      'upright, the game is paused and taps under the notice do nothing', `frame ${frameUp} -> ${d.frame}, timeScale ${d.timeScale}`);
    if (shots) await shot('web-upright.png');
    await page.emulate({ viewport, userAgent: mobileAgent });
    await sleep(400);
    const back = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
    check(back === 'none' && await paused(), 'sideways again, the notice goes and the pause panel is up', back);
    await resume();

    // The game's log lines went to its own log, not to the console (no ?debug in the address).
    const gameLines = await page.evaluate(() => Module.lines.slice());
    const leaked = log.filter((l) => gameLines.includes(l));
    check(gameLines.length > 0 && leaked.length === 0, 'the game\'s log lines stay off the console without ?debug', `${gameLines.length} kept, ${leaked.length} on the console`);

    // The back button: first the pause panel, then, pressed again, away from the game.
    await page.evaluate(() => history.back());
    await sleep(500);
    check(page.url() === url && await paused(), 'the back button opens the pause panel first', page.url());
    await page.evaluate(() => history.back());
    await waitFor('a second back leaves the page', async () => page.url() !== url, 3000).catch(() => {});
    check(page.url() !== url, 'a second back leaves the game', page.url());
    await page.goto(url, { waitUntil: 'load' });
    await firstFrame();

    // Memory: the wasm heap and the page's process.
    figures.wasmHeapMiB = +(await page.evaluate(() => Module.HEAP8.length / 1048576)).toFixed(1);
    const metrics = await client.send('Performance.enable').then(() => client.send('Performance.getMetrics'));
    const js = metrics.metrics.find((m) => m.name === 'JSHeapUsedSize');
    figures.jsHeapMiB = js ? +(js.value / 1048576).toFixed(1) : null;
    figures.rendererPssMiB = rendererPss(browser.process()?.pid);

    // The progress is in browser storage: reload and find it.
    await waitFor('the progress is saved', () => page.evaluate(() => Module.storage.loaded && !Module.storage.saving));
    transferred = 0;
    const tr = Date.now();
    await page.reload({ waitUntil: 'load' });
    figures.repeatTitleFrameMs = Math.round(await firstFrame());
    figures.repeatTitleFrameWallMs = Date.now() - tr;
    figures.repeatVisitBytes = transferred;
    d = await dump();
    check(d.prefs.level_name === 'LevelOne' && d.prefs.level_num === 1, 'the chosen chapter is kept across a reload', JSON.stringify(d.prefs));
    const checkpoint = '{"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null}';
    check(d.files['LevelOne.json'] === checkpoint, 'the chapter checkpoint file is kept across a reload', d.files['LevelOne.json'] ?? Object.keys(d.files).join(' '));

    // A second tab: told the game is open elsewhere, it loads nothing until it takes over, and
    // then goes on from the first tab's progress.
    await page.evaluate(() => { FS.writeFile('/data/tab-test.txt', 'one'); Module.ccall('trapline_flush', null, [], []); Module.saveProgress(); });
    const deathsFirst = (await dump()).prefs.die_num ?? 0;
    const second = await browser.newPage();
    await second.emulate({ viewport, userAgent: mobileAgent });
    await second.goto(url, { waitUntil: 'load' });
    await sleep(1500);
    const secondState = await second.evaluate(() => ({ other: getComputedStyle(document.getElementById('other')).display,
      text: document.getElementById('other-text').textContent, running: !!Module.running }));
    check(secondState.other !== 'none' && !secondState.running && /another tab/.test(secondState.text),
      'a second tab says the game is open in another tab and does not start', JSON.stringify(secondState));
    await second.click('#other-here');
    await firstFrame(second);
    const secondDump = JSON.parse(await second.evaluate(() => Module.ccall('trapline_dump', 'string', [], [])));
    const firstState = await page.evaluate(() => ({ other: getComputedStyle(document.getElementById('other')).display,
      text: document.getElementById('other-text').textContent, stopped: Module.storage.stopped }));
    check(firstState.stopped && firstState.other !== 'none' && /another tab/.test(firstState.text),
      'the first tab stops and says the game goes on in the other', JSON.stringify(firstState));
    check(secondDump.files['tab-test.txt'] === 'one' && (secondDump.prefs.die_num ?? 0) === deathsFirst &&
      secondDump.files['LevelOne.json'] === checkpoint, 'the taking tab goes on from the latest progress', JSON.stringify(secondDump.prefs));
    await second.close();

    // Offline: with the server stopped, the page still starts (from the service worker's copy).
    await page.reload({ waitUntil: 'load' });
    await firstFrame();
    const controlled = await waitFor('the service worker controls the page', () => page.evaluate(() => !!navigator.serviceWorker.controller), 10000).catch(() => false);
    check(controlled, 'a service worker keeps the page');
    server.close();
    await sleep(300);
    const to = Date.now();
    const offline = await page.reload({ waitUntil: 'load' }).then(() => firstFrame()).then(() => true, () => false);
    figures.offlineTitleFrameWallMs = Date.now() - to;
    check(offline && (await dump()).scene === 'Start', 'with no server, the page starts from its offline copy');

    // A new build on the next start: a changed page and worker are taken.
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'trapline-newbuild-'));
    for (const f of fs.readdirSync(root)) if (!f.endsWith('.gz') && fs.statSync(path.join(root, f)).isFile()) fs.copyFileSync(path.join(root, f), path.join(copy, f));
    fs.writeFileSync(path.join(copy, 'index.html'), fs.readFileSync(path.join(copy, 'index.html'), 'utf8').replace('<title>Trapline</title>', '<title>Trapline new</title>'));
    fs.writeFileSync(path.join(copy, 'sw.js'), fs.readFileSync(path.join(copy, 'sw.js'), 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'newbuild'"));
    server = await servePort(copy, port);
    await page.reload({ waitUntil: 'load' });
    const fresh = await waitFor('the new build is taken', async () => (await page.title()) === 'Trapline new', 15000).catch(() => false);
    check(fresh, 'a new build is taken on the next start', await page.title());
    server.close();
    server = await servePort(root, port);
    fs.rmSync(copy, { recursive: true, force: true });

    // A damaged store: kept aside, the game starts afresh, as on the desktop.
    await page.goto(url + '?debug', { waitUntil: 'load' });
    await firstFrame();
    await page.evaluate(() => { FS.writeFile('/data/preferences.store', '{ not a store'); Module.saveProgress(); });
    await waitFor('the damaged file is saved', () => page.evaluate(() => !Module.storage.saving));
    await sleep(200);
    await waitFor('the damaged file is saved', () => page.evaluate(() => !Module.storage.saving));
    log.length = 0;
    await page.reload({ waitUntil: 'load' });
    await firstFrame();
    d = await dump();
    check(d.scene === 'Start' && log.some((l) => l.includes('is damaged')), 'a damaged store is reported (on the console with ?debug) and the title comes up', log.find((l) => l.includes('damaged')) ?? '');
    check(Object.keys(d.files).some((f) => f.startsWith('preferences.store.bad')), 'the damaged store is kept aside', Object.keys(d.files).join(' '));
    const errors = log.filter((l) => /Aborted|page error|exception/i.test(l));
    check(errors.length === 0, 'no errors on the page', errors.join(' | '));
    figures.tapSizesMinCss = tapSizes;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  figures.download = sizes();
  console.log('figures: ' + JSON.stringify(figures));
  if (figuresFile) fs.writeFileSync(figuresFile, JSON.stringify(figures, null, 2) + '\n');
  if (failures) throw new Error(`${failures} check(s) failed`);
}

// The server again on a given port (the page's origin, so its storage and worker, stays).
function servePort(folder, port) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', [serverScript, folder, String(port), '127.0.0.1'], { stdio: ['ignore', 'pipe', 'inherit'],
      env: { ...process.env, TRAPLINE_WEB_QUIET: '1' } });
    child.stdout.on('data', (d) => { if (/serving on port/.test(String(d))) resolve({ port, close: () => child.kill('SIGTERM'), child }); });
    child.on('exit', (code) => reject(new Error(`the page server stopped (${code})`)));
  });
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
    const gz = path.join(root, f + '.gz');
    out[f] = { raw: buf.length, gzip: fs.existsSync(gz) ? fs.statSync(gz).size : zlibGzipSize(buf) };
  }
  return out;
}
function zlibGzipSize(buf) { return zlib.gzipSync(buf, { level: 9 }).length; }

main().then(() => console.log('web: all checks passed'), (e) => { console.error(e.message); process.exit(1); });
