// SPDX-License-Identifier: MIT
// The page around the program: the canvas, the keys and the pointer, the
// library in the browser's storage, the buttons, and the calls tests use.
//
// The page address chooses the run (all parameters optional):
//   ?speed=N|max          passes per second of the program's loops (default 70)
//   ?no-mouse             no mouse driver
//   ?program=/R 100       the program's own parameters
//   ?script=TEXT          a scripted run: TEXT is a headless host script (see the
//                         README); with time=, ticks=, clock=, dos-memory= as the
//                         headless host's options. It works on a fresh copy of the
//                         starter library in memory, so the stored one stays as it is.
//   ?manual               nothing starts until ostrel.run({...}) is called
//   #field=...            start on the field of a shared link
//   #run=...              play the run of a shared link (run_link.js)
//
// window.ostrel, for tests and the curious:
//   ostrel.run({script, time, ticks, clock, dosMemory, noMouse, speed, program})
//   ostrel.frameBuffer()   the 64000 bytes of the VGA frame buffer (a copy)
//   ostrel.textMemory()    the 4000 bytes of text memory (a copy)
//   ostrel.videoMode()     the video mode
//   ostrel.generation()    the program's generation count (the page's title shows it too)
//   ostrel.typedKeystrokes()  every keystroke page events gave the program
//   ostrel.readFile(path)  a file of the page's file system (dumps of a script)
//   ostrel.status          'loading', 'ready', 'running' or 'ended'; ostrel.exitStatus then
//   ostrel.startedAt, ostrel.endedAt   performance.now() at the run's start and end
//   ostrel.messages        every line the page's message area showed
//   ostrel.version         the program's version (the page's footer shows it), once ready
//   ostrel.captures        the names of the captures downloaded (ostrl115-0001.gif, ...)
'use strict';

const ostrelPage = (() => {
  const LIBRARY_FILES = ['OSTRL.DAT', 'OSTRL.NDX'];
  const STREAM_LIMIT = 16002;  // the image buffer's size
  // What the library can hold, checked before a file is read into the
  // program: 255 images of the longest stream, their index, and a pattern
  // file far larger than any pattern the 320 x 200 field takes.
  const DATA_FILE_LIMIT = 255 * STREAM_LIMIT;
  const INDEX_FILE_LIMIT = 64 * 1024;
  const PATTERN_FILE_LIMIT = 1024 * 1024;
  // KeyPress::Kind of the host keys the page handles, from the host once it runs.
  let ACTION_FULLSCREEN = -1, ACTION_SCREENSHOT = -1, ACTION_CAPTURE = -1;

  const canvas = document.getElementById('screen');
  // Opaque, and desynchronized: the browser may hand the canvas to the
  // screen without the full compositing pass of the page, which is most of
  // what a running field costs (bench/page_cost.py: a quarter to a half
  // less CPU at the default speed). The picture is the same.
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  let image = null;
  let halted = false;
  let storeQueue = Promise.resolve();
  let libraryDirectory = '/ostrel';
  let libraryStored = false;
  let screenshotNumber = 0;
  const channel = new MessageChannel();
  const pendingTurns = [];
  channel.port1.onmessage = () => { const resume = pendingTurns.shift(); if (resume) resume(); };

  // The embed (embed.html) shows only the screen: what it lacks of the
  // page's elements is none of its business.
  const byId = id => document.getElementById(id) || document.createElement('span');
  byId('restart-button').onclick = () => location.reload();

  // A call into the host's exports while the program waits for the browser
  // (emscripten's ccall takes any call made then for an asynchronous one and
  // hands back a promise). Strings go in as copies.
  function callC(name, ...args) {
    const copies = [];
    const values = args.map(value => {
      if (typeof value !== 'string') return value;
      const size = lengthBytesUTF8(value) + 1;
      const at = Module._malloc(size);
      stringToUTF8(value, at, size);
      copies.push(at);
      return at;
    });
    try {
      return Module['_' + name](...values);
    } finally {
      copies.forEach(at => Module._free(at));
    }
  }

  // Work for the program's side, carried out by the host at its next frame.
  const REQUEST_IMPORT = 1, REQUEST_CHECK_LIBRARY = 2, REQUEST_PACK_FIELD = 3, REQUEST_FIELD_RLE = 4;
  const requests = [];
  const waiting = [];
  function request(kind, argument) {
    if (ostrel.status !== 'running') return Promise.reject(new Error('the program is not running'));
    const done = new Promise(resolve => requests.push({kind, argument, resolve}));
    wakeProgram();
    return done;
  }
  function nextRequest() {
    const next = requests.shift();
    if (next) waiting.push(next);
    return next;
  }
  function requestDone(status, message, bytes) { waiting.shift().resolve({status, message, bytes}); }

  function showMessage(text) {
    byId('message').textContent = text;
    ostrel.messages.push(text);
  }

  function resumeWhenRunning() {
    // A program whose files are being replaced never goes on.
    return halted ? new Promise(() => {}) : Promise.resolve();
  }

  // A wait of the program that any input ends early: keys, the pointer and
  // the page's requests wake it, so that it can sleep long while nothing
  // happens.
  let wakeSleeper = null;
  function sleepUntilInput(milliseconds) {
    return new Promise(resolve => {
      const done = () => {
        clearTimeout(timer);
        wakeSleeper = null;
        resolve();
      };
      const timer = setTimeout(done, milliseconds);
      wakeSleeper = done;
    }).then(resumeWhenRunning);
  }

  function wakeProgram() {
    if (wakeSleeper) wakeSleeper();
  }

  async function yieldOnce() {
    await new Promise(resolve => { pendingTurns.push(resolve); channel.port2.postMessage(0); });
    await resumeWhenRunning();
  }

  // The program draws nothing while the tab is hidden, and again once it is
  // shown. It sends the rows that changed (top, rows): putting only those is
  // what keeps a blinking cursor cheap.
  function showFrame(rgba, width, height, top, rows) {
    if (canvas.width !== width || canvas.height !== height || image === null) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      top = 0;
      rows = height;
    }
    const start = top * width * 4;
    const end = (top + rows) * width * 4;
    image.data.set(rgba.subarray(start, end), start);
    context.putImageData(image, 0, 0, 0, top, width, rows);
  }

  // The window's title figures, in the tab's title and the line under the screen.
  // Unchanged figures (a paused field) touch nothing: a new text would lay
  // out, paint and composite the page again, twice a second, for nothing.
  let shownFigures = null;
  function showFigures(title) {
    if (title === shownFigures || ostrel.status === 'ended') return;
    shownFigures = title;
    document.title = title;
    byId('figures').textContent = title.replace(/^Ostrel Life - /, '');
  }

  function showSpeed(label) { byId('speed').textContent = label; }


  function syncFileSystem(populate) {
    return new Promise((resolve, reject) => FS.syncfs(populate, error => error ? reject(error) : resolve()));
  }

  function exists(path) { return FS.analyzePath(path).exists; }

  async function openLibrary(directory, starter, stored) {
    libraryDirectory = directory;
    libraryStored = stored;
    FS.mkdir(directory);
    if (stored) {
      FS.mount(IDBFS, {}, directory);
      try {
        await syncFileSystem(true);
      } catch (error) {
        showMessage('The browser keeps no storage for this page (' + error + '); the library lasts until the page closes.');
        libraryStored = stored = false;
      }
    }
    if (stored) askToPersist();
    // A first visit: the starter library, made only where there is none.
    await withLibraryLock(async () => {
      if (LIBRARY_FILES.some(name => exists(directory + '/' + name))) return;
      for (const name of LIBRARY_FILES)
        if (exists(starter + '/' + name)) FS.writeFile(directory + '/' + name, FS.readFile(starter + '/' + name));
      if (stored) await storeLibrary();
    });
  }

  // The browser may evict a page's storage unless it is asked to keep it;
  // asked once, at the first visit that stores a library.
  function askToPersist() {
    if (!navigator.storage || !navigator.storage.persist) return;
    try {
      if (localStorage.getItem('ostrel-persist-asked')) return;
      localStorage.setItem('ostrel-persist-asked', '1');
    } catch (error) {
      return;
    }
    navigator.storage.persist().catch(() => {});
  }

  // One write to IndexedDB at a time, each in one transaction.
  function storeLibrary() {
    const done = storeQueue.then(() => syncFileSystem(false));
    storeQueue = done.catch(error => showMessage('The library could not be stored in the browser: ' + error));
    return storeQueue;
  }

  // Every tab of the page shares one library, as programs share one on
  // disk: each change holds the browser's lock across tabs (Web Locks) from
  // a fresh read of the stored files to the write of its own, and tells the
  // other tabs. Where the browser has no Web Locks (a page served over plain
  // http from another host), the read and the write still frame the change.
  const TAB_LOCK = 'ostrel-library';
  const tabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel('ostrel-library') : null;
  let releaseTabLock = null;

  function takeTabLock(wait) {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve, reject) => {
      navigator.locks.request(TAB_LOCK, {ifAvailable: !wait}, lock => {
        if (!lock) return resolve(false);
        return new Promise(release => { releaseTabLock = release; resolve(true); });
      }).catch(reject);
    });
  }

  function giveBackTabLock() {
    const release = releaseTabLock;
    releaseTabLock = null;
    if (release) release();
  }

  // For the program's lock of its directory: true when held, with the
  // stored library read into the program's files.
  async function lockLibrary(wait) {
    if (!libraryStored) return true;
    if (!(await takeTabLock(wait))) return false;
    try {
      await storeQueue;
      await syncFileSystem(true);
    } catch (error) {
      showMessage('The library could not be read from the browser: ' + error);
    }
    return true;
  }

  async function unlockLibrary(changed) {
    if (!libraryStored) return;
    try {
      if (changed) {
        await storeLibrary();
        if (tabs) tabs.postMessage('changed');
      }
    } finally {
      giveBackTabLock();
    }
  }

  // The page's own acts on the library (uploads, downloads) take the same lock.
  async function withLibraryLock(act) {
    if (!libraryStored) return act();
    await takeTabLock(true);
    try {
      await storeQueue;
      await syncFileSystem(true);
      return await act();
    } finally {
      giveBackTabLock();
    }
  }

  if (tabs)
    tabs.onmessage = () =>
      showMessage('The library was changed in another tab; the picker shows the change the next time it opens.');

  function base64url(bytes) {
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('the link holds characters of no link');
    const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(plain, character => character.charCodeAt(0));
  }

  async function transform(bytes, stream) {
    const response = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await response.arrayBuffer());
  }

  // At most this much of a link is read, and inflated until it passes the
  // longest stream an image holds: a crafted link must not fill the memory.
  const LINK_FIELD_LIMIT = 64 * 1024;

  async function inflateBounded(bytes, limit, format = 'deflate') {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream(format)).getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      length += value.length;
      if (length > limit) {
        reader.cancel().catch(() => {});
        throw Object.assign(new Error('it unpacks to more than ' + limit + ' bytes'), {tooLong: true});
      }
      chunks.push(value);
    }
    const whole = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) { whole.set(chunk, at); at += chunk.length; }
    return whole;
  }

  // The zlib format's checksum tells a damaged link from a sound one.
  async function sharedField() {
    const match = /^#field=(.*)$/.exec(location.hash);
    if (!match) return null;
    try {
      if (match[1].length > LINK_FIELD_LIMIT) throw new Error('the link is too long');
      const stream = await inflateBounded(fromBase64url(match[1]), STREAM_LIMIT);
      if (stream.length === 0 || stream.length % 2 !== 0) throw new Error('no field');
      return stream;
    } catch (error) {
      showMessage('The field in this link could not be read; the program starts as usual.');
      return null;
    }
  }

  async function shareField() {
    if (ostrel.status !== 'running') return showMessage('The program is not running: there is no field to share.');
    const stream = (await request(REQUEST_PACK_FIELD)).bytes;
    const packed = await transform(stream, new CompressionStream('deflate'));
    const link = location.href.replace(/#.*$/, '').replace(/\?.*$/, '') + '#field=' + base64url(packed);
    const box = byId('share-link');
    box.value = link;
    box.hidden = false;
    box.select();
    ostrelRun.showSnippet(link);
    try {
      await navigator.clipboard.writeText(link);
      showMessage('A link to this field is on the clipboard (and below).');
    } catch (error) {
      showMessage('A link to this field is below: copy it from there.');
    }
    canvas.focus();
  }

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = name;
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function downloadLibraryFile(name) {
    const path = libraryDirectory + '/' + name;
    if (!exists(path)) return showMessage('The library has no ' + name + ' yet.');
    download(FS.readFile(path), name, 'application/octet-stream');
  }

  function saveScreenshot() {
    screenshotNumber += 1;
    const name = 'ostrl115-' + String(screenshotNumber).padStart(4, '0') + '.png';
    canvas.toBlob(blob => download(blob, name, 'image/png'), 'image/png');
    showMessage('Screenshot ' + name);
  }

  // The host makes the GIF (giflib, as in the window) in the page's memory;
  // the button says whether a capture runs.
  function toggleCapture() {
    if (ostrel.status !== 'running') return showMessage('The program is not running: there is nothing to capture.');
    Module._web_capture_toggle();
  }

  function captureStarted() { byId('capture').textContent = 'Stop capture'; }

  // The download takes the file's name; the file stays, empty, so that the
  // next capture takes the next number.
  function captureEnded(path) {
    byId('capture').textContent = 'Capture';
    if (path === null) return;
    const name = path.replace(/^.*\//, '');
    download(FS.readFile(path), name, 'image/gif');
    FS.writeFile(path, new Uint8Array(0));
    ostrel.captures.push(name);
  }

  // For the program's own PNG dumps: the browser encodes them.
  async function writePng(path, width, height, rgb) {
    const offscreen = new OffscreenCanvas(width, height);
    const pixels = new ImageData(width, height);
    for (let i = 0, j = 0; i < width * height; i++, j += 3) {
      pixels.data[i * 4] = rgb[j];
      pixels.data[i * 4 + 1] = rgb[j + 1];
      pixels.data[i * 4 + 2] = rgb[j + 2];
      pixels.data[i * 4 + 3] = 255;
    }
    offscreen.getContext('2d').putImageData(pixels, 0, 0);
    const blob = await offscreen.convertToBlob({type: 'image/png'});
    FS.writeFile(path, new Uint8Array(await blob.arrayBuffer()));
  }

  async function readUpload(file) { return new Uint8Array(await file.arrayBuffer()); }

  function sizeText(bytes) {
    return bytes >= 1024 * 1024 ? (bytes / (1024 * 1024)).toFixed(1) + ' MiB' : Math.ceil(bytes / 1024) + ' KiB';
  }

  // Both files, checked by the library tool's check before anything changes;
  // then, when the visitor agrees, the library is replaced in one write and
  // the page starts afresh with it.
  async function uploadLibrary(files) {
    const chosen = {};
    for (const file of files) {
      const name = LIBRARY_FILES.find(known => known === file.name.toUpperCase());
      if (name) chosen[name] = file;
    }
    if (!chosen['OSTRL.DAT'] || !chosen['OSTRL.NDX'])
      return showMessage('Upload not taken: choose both OSTRL.DAT and OSTRL.NDX together.');
    for (const [name, limit] of [['OSTRL.DAT', DATA_FILE_LIMIT], ['OSTRL.NDX', INDEX_FILE_LIMIT]])
      if (chosen[name].size > limit)
        return showMessage('Upload not taken, the library is unchanged: ' + name + ' is ' + sizeText(chosen[name].size) +
                           ', more than a library of 255 images holds (' + sizeText(limit) + ').');
    const check = '/upload-check';
    if (!exists(check)) FS.mkdir(check);
    for (const name of FS.readdir(check)) if (name !== '.' && name !== '..') FS.unlink(check + '/' + name);
    const contents = {};
    for (const name of LIBRARY_FILES) {
      contents[name] = await readUpload(chosen[name]);
      FS.writeFile(check + '/' + name, contents[name]);
    }
    let problem;
    try {
      problem = (await request(REQUEST_CHECK_LIBRARY, check)).message;
    } catch (error) {
      problem = error.message + ' (reload the page)';
    }
    if (problem) return showMessage('Upload not taken, the library is unchanged: ' + problem);
    if (!window.confirm('Replace the library this browser keeps with the uploaded OSTRL.DAT and OSTRL.NDX? ' +
                        'Download the present one first to keep it.'))
      return showMessage('Upload not taken: the library is unchanged.');
    halted = true;
    await withLibraryLock(async () => {
      for (const name of FS.readdir(libraryDirectory))
        if (name !== '.' && name !== '..') FS.unlink(libraryDirectory + '/' + name);
      for (const name of LIBRARY_FILES) FS.writeFile(libraryDirectory + '/' + name, contents[name]);
      await storeLibrary();
      if (tabs) tabs.postMessage('changed');
    });
    rememberAfterReload('Library uploaded (' + sizeText(contents['OSTRL.DAT'].length) + '); the page started again with it.');
    location.reload();
  }

  // A message that must outlive the reload that follows it.
  function rememberAfterReload(text) {
    try {
      sessionStorage.setItem('ostrel-message', text);
    } catch (error) {
      // Without session storage the message is lost with the page.
    }
    showMessage(text);
  }

  function showRememberedMessage() {
    try {
      const text = sessionStorage.getItem('ostrel-message');
      if (text === null) return;
      sessionStorage.removeItem('ostrel-message');
      showMessage(text);
    } catch (error) {
      // No session storage: nothing was kept.
    }
  }

  // Every dropped file through one import of the library tool, which ends a
  // run of several with its summary. Files beyond the limit are refused
  // before they are read; a .gz file is unpacked by the browser's own gzip,
  // and refused as soon as what it unpacks passes the same limit.
  // `files`: File objects, or {name, size, contents} of a paste.
  async function importPatterns(files) {
    if (ostrel.status !== 'running') return showMessage('The program is not running: nothing was imported.');
    const refused = [];
    const names = [];
    const packedNames = new Map();  // the name imported under: the .gz file's own
    if (!exists('/import')) FS.mkdir('/import');
    // The tool reads a file for its first line, whatever its name, and
    // says itself what is no pattern file.
    for (const file of files) {
      const packed = /\.gz$/i.test(file.name);
      if (file.size > PATTERN_FILE_LIMIT) {
        refused.push(file.name + ': ' + sizeText(file.size) + ' is larger than any pattern the 320 x 200 field holds (' +
                     sizeText(PATTERN_FILE_LIMIT) + ' at most)');
      } else {
        let bytes = file.contents || await readUpload(file);
        if (packed) {
          try {
            bytes = await inflateBounded(bytes, PATTERN_FILE_LIMIT, 'gzip');
          } catch (error) {
            refused.push(file.name + (error.tooLong ? ': more than ' + sizeText(PATTERN_FILE_LIMIT) +
                                                ' unpacked, larger than any pattern the 320 x 200 field holds'
                                              : ': not a gzip file that unpacks whole'));
            continue;
          }
        }
        // Unpacked, under its name less .gz: the tool reads it as that format.
        const name = file.name.replace(/\.gz$/i, '').replace(/[\/\n]/g, '_');
        FS.writeFile('/import/' + name, bytes);
        names.push(name);
        if (packed) packedNames.set(name, file.name);
      }
    }
    let text = refused.join('\n');
    if (names.length > 0) {
      // The tool's messages name the file as given: the name alone.
      FS.chdir('/import');
      const result = await request(REQUEST_IMPORT, names.join('\n'));
      FS.chdir('/');
      for (const name of names) FS.unlink('/import/' + name);
      // The tool names an unpacked file by the name it was dropped with.
      const message = result.message.split('\n').map(line => {
        const colon = line.indexOf(':');
        return colon > 0 && packedNames.has(line.slice(0, colon)) ? packedNames.get(line.slice(0, colon)) +
                                                                      line.slice(colon) : line;
      }).join('\n');
      text += (text ? '\n' : '') + message;
      if (/^Imported/m.test(result.message)) text += names.length === 1 ? ' (it is in the picker: R)' : '\nThe imported images are in the picker: R.';
    }
    showMessage(text);
  }

  // Pattern text pasted on the page (Ctrl+V, or the Paste button) is
  // imported as a dropped file of it would be. Plaintext's lines of . and O
  // name no format of their own, so they are told apart here; the tool
  // finds every other format by its first line.
  function pastedFile(text) {
    const lines = text.split(/\r?\n/).filter(line => line.trim() !== '');
    const plaintext = lines.length > 0 && lines.every(line => /^!/.test(line) || /^[.O*]+\s*$/.test(line));
    const bytes = new TextEncoder().encode(text);
    return {name: plaintext ? 'pasted.cells' : 'pasted.rle', size: bytes.length, contents: bytes};
  }

  function importPasted(text) {
    if (!text || !text.trim())
      return showMessage('There was no text to paste: copy a pattern (RLE, plaintext, ...) first.');
    return importPatterns([pastedFile(text)]);
  }

  async function pasteFromClipboard() {
    let text;
    try {
      text = await navigator.clipboard.readText();
    } catch (error) {
      return showMessage('The browser did not give the page the clipboard: click the screen and press Ctrl+V.');
    }
    await importPasted(text);
    canvas.focus();
  }

  // Pasted files (a file copied in a file manager) go the way of a drop.
  async function onPaste(event) {
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) return;
    event.preventDefault();
    const files = Array.from(event.clipboardData.files || []);
    if (files.length > 0) await importPatterns(files);
    else await importPasted(event.clipboardData.getData('text/plain'));
    canvas.focus();
  }

  // The field on the screen as the tool exports an image.
  async function downloadFieldRle() {
    if (ostrel.status !== 'running') return showMessage('The program is not running: there is no field to download.');
    const rle = (await request(REQUEST_FIELD_RLE)).bytes;
    download(rle, 'ostrl115-field.rle', 'text/plain');
    showMessage('ostrl115-field.rle: the field as RLE, as ostrl115-lib export writes it.');
  }

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0) |
           (event.getModifierState('AltGraph') ? 16 : 0) | (event.getModifierState('NumLock') ? 32 : 0);
  }

  function toggleFullscreen() {
    ostrelLayout.toggleFullscreen();
    canvas.focus();
  }

  // A key of the on-screen row, as the keyboard would give it (US layout).
  const KEY_CODES = {Escape: 'Escape', Enter: 'Enter', ' ': 'Space', '+': 'Equal', '-': 'Minus', '\\': 'Backslash',
                     '.': 'Period', ',': 'Comma', '/': 'Slash', Backspace: 'Backspace', F2: 'F2'};
  const SHIFTED = '+~!@#$%^&*()_{}|:"<>?';
  function codeOfKey(key) {
    if (KEY_CODES[key]) return KEY_CODES[key];
    if (/^[a-zA-Z]$/.test(key)) return 'Key' + key.toUpperCase();
    if (/^[0-9]$/.test(key)) return 'Digit' + key;
    if (key.length > 1) return key;  // ArrowUp, Home, PageDown...
    return 'Backquote';
  }
  // `held`: 2 with Ctrl, 4 with Alt, as modifiers() gives them.
  function pressKey(key, held = 0) {
    if (ostrel.status !== 'running') return;
    const shift = (key.length === 1 && key !== key.toLowerCase()) || SHIFTED.includes(key);
    const code = codeOfKey(key);
    callC('web_key', 1, code, key, (shift ? 1 : 0) | held);
    callC('web_key', 0, code, key, (shift ? 1 : 0) | held);
    wakeProgram();
  }

  // Touch moves the edit cursor as the mouse does: by the finger's way.
  const touches = new Map();
  function touchMotion(event) {
    const last = touches.get(event.pointerId);
    touches.set(event.pointerId, {x: event.clientX, y: event.clientY});
    if (!last || ostrel.status !== 'running') return;
    Module._web_pointer(event.clientX - last.x, event.clientY - last.y, canvas.clientWidth, canvas.clientHeight);
    wakeProgram();
  }

  function onKey(event, down) {
    if (ostrel.status !== 'running') return;
    const result = callC('web_key', down ? 1 : 0, event.code, event.key, modifiers(event));
    wakeProgram();
    if (result & 1) event.preventDefault();
    const action = result >> 8;
    if (action === ACTION_FULLSCREEN && !event.repeat) toggleFullscreen();
    if (action === ACTION_SCREENSHOT && !event.repeat) saveScreenshot();
    if (action === ACTION_CAPTURE && !event.repeat) toggleCapture();
  }

  function wire() {
    ACTION_FULLSCREEN = Module._web_action_fullscreen();
    ACTION_SCREENSHOT = Module._web_action_screenshot();
    ACTION_CAPTURE = Module._web_action_capture();
    // A link pasted into a tab that shows the page already changes only the
    // fragment, which loads nothing by itself.
    window.addEventListener('hashchange', () => { if (location.hash.startsWith('#field=')) location.reload(); });
    canvas.addEventListener('keydown', event => onKey(event, true));
    canvas.addEventListener('keyup', event => onKey(event, false));
    canvas.addEventListener('pointermove', event => {
      if (event.pointerType === 'touch') return touchMotion(event);
      if (ostrel.status !== 'running') return;
      Module._web_pointer(event.movementX, event.movementY, canvas.clientWidth, canvas.clientHeight);
      wakeProgram();
    });
    canvas.addEventListener('pointerdown', event => {
      canvas.focus();
      if (event.pointerType === 'touch') touches.set(event.pointerId, {x: event.clientX, y: event.clientY});
    });
    for (const kind of ['pointerup', 'pointercancel']) canvas.addEventListener(kind, event => touches.delete(event.pointerId));
    // Every control hands the keys back to the screen when it is done.
    const button = (id, act) => { byId(id).onclick = () => { act(); canvas.focus(); }; };
    button('slower', () => Module._web_speed_step(0));
    button('faster', () => Module._web_speed_step(1));
    byId('fullscreen').onclick = toggleFullscreen;
    button('screenshot', saveScreenshot);
    button('capture', toggleCapture);
    byId('share').onclick = () => shareField();
    button('download-dat', () => downloadLibraryFile('OSTRL.DAT'));
    button('download-ndx', () => downloadLibraryFile('OSTRL.NDX'));
    byId('upload-button').onclick = () => byId('upload').click();
    button('download-rle', downloadFieldRle);
    byId('paste').onclick = () => pasteFromClipboard();
    byId('add-patterns-button').onclick = () => byId('add-patterns').click();
    byId('add-patterns').onchange = async event => {
      const files = Array.from(event.target.files);
      event.target.value = '';
      await importPatterns(files);
      canvas.focus();
    };
    document.addEventListener('paste', onPaste);
    byId('upload').onchange = event => {
      uploadLibrary(event.target.files);
      event.target.value = '';
      canvas.focus();
    };
    for (const key of document.querySelectorAll('#touch-keys button[data-key]')) {
      // Pressed without taking the focus, so the next key goes on.
      key.addEventListener('pointerdown', event => event.preventDefault());
      const held = ('ctrl' in key.dataset ? 2 : 0) | ('alt' in key.dataset ? 4 : 0);
      key.onclick = () => { pressKey(key.dataset.key, held); canvas.focus({preventScroll: true}); };
    }
    byId('type-name').onclick = () => {
      for (const character of byId('typed-name').value) pressKey(character);
      pressKey('Enter');
      byId('typed-name').value = '';
      canvas.focus({preventScroll: true});
    };
    document.addEventListener('visibilitychange', () => { if (!document.hidden) wakeProgram(); });
    document.addEventListener('dragover', event => { event.preventDefault(); document.body.classList.add('dragging'); });
    document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
    document.addEventListener('drop', async event => {
      event.preventDefault();
      document.body.classList.remove('dragging');
      await importPatterns(Array.from(event.dataTransfer.files));
      canvas.focus();
    });
    showRememberedMessage();
  }

  // The start and the end, said over the screen, where the visitor looks.
  // While the program loads, its buttons wait for it (they are disabled).
  const PROGRAM_BUTTONS = '#controls button, #touch-keys button';
  function enableButtons(enabled) {
    for (const button of document.querySelectorAll(PROGRAM_BUTTONS)) button.disabled = !enabled;
  }

  // Loading: the bytes received of the program (index.wasm) and its data
  // (index.data), counted as they arrive.
  const downloads = new Map();
  function loadingProgress(name, received, total) {
    downloads.set(name, {received, total});
    let all = 0, whole = 0, known = true;
    for (const download of downloads.values()) {
      all += download.received;
      if (download.total) whole += download.total;
      else known = false;
    }
    const bar = byId('loading-progress');
    const kilobytes = bytes => Math.round(bytes / 1024).toLocaleString('en') + ' KB';
    if (known && whole >= all) {
      bar.max = whole;
      bar.value = all;
      byId('loading-text').textContent = 'Loading the program: ' + kilobytes(all) + ' of ' + kilobytes(whole) + '\u2026';
    } else {
      bar.removeAttribute('value');
      byId('loading-text').textContent = 'Loading the program: ' + kilobytes(all) + ' received\u2026';
    }
  }

  // emscripten reports its data file's download; its other words are not the visitor's.
  function loadingStatus(text) {
    const progress = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
    if (progress) loadingProgress('index.data', Number(progress[1]), Number(progress[2]));
  }

  // The program's own download (index.wasm) is counted through fetch, the
  // one way emscripten takes it. A server that compresses it sends no length
  // of what arrives unpacked: the site's index.html carries it (scripts/web).
  function countProgramDownload() {
    const fetchFile = window.fetch;
    window.fetch = async (address, ...rest) => {
      const response = await fetchFile(address, ...rest);
      if (!String(address).endsWith('.wasm') || !response.body) return response;
      window.fetch = fetchFile;
      const length = Number(response.headers.get('Content-Length'));
      const total = !response.headers.get('Content-Encoding') && length > 0 ? length
                                                                           : Number(byId('loading').dataset.wasmBytes);
      let received = 0;
      const counted = response.body.pipeThrough(new TransformStream({
        transform(chunk, controller) {
          received += chunk.length;
          loadingProgress('index.wasm', received, total || 0);
          controller.enqueue(chunk);
        },
      }));
      return new Response(counted, {status: response.status, statusText: response.statusText,
                                    headers: response.headers});
    };
  }

  function loading() {
    byId('loading').hidden = false;
    enableButtons(false);
    countProgramDownload();
  }

  function loaded() { byId('loading').hidden = true; }

  function showNotice(text, restart) {
    byId('loading').hidden = true;
    byId('notice-text').textContent = text;
    byId('restart').hidden = !restart;
    byId('notice').hidden = false;
    if (restart) byId('restart-button').focus();
  }

  // After the end nothing but the end is shown: no figures of a field that is gone.
  function sayEnded(figures) {
    shownFigures = 'Ostrel Life - ended';
    document.title = shownFigures;
    byId('figures').textContent = figures;
  }

  function noWebAssembly() {
    ostrel.status = 'ended';
    const text = 'This browser cannot run WebAssembly, which the program needs: open the page in a browser ' +
                 'that has it (any of the last years), or with WebAssembly switched on.';
    showNotice(text, false);
    showMessage(text);
  }

  // The program ended by a fault rather than by its own exit.
  function aborted(what) {
    ostrel.status = 'ended';
    ostrel.exitStatus = null;
    ostrel.endedAt = performance.now();
    sayEnded('The program stopped unexpectedly.');
    const text = 'The program stopped unexpectedly (' + what + '). Your library is as it was after its last change.';
    showMessage(text);
    showNotice(text, true);
  }

  // The page address as the host's command line.
  function optionsFromAddress() {
    const query = new URLSearchParams(location.search);
    const options = {};
    for (const [key, name] of [['script', 'script'], ['time', 'time'], ['ticks', 'ticks'], ['clock', 'clock'],
                               ['dos-memory', 'dosMemory'], ['speed', 'speed'], ['program', 'program']])
      if (query.has(key)) options[name] = query.get(key);
    if (query.has('no-mouse')) options.noMouse = true;
    return options;
  }

  function commandLine(options) {
    const line = [];
    if (options.script !== undefined) {
      FS.writeFile('/script.txt', options.script);
      line.push('--script', '/script.txt');
      for (const [name, option] of [['time', '--time'], ['ticks', '--ticks'], ['clock', '--clock'],
                                    ['dosMemory', '--dos-memory']])
        if (options[name] !== undefined) line.push(option, String(options[name]));
    } else if (options.speed !== undefined) {
      line.push('--speed', String(options.speed));
    }
    if (options.noMouse) line.push('--no-mouse');
    line.push('--');
    if (options.program) line.push(...String(options.program).split(/\s+/).filter(word => word));
    return line;
  }

  function run(options) {
    if (ostrel.status !== 'ready') throw new Error('the program can run once per page load (status ' + ostrel.status + ')');
    ostrel.status = 'running';
    ostrel.startedAt = performance.now();
    enableButtons(true);
    canvas.focus();
    Module.callMain(commandLine(options || {}));
  }

  function ended(status) {
    ostrel.status = 'ended';
    ostrel.exitStatus = status;
    ostrel.endedAt = performance.now();
    sayEnded('The program has ended.');
    showMessage('The program has ended (status ' + status + ').');
    showNotice('The program has ended (status ' + status + ').', true);
  }

  function print(text) {
    const output = byId('output');
    output.textContent += text + '\n';
  }

  return {request, nextRequest, requestDone, yieldOnce, sleepUntilInput, resumeWhenRunning, showFrame, showSpeed, showFigures,
          showMessage, openLibrary, storeLibrary, lockLibrary, unlockLibrary, sharedField, writePng, captureStarted,
          captureEnded, wire, optionsFromAddress, run, ended, print, loadingStatus, loadingProgress, loading, loaded,
          noWebAssembly, aborted, base64url, fromBase64url, inflateBounded};
})();

const ostrel = {
  status: 'loading',
  exitStatus: null,
  messages: [],
  captures: [],
  run: options => ostrelPage.run(options),
  frameBuffer: () => HEAPU8.slice(ostrel.pointers.vga, ostrel.pointers.vga + 64000),
  textMemory: () => HEAPU8.slice(ostrel.pointers.text, ostrel.pointers.text + 4000),
  videoMode: () => HEAPU8[ostrel.pointers.mode],
  generation: () => Module._web_generation_count(),
  typed: [],
  typedKeystrokes: () => ostrel.typed.slice(),
  readFile: path => FS.readFile(path),
};

// The program's exit unwinds its stack with an exception, which is no error.
for (const kind of ['error', 'unhandledrejection'])
  window.addEventListener(kind, event => {
    const cause = event.error || event.reason;
    if (cause && cause.name === 'ExitStatus') event.preventDefault();
  });

var Module = {
  canvas: document.getElementById('screen'),
  print: text => ostrelPage.print(text),
  printErr: text => { ostrelPage.print(text); console.warn(text); },
  onExit: status => ostrelPage.ended(status),
  onAbort: what => ostrelPage.aborted(String(what)),
  setStatus: text => ostrelPage.loadingStatus(text),
  onRuntimeInitialized: () => {
    ostrelPage.loaded();
    ostrel.pointers = {vga: Module._web_frame_buffer(), text: Module._web_text_memory(), mode: Module._web_video_mode()};
    ostrel.version = UTF8ToString(Module._web_version());
    document.getElementById('version').textContent = 'Ostrel Life ' + ostrel.version;
    ostrel.status = 'ready';
    ostrelPage.wire();
    if (!new URLSearchParams(location.search).has('manual')) ostrelPage.run(ostrelPage.optionsFromAddress());
  },
};
