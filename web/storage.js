// Runs before the game starts: keeps the game's data folder (/data: the preference store and
// the checkpoint files) in the browser's IndexedDB. The folder is loaded before main() runs,
// and saved back after every change the game makes to it.
//
// The game writes each file atomically (a temporary file, then a rename over the old one), all
// within one frame; saving happens after that frame, so storage only ever sees whole files.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var root = '/data';
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);

  var state = { saving: false, again: false, saves: 0, errors: 0, loaded: false };
  Module.storage = state;

  function save() {
    if (state.saving) { state.again = true; return; }
    state.saving = true;
    FS.syncfs(false, function (err) {
      state.saving = false;
      if (err) { state.errors++; console.error('trapline: cannot save progress: ' + err); }
      else state.saves++;
      if (state.again) { state.again = false; save(); }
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
    if (document.visibilityState === 'hidden') save();
  });

  addRunDependency('trapline-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('trapline: cannot load saved progress: ' + err);
    state.loaded = true;
    removeRunDependency('trapline-data');
  });
});
