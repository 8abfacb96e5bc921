#!/usr/bin/env node
// The browser's web request transport (emscripten_fetch) in headless Chromium, against
// the loopback server the test starts: a page is read whole with its status, a missing
// one and a refused method are protocol errors with their status, a body past its
// limit is dropped, a refused connection and an unknown scheme are connection errors.
//
//   node tests/web/fetch_test.js [BUILD_DIR]        (default build/web)
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const {ROOT, requireBrowserBuild, runTests} = require('./page_session');

const BUILD = path.resolve(process.argv[2] || path.join(ROOT, 'build', 'web'));
requireBrowserBuild(BUILD, 'fetch tests');

// engine::WebRequestResult
const SUCCESS = 1, CONNECTION = 2, PROTOCOL = 3, DATA = 4;

const tests = [{
  name: 'web requests in the page end as they do on the desktop',
  body: async (browser, pageUrl) => {
    const page = await browser.newPage();
    await page.goto(pageUrl.replace(/dragons\.html$/, 'probe/fetch_probe.html'), {waitUntil: 'load'});
    await page.waitForFunction(() => typeof window.dragonsProbe === 'string', {timeout: 60000});
    const r = JSON.parse(await page.evaluate(() => window.dragonsProbe));
    const html = fs.readFileSync(path.join(BUILD, 'probe', 'fetch_probe.html'), 'utf8');
    assert.equal(r.page.result, SUCCESS, JSON.stringify(r.page));
    assert.equal(r.page.code, 200);
    assert.equal(r.page.size, Buffer.byteLength(html), 'the whole body');
    assert.equal(r.page.body, html.slice(0, 64));
    assert.deepEqual([r.missing.result, r.missing.code, r.missing.error], [PROTOCOL, 404, 'HTTP/1.1 404']);
    assert.equal(r.post.result, PROTOCOL, 'the test server takes no POST: ' + JSON.stringify(r.post));
    assert.equal(r.post.code, 501);
    assert.equal(r.limited.result, DATA, JSON.stringify(r.limited));
    assert.match(r.limited.error, /larger than 1024 bytes/);
    assert.equal(r.limited.size, 0, 'a body past its limit is never handed out');
    assert.equal(r.refused.result, CONNECTION, JSON.stringify(r.refused));
    assert.equal(r.refused.code, 0);
    assert.deepEqual([r.scheme.result, r.scheme.error], [CONNECTION, 'the url scheme is not supported']);
    await page.close();
  },
}];

runTests(BUILD, 'fetch tests', tests);
