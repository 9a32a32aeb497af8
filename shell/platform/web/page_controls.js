// The game page's own controls around the canvas, for phones, tablets and
// desktop browsers alike. None of them draws on the canvas: each is an
// element over it, placed from the canvas's letterbox (the shell fits its
// 1280 x 720 canvas into the page as into a window) so that it never
// covers the HUD's texts or the panels.
//   - The pause control: a round button shown while the last input came
//     from touch and a round is running; a tap on it pauses as Escape does
//     (through the shell's controls: Module._web_touch_pause). It sits in
//     the bar beside the canvas where there is room, else just under the
//     HUD's right end, always inside the safe area.
//   - The touch hint: what a second finger does (the page's
//     data-touch-hint), on the title for touch players.
//   - The whole screen: the first tap on a touch screen asks for fullscreen
//     and then a landscape lock, ignoring refusals; upright on a touch
//     screen a hint (which blocks nothing) asks to turn the phone. Desktop
//     browsers get a small fullscreen button and the F key (no game key).
//   - Tab never takes the focus from the game (so it never pauses it).
//   - A lost WebGL context not given back within LOST_WAIT_MS: a panel
//     says so and offers a reload.
//   - A pad whose layout the browser does not know: a hint of what plays.
// Module._game_state (a game's state variable, if its page exports it) is
// read for the title (0) and a running round (1).
(function() {
  'use strict';
  var SOURCE_TOUCH = 4;
  var TITLE = 0;
  var PLAYING = 1;
  var LOST_WAIT_MS = 3000;
  var PAD_HINT_MS = 8000;
  var CANVAS_W = 1280;
  var CANVAS_H = 720;
  var MARGIN = 8;  // CSS px from the safe area's edge

  var css = [
    '.halvok-control { position: fixed; z-index: 10; box-sizing: border-box; margin: 0;',
    '  font: 600 16px/1 system-ui, sans-serif; color: #e8f6ff;',
    '  -webkit-tap-highlight-color: transparent; user-select: none; -webkit-user-select: none; }',
    '#halvok-pause { width: 48px; height: 48px; border-radius: 50%; padding: 0;',
    '  border: 2px solid rgba(207, 232, 255, 0.7); background: rgba(4, 18, 31, 0.55);',
    '  touch-action: none; cursor: pointer;',
    '  right: max(calc(env(safe-area-inset-right) + 8px), var(--halvok-pause-right, 8px));',
    '  top: max(calc(env(safe-area-inset-top) + 8px), var(--halvok-pause-top, 8px)); }',
    '#halvok-pause::before, #halvok-pause::after { content: ""; position: absolute; top: 14px;',
    '  width: 6px; height: 16px; background: #e8f6ff; border-radius: 1px; }',
    '#halvok-pause::before { left: 14px; } #halvok-pause::after { right: 14px; }',
    '#halvok-fullscreen { width: 36px; height: 36px; padding: 0; border-radius: 6px;',
    '  border: 1px solid rgba(207, 232, 255, 0.5); background: rgba(4, 18, 31, 0.45);',
    '  opacity: 0.6; cursor: pointer; line-height: 0;',
    '  right: max(calc(env(safe-area-inset-right) + 8px), var(--halvok-corner-right, 8px));',
    '  bottom: max(calc(env(safe-area-inset-bottom) + 8px), var(--halvok-corner-bottom, 8px)); }',
    '#halvok-fullscreen:hover, #halvok-fullscreen:focus-visible { opacity: 1; }',
    '.halvok-note { pointer-events: none; left: 50%; transform: translateX(-50%);',
    '  padding: 0.5em 1em; border-radius: 0.4em; background: rgba(4, 18, 31, 0.6);',
    '  letter-spacing: 0.12em; text-align: center; width: max-content; max-width: 86vw; }',
    '#halvok-touch-hint { top: var(--halvok-hint-top, 16px); }',
    '#halvok-turn { top: calc(env(safe-area-inset-top) + 12px); }',
    '#halvok-pad-hint { bottom: calc(env(safe-area-inset-bottom) + 12px); font-weight: 400; }',
    '#halvok-lost { inset: 0; z-index: 20; display: flex; flex-direction: column;',
    '  align-items: center; justify-content: center; background: rgba(0, 0, 0, 0.8);',
    '  font: 18px/1.5 system-ui, sans-serif; text-align: center; padding: 2em; }',
    '#halvok-lost button { font: inherit; margin-top: 1em; padding: 0.6em 2em;',
    '  border-radius: 0.4em; border: 1px solid #3d6f95; background: #0d2a44; color: #e8f6ff; }',
  ].join('\n');

  function element(tag, id, text) {
    var e = document.createElement(tag);
    e.id = id;
    e.className = 'halvok-control';
    if (text) e.textContent = text;
    e.hidden = true;
    document.body.appendChild(e);
    return e;
  }

  function touchScreen() {
    return ('ontouchstart' in window) || navigator.maxTouchPoints > 0;
  }

  function started() {
    return !!(window.Module && Module.halvokStarted && Module._web_input_source &&
              !Module.halvokFailed);
  }

  function gameState() {
    if (typeof Module._game_state !== 'number' || !Module.HEAP32) return -1;
    return Module.HEAP32[Module._game_state >> 2];
  }

  function show(e, on) {
    if (e.hidden === on) e.hidden = !on;
  }

  // ---------------------------------------------------------------------
  // The whole screen.

  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  function fullscreenAvailable() {
    var root = document.documentElement;
    return !!(root.requestFullscreen || root.webkitRequestFullscreen);
  }

  function lockLandscape() {
    var o = screen.orientation;
    if (!o || !o.lock) return;
    try {
      var p = o.lock('landscape');
      if (p && p.catch) p.catch(function() {});
    } catch (e) {
      // A browser that refuses the lock throws on some versions: ignored.
    }
  }

  // Asked for; a refusal (no gesture, a browser that will not) changes
  // nothing. Counted on the page for its tests.
  function enterFullscreen(thenLock) {
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request) return;
    Module.halvokFullscreenRequests = (Module.halvokFullscreenRequests || 0) + 1;
    var done = function() { if (thenLock) lockLandscape(); };
    try {
      var p = request.call(root, {navigationUI: 'hide'});
      if (p && p.then) p.then(done, function() {}); else done();
    } catch (e) {
      // Refused outright: ignored.
    }
  }

  function exitFullscreen() {
    var exit = document.exitFullscreen || document.webkitExitFullscreen;
    if (!exit) return;
    try {
      var p = exit.call(document);
      if (p && p.catch) p.catch(function() {});
    } catch (e) {
      // Already left: ignored.
    }
  }

  function toggleFullscreen() {
    if (fullscreenElement()) exitFullscreen(); else enterFullscreen(false);
  }

  function setUp() {
    var style = document.createElement('style');
    style.textContent = css;
    document.head.appendChild(style);
    var canvas = document.getElementById('canvas');

    var pause = element('button', 'halvok-pause');
    pause.type = 'button';
    pause.setAttribute('aria-label', 'Pause');
    pause.tabIndex = -1;
    // Four corners, drawn rather than a glyph that a font may lack.
    var fullscreen = element('button', 'halvok-fullscreen');
    fullscreen.innerHTML = '<svg width="20" height="20" viewBox="0 0 20 20" fill="none" ' +
        'stroke="#e8f6ff" stroke-width="2"><path d="M2 7V2h5M13 2h5v5M18 13v5h-5M7 18H2v-5"/>' +
        '</svg>';
    fullscreen.type = 'button';
    fullscreen.setAttribute('aria-label', 'Fullscreen (F)');
    fullscreen.title = 'Fullscreen (F)';
    fullscreen.tabIndex = -1;
    var hint = element('div', 'halvok-touch-hint', document.body.dataset.touchHint || '');
    hint.classList.add('halvok-note');
    var turn = element('div', 'halvok-turn', 'Turn your phone sideways to play on the whole screen');
    turn.classList.add('halvok-note');
    var padHint = element('div', 'halvok-pad-hint',
        'This pad\'s layout is unknown to the browser: its stick and first buttons play ' +
        '(button 1 for the action and to start, 2 to go on, 10 to pause).');
    padHint.classList.add('halvok-note');
    var lost = element('div', 'halvok-lost');
    var lostTitle = document.createElement('h2');
    lostTitle.textContent = 'The graphics were lost';
    var lostText = document.createElement('p');
    lostText.textContent = 'The browser took the game\'s graphics away and has not given them ' +
        'back. The round is paused; reloading the page starts the game again.';
    var reload = document.createElement('button');
    reload.type = 'button';
    reload.textContent = 'Reload';
    reload.addEventListener('click', function() { location.reload(); });
    lost.appendChild(lostTitle);
    lost.appendChild(lostText);
    lost.appendChild(reload);

    // The pause control: its tap never reaches the canvas, so it is no
    // finger of the game's.
    var tapPause = function(e) {
      e.preventDefault();
      e.stopPropagation();
      if (started()) Module._web_touch_pause();
    };
    pause.addEventListener('touchstart', tapPause, {passive: false});
    pause.addEventListener('click', tapPause);

    fullscreen.addEventListener('click', function(e) {
      e.preventDefault();
      toggleFullscreen();
      canvas.focus();
    });

    // The first tap on a touch screen: the whole screen, then landscape.
    var firstTap = function() {
      window.removeEventListener('touchend', firstTap, true);
      if (!fullscreenElement()) enterFullscreen(true);
    };
    window.addEventListener('touchend', firstTap, true);

    window.addEventListener('keydown', function(e) {
      // Tab would move the focus out of the page (a blur, which pauses).
      if (e.code === 'Tab' || e.key === 'Tab') {
        e.preventDefault();
        return;
      }
      if (e.code === 'KeyF' && !e.repeat && !e.ctrlKey && !e.metaKey && !e.altKey) {
        toggleFullscreen();
      }
    }, true);

    var lostTimer = 0;
    canvas.addEventListener('webglcontextlost', function() {
      clearTimeout(lostTimer);
      lostTimer = setTimeout(function() { show(lost, true); }, LOST_WAIT_MS);
    });
    canvas.addEventListener('webglcontextrestored', function() {
      clearTimeout(lostTimer);
      show(lost, false);
    });

    var padsHinted = {};
    var padHintTimer = 0;
    var checkPads = function() {
      if (!navigator.getGamepads) return;
      var list = navigator.getGamepads() || [];
      for (var i = 0; i < list.length; i++) {
        var p = list[i];
        if (!p || !p.connected || p.mapping === 'standard' || padsHinted[p.id]) continue;
        padsHinted[p.id] = true;
        show(padHint, true);
        clearTimeout(padHintTimer);
        padHintTimer = setTimeout(function() { show(padHint, false); }, PAD_HINT_MS);
      }
    };

    var frames = 0;
    var place = function() {
      requestAnimationFrame(place);
      var w = window.innerWidth, h = window.innerHeight;
      var s = Math.min(w / CANVAS_W, h / CANVAS_H);
      var left = (w - CANVAS_W * s) / 2, top = (h - CANVAS_H * s) / 2;
      var bar = left;  // the bars beside the canvas, each this wide
      var root = document.documentElement.style;
      if (bar >= 48 + 2 * MARGIN) {
        root.setProperty('--halvok-pause-right', MARGIN + 'px');
        root.setProperty('--halvok-pause-top', (top + MARGIN) + 'px');
      } else {
        // Under the HUD's bar (to canvas y 68), at its right end (x 1264).
        root.setProperty('--halvok-pause-right', (left + 16 * s) + 'px');
        root.setProperty('--halvok-pause-top', (top + 76 * s) + 'px');
      }
      root.setProperty('--halvok-corner-right', (left + MARGIN) + 'px');
      root.setProperty('--halvok-corner-bottom', (top + MARGIN) + 'px');
      // The hint: in the band above the canvas when there is one (upright),
      // else over the title's empty top.
      root.setProperty('--halvok-hint-top', (top >= 64 ? top - 48 : top + 24 * s) + 'px');
      var touch = touchScreen();
      show(turn, touch && h > w);
      show(fullscreen, !touch && fullscreenAvailable() && started());
      if (!started()) return;
      var source = Module._web_input_source();
      var state = gameState();
      show(pause, source === SOURCE_TOUCH && (state === PLAYING || state < 0));
      show(hint, hint.textContent !== '' && state === TITLE &&
                 (source === SOURCE_TOUCH || (touch && source === 0)));
      if (++frames % 30 === 0) checkPads();
    };
    requestAnimationFrame(place);
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUp);
  } else {
    setUp();
  }
})();
