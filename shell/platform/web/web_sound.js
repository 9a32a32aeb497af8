// The page's sound (put before the program by --pre-js; web_library.js
// calls halvokSoundOpen). The shell mixes whole blocks of 512 samples at
// 22050 Hz (audio_pull_block); this file carries them to the speaker:
//
// - An AudioWorklet, the default: the page's thread posts each block to the
//   worklet as a message (no shared memory, so the page needs no special
//   headers) and keeps SOUND_QUEUE_BLOCKS of them queued there; the worklet
//   plays them on the audio thread and says when it has finished one, and
//   the page mixes the next at once. A stall of the page's thread is bridged
//   by what is queued: about 93 ms of it beyond the block playing.
// - A ScriptProcessor where the browser has no worklet (or refuses one): its
//   callback takes blocks on the page's thread as it needs them, so a stall
//   is bridged only by its own buffer.
//
// Both resample the blocks to the context's own rate when the browser did
// not give the 22050 Hz asked for (or ignored the option), by linear
// interpolation, so the sound keeps its pitch and speed.
//
// The context follows the page: hidden or left (visibilitychange, pagehide)
// it is suspended, so that nothing is pulled and nothing heard; shown again
// it is resumed, or on the next key, click or touch if the browser refuses.
// When the system takes the sound away (a phone call: the state
// `interrupted`, or `suspended` by the browser), a small "sound off - tap"
// marker shows until a gesture brings the sound back.
//
// What the page's tests read is Module.halvokAudio: the context, the kind
// of node, the samples pulled, their peak and sum of squares, and from the
// worklet the output samples that had no block (gaps) and the largest
// number of samples queued ahead of a block as it arrived (the mixing
// latency).

// Blocks kept queued in the worklet: four as the shell's rotation has them,
// and two more for stalls of the page's thread (chosen by the stall test in
// tests/web/sound.mjs: with four, 80 ms stalls left gaps).
var SOUND_QUEUE_BLOCKS = 6;
var SOUND_BLOCK = 512;

// Linear interpolation from the mixer's rate to the output's, over a stream
// of blocks; `step` is input samples per output sample (1 plays the blocks
// as they are). Used in the worklet (its source is sent there as text, so
// it is one self-contained function) and by the script processor.
//   r.push(samples)   queues a block
//   r.fill(out, done) fills `out`, calling done() for every block used up;
//                     returns how many of its samples had no input
//   r.queued          input samples waiting, the current block's rest included
function halvokResampler(step) {
  var blocks = [];
  var block = null;
  var at = 0;      // the next input sample in `block`
  var a = 0;       // the input samples either side of the output's point
  var b = 0;
  var frac = 0;
  var primed = false;
  var r = {queued: 0};
  var next = function(done) {
    if (!block || at >= block.length) {
      if (block) done();
      block = blocks.length ? blocks.shift() : null;
      at = 0;
      if (!block) return null;
    }
    r.queued--;
    return block[at++];
  };
  r.push = function(samples) {
    blocks.push(samples);
    r.queued += samples.length;
  };
  r.fill = function(out, done) {
    var missing = 0;
    for (var i = 0; i < out.length; i++) {
      if (!primed) {
        var first = next(done);
        if (first === null) {
          out[i] = 0;
          missing++;
          continue;
        }
        b = first;
        frac = 1;
        primed = true;
      }
      while (frac >= 1) {
        var s = next(done);
        if (s === null) break;
        a = b;
        b = s;
        frac -= 1;
      }
      if (frac >= 1) {
        // Starved: silence, and the stream starts afresh with the next block.
        out[i] = 0;
        missing++;
        primed = false;
        continue;
      }
      out[i] = a + (b - a) * frac;
      frac += step;
    }
    return missing;
  };
  return r;
}

// The worklet's side: runs in the AudioWorkletGlobalScope.
function halvokSoundWorklet(makeResampler) {
  function HalvokSound(options) {
    var self = Reflect.construct(AudioWorkletProcessor, [options], HalvokSound);
    self.resampler = makeResampler(options.processorOptions.rate / sampleRate);
    self.gaps = 0;
    self.latest = 0;  // the most samples queued ahead of a block on its arrival
    self.port.onmessage = function(event) {
      var ahead = self.resampler.queued;
      if (ahead > self.latest) self.latest = ahead;
      self.resampler.push(event.data);
    };
    return self;
  }
  HalvokSound.prototype = Object.create(AudioWorkletProcessor.prototype);
  HalvokSound.prototype.constructor = HalvokSound;
  Object.setPrototypeOf(HalvokSound, AudioWorkletProcessor);
  HalvokSound.prototype.process = function(inputs, outputs) {
    var self = this;
    var played = 0;
    var missing = this.resampler.fill(outputs[0][0], function() { played++; });
    if (missing > 0) this.gaps += missing;
    if (played > 0 || missing > 0) {
      this.port.postMessage({played: played, gaps: this.gaps, latest: this.latest});
    }
    return true;
  };
  registerProcessor('halvok-sound', HalvokSound);
}

// Opens the context and its node; false without Web Audio. `take` returns
// the next block as floats (a view the caller copies), `stats` is
// Module.halvokAudio.
function halvokSoundOpen(rate, take, stats) {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return false;
  var context;
  try {
    context = new Context({sampleRate: rate, latencyHint: 'interactive'});
  } catch (e) {
    try {
      context = new Context();
    } catch (e2) {
      return false;
    }
  }
  stats.context = context;
  stats.rate = context.sampleRate;
  stats.kind = '';
  stats.pulled = 0;
  stats.peak = 0;
  stats.sumSquares = 0;
  stats.gaps = 0;
  stats.latest = 0;
  stats.hiddenSuspend = false;
  stats.everRan = false;
  var step = rate / context.sampleRate;

  var measured = function(samples) {
    var peak = stats.peak;
    for (var i = 0; i < samples.length; i++) {
      var v = samples[i];
      if (v > peak) peak = v; else if (-v > peak) peak = -v;
      stats.sumSquares += v * v;
    }
    stats.peak = peak;
    stats.pulled += samples.length;
  };
  var block = function() {
    var samples = new Float32Array(take());
    measured(samples);
    return samples;
  };

  // The ScriptProcessor: blocks taken on its callback, as it needs them.
  var openScript = function() {
    if (!context.createScriptProcessor) return null;
    var size = step === 1 ? SOUND_BLOCK : 1024;
    var node = context.createScriptProcessor(size, 0, 1);
    var resampler = halvokResampler(step);
    node.onaudioprocess = function(event) {
      var out = event.outputBuffer.getChannelData(0);
      var needed = Math.ceil(out.length * step) + 2;
      while (resampler.queued < needed) resampler.push(block());
      resampler.fill(out, function() {});
    };
    stats.kind = 'script';
    return node;
  };

  // The worklet: blocks posted to it, one for every one it has played.
  var openWorklet = function() {
    if (!context.audioWorklet || typeof AudioWorkletNode === 'undefined') {
      return Promise.reject(new Error('no audio worklet'));
    }
    // Its module as a data: URL, which a page opened from disk may load too
    // (a blob: URL of an origin-less page may not).
    var source = '(' + halvokSoundWorklet.toString() + ')(' + halvokResampler.toString() + ');';
    var url = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(source);
    return context.audioWorklet.addModule(url).then(function() {
      var node = new AudioWorkletNode(context, 'halvok-sound', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
        processorOptions: {rate: rate}});
      var outstanding = 0;
      var topUp = function() {
        while (outstanding < SOUND_QUEUE_BLOCKS) {
          var b = block();
          node.port.postMessage(b, [b.buffer]);
          outstanding++;
        }
      };
      node.port.onmessage = function(event) {
        outstanding -= event.data.played;
        stats.gaps = event.data.gaps;
        stats.latest = event.data.latest;
        // Blocks are mixed only while the context plays them.
        if (context.state === 'running') topUp();
      };
      stats.topUp = topUp;
      stats.kind = 'worklet';
      return node;
    });
  };

  // The marker while the system keeps the sound off.
  var marker = null;
  var showMarker = function(on) {
    if (!marker && on) {
      marker = document.createElement('div');
      marker.id = 'sound-off';
      marker.textContent = 'sound off - tap';
      marker.style.cssText =
          'position:fixed;left:50%;transform:translateX(-50%);bottom:8px;' +
          'bottom:calc(8px + env(safe-area-inset-bottom));padding:4px 10px;border-radius:10px;' +
          'background:rgba(0,0,0,0.55);color:#cfe8ff;font:13px/1.4 system-ui,sans-serif;' +
          'pointer-events:none;z-index:5';
      document.body.appendChild(marker);
    }
    if (marker) marker.hidden = !on;
  };
  var hidden = function() {
    return document.visibilityState === 'hidden';
  };
  var resume = function() {
    if (context.state === 'closed' || context.state === 'running' || hidden()) return;
    var p = context.resume();
    if (p && p.then) p.then(null, function() {});
  };
  context.onstatechange = function() {
    if (context.state === 'running') {
      stats.everRan = true;
      stats.hiddenSuspend = false;
      if (stats.topUp) stats.topUp();
    }
    // Off while shown, after the sound has run: the system took it (or the
    // browser refused to give it back); a gesture brings it back.
    showMarker(context.state !== 'running' && context.state !== 'closed' && stats.everRan &&
               !hidden() && !stats.hiddenSuspend);
  };
  ['keydown', 'mousedown', 'pointerdown', 'touchstart', 'touchend'].forEach(function(type) {
    window.addEventListener(type, resume, true);
  });
  var leave = function() {
    if (context.state === 'closed') return;
    stats.hiddenSuspend = true;
    showMarker(false);
    context.suspend();
  };
  var back = function() {
    if (hidden() || context.state === 'closed' || !stats.everRan) return;
    stats.hiddenSuspend = false;
    var p = context.resume();
    // Refused (no gesture yet): the marker, until the next one.
    var refused = function() {
      if (context.state !== 'running' && !hidden() && !stats.hiddenSuspend) showMarker(true);
    };
    if (p && p.then) p.then(function() { setTimeout(refused, 500); }, refused);
  };
  document.addEventListener('visibilitychange', function() {
    if (hidden()) leave(); else back();
  });
  window.addEventListener('pagehide', leave);
  window.addEventListener('pageshow', function(event) {
    if (event.persisted) back();
  });

  stats.resume = resume;
  // The node is made when the sound is to play (halvokSoundPlay): a worklet
  // needs its module loaded first, so the node comes a moment later.
  stats.open = function() {
    return openWorklet().then(null, function(e) {
      console.warn('sound: ' + e.message + '; the script processor plays instead');
      return openScript();
    });
  };
  return true;
}

function halvokSoundPlay(stats) {
  stats.open().then(function(node) {
    if (!node || stats.closed) return;
    stats.node = node;
    node.connect(stats.context.destination);
    if (stats.topUp && stats.context.state === 'running') stats.topUp();
    stats.resume();
  });
}

function halvokSoundClose(stats) {
  stats.closed = true;
  if (stats.node) {
    if (stats.node.port) stats.node.port.onmessage = null;
    stats.node.onaudioprocess = null;
    stats.node.disconnect();
  }
  stats.context.close();
}
