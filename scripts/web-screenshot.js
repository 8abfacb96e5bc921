#!/usr/bin/env node
// The README's picture of the game in a browser: the main game screen as headless
// Chromium shows the page at a phone's viewport (390x844, software GL).
//
//   node scripts/web-screenshot.js docs/web-main-screen.png [BUILD_DIR]
'use strict';

const path = require('path');
const {ROOT, startServer, launchBrowser, openPage, waitReady, reachMainScreen} =
  require('../tests/web/page_session');

const out = path.resolve(process.argv[2] || path.join(ROOT, 'docs', 'web-main-screen.png'));
const build = path.resolve(process.argv[3] || path.join(ROOT, 'build', 'web'));

(async () => {
  const server = await startServer(build);
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser);
    await page.goto('http://127.0.0.1:' + server.port + '/dragons.html?seed=7&drive', {waitUntil: 'load'});
    await waitReady(page);
    await reachMainScreen(page);
    await page.screenshot({path: out});
    console.log('wrote ' + out);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch(e => { console.error(e); process.exit(1); });
