// The page's half of the browser platform: Web Audio, the message panel and
// the start-up signal. Each function is called from the C++ side
// (web_platform.cpp, web_main.cpp).
mergeInto(LibraryManager.library, {
  // The sound (web_sound.js, before the program): a Web Audio context at the
  // mixer's rate, resampled where the browser gives another, with an audio
  // worklet fed the shell's blocks (web_audio_block) by messages, or a
  // script processor where there is none. The context starts suspended until
  // the player's first key, click or touch, as browsers require, and follows
  // the page's visibility. False when the browser has no Web Audio or
  // refuses the context: the game then runs silent.
  web_audio_open: function(rate) {
    var stats = {};
    var take = function() {
      var at = _web_audio_block() >> 2;
      return HEAPF32.subarray(at, at + 512);
    };
    if (!halvokSoundOpen(rate, take, stats)) return false;
    Module['halvokAudio'] = stats;
    return true;
  },
  web_audio_play: function() {
    var a = Module['halvokAudio'];
    if (a) halvokSoundPlay(a);
  },
  web_audio_close: function() {
    var a = Module['halvokAudio'];
    if (a) halvokSoundClose(a);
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
