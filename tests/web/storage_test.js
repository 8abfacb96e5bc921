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
const path = require('path');
const {ROOT, openPage, waitReady, drive, reachMainScreen, requireBrowserBuild, runTests} = require('./page_session');

const BUILD = path.resolve(process.argv[2] || path.join(ROOT, 'build', 'web'));
requireBrowserBuild(BUILD, 'storage tests');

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

runTests(BUILD, 'storage tests', tests);
