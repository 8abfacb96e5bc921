#!/usr/bin/env node
// The browser build in headless Chromium with software GL, against a loopback server
// this test starts and stops: the page loads and reaches the main screen; the
// tutorial's first drop and the buy go through real touches on the canvas, the merge
// and a battle through the page's driver function; a reload keeps the level and the
// board; a picture of the main screen has content where the board is; a download that
// keeps failing shows a message whose button gets the game going, drawn at the
// screen's pixel density; a browser without WebGL 2 or WebAssembly, and an uncaught
// error, get a message.
//
//   node tests/web/browser_test.js [BUILD_DIR]        (default build/web)
//
// Exits 77 with one line where Chromium or the web build's toolchain is missing.
'use strict';

const assert = require('assert/strict');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {ROOT, CHROMIUM, puppeteer, openPage, waitReady, drive, reachMainScreen,
       playIntoBattle, runTests} = require('./page_session');

const BUILD = path.resolve(process.argv[2] || path.join(ROOT, 'build', 'web'));

function skip(why) {
  console.log('browser tests skipped: ' + why);
  process.exit(77);
}

if (!fs.existsSync(CHROMIUM)) skip(CHROMIUM + ' is not installed');
if (!puppeteer()) skip('puppeteer-core is not installed in web/node_modules (npm ci in web/)');
if (!fs.existsSync(path.join(BUILD, 'dragons.js'))) {
  const emcc = childProcess.spawnSync('sh', ['-c', 'command -v emcc']).status === 0;
  if (!emcc) skip('the web toolchain (emcc) is not installed');
  console.error('browser tests: ' + path.join(BUILD, 'dragons.js') + ' is missing: build it with cmake --preset web');
  process.exit(1);
}

/// Screen pixels of the game (from the top left) to CSS pixels of the page.
async function toPage(page, point) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {x: r.left, y: r.top, w: r.width, h: r.height};
  });
  return {x: box.x + point[0] / 1080 * box.w, y: box.y + point[1] / 2340 * box.h};
}

/// Where a cell is on the page: a drag from the cell onto itself moves nothing.
async function cellOnPage(page, cell) {
  return toPage(page, (await drive(page, {cmd: 'drag', from: cell, to: cell})).from);
}

// The driven page moves its clock only for commands: a few frames let the game take
// each touch event.
async function touchDrag(page, from, to) {
  await page.touchscreen.touchStart(from.x, from.y);
  await drive(page, {cmd: 'step', frames: 2});
  for (let i = 1; i <= 8; ++i) {
    await page.touchscreen.touchMove(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
    await drive(page, {cmd: 'step', frames: 1});
  }
  await page.touchscreen.touchEnd();
  await drive(page, {cmd: 'step', frames: 5});
}

async function touchTap(page, at) {
  await page.touchscreen.touchStart(at.x, at.y);
  await drive(page, {cmd: 'step', frames: 1});
  await page.touchscreen.touchEnd();
  await drive(page, {cmd: 'step', frames: 3});
}

async function buttonOnPage(page, name) {
  const r = (await drive(page, {cmd: 'find', name})).rect;
  return toPage(page, [r[0] + r[2] / 2, r[1] + r[3] / 2]);
}

/// What a PNG holds, read by the page's own decoder: distinct colours, and the share
/// of the board's grey among the pixels of the band where the board lies.
async function pictureContent(page, dataUrl) {
  return page.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    let grey = 0, band = 0;
    const top = Math.floor(c.height * 0.57), bottom = Math.floor(c.height * 0.78);
    for (let y = 0; y < c.height; ++y)
      for (let x = 0; x < c.width; ++x) {
        const i = (y * c.width + x) * 4, r = px[i], gg = px[i + 1], b = px[i + 2];
        colours.add((r << 16) | (gg << 8) | b);
        if (y >= top && y < bottom) {
          ++band;
          if (Math.abs(r - gg) < 12 && Math.abs(gg - b) < 12 && r > 90 && r < 200) ++grey;
        }
      }
    return {width: c.width, height: c.height, colours: colours.size, boardGrey: grey / band};
  }, dataUrl);
}

// -- the tests ----------------------------------------------------------------------------

const tests = [];
function test(name, body) { tests.push({name, body}); }

test('the page plays the tutorial and a battle, by touch and by its driver function', async (browser, base) => {
  const page = await openPage(browser);
  await page.goto(base + '?seed=7&drive', {waitUntil: 'load'});
  await waitReady(page);
  let state = await reachMainScreen(page);
  const dragon = state.board[12];
  const gold = state.record.goldNum;
  assert.notEqual(dragon, -1, 'the tutorial starts with a dragon on cell 12');

  // The picture of the main screen: drawn, with the board.
  const shot = await drive(page, {cmd: 'screenshot'});
  assert.match(shot.png, /^data:image\/png;base64,/);
  const content = await pictureContent(page, shot.png);
  assert.equal(content.width / content.height > 0.4 && content.width / content.height < 0.52, true,
               'a portrait picture: ' + content.width + 'x' + content.height);
  assert.ok(content.colours > 200, 'the picture has ' + content.colours + ' colours');
  assert.ok(content.boardGrey > 0.1, 'the board area is drawn (' + content.boardGrey.toFixed(3) + ' grey)');

  // The tutorial's first drop, by finger: the dragon from cell 12 to cell 7.
  const from = await cellOnPage(page, 12), to = await cellOnPage(page, 7);
  await touchDrag(page, from, to);
  state = await drive(page, {cmd: 'state'});
  assert.equal(state.board[7], dragon, 'the dragon was dropped on cell 7: ' + JSON.stringify(state.board));
  assert.equal(state.board[12], -1);

  // The buy by a finger's tap; the merge and the battle through the driver.
  await touchTap(page, await buttonOnPage(page, 'AttackBtn'));
  await drive(page, {cmd: 'step', frames: 20});
  state = await drive(page, {cmd: 'state'});
  assert.equal(state.record.goldNum < gold, true, 'the tap bought a dragon: ' + JSON.stringify(state.record));
  await playIntoBattle(page, /*buy=*/false);
  await drive(page, {cmd: 'until', panel: 'CelebratePanel', max_frames: 3600});
  const record = (await drive(page, {cmd: 'state'})).record;
  assert.ok(record.level >= 1);

  // Leaving the page carries the save to the browser's storage; a reload goes on with
  // the same game.
  assert.equal(await page.evaluate(() => Module.dragonsStorage.persistent), true, 'IndexedDB backs the save');
  await page.waitForFunction(() => !Module.dragonsStorage.pending, {timeout: 20000});
  await page.evaluate(() => {
    window.flushes = 0;
    Module.dragonsStorage.onflushed = error => { if (!error) ++window.flushes; };
    window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: false}));
  });
  await page.waitForFunction(() => window.flushes > 0 && !Module.dragonsStorage.pending, {timeout: 20000});
  await page.reload({waitUntil: 'load'});
  await waitReady(page);
  state = await reachMainScreen(page);
  assert.equal(state.record.level, record.level, 'the level survives the reload');
  assert.deepEqual(state.board, record.monsterArr, 'the board survives the reload');
  assert.deepEqual(page.errors, [], 'no uncaught errors: ' + page.errors.join(' | '));
  await page.close();
});

test('a download that keeps failing shows a message, and its button tries again', async (browser, base) => {
  const page = await openPage(browser, /*deviceScaleFactor=*/2);
  let refuse = true;
  await page.setRequestInterception(true);
  page.on('request', r => (refuse && r.url().endsWith('.data') ? r.abort('failed') : r.continue()));
  await page.goto(base + '?seed=7&drive', {waitUntil: 'load'});
  await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 30000});
  const seen = await page.evaluate(() => ({
    text: document.getElementById('message-text').textContent,
    retry: !document.getElementById('retry').hidden,
    canvas: getComputedStyle(document.getElementById('canvas')).visibility,
  }));
  assert.match(seen.text, /could not be downloaded/);
  assert.equal(seen.retry, true, 'a button to try again');
  assert.equal(seen.canvas, 'hidden', 'no half-drawn game behind the message');
  refuse = false;
  await page.click('#retry');
  await waitReady(page);
  await drive(page, {cmd: 'step', frames: 10});
  // A dense screen gets a drawing buffer of its own pixels, not the page's.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return {width: c.width, css: r.width, visible: getComputedStyle(c).visibility};
  });
  assert.equal(canvas.visible, 'visible');
  assert.equal(canvas.width, Math.round(canvas.css * 2), JSON.stringify(canvas));
  await page.close();
});

test('a browser without WebGL 2 or WebAssembly gets a message, not a game', async (browser, base) => {
  const cases = [
    {lacks: 'WebGL 2', hide: () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    }},
    {lacks: 'WebAssembly', hide: () => { delete window.WebAssembly; }},
  ];
  for (const c of cases) {
    const page = await openPage(browser);
    await page.evaluateOnNewDocument(c.hide);
    await page.goto(base, {waitUntil: 'load'});
    const seen = await page.evaluate(() => ({
      shown: !document.getElementById('message').hidden,
      text: document.getElementById('message-text').textContent,
      driver: typeof window.dragonsDrive,
    }));
    assert.equal(seen.shown, true, 'without ' + c.lacks + ': a message');
    assert.ok(seen.text.includes(c.lacks), seen.text);
    assert.equal(seen.driver, 'undefined', 'without ' + c.lacks + ': no game started');
    await page.close();
  }
});

test('an uncaught error shows a short message instead of a frozen canvas', async (browser, base) => {
  const page = await openPage(browser);
  await page.goto(base + '?seed=7&drive', {waitUntil: 'load'});
  await waitReady(page);
  await page.evaluate(() => setTimeout(() => { throw new Error('a fault for the test'); }, 0));
  await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 10000});
  const seen = await page.evaluate(() => ({
    text: document.getElementById('message-text').textContent,
    canvas: getComputedStyle(document.getElementById('canvas')).visibility,
  }));
  assert.match(seen.text, /went wrong/);
  assert.equal(seen.canvas, 'hidden');
  await page.close();
});

runTests(BUILD, 'browser tests', tests);
