// The browser player in Debian's headless Chromium at a phone's viewport
// with touch: index.html?game=demo starts the demo, taps go through the
// title and the name dialog into the story, a tap on the quick-save button
// saves, and after a reload the save is found in the browser's store.
// A screenshot of each step is kept in the folder given.
//
//   node page_test.js WEB_DIR SHOT_DIR
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const webDir = path.resolve(process.argv[2] || 'build/web');
const shotDir = path.resolve(process.argv[3] || 'build/web-test');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const SLOT = '/store/saves/demo/save/save99.dat';
const SLOT_SIZE = 144978;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
};

function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.join(dir, decodeURIComponent(url.pathname));
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log(`ok   ${name}`);
  } else {
    failed++;
    console.log(`FAIL ${name}${detail ? ': ' + detail : ''}`);
  }
}

// Taps a point of the game's window (800 × 624, the strip included).
async function tapWindow(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    const c = document.getElementById('canvas');
    return { left: b.left, top: b.top, sx: b.width / c.width, sy: b.height / c.height };
  });
  await page.touchscreen.tap(r.left + x * r.sx, r.top + y * r.sy);
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(shotDir, name) });
}

async function waitPlaying(page) {
  await page.waitForFunction(
    () => document.body.classList.contains('playing') && document.getElementById('canvas').width > 0,
    { timeout: 120000 }
  );
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const server = await serve(webDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
  });
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => {
      if (m.type() === 'error' && !/Failed to load resource/.test(m.text())) errors.push(m.text());
    });
    page.on('response', (r) => {
      if (r.status() >= 400 && !r.url().endsWith('/favicon.ico')) errors.push(`${r.status()} ${r.url()}`);
    });
    await page.emulate({
      viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: false },
      userAgent:
        'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
    });

    await page.goto(`${base}/index.html?game=demo`);
    await waitPlaying(page);
    await sleep(6000);
    await shot(page, '01-title.png');
    const layout = await page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return { w: b.width, h: b.height, top: b.top, vw: innerWidth, vh: innerHeight };
    });
    check(
      'the picture fills the phone\'s width, letterboxed, with its aspect',
      Math.abs(layout.w - layout.vw) <= 1 && Math.abs(layout.w / layout.h - 800 / 624) < 0.01 && layout.top > 0,
      JSON.stringify(layout)
    );

    // The title's first item: start from the beginning.
    await tapWindow(page, 400, 144);
    await sleep(3000);
    await shot(page, '02-name-dialog.png');
    const fieldOpen = await page.evaluate(() => document.getElementById('text-field').classList.contains('open'));
    check('the name dialog opens the page\'s text field for the keyboard', fieldOpen);

    // Typing on the device's keyboard reaches the focused edit box (the
    // family name), through the field the page opened for it.
    await page.type('#text-field', '星');
    await sleep(500);
    await shot(page, '02b-typed.png');

    // The dialog's OK.
    await tapWindow(page, 526, 332);
    await sleep(2000);
    for (let i = 0; i < 9; i++) {
      await tapWindow(page, 400, 324);
      await sleep(1000);
    }
    await shot(page, '03-story.png');

    // The quick-save button of the panel.
    await tapWindow(page, 699, 583);
    await sleep(3000);
    await shot(page, '04-saved.png');
    const saved = await page.evaluate((p) => {
      const a = FS.analyzePath(p);
      return a.exists ? FS.stat(p).size : 0;
    }, SLOT);
    check('the quick save is written', saved === SLOT_SIZE, `size ${saved}`);
    // "星" in CP932 (the box's text was selected, so it was replaced), as
    // the slot keeps the names: ended by a zero byte.
    const typed = await page.evaluate((p) => {
      if (!FS.analyzePath(p).exists) return false;
      const data = FS.readFile(p);
      const want = [0x90, 0xaf, 0x00];
      for (let i = 0; i + want.length <= data.length; i++)
        if (want.every((b, k) => data[i + k] === b)) return true;
      return false;
    }, SLOT);
    check('the typed name is in the save', typed);

    // Gestures: what the canvas receives (the mouse SDL knows) is recorded.
    await page.evaluate(() => {
      window.testEvents = [];
      const c = document.getElementById('canvas');
      c.addEventListener('mousedown', (e) => testEvents.push(`down${e.button}`));
      c.addEventListener('wheel', (e) => testEvents.push(e.deltaY < 0 ? 'wheel-away' : 'wheel-toward'));
    });
    // A two-finger swipe up turns the wheel away: the backlog.
    const cdp = await page.target().createCDPSession();
    const mid = await page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
    });
    const fingers = (dy) => [
      { x: mid.x - 40, y: mid.y + dy },
      { x: mid.x + 40, y: mid.y + dy },
    ];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(40) });
    for (let dy = 30; dy >= -40; dy -= 10)
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(dy) });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(1500);
    await shot(page, '04b-backlog.png');
    // A long press is a right click.
    await page.touchscreen.touchStart(mid.x, mid.y);
    await sleep(800);
    await page.touchscreen.touchEnd();
    await sleep(1000);
    await shot(page, '04c-long-press.png');
    const events = await page.evaluate(() => testEvents);
    check('a two-finger swipe up turns the wheel away', events.includes('wheel-away') && !events.includes('down0'),
      events.join(','));
    check('a long press is a right click', events.includes('down2') && !events.includes('down0'), events.join(','));

    // A new visit to the page: the save comes back from the store.
    await page.goto(`${base}/index.html`);
    await page.waitForFunction(() => window.vellumPage && window.FS, { timeout: 60000 });
    const found = await page.evaluate(async (p) => {
      await window.vellumPage.openStore();
      const a = FS.analyzePath(p);
      return a.exists ? FS.stat(p).size : 0;
    }, SLOT);
    check('after a reload the save is in the browser\'s store', found === SLOT_SIZE, `size ${found}`);
    await shot(page, '05-reloaded.png');

    // The saves as a zip: what the export button would hand over holds the
    // save folder as the desktop keeps it; a zip of a desktop save folder
    // imports through the page's own button.
    const exported = await page.evaluate(() =>
      window.vellumPage.filesUnder('/store/saves/demo').map((f) => f.name).sort()
    );
    check(
      'the export holds the system data and the slot',
      ['kaiso.dat', 'save/save99.dat', 'save0.dat'].every((n) => exported.includes(n)),
      exported.join(',')
    );
    const zipPath = path.join(shotDir, 'desktop-saves.zip');
    require('child_process').execFileSync('python3', ['-c', `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("demo/save/save42.dat", bytes(range(256)) * 4)`, zipPath]);
    await (await page.$('#import-input')).uploadFile(zipPath);
    await page.waitForFunction(() => /Imported|failed/.test(document.getElementById('message').textContent), {
      timeout: 30000,
    });
    const imported = await page.evaluate(() => {
      const p = '/store/saves/demo/save/save42.dat';
      return FS.analyzePath(p).exists ? Array.from(FS.readFile(p).subarray(0, 4)) : null;
    });
    check('a zipped desktop save folder imports', JSON.stringify(imported) === '[0,1,2,3]', JSON.stringify(imported));
    await shot(page, '05b-imported.png');

    // A folder without the game's archives is refused with a clear message.
    const notGame = fs.mkdtempSync(path.join(require('os').tmpdir(), 'not-the-game-'));
    fs.writeFileSync(path.join(notGame, 'readme.txt'), 'no archives here');
    await (await page.$('#folder-input')).uploadFile(notGame);
    await page.waitForFunction(() => document.getElementById('message').classList.contains('error'), {
      timeout: 30000,
    });
    const refusal = await page.evaluate(() => document.getElementById('message').textContent);
    check('a folder without the archives is refused, saying so', /vg_data\.vlm/.test(refusal), refusal);
    await shot(page, '05c-not-a-game.png');

    // And the game offers it: continue from the title.
    await page.goto(`${base}/index.html?game=demo`);
    await waitPlaying(page);
    await sleep(6000);
    await tapWindow(page, 400, 186);
    await sleep(3000);
    await shot(page, '06-load-dialog.png');

    // The demo in English: the same files with the translation's patch; its
    // title offers its answers in English, so the picture differs.
    await page.goto(`${base}/index.html?game=demo-en`);
    await waitPlaying(page);
    await sleep(6000);
    await shot(page, '07-english-title.png');
    const english = await page.evaluate(() => ({
      id: window.vellumPage.gameId(),
      exit: document.body.dataset.exitStatus || '',
    }));
    const differs = !fs
      .readFileSync(path.join(shotDir, '07-english-title.png'))
      .equals(fs.readFileSync(path.join(shotDir, '01-title.png')));
    check('the English demo plays its own title', english.id === 'demo-en' && !english.exit && differs,
      JSON.stringify(english));

    // A player's own game folder (here a copy of the demo's files), chosen
    // with the folder picker in a desktop window with a mouse: it loads,
    // and a click on the title's first answer opens the name dialog.
    await page.emulate({
      viewport: { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
      userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36',
    });
    await page.goto(`${base}/index.html`);
    const own = path.join(fs.mkdtempSync(path.join(require('os').tmpdir(), 'players-')), 'My Game');
    fs.cpSync(path.join(webDir, 'demo'), own, { recursive: true });
    await (await page.$('#folder-input')).uploadFile(own);
    await waitPlaying(page);
    await sleep(6000);
    const desk = await page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return { id: window.vellumPage.gameId(), w: b.width, h: b.height, vw: innerWidth, vh: innerHeight };
    });
    await shot(page, '08-own-folder.png');
    check(
      "a player's own folder plays, the picture fitting a desktop window's height",
      desk.id === 'My_Game' && desk.h <= desk.vh && Math.abs(desk.w / desk.h - 800 / 624) < 0.01 &&
        desk.h > desk.vh * 0.8,
      JSON.stringify(desk)
    );
    const box = await page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      const c = document.getElementById('canvas');
      return { left: b.left, top: b.top, sx: b.width / c.width, sy: b.height / c.height };
    });
    await page.mouse.click(box.left + 400 * box.sx, box.top + 144 * box.sy);
    await sleep(3000);
    await shot(page, '08b-own-folder-name-dialog.png');
    const named = await page.evaluate(() => document.getElementById('text-field').classList.contains('open'));
    check("a click in the player's own game opens the name dialog", named);

    check('no errors on the page', errors.length === 0, errors.join(' | '));
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`web-page: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  console.log(`web-page: ${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
