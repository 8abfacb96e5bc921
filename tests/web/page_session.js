// What the browser tests, the browser benchmark and the README's screenshot share: the
// loopback server for the build's folder, headless Chromium with software GL, a page at
// a phone's viewport, and the page's driver function.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ROOT = path.resolve(__dirname, '..', '..');
const CHROMIUM = process.env.DRAGONS_CHROMIUM || '/usr/bin/chromium';

/// The pinned puppeteer-core of web/node_modules, or null.
function puppeteer() {
  try {
    return require(path.join(ROOT, 'web', 'node_modules', 'puppeteer-core'));
  } catch (e) {
    return null;
  }
}

/// Serves the folder on 127.0.0.1 at a free port; resolves to {port, stop()}.
function startServer(root) {
  const portFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'dragons-web-')), 'port');
  const server = childProcess.spawn('/usr/bin/python3',
    [path.join(ROOT, 'web', 'tools', 'serve.py'), '--root', root, '--host', '127.0.0.1', '--port', '0',
     '--port-file', portFile], {stdio: 'ignore'});
  return new Promise((resolve, reject) => {
    const started = Date.now();
    (function wait() {
      const text = fs.existsSync(portFile) ? fs.readFileSync(portFile, 'utf8').trim() : '';
      if (text) {
        resolve({port: Number(text), stop: () => server.kill()});
      } else if (server.exitCode !== null || Date.now() - started > 10000) {
        server.kill();
        reject(new Error('the test server did not start'));
      } else {
        setTimeout(wait, 50);
      }
    })();
  });
}

/// Headless Chromium on a fresh profile (removed by close()), extra flags appended.
async function launchBrowser(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dragons-chromium-'));
  const browser = await puppeteer().launch({
    executablePath: CHROMIUM,
    headless: 'new',
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio', ...extraArgs],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

/// A page at a phone's viewport (390x844, touch); errors collects uncaught errors and
/// exceptions the game logged (its own error lines are part of its play).
async function openPage(browser, deviceScaleFactor = 1) {
  const page = await browser.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor, isMobile: true, hasTouch: true});
  page.errors = [];
  page.on('console', m => { if (/^exception: /.test(m.text())) page.errors.push(m.text()); });
  page.on('pageerror', e => page.errors.push(e.message));
  return page;
}

/// Waits for the game to be up, or throws with the page's message.
async function waitReady(page) {
  await page.waitForFunction(
    () => typeof window.dragonsDrive === 'function' || !document.getElementById('message').hidden,
    {timeout: 120000});
  const message = await page.evaluate(
    () => document.getElementById('message').hidden ? null : document.getElementById('message-text').textContent);
  if (message !== null) throw new Error('the page shows a message instead of the game: ' + message);
}

/// One driver command (an object); its reply, whatever it says.
async function ask(page, command) {
  return JSON.parse(await page.evaluate(line => window.dragonsDrive(line), JSON.stringify(command)));
}

/// One driver command that must succeed.
async function drive(page, command) {
  const reply = await ask(page, command);
  if (!reply.ok) throw new Error(JSON.stringify(command) + ' failed: ' + JSON.stringify(reply).slice(0, 400));
  return reply;
}

/// From the start screen to the main game screen, signing in as a guest when asked;
/// the state there.
async function reachMainScreen(page) {
  await drive(page, {cmd: 'step', frames: 400});
  const state = await drive(page, {cmd: 'state'});
  if (!state.panels.includes('GamePanel')) {
    const login = await ask(page, {cmd: 'find', name: 'LoginBtn'});
    if (login.ok && login.active) {
      await drive(page, {cmd: 'tap', name: 'LoginBtn'});
      await drive(page, {cmd: 'step', frames: 20});
      await drive(page, {cmd: 'tap', x: 335, y: 1391}); // the sign-in dialog's guest button
    }
  }
  await drive(page, {cmd: 'until', panel: 'GamePanel', max_frames: 1800});
  await drive(page, {cmd: 'step', frames: 30});
  return drive(page, {cmd: 'state'});
}

/// The rest of the tutorial after its first drop, into its battle: buy (unless done),
/// merge, start.
async function playIntoBattle(page, buy = true) {
  if (buy) {
    await drive(page, {cmd: 'tap', name: 'AttackBtn'});
    await drive(page, {cmd: 'step', frames: 20});
  }
  for (const c of [{cmd: 'drag', from: 0, to: 7},
                   {cmd: 'until', panel: 'MonsterPanel', max_frames: 120}, {cmd: 'step', frames: 40},
                   {cmd: 'tap', name: 'ContinueBtn'}, {cmd: 'step', frames: 40}, {cmd: 'tap', name: 'StartBtn'},
                   {cmd: 'until', gameState: 'Runing', max_frames: 10}])
    await drive(page, c);
}

module.exports = {ROOT, CHROMIUM, puppeteer, startServer, launchBrowser, openPage, waitReady, ask, drive,
                  reachMainScreen, playIntoBattle};

/// Exits 77 with one line where Chromium, puppeteer-core or the web toolchain is missing,
/// and 1 where only the build is: what every browser test script checks first.
function requireBrowserBuild(build, label) {
  const skip = why => { console.log(label + ' skipped: ' + why); process.exit(77); };
  if (!fs.existsSync(CHROMIUM)) skip(CHROMIUM + ' is not installed');
  if (!puppeteer()) skip('puppeteer-core is not installed in web/node_modules (npm ci in web/)');
  if (!fs.existsSync(path.join(build, 'dragons.js'))) {
    if (childProcess.spawnSync('sh', ['-c', 'command -v emcc']).status !== 0) skip('the web toolchain is not installed');
    console.error(label + ': ' + path.join(build, 'dragons.js') + ' is missing: build it with cmake --preset web');
    process.exit(1);
  }
}

/// Runs each {name, body(browser, pageUrl)} against one server and browser, one line
/// each, and exits 0 when all passed.
function runTests(build, label, tests) {
  (async () => {
    const server = await startServer(build);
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
    console.log(failed ? failed + ' of ' + tests.length + ' ' + label + ' failed'
                       : 'all ' + tests.length + ' ' + label + ' passed');
    process.exit(failed ? 1 : 0);
  })().catch(e => { console.error(e); process.exit(1); });
}

module.exports.requireBrowserBuild = requireBrowserBuild;
module.exports.runTests = runTests;
