// The game's page: checks what the browser can do, downloads the program and its files
// behind the loading bar (retried, then a message with a button to try again), starts
// the program, and serves the page's driver function, dragonsDrive(line), once the game
// is up. Errors and the game's log lines go to the console; an uncaught error shows a
// short message instead of a frozen canvas.
(function () {
  'use strict';

  var PROGRAM = 'dragons';
  var ATTEMPTS = 3;
  // The page's address may carry a few of the program's options: ?seed=7&fps&drive
  var OPTIONS = {seed: 1, ads: 1, compliance: 1, account: 1, screen: 1, fps: 0, drive: 0};

  var canvas = document.getElementById('canvas');
  var fill = document.getElementById('bar-fill');
  var loadingText = document.getElementById('loading-text');
  var loading = document.getElementById('loading');
  var failed = false;

  function showMessage(text, retry) {
    failed = true;
    document.body.classList.remove('ready');
    document.getElementById('message-text').textContent = text;
    var button = document.getElementById('retry');
    button.hidden = !retry;
    button.onclick = retry || null;
    document.getElementById('message').hidden = false;
  }

  function progress(share, text) {
    var percent = Math.max(0, Math.min(100, Math.round(share * 100)));
    fill.style.width = percent + '%';
    loading.setAttribute('aria-valuenow', String(percent));
    if (text) loadingText.textContent = text;
  }

  window.addEventListener('error', function (e) {
    console.error(e.error || e.message);
    if (!failed) showMessage('Something went wrong and the game stopped. Reload the page to play again.');
  });
  window.addEventListener('unhandledrejection', function (e) {
    console.error(e.reason);
    if (!failed) showMessage('Something went wrong and the game stopped. Reload the page to play again.');
  });

  // -- what the browser can do ----------------------------------------------------------
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('This browser cannot run the game: it has no WebAssembly. Please open the page in a current browser.');
    return;
  }
  if (!document.createElement('canvas').getContext('webgl2')) {
    showMessage('This browser cannot draw the game: it has no WebGL 2 (or it is switched off). Please open the page in a current browser.');
    return;
  }

  var args = [];
  var query = new URLSearchParams(window.location.search);
  Object.keys(OPTIONS).forEach(function (name) {
    if (!query.has(name)) return;
    args.push('--' + name);
    if (OPTIONS[name]) args.push(query.get(name));
  });
  var screen = query.get('screen');
  if (screen && /^\d+x\d+$/.test(screen)) {
    var wh = screen.split('x');
    document.documentElement.style.setProperty('--aspect', 'calc(' + wh[0] + ' / ' + wh[1] + ')');
  }

  // -- downloads --------------------------------------------------------------------------
  // One file with its progress; a failed or short answer counts as a failure.
  function download(url, onBytes) {
    return fetch(url, {cache: 'no-cache'}).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (b) { onBytes(b.byteLength, b.byteLength); return b; });
      }
      var reader = response.body.getReader();
      var chunks = [], got = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            if (total && got !== total && response.headers.get('Content-Encoding') == null)
              throw new Error(url + ': the download broke off');
            var out = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { out.set(c, at); at += c.length; });
            return out.buffer;
          }
          chunks.push(r.value);
          got += r.value.length;
          onBytes(got, total);
          return pump();
        });
      }
      return pump();
    });
  }

  function withRetries(url, onBytes) {
    var attempt = 0;
    function next() {
      attempt += 1;
      return download(url, onBytes).catch(function (e) {
        console.warn('download ' + url + ' (attempt ' + attempt + ' of ' + ATTEMPTS + '): ' + e.message);
        if (attempt >= ATTEMPTS) throw e;
        return new Promise(function (ok) { setTimeout(ok, 800 * attempt); }).then(next);
      });
    }
    return next();
  }

  function start() {
    failed = false;
    document.getElementById('message').hidden = true;
    var files = [PROGRAM + '.wasm', PROGRAM + '.data'];
    var got = {}, totals = {};
    function onBytes(name) {
      return function (n, total) {
        got[name] = n;
        totals[name] = total || n;
        var sum = 0, all = 0;
        files.forEach(function (f) { sum += got[f] || 0; all += totals[f] || 0; });
        var mb = (sum / 1048576).toFixed(1);
        progress(all ? 0.85 * sum / all : 0, 'Loading… ' + mb + ' MB');
      };
    }
    Promise.all(files.map(function (f) { return withRetries(f, onBytes(f)); })).then(function (buffers) {
      boot(buffers[0], buffers[1]);
    }, function (e) {
      console.error(e);
      showMessage('The game could not be downloaded (' + e.message + '). Check the connection, then try again.', start);
    });
  }

  // -- the program ------------------------------------------------------------------------
  function logLine(text) {
    if (/error|exception|assert/i.test(text)) console.error(text);
    else if (/warn/i.test(text)) console.warn(text);
    else console.log(text);
  }

  function boot(wasm, data) {
    progress(0.9, 'Preparing the pictures…');
    var Module = window.Module = {
      arguments: args,
      canvas: canvas,
      wasmBinary: wasm,
      // The file packager takes the data already downloaded here.
      getPreloadedPackage: function (name) { return name.indexOf(PROGRAM + '.data') >= 0 ? data : null; },
      print: function (text) { console.log(text); },
      printErr: logLine,
      setProgress: function (what, done, total) { progress(0.9 + 0.1 * done / Math.max(1, total)); },
      onAbort: function (what) {
        console.error('aborted: ' + what);
        showMessage('Something went wrong and the game stopped. Reload the page to play again.');
      },
      pageFail: function (text) { showMessage(text); },
      pageReady: function (game) { ready(Module, game); },
    };
    var script = document.createElement('script');
    script.src = PROGRAM + '.js';
    script.onerror = function () {
      showMessage('The game could not be downloaded (' + script.src + '). Check the connection, then try again.',
                  function () { script.remove(); start(); });
    };
    document.body.appendChild(script);
  }

  function ready(Module, game) {
    progress(1);
    window.dragonsGame = game; // the game's handle, for the page's own calls into it
    document.body.classList.add('ready');
    // The driver: the desktop driver's JSON command lines, one in, a promise of its reply
    // (JSON text) out; commands run one after another, those that need frames over the
    // frames that follow. A "screenshot" may leave out its "file": the reply then carries
    // the picture as PNG data.
    var queue = Promise.resolve();
    function runCommand(line) {
      var command = null;
      try { command = JSON.parse(line); } catch (e) { /* the game answers a bad line itself */ }
      var shot = command !== null && typeof command === 'object' && command.cmd === 'screenshot';
      var ownFile = shot && !command.file;
      if (ownFile) {
        command.file = '/tmp/page-screenshot.png';
        line = JSON.stringify(command);
      }
      var size = Module.lengthBytesUTF8(line) + 1;
      var text = Module._malloc(size);
      Module.stringToUTF8(line, text, size);
      try {
        Module._dragons_drive_submit(game, text);
      } finally {
        Module._free(text);
      }
      return new Promise(function (resolve) {
        (function wait() {
          var reply = Module._dragons_drive_reply(game);
          if (!reply) { setTimeout(wait, 4); return; }
          reply = Module.UTF8ToString(reply);
          if (!shot) { resolve(reply); return; }
          var answer = JSON.parse(reply);
          if (answer.ok) {
            var bytes = Module.FS.readFile(command.file);
            var binary = '';
            for (var i = 0; i < bytes.length; i += 0x8000)
              binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            answer.png = 'data:image/png;base64,' + btoa(binary);
            if (ownFile) { Module.FS.unlink(command.file); delete answer.file; }
          }
          resolve(JSON.stringify(answer));
        })();
      });
    }
    window.dragonsDrive = function (line) {
      var run = queue.then(function () { return runCommand(String(line)); });
      queue = run.catch(function () {});
      return run;
    };
    var fullscreen = document.getElementById('fullscreen');
    if (document.fullscreenEnabled && !query.has('drive')) {
      fullscreen.hidden = false;
      fullscreen.onclick = function () {
        document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(function () {
          if (window.screen.orientation && window.screen.orientation.lock)
            return window.screen.orientation.lock('portrait').catch(function () {});
        }).catch(function (e) { console.warn('full screen refused: ' + e.message); });
      };
      document.addEventListener('fullscreenchange', function () { fullscreen.hidden = !!document.fullscreenElement; });
    }
  }

  start();
})();
