#!/usr/bin/env node
// The page's storage when the browser will not keep it, in headless Chromium against a
// loopback server: with IndexedDB missing, refused outright or failing to open, the
// game still plays, says once that its progress will not be kept and shows a note;
// when the browser refuses a flush (quota exceeded), one error line, play goes on,
// and a reload finds the last progress that was stored.
//
//   node tests/web/storage_test.js [BUILD_DIR]        (default build/web)
//
// Exits 77 with one line where Chromium or the web build's toolchain is missing.
'use strict';

const assert = require('assert/strict');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {ROOT, CHROMIUM, puppeteer, startServer, launchBrowser, openPage, waitReady, drive, reachMainScreen} =
  require('./page_session');

const BUILD = path.resolve(process.argv[2] || path.join(ROOT, 'build', 'web'));

function skip(why) {
  console.log('storage tests skipped: ' + why);
  process.exit(77);
}

if (!fs.existsSync(CHROMIUM)) skip(CHROMIUM + ' is not installed');
if (!puppeteer()) skip('puppeteer-core is not installed in web/node_modules (npm ci in web/)');
if (!fs.existsSync(path.join(BUILD, 'dragons.js'))) {
  if (childProcess.spawnSync('sh', ['-c', 'command -v emcc']).status !== 0) skip('the web toolchain is not installed');
  console.error('storage tests: ' + path.join(BUILD, 'dragons.js') + ' is missing: build it with cmake --preset web');
  process.exit(1);
}

/// The console lines of the page that match the pattern, as they arrive.
function watchConsole(page, pattern) {
  const lines = [];
  page.on('console', m => { if (pattern.test(m.text())) lines.push(m.text()); });
  return lines;
}

/// A first drop of the tutorial (cell 12 to cell 7), which the game saves.
async function playADrop(page) {
  await drive(page, {cmd: 'drag', from: 12, to: 7});
  await drive(page, {cmd: 'step', frames: 30});
  return drive(page, {cmd: 'state'});
}

// What each way of refusing storage does to the page before it loads.
const REFUSALS = {
  'IndexedDB is missing': () => { Object.defineProperty(window, 'indexedDB', {value: undefined}); },
  'IndexedDB is refused outright': () => {
    Object.defineProperty(window, 'indexedDB', {get() { throw new DOMException('storage refused', 'SecurityError'); }});
  },
  'IndexedDB fails to open': () => {
    IDBFactory.prototype.open = function () {
      const request = {};
      setTimeout(() => {
        request.error = new DOMException('open failed', 'InvalidStateError');
        if (request.onerror) request.onerror({target: request, preventDefault() {}});
      }, 0);
      return request;
    };
  },
};

const tests = [];
function test(name, body) { tests.push({name, body}); }

for (const [name, refuse] of Object.entries(REFUSALS)) {
  test('the game plays and says once that progress is not kept when ' + name, async (browser, base) => {
    const page = await openPage(browser);
    const notKept = watchConsole(page, /progress will not be kept/);
    await page.evaluateOnNewDocument(refuse);
    await page.goto(base + '?seed=7&drive', {waitUntil: 'load'});
    await waitReady(page);
    await reachMainScreen(page);
    const state = await playADrop(page);
    assert.notEqual(state.board[7], -1, 'the drop was played: ' + JSON.stringify(state.board));
    await drive(page, {cmd: 'tap', name: 'AttackBtn'}); // another save
    await drive(page, {cmd: 'step', frames: 30});
    assert.equal(await page.evaluate(() => Module.dragonsStorage.persistent), false);
    assert.equal(notKept.length, 1, 'said once: ' + JSON.stringify(notKept));
    assert.ok(await page.$('#storage-note'), 'the page shows a note');
    assert.deepEqual(page.errors, [], 'no uncaught errors: ' + page.errors.join(' | '));
    await page.close();
  });
}

test('a flush the browser refuses writes one error line, play goes on and the last stored game is kept',
     async (browser, base) => {
  const page = await openPage(browser);
  const refused = watchConsole(page, /could not be stored in the browser/);
  await page.goto(base + '?seed=7&drive', {waitUntil: 'load'});
  await waitReady(page);
  const kept = await reachMainScreen(page);
  await page.waitForFunction(() => !Module.dragonsStorage.pending, {timeout: 20000});

  // From here on every write to IndexedDB fails as a full quota does.
  await page.evaluate(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('the quota is full', 'QuotaExceededError'); };
  });
  const played = await playADrop(page);
  await drive(page, {cmd: 'tap', name: 'AttackBtn'});
  await drive(page, {cmd: 'step', frames: 30});
  await page.waitForFunction(() => !Module.dragonsStorage.pending, {timeout: 20000});
  assert.notDeepEqual(played.board, kept.board, 'the drop was played');
  assert.equal(refused.length, 1, 'one error line: ' + JSON.stringify(refused));
  assert.match(refused[0], /QuotaExceededError/);
  assert.deepEqual(page.errors, [], 'no uncaught errors: ' + page.errors.join(' | '));

  await page.reload({waitUntil: 'load'});
  await waitReady(page);
  const after = await reachMainScreen(page);
  assert.deepEqual(after.board, kept.board, 'the last stored board is back');
  assert.deepEqual(after.record.goldNum, kept.record.goldNum);
  await page.close();
});

(async () => {
  const server = await startServer(BUILD);
  const browser = await launchBrowser();
  let failed = 0;
  try {
    for (const t of tests) {
      const started = Date.now();
      try {
        await t.body(browser, 'http://127.0.0.1:' + server.port + '/dragons.html');
        console.log('ok   ' + t.name + ' (' + ((Date.now() - started) / 1000).toFixed(1) + ' s)');
      } catch (e) {
        ++failed;
        console.log('FAIL ' + t.name + '\n     ' + (e.stack || e).toString().split('\n').slice(0, 4).join('\n     '));
      }
    }
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(failed ? failed + ' of ' + tests.length + ' storage tests failed'
                     : 'all ' + tests.length + ' storage tests passed');
  process.exit(failed ? 1 : 0);
})().catch(e => { console.error(e); process.exit(1); });
