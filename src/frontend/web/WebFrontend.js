// The web front end's side in the page: decoded images and text labels as WebGL
// textures, Web Audio voices, the canvas's box and pictures, the page-hide callback.
// Linked into the program with --js-library; the C declarations are in the .cpp files.

var LibraryWebFrontend = {
  $WebFront: {
    images: {},      // file path -> ImageBitmap, decoded and not yet a texture
    later: {},       // file path -> 'waiting' or 'decoding': decoded when first asked for
    textCanvas: null,
    family: '"Noto Sans CJK SC", "Noto Sans SC", "Noto Sans CJK JP", "Noto Sans", sans-serif',
    audio: null,     // AudioContext
    master: null,    // GainNode every voice goes through
    buffers: {},     // clip id -> AudioBuffer
    voices: {},      // source id -> {node, gain, clip, started, offset, loop, rate, paused}
    pageLeft: null,  // the pagehide and pageshow listener

    // The PNG file decoded by the browser; resolves to null (with an error line) when it cannot.
    decode: function(p) {
      var blob;
      try { blob = new Blob([FS.readFile(p)], {type: 'image/png'}); } catch (e) { return Promise.resolve(null); }
      return createImageBitmap(blob, {premultiplyAlpha: 'none', colorSpaceConversion: 'none'})
        .catch(function(e) { err('cannot decode image ' + p + ': ' + e); return null; });
    },

    font: function(px, bold) { return (bold ? 'bold ' : '') + px + 'px ' + WebFront.family; },

    context: function() {
      var c = WebFront.textCanvas || (WebFront.textCanvas = document.createElement('canvas'));
      return c.getContext('2d');
    },

    newTexture: function(source, width, height, mipmaps) {
      var t = GLctx.createTexture();
      var id = GL.getNewId(GL.textures);
      t.name = id;
      GL.textures[id] = t;
      GLctx.bindTexture(GLctx.TEXTURE_2D, t);
      // The art is straight alpha, drawn so; the browser must not premultiply it.
      GLctx.pixelStorei(0x9241 /* UNPACK_PREMULTIPLY_ALPHA_WEBGL */, false);
      GLctx.pixelStorei(0x9243 /* UNPACK_COLORSPACE_CONVERSION_WEBGL */, 0);
      GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, source);
      GLctx.texParameteri(GLctx.TEXTURE_2D, GLctx.TEXTURE_WRAP_S, GLctx.CLAMP_TO_EDGE);
      GLctx.texParameteri(GLctx.TEXTURE_2D, GLctx.TEXTURE_WRAP_T, GLctx.CLAMP_TO_EDGE);
      GLctx.texParameteri(GLctx.TEXTURE_2D, GLctx.TEXTURE_MAG_FILTER, GLctx.LINEAR);
      if (mipmaps) {
        // The art is drawn for a 1080-wide screen; phones show it smaller.
        GLctx.generateMipmap(GLctx.TEXTURE_2D);
        GLctx.texParameteri(GLctx.TEXTURE_2D, GLctx.TEXTURE_MIN_FILTER, GLctx.LINEAR_MIPMAP_LINEAR);
      } else {
        GLctx.texParameteri(GLctx.TEXTURE_2D, GLctx.TEXTURE_MIN_FILTER, GLctx.LINEAR);
      }
      return id;
    },

  },

  web_image_texture__deps: ['$WebFront', '$GL', '$FS'],
  web_image_texture: function(path, size) {
    var p = UTF8ToString(path);
    var img = WebFront.images[p];
    if (!img) {
      if (!WebFront.later[p]) return 0;
      if (WebFront.later[p] === 'waiting') {
        // Decoded now, in the background: pending until the browser is done.
        WebFront.later[p] = 'decoding';
        WebFront.decode(p).then(function(bmp) { if (bmp) WebFront.images[p] = bmp; delete WebFront.later[p]; });
      }
      return -1;
    }
    var id = WebFront.newTexture(img, img.width, img.height, true);
    HEAP32[size >> 2] = img.width;
    HEAP32[(size >> 2) + 1] = img.height;
    // On the GPU now: the decoded copy goes.
    if (img.close) img.close();
    delete WebFront.images[p];
    return id;
  },

  // Where the UTF-8 text may break (Unicode's rules, web/lib/linebreaks.js): byte offsets
  // after which a line may end, negated where it must (a line feed).
  web_line_breaks: function(textPtr, out, capacity) {
    var text = UTF8ToString(textPtr);
    if (typeof DragonsLibs === 'undefined' || !DragonsLibs.LineBreaker) return 0;
    var breaker = new DragonsLibs.LineBreaker(text);
    var n = 0, utf16 = 0, bytes = 0;
    for (var b = breaker.nextBreak(); b && n < capacity; b = breaker.nextBreak()) {
      bytes += lengthBytesUTF8(text.substring(utf16, b.position));
      utf16 = b.position;
      HEAP32[(out >> 2) + n++] = b.required ? -bytes : bytes;
    }
    return n;
  },

  // The width of the text on one line, in pixels (rounded up), as the label would be drawn.
  web_text_width__deps: ['$WebFront'],
  web_text_width: function(textPtr, px, bold) {
    var g = WebFront.context();
    g.font = WebFront.font(px, bold);
    return Math.ceil(g.measureText(UTF8ToString(textPtr)).width);
  },

  // The text (its lines already cut, one per line feed) rastered white as a new
  // texture, or only measured (returns 0) with measureOnly; size in size[0..1]. With an
  // outline, the glyphs grown by that many pixels on every side.
  web_text_texture__deps: ['$WebFront', '$GL'],
  web_text_texture: function(textPtr, px, bold, halign, outline, measureOnly, size) {
    var lines = UTF8ToString(textPtr).split('\n');
    var g = WebFront.context(), c = g.canvas;
    var font = WebFront.font(px, bold);
    g.font = font;
    var m = g.measureText('Hg');
    var ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.88);
    var lineHeight = Math.ceil((m.fontBoundingBoxAscent || px * 0.88) + (m.fontBoundingBoxDescent || px * 0.28));
    var widths = lines.map(function(l) { return g.measureText(l).width; });
    var w = Math.ceil(Math.max.apply(null, widths.concat([0]))) + 2 * outline;
    var h = lines.length * lineHeight + 2 * outline;
    HEAP32[size >> 2] = w;
    HEAP32[(size >> 2) + 1] = h;
    if (measureOnly || w <= 2 * outline || h <= 0) return 0;
    c.width = w;
    c.height = h;
    g.font = font; // resizing the canvas reset it
    g.textBaseline = 'alphabetic';
    g.fillStyle = '#fff';
    g.strokeStyle = '#fff';
    g.lineJoin = 'round';
    g.lineWidth = 2 * outline;
    lines.forEach(function(line, i) {
      var x = halign === 0 ? outline : halign === 1 ? (w - widths[i]) / 2 : w - outline - widths[i];
      var y = outline + i * lineHeight + ascent;
      if (outline > 0) g.strokeText(line, x, y);
      g.fillText(line, x, y);
    });
    return WebFront.newTexture(c, w, h, false);
  },

  web_element_rect: function(selector, out) {
    var el = document.querySelector(UTF8ToString(selector));
    var r = el ? el.getBoundingClientRect() : {left: 0, top: 0, width: 0, height: 0};
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
  },

  web_canvas_png__deps: ['$FS'],
  web_canvas_png: function(selector, path) {
    var el = document.querySelector(UTF8ToString(selector));
    if (!el) return 0;
    try {
      var url = el.toDataURL('image/png');
      var bytes = Uint8Array.from(atob(url.substring(url.indexOf(',') + 1)), function(ch) { return ch.charCodeAt(0); });
      FS.writeFile(UTF8ToString(path), bytes);
      return 1;
    } catch (e) {
      err('screenshot: ' + e);
      return 0;
    }
  },

  web_on_page_left__deps: ['$WebFront'],
  web_on_page_left: function(callback, user) {
    if (WebFront.pageLeft) {
      window.removeEventListener('pagehide', WebFront.pageLeft);
      window.removeEventListener('pageshow', WebFront.pageLeft);
    }
    WebFront.pageLeft = null;
    if (!callback) return;
    // pagehide: the page may end now; pageshow after it: the browser brought it back.
    WebFront.pageLeft = function(e) {
      if (e.type === 'pageshow' && !e.persisted) return;
      {{{ makeDynCall('vii', 'callback') }}}(user, e.type === 'pagehide' ? 1 : 0);
    };
    window.addEventListener('pagehide', WebFront.pageLeft);
    window.addEventListener('pageshow', WebFront.pageLeft);
  },

  // -- audio ------------------------------------------------------------------------------

  web_audio_open__deps: ['$WebFront'],
  web_audio_open: function() {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    if (!WebFront.audio) {
      WebFront.audio = new Ctx();
      WebFront.master = WebFront.audio.createGain();
      WebFront.master.connect(WebFront.audio.destination);
      // Browsers let a page make sound only after a tap or a key.
      var resume = function() {
        if (WebFront.audio && WebFront.audio.state === 'suspended' && !WebFront.appPaused) WebFront.audio.resume();
      };
      ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        window.addEventListener(type, resume, {capture: true, passive: true});
      });
    }
    return 1;
  },

  web_audio_close__deps: ['$WebFront'],
  web_audio_close: function() {
    Object.keys(WebFront.voices).forEach(function(k) { try { WebFront.voices[k].node.stop(); } catch (e) {} });
    WebFront.voices = {};
    WebFront.buffers = {};
  },

  web_audio_buffer__deps: ['$WebFront'],
  web_audio_buffer: function(clip, samples, frames, channels, frequency) {
    if (!WebFront.audio || frames <= 0) return;
    var buffer = WebFront.audio.createBuffer(channels, frames, frequency);
    var data = HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * channels);
    for (var ch = 0; ch < channels; ++ch) {
      var out = buffer.getChannelData(ch);
      for (var i = 0; i < frames; ++i) out[i] = data[i * channels + ch];
    }
    WebFront.buffers[clip] = buffer;
  },

  $webAudioStart__deps: ['$WebFront'],
  $webAudioStart: function(buffer, offset, loop, gain, rate) {
    var a = WebFront.audio;
    var node = a.createBufferSource();
    node.buffer = buffer;
    node.loop = !!loop;
    node.playbackRate.value = Math.min(4, Math.max(0.1, rate || 1));
    var g = a.createGain();
    g.gain.value = gain;
    node.connect(g);
    g.connect(WebFront.master);
    node.start(0, Math.max(0, offset) % buffer.duration);
    return {node: node, gain: g, buffer: buffer, started: a.currentTime, offset: offset, loop: !!loop,
            rate: node.playbackRate.value, volume: gain, paused: false};
  },

  web_audio_play__deps: ['$WebFront', '$webAudioStart', 'web_audio_stop'],
  web_audio_play: function(voice, clip, at, loop, gain, rate) {
    _web_audio_stop(voice);
    var buffer = WebFront.buffers[clip];
    if (!buffer) return;
    var v = webAudioStart(buffer, at, loop, gain, rate);
    v.node.onended = function() { if (WebFront.voices[voice] === v && !v.paused) delete WebFront.voices[voice]; };
    WebFront.voices[voice] = v;
  },

  web_audio_pause__deps: ['$WebFront', '$webAudioStart'],
  web_audio_pause: function(voice, paused) {
    var v = WebFront.voices[voice];
    if (!v || v.paused === !!paused) return;
    if (paused) {
      v.offset += (WebFront.audio.currentTime - v.started) * v.rate;
      v.paused = true;
      try { v.node.stop(); } catch (e) {}
    } else {
      var w = webAudioStart(v.buffer, v.offset, v.loop, v.volume, v.rate);
      w.node.onended = function() { if (WebFront.voices[voice] === w && !w.paused) delete WebFront.voices[voice]; };
      WebFront.voices[voice] = w;
    }
  },

  web_audio_stop__deps: ['$WebFront'],
  web_audio_stop: function(voice) {
    var v = WebFront.voices[voice];
    if (!v) return;
    delete WebFront.voices[voice];
    v.paused = true;
    try { v.node.stop(); } catch (e) {}
  },

  web_audio_settings__deps: ['$WebFront'],
  web_audio_settings: function(voice, loop, gain, rate) {
    var v = WebFront.voices[voice];
    if (!v) return;
    v.volume = gain;
    v.gain.gain.value = gain;
    v.loop = !!loop;
    v.node.loop = !!loop; // a loop switched off ends with the pass in progress
    v.rate = Math.min(4, Math.max(0.1, rate || 1));
    v.node.playbackRate.value = v.rate;
  },

  web_audio_one_shot__deps: ['$WebFront', '$webAudioStart'],
  web_audio_one_shot: function(clip, gain, rate) {
    var buffer = WebFront.buffers[clip];
    if (buffer) webAudioStart(buffer, 0, false, gain, rate);
  },

  web_audio_suspend__deps: ['$WebFront'],
  web_audio_suspend: function(suspended) {
    WebFront.appPaused = !!suspended;
    if (!WebFront.audio) return;
    if (suspended) WebFront.audio.suspend(); else WebFront.audio.resume();
  },

  // -- images -----------------------------------------------------------------------------

  // Decodes every PNG under the folder with the browser's decoders, then calls back
  // (user) with the number that failed. The units' motion atlases (a folder named
  // later, under it) wait until the game first draws them: most are for levels far
  // ahead, and decoded they would hold far more memory than a phone should give.
  // Progress goes to the page's loading bar.
  web_decode_images__deps: ['$WebFront', '$FS'],
  web_decode_images: function(rootPtr, laterPtr, callback, user) {
    var root = UTF8ToString(rootPtr), later = root + '/' + UTF8ToString(laterPtr) + '/';
    var files = [];
    (function walk(dir) {
      var names;
      try { names = FS.readdir(dir); } catch (e) { return; }
      names.forEach(function(n) {
        if (n === '.' || n === '..') return;
        var p = dir + '/' + n;
        if (FS.isDir(FS.stat(p).mode)) walk(p);
        else if (!/\.png$/i.test(n)) return;
        else if (p.indexOf(later) === 0) WebFront.later[p] = 'waiting';
        else files.push(p);
      });
    })(root);
    var done = 0, failed = 0;
    var progress = Module['setProgress'] || function() {};
    var finish = function() {
      {{{ makeDynCall('vii', 'callback') }}}(user, failed);
    };
    if (!files.length) { setTimeout(finish, 0); return; }
    files.forEach(function(p) {
      WebFront.decode(p).then(function(bmp) {
        if (bmp) WebFront.images[p] = bmp; else ++failed;
        ++done;
        progress('pictures', done, files.length);
        if (done === files.length) finish();
      });
    });
  },
};

autoAddDeps(LibraryWebFrontend, '$WebFront');
mergeInto(LibraryManager.library, LibraryWebFrontend);
