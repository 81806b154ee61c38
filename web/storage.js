// Runs before the game starts: keeps the game's data folder (/data: the preference store, the
// checkpoint files and problem reports) in the browser's IndexedDB. The folder is loaded before
// main() runs, and saved back after every change the game makes to it.
//
// The game writes each file atomically (a temporary file, then a rename over the old one), all
// within one frame; saving happens after that frame, so storage only ever sees whole files.
//
// One tab owns the folder at a time. A tab waits for the folder's lock (the Web Locks API, or
// where a page has none, an answer on a BroadcastChannel) before it loads anything; a second tab
// says the game is open in another tab and offers to play here instead, which asks the owner to
// save, stop and let go first. So a tab never writes over progress newer than what it loaded.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var root = '/data';
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);

  var state = { saving: false, again: false, saves: 0, errors: 0, loaded: false, owner: false, stopped: false };
  Module.storage = state;

  function save(then) {
    if (state.stopped) { if (then) then(); return; }
    if (state.saving) { state.again = true; if (then) state.after = (state.after || []).concat([then]); return; }
    state.saving = true;
    FS.syncfs(false, function (err) {
      state.saving = false;
      if (err) { state.errors++; console.error('trapline: cannot save progress: ' + err); }
      else state.saves++;
      if (state.again) { state.again = false; save(); return; }
      var after = (state.after || []).concat(then ? [then] : []);
      state.after = [];
      after.forEach(function (f) { f(); });
    });
  }
  var queued = false;
  function saveSoon() {  // once for all the changes of one frame
    if (queued) return;
    queued = true;
    setTimeout(function () { queued = false; save(); }, 0);
  }
  Module.saveProgress = saveSoon;

  function inData(path) { return typeof path === 'string' && path.indexOf(root + '/') === 0; }
  // Every change that must last ends in one of these: a rename (the end of an atomic write)
  // or a deletion.
  var rename = FS.rename, unlink = FS.unlink;
  FS.rename = function (from, to) {
    rename.call(FS, from, to);
    if (inData(to) || inData(from)) saveSoon();
  };
  FS.unlink = function (path) {
    unlink.call(FS, path);
    if (inData(path)) saveSoon();
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && state.owner) save();
  });

  // ---- one owner at a time
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('trapline-data') : null;
  var other = document.getElementById('other');
  var otherText = document.getElementById('other-text');
  var here = document.getElementById('other-here');
  var release = null;  // lets go of the lock
  function show(text) {
    if (!other) return;
    if (text) otherText.innerHTML = text;
    other.classList.add('up');
  }
  function hide() { if (other) other.classList.remove('up'); }

  function load() {
    state.owner = true;
    hide();
    FS.syncfs(true, function (err) {
      if (err) console.error('trapline: cannot load saved progress: ' + err);
      state.loaded = true;
      removeRunDependency('trapline-data');
    });
  }
  // Another tab asks for the folder: save everything, stop the game, let go.
  function handOver() {
    if (!state.owner || state.stopped) return;
    try { Module.ccall('trapline_flush', null, [], []); } catch (e) { /* not running yet */ }
    save(function () {
      state.stopped = true;
      state.owner = false;
      try { Module.ccall('trapline_stop', null, [], []); } catch (e) { /* not running yet */ }
      show('Trapline continues in another tab.<br>Your progress is saved.');
      here.onclick = function () { location.reload(); };
      if (release) { var r = release; release = null; r(); }
      if (channel) channel.postMessage({ kind: 'released' });
    });
  }
  if (channel) channel.onmessage = function (e) {
    var m = e.data || {};
    if (m.kind === 'who' && state.owner) channel.postMessage({ kind: 'mine' });
    if (m.kind === 'take') handOver();
  };

  addRunDependency('trapline-data');
  var locks = navigator.locks;
  if (locks && locks.request) {
    var holdUntilReleased = function (lock) {
      if (!lock) return null;
      load();
      return new Promise(function (resolve) { release = resolve; });
    };
    locks.request('trapline-data', { ifAvailable: true }, function (lock) {
      if (lock) return holdUntilReleased(lock);
      show();
      here.onclick = function () {
        here.disabled = true;
        show('Taking the game over from the other tab…');
        if (channel) channel.postMessage({ kind: 'take' });
        locks.request('trapline-data', holdUntilReleased);
      };
      return null;
    });
  } else if (channel) {
    // No locks here (e.g. a page not served over HTTPS): ask on the channel who has the folder.
    var answered = false;
    var listen = function (e) { if ((e.data || {}).kind === 'mine') answered = true; };
    channel.addEventListener('message', listen);
    channel.postMessage({ kind: 'who' });
    setTimeout(function () {
      channel.removeEventListener('message', listen);
      if (!answered) { load(); return; }
      show();
      here.onclick = function () {
        here.disabled = true;
        show('Taking the game over from the other tab…');
        var taken = function (e) {
          if ((e.data || {}).kind !== 'released') return;
          channel.removeEventListener('message', taken);
          load();
        };
        channel.addEventListener('message', taken);
        channel.postMessage({ kind: 'take' });
      };
    }, 300);
  } else {
    load();
  }
});
