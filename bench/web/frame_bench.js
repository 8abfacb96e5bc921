#!/usr/bin/env node
// The browser build's frame during a battle on the main screen, in headless Chromium
// with software GL at a phone's viewport (390x844): the page is driven into the
// tutorial's battle, then its frames run on their own for a while. Prints the median
// frame interval, the median time of the game's step and of the drawing (building the
// draw list, handing it to WebGL), and the frames per second.
//
//   node bench/web/frame_bench.js [BUILD_DIR] [--seconds S] [--ratio R] [--uncapped]
'use strict';

const path = require('path');
const {ROOT, startServer, launchBrowser, openPage, waitReady, drive, reachMainScreen, playIntoBattle} =
  require('../../tests/web/page_session');

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv.splice(i, 2)[1] : fallback;
};
const SECONDS = Number(option('--seconds', '2'));
const RATIO = Number(option('--ratio', '1'));
// Without the display's pace: how fast the frames could go.
const UNCAPPED = argv.includes('--uncapped') && argv.splice(argv.indexOf('--uncapped'), 1);
const BUILD = path.resolve(argv[0] || path.join(ROOT, 'build', 'web'));

const median = xs => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };

(async () => {
  const server = await startServer(BUILD);
  const browser = await launchBrowser(UNCAPPED ? ['--disable-gpu-vsync', '--disable-frame-rate-limit'] : []);
  try {
    const page = await openPage(browser, RATIO);
    await page.goto('http://127.0.0.1:' + server.port + '/dragons.html?seed=7&drive', {waitUntil: 'load'});
    await waitReady(page);
    await reachMainScreen(page);
    await drive(page, {cmd: 'drag', from: 12, to: 7});
    await drive(page, {cmd: 'step', frames: 5});
    await playIntoBattle(page);
    // The battle runs on its own now, at the display's pace.
    const read = () => page.evaluate(() => {
      const M = window.Module, n = M._malloc(4);
      const p = M._dragons_frame_times(window.dragonsGame, n);
      const frames = M.HEAP32[n >> 2];
      M._free(n);
      return Array.from(M.HEAPF32.subarray(p >> 2, (p >> 2) + frames * 4));
    });
    await page.evaluate(() => window.Module._dragons_set_driven(window.dragonsGame, 0));
    await new Promise(r => setTimeout(r, 300));
    await read();
    await new Promise(r => setTimeout(r, SECONDS * 1000));
    const t = await read();
    const state = await drive(page, {cmd: 'state'});
    const rows = [];
    for (let i = 0; i + 3 < t.length; i += 4) rows.push(t.slice(i, i + 4));
    const interval = median(rows.map(r => r[0])) * 1000, step = median(rows.map(r => r[1])) * 1000;
    const draw = median(rows.map(r => r[2] + r[3])) * 1000, walk = median(rows.map(r => r[2])) * 1000;
    const result = {viewport: '390x844', deviceScaleFactor: RATIO, uncapped: !!UNCAPPED, frames: rows.length, gameState: state.gameState,
                    medianFrameMs: +interval.toFixed(2), fps: +(1000 / interval).toFixed(1),
                    medianStepMs: +step.toFixed(2), medianDrawMs: +draw.toFixed(2), medianWalkMs: +walk.toFixed(2),
                    stepShareOfWasm: +(step / (step + draw)).toFixed(2)};
    console.log(JSON.stringify(result));
  } finally {
    await browser.close();
    server.stop();
  }
})().catch(e => { console.error(e); process.exit(1); });
