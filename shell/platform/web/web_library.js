// The page's half of the browser platform: Web Audio, the message panel and
// the start-up signal. Each function is called from the C++ side
// (web_platform.cpp, web_main.cpp).
mergeInto(LibraryManager.library, {
  // A Web Audio context at the mixer's rate, its script processor pulling
  // one 512-sample block a call from the shell (web_audio_fill) on the
  // page's thread. The context starts suspended until the player's first
  // key, click or touch, as browsers require; listeners for those resume
  // it. False when the browser has no Web Audio or refuses the context: the
  // game then runs silent.
  web_audio_open: function(rate) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    var context;
    try {
      context = new Context({sampleRate: rate, latencyHint: 'interactive'});
    } catch (e) {
      return false;
    }
    if (!context.createScriptProcessor) {
      context.close();
      return false;
    }
    var node = context.createScriptProcessor(512, 0, 1);
    var stats = {context: context, pulled: 0, peak: 0, sumSquares: 0};
    node.onaudioprocess = function(event) {
      var out = event.outputBuffer.getChannelData(0);
      var n = out.length;
      var at = _web_audio_fill(n) >> 2;
      var samples = HEAPF32.subarray(at, at + n);
      out.set(samples);
      var peak = stats.peak;
      for (var i = 0; i < n; i++) {
        var v = samples[i];
        if (v > peak) peak = v; else if (-v > peak) peak = -v;
        stats.sumSquares += v * v;
      }
      stats.peak = peak;
      stats.pulled += n;
    };
    var resume = function() {
      if (context.state !== 'running' && context.state !== 'closed') context.resume();
    };
    ['keydown', 'mousedown', 'pointerdown', 'touchstart', 'touchend'].forEach(function(type) {
      window.addEventListener(type, resume, true);
    });
    // A browser may suspend or interrupt the sound of a hidden page; shown
    // again, the page asks for it back (the shell mixes only what is
    // pulled, so nothing was lost or will play twice).
    document.addEventListener('visibilitychange', function() {
      if (!document.hidden) resume();
    });
    stats.node = node;
    stats.resume = resume;
    Module['halvokAudio'] = stats;
    return true;
  },
  web_audio_play: function() {
    var a = Module['halvokAudio'];
    if (!a) return;
    a.node.connect(a.context.destination);
    a.resume();
  },
  web_audio_close: function() {
    var a = Module['halvokAudio'];
    if (!a) return;
    a.node.onaudioprocess = null;
    a.node.disconnect();
    a.context.close();
  },
  // A start-up failure on the page itself, over the canvas.
  web_show_message: function(caption, text) {
    var panel = document.getElementById('message');
    if (!panel) return;
    var c = UTF8ToString(caption), t = UTF8ToString(text);
    var probe = document.createElement('canvas');
    var webgl2 = !!(probe.getContext && probe.getContext('webgl2'));
    panel.querySelector('h1').textContent = c;
    // The shell's words name the device that could not be made; without
    // WebGL 2 at all the page says in its own words what is missing and
    // where to get it (the console keeps the shell's).
    if (webgl2) {
      panel.querySelector('.text').textContent = t;
      panel.querySelector('.why').textContent = 'The game could not start its graphics.';
    } else {
      panel.querySelector('.text').textContent =
          'This browser offers no WebGL 2, which the game draws with.';
      panel.querySelector('.why').textContent =
          'A recent Chrome, Edge, Firefox or Safari has it; it may also be switched off ' +
          'in the browser\'s settings or by its graphics driver.';
    }
    panel.hidden = false;
    var loading = document.getElementById('loading');
    if (loading) loading.hidden = true;
    document.getElementById('canvas').hidden = true;
    Module['halvokFailed'] = c + ': ' + t;
  },
  web_page_started: function() {
    Module['halvokStarted'] = true;
    var loading = document.getElementById('loading');
    if (loading) loading.hidden = true;
  },
});
