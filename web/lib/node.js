// Programs built for node find their WebAssembly and packaged files beside the script,
// whatever the working folder. The toolchain would hand the WebAssembly file's path to
// node's fetch, which takes only web addresses; without a fetch in sight it reads the
// file itself (the browser's download library does not use fetch).
var fetch;
if (typeof process === 'object' && typeof require === 'function' && typeof __filename === 'string') {
  Module.locateFile = function (file) { return require('path').join(__dirname, file); };
}
