// The page around the player: it lays the game's files and the packed faces
// into the program's file system, keeps the saves and settings in the
// browser's store (IndexedDB), turns touches into the mouse the game knows,
// carries the device's keyboard into the game's edit boxes, and starts the
// engine, which is the same program as on the desktop.
'use strict';

(() => {
  const PICTURE_WIDTH = 800;
  const STORE = '/store';            // IndexedDB-backed: saves and settings
  const GAME = '/game';              // the game's files, in memory
  const LONG_PRESS_MS = 500;
  const TAP_SLOP_PX = 12;
  const SWIPE_STEP_PX = 40;

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const field = $('text-field');
  const params = new URLSearchParams(location.search);
  const stderrLines = [];
  let runtimeReady;
  let playing = false;
  let gameId = localStorage.getItem('vellum.lastGame') || 'demo';

  function say(text, isError) {
    const m = $('message');
    m.textContent = text;
    m.classList.toggle('error', !!isError);
  }

  // ---- The program ------------------------------------------------------

  const Module = (window.Module = {
    canvas,
    noInitialRun: true,
    print: (line) => console.log(line),
    printErr: (line) => {
      console.warn(line);
      stderrLines.push(line);
      if (stderrLines.length > 20) stderrLines.shift();
    },
    preRun: [
      () => {
        // SDL takes keys from the canvas only, so the page's own fields
        // (the text field, the buttons) keep theirs.
        ENV.SDL_EMSCRIPTEN_KEYBOARD_ELEMENT = '#canvas';
        // The picture is composed in software; a 2D canvas shows it in
        // every browser, and the page scales it.
        ENV.SDL_RENDER_DRIVER = 'software';
      },
    ],
    onExit: (status) => gameEnded(status),
    onAbort: (what) => gameEnded(-1, String(what)),
  });
  runtimeReady = new Promise((resolve) => (Module.onRuntimeInitialized = resolve));

  const script = document.createElement('script');
  script.src = 'vellum.js';
  script.onerror = () => say('The player could not be loaded (vellum.js).', true);
  document.body.appendChild(script);

  // ---- The store (saves and settings) -----------------------------------

  let storeReady;
  function openStore() {
    if (!storeReady) {
      storeReady = runtimeReady.then(() => {
        FS.mkdir(STORE);
        FS.mount(IDBFS, {}, STORE);
        return syncStore(true);
      });
    }
    return storeReady;
  }

  // Syncs run one after another; each write waits for its own.
  let syncChain = Promise.resolve();
  function syncStore(populate) {
    syncChain = syncChain.then(
      () =>
        new Promise((resolve) =>
          FS.syncfs(!!populate, (err) => {
            if (err) console.error('store sync failed', err);
            resolve();
          })
        )
    );
    return syncChain;
  }
  // The engine calls this after every file it has renamed into place, and
  // goes on only when the store has it.
  Module.vellumStoreWritten = () => syncStore(false);

  function saveDirOf(id) {
    return `${STORE}/saves/${id}`;
  }

  function mkdirs(path) {
    let at = '';
    for (const part of path.split('/').filter(Boolean)) {
      at += '/' + part;
      try {
        FS.mkdir(at);
      } catch (e) {
        /* already there */
      }
    }
  }

  // ---- Files of the game and the faces ----------------------------------

  async function fetchBytes(url) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(`${url}: ${r.status} ${r.statusText}`);
    return new Uint8Array(await r.arrayBuffer());
  }

  async function installFonts() {
    const list = await (await fetch('fonts/manifest.json')).json();
    await Promise.all(
      list.map(async ({ file, path }) => {
        const data = await fetchBytes('fonts/' + file);
        mkdirs(path.substring(0, path.lastIndexOf('/')));
        FS.writeFile(path, data);
      })
    );
  }

  async function installDemo() {
    const list = await (await fetch('demo/manifest.json')).json();
    mkdirs(GAME);
    await Promise.all(
      list.map(async (name) => {
        const data = await fetchBytes('demo/' + name);
        if (name.includes('/')) mkdirs(`${GAME}/${name.substring(0, name.lastIndexOf('/'))}`);
        FS.writeFile(`${GAME}/${name}`, data);
      })
    );
  }

  // The English demo is the demo with its translation's patch beside it.
  async function installDemoEnglish() {
    const [, patch] = await Promise.all([installDemo(), fetchBytes('demo-en/vg_data2.vlm')]);
    FS.writeFile(`${GAME}/vg_data2.vlm`, patch);
  }

  // The game's archives sit at the top of the folder (names without case).
  function holdsTheGame(names) {
    return names.some((n) => n.toLowerCase() === 'vg_data.vlm');
  }

  // files: [{path: 'a/b.vlm' relative to the folder, file: File}]
  async function installFolder(files) {
    const top = files.filter((f) => !f.path.includes('/'));
    if (!holdsTheGame(top.map((f) => f.path)))
      throw new Error(
        'This folder does not hold the game: its archives (vg_data.vlm and the other vg_*.vlm files) are missing.\n' +
          'Choose the folder the game was installed in.'
      );
    mkdirs(GAME);
    for (const { path, file } of files) {
      const dir = path.includes('/') ? path.substring(0, path.lastIndexOf('/')) : '';
      if (dir) mkdirs(`${GAME}/${dir}`);
      FS.writeFile(`${GAME}/${path}`, new Uint8Array(await file.arrayBuffer()));
    }
  }

  // ---- Starting and ending ---------------------------------------------

  async function play(id, install) {
    if (playing) return;
    playing = true;
    say('Loading…');
    try {
      await openStore();
      await Promise.all([installFonts(), install()]);
    } catch (e) {
      playing = false;
      say(String(e.message || e), true);
      return;
    }
    gameId = id;
    localStorage.setItem('vellum.lastGame', id);
    const saveDir = saveDirOf(id);
    mkdirs(saveDir);
    mkdirs(`${STORE}/config`);
    document.body.classList.add('playing');
    $('bar').hidden = false;
    fitCanvas();
    canvas.focus();
    watchSound();
    Module.callMain([
      '--game-dir', GAME,
      '--save-dir', saveDir,
      '--config', `${STORE}/config/${id}.ini`,
      // The page scales the picture; the program draws it at its own size.
      '--window-scale', '1',
    ]);
  }

  function gameEnded(status, why) {
    syncStore(false).then(() => {
      document.body.classList.remove('playing');
      $('bar').hidden = true;
      field.classList.remove('open');
      if (status === 0) {
        say('The game has ended. Reload the page to play again.');
      } else {
        const detail = why || stderrLines.filter((l) => l.startsWith('vellum:')).join('\n');
        say(`The game stopped (status ${status}).\n${detail}`, true);
      }
      document.body.dataset.exitStatus = String(status);
    });
  }

  $('play-demo').addEventListener('click', () => play('demo', installDemo));
  $('play-demo-en').addEventListener('click', () => play('demo-en', installDemoEnglish));

  function folderId(files) {
    const first = files[0] && files[0].path;
    return (params.get('id') || (first && first.split('/')[0]) || 'game').replace(/[^\w.-]/g, '_');
  }

  $('folder-input').addEventListener('change', (e) => {
    // webkitRelativePath starts with the chosen folder's own name.
    const picked = [...e.target.files].map((file) => ({ path: file.webkitRelativePath, file }));
    const id = folderId(picked);
    const files = picked.map((f) => ({ path: f.path.split('/').slice(1).join('/'), file: f.file }));
    play(id, () => installFolder(files));
  });

  // Drag-and-drop of the folder itself.
  const drop = $('drop-zone');
  drop.addEventListener('dragover', (e) => {
    e.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', async (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    const entry = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry())[0];
    if (!entry || !entry.isDirectory) {
      say('Drop the game folder itself (not files from it).', true);
      return;
    }
    const files = [];
    const walk = async (dir, prefix) => {
      const reader = dir.createReader();
      for (;;) {
        const batch = await new Promise((res, rej) => reader.readEntries(res, rej));
        if (!batch.length) break;
        for (const child of batch) {
          if (child.isDirectory) await walk(child, prefix + child.name + '/');
          else files.push({ path: prefix + child.name, file: await new Promise((res, rej) => child.file(res, rej)) });
        }
      }
    };
    await walk(entry, '');
    play(entry.name.replace(/[^\w.-]/g, '_'), () => installFolder(files));
  });

  // ---- Saves to and from a zip --------------------------------------------

  // Every file under a folder of the store, with its path from there
  // (the slots live in the save folder's "save" folder).
  function filesUnder(dir, prefix = '') {
    const out = [];
    let names = [];
    try {
      names = FS.readdir(dir);
    } catch (e) {
      return out; /* no such folder yet */
    }
    for (const n of names) {
      if (n === '.' || n === '..') continue;
      const p = `${dir}/${n}`;
      const st = FS.stat(p);
      if (FS.isDir(st.mode)) out.push(...filesUnder(p, `${prefix}${n}/`));
      else if (FS.isFile(st.mode)) out.push({ name: prefix + n, path: p, date: new Date(st.mtime) });
    }
    return out;
  }

  // Paths of a zip as they go into the save folder: relative, without
  // "." or ".." parts; a zip of the save folder itself (everything under
  // one folder of its own) is taken from inside it.
  function savePaths(entries) {
    let list = entries.map((f) => ({ parts: f.name.split('/').filter((p) => p && p !== '.'), data: f.data }));
    if (list.some((f) => f.parts.includes('..'))) throw new Error('the zip holds paths outside its folder');
    list = list.filter((f) => f.parts.length);
    const tops = new Set(list.map((f) => f.parts[0]));
    if (list.length && list.every((f) => f.parts.length > 1) && tops.size === 1 && !tops.has('save'))
      list = list.map((f) => ({ parts: f.parts.slice(1), data: f.data }));
    return list.map((f) => ({ name: f.parts.join('/'), data: f.data }));
  }

  $('export-saves').addEventListener('click', async () => {
    await openStore();
    const files = filesUnder(saveDirOf(gameId));
    if (!files.length) {
      say(`No saves of "${gameId}" yet.`);
      return;
    }
    const zip = VellumZip.write(files.map((f) => ({ name: f.name, data: FS.readFile(f.path), date: f.date })));
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([zip], { type: 'application/zip' }));
    a.download = `${gameId}-saves.zip`;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    say(`Exported ${files.length} files of "${gameId}".`);
  });

  $('import-input').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file) return;
    try {
      await openStore();
      const files = savePaths(await VellumZip.read(new Uint8Array(await file.arrayBuffer())));
      if (!files.length) throw new Error('the zip holds no save files');
      const dir = saveDirOf(gameId);
      for (const f of files) {
        const at = `${dir}/${f.name}`;
        mkdirs(at.substring(0, at.lastIndexOf('/')));
        FS.writeFile(at, f.data);
      }
      await syncStore(false);
      say(`Imported ${files.length} files into the saves of "${gameId}".`);
    } catch (err) {
      say('Import failed: ' + (err.message || err), true);
    }
  });

  // Whatever the tab is doing when it is hidden or closed, the store gets
  // what is in memory.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && storeReady) syncStore(false);
  });

  // ---- Layout --------------------------------------------------------------

  // The picture keeps its aspect (the window's, strip included) and is as
  // large as the window allows.
  function fitCanvas() {
    const w = canvas.width || PICTURE_WIDTH;
    const h = canvas.height || 624;
    const scale = Math.min(window.innerWidth / w, window.innerHeight / h);
    document.documentElement.style.setProperty('--canvas-width', `${Math.floor(w * scale)}px`);
    document.documentElement.style.setProperty('--canvas-height', `${Math.floor(h * scale)}px`);
    placeField();
  }
  window.addEventListener('resize', fitCanvas);
  new ResizeObserver(fitCanvas).observe(document.documentElement);
  // SDL sets the canvas's own size when the window opens or changes.
  new MutationObserver(fitCanvas).observe(canvas, { attributes: true, attributeFilter: ['width', 'height'] });

  $('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  });

  // ---- Sound ---------------------------------------------------------------

  // Browsers start sound only after a tap or a click; the note says so
  // until it runs.
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function resumeSound() {
    const ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume().catch(() => {});
  }
  function watchSound() {
    const note = $('sound-note');
    const tick = () => {
      const ctx = audioContext();
      note.hidden = !!ctx && ctx.state === 'running';
      if (playing) setTimeout(tick, 500);
    };
    tick();
  }
  for (const type of ['pointerdown', 'keydown', 'touchend'])
    document.addEventListener(type, resumeSound, true);

  // ---- Touch ---------------------------------------------------------------

  // A tap is a click, a long press a right click, a two-finger swipe up
  // the wheel turned away (the backlog), down towards. SDL sees only the
  // mouse events made here.
  function sendMouse(type, x, y, button) {
    canvas.dispatchEvent(
      new MouseEvent(type, {
        clientX: x,
        clientY: y,
        button: button || 0,
        buttons: type === 'mousedown' ? (button === 2 ? 2 : 1) : 0,
        bubbles: true,
        cancelable: true,
        view: window,
      })
    );
  }
  function click(x, y, button) {
    sendMouse('mousemove', x, y, 0);
    sendMouse('mousedown', x, y, button);
    sendMouse('mouseup', x, y, button);
  }
  function wheel(x, y, away) {
    canvas.dispatchEvent(
      new WheelEvent('wheel', { clientX: x, clientY: y, deltaY: away ? -100 : 100, deltaMode: 0, bubbles: true, cancelable: true })
    );
  }

  let touch = null; // {x, y, moved, longFired, timer, twoFinger, swipeY}
  const stage = $('stage');
  stage.addEventListener(
    'touchstart',
    (e) => {
      if (e.target === field) return;
      e.preventDefault();
      e.stopPropagation();
      resumeSound();
      if (e.touches.length >= 2) {
        if (touch) clearTimeout(touch.timer);
        const y = (e.touches[0].clientY + e.touches[1].clientY) / 2;
        touch = { twoFinger: true, swipeY: y, x: e.touches[0].clientX, y };
        return;
      }
      const t = e.touches[0];
      touch = { x: t.clientX, y: t.clientY, moved: false, longFired: false, twoFinger: false };
      touch.timer = setTimeout(() => {
        if (touch && !touch.moved && !touch.twoFinger) {
          touch.longFired = true;
          click(touch.x, touch.y, 2);
        }
      }, LONG_PRESS_MS);
    },
    { capture: true, passive: false }
  );
  stage.addEventListener(
    'touchmove',
    (e) => {
      if (e.target === field || !touch) return;
      e.preventDefault();
      e.stopPropagation();
      if (touch.twoFinger && e.touches.length >= 2) {
        const y = (e.touches[0].clientY + e.touches[1].clientY) / 2;
        while (touch.swipeY - y >= SWIPE_STEP_PX) {
          wheel(touch.x, y, true);
          touch.swipeY -= SWIPE_STEP_PX;
        }
        while (y - touch.swipeY >= SWIPE_STEP_PX) {
          wheel(touch.x, y, false);
          touch.swipeY += SWIPE_STEP_PX;
        }
        return;
      }
      const t = e.touches[0];
      if (Math.hypot(t.clientX - touch.x, t.clientY - touch.y) > TAP_SLOP_PX) {
        touch.moved = true;
        clearTimeout(touch.timer);
      }
      sendMouse('mousemove', t.clientX, t.clientY, 0);
    },
    { capture: true, passive: false }
  );
  stage.addEventListener(
    'touchend',
    (e) => {
      if (e.target === field || !touch) return;
      e.preventDefault();
      e.stopPropagation();
      clearTimeout(touch.timer);
      if (e.touches.length > 0) return; // a finger is still down
      const t = touch;
      touch = null;
      if (t.twoFinger || t.moved || t.longFired) return;
      click(t.x, t.y, 0);
      // A tap on the open edit box is the gesture that may open the keyboard.
      if (field.classList.contains('open')) {
        const r = field.getBoundingClientRect();
        if (t.x >= r.left && t.x <= r.right && t.y >= r.top && t.y <= r.bottom) field.focus();
      }
    },
    { capture: true, passive: false }
  );
  stage.addEventListener('touchcancel', (e) => {
    if (touch) clearTimeout(touch.timer);
    touch = null;
  }, true);
  stage.addEventListener('mousedown', (e) => {
    if (e.isTrusted && !field.classList.contains('open')) canvas.focus();
  });

  // ---- The device's keyboard for the game's edit boxes -------------------

  let fieldArea = null; // in the window's coordinates, or null
  function placeField() {
    if (!fieldArea) return;
    const r = canvas.getBoundingClientRect();
    const sx = r.width / (canvas.width || PICTURE_WIDTH);
    const sy = r.height / (canvas.height || 624);
    const stageRect = stage.getBoundingClientRect();
    field.style.left = `${r.left - stageRect.left + fieldArea.x * sx}px`;
    field.style.top = `${r.top - stageRect.top + fieldArea.y * sy}px`;
    field.style.width = `${Math.max(20, fieldArea.w * sx)}px`;
    field.style.height = `${Math.max(16, fieldArea.h * sy)}px`;
  }
  // Called by the program when an edit box opens (or, with an empty area,
  // closes).
  Module.vellumTextField = (x, y, w, h) => {
    if (w <= 0 || h <= 0) {
      fieldArea = null;
      field.classList.remove('open');
      field.value = '';
      if (document.activeElement === field) canvas.focus();
      return;
    }
    fieldArea = { x, y, w, h };
    field.classList.add('open');
    placeField();
    field.focus();
  };

  function sendText(text) {
    if (text) Module.ccall('vellum_web_text', null, ['string'], [text]);
  }
  const SDLK = {
    Backspace: 8, Tab: 9, Enter: 13, Escape: 27, Delete: 127,
    ArrowRight: 0x4000004f, ArrowLeft: 0x40000050, ArrowDown: 0x40000051, ArrowUp: 0x40000052,
    Home: 0x4000004a, End: 0x4000004d,
  };
  let composing = false;
  field.addEventListener('compositionstart', () => (composing = true));
  field.addEventListener('compositionend', (e) => {
    composing = false;
    sendText(e.data);
    field.value = '';
  });
  field.addEventListener('beforeinput', (e) => {
    if (composing) return;
    if (e.inputType === 'deleteContentBackward' && !field.value) {
      e.preventDefault();
      Module._vellum_web_key(SDLK.Backspace);
    } else if (e.inputType === 'insertLineBreak') {
      e.preventDefault();
      Module._vellum_web_key(SDLK.Enter);
    }
  });
  field.addEventListener('input', () => {
    if (composing) return;
    sendText(field.value);
    field.value = '';
  });
  field.addEventListener('keydown', (e) => {
    if (composing || e.isComposing) return;
    const code = SDLK[e.key];
    if (code === undefined || (e.key === 'Backspace' && field.value)) return;
    e.preventDefault();
    Module._vellum_web_key(code);
  });

  // ---- Start ---------------------------------------------------------------

  // For scripts and tests: the store and the game being played.
  window.vellumPage = { openStore, syncStore, gameId: () => gameId, filesUnder, savePaths };

  say('');
  $('saves-of').textContent = `Saves of the game last played: "${gameId}"`;
  if (params.get('game') === 'demo') play('demo', installDemo);
  else if (params.get('game') === 'demo-en') play('demo-en', installDemoEnglish);
})();
