// Runs inside the game's module, before main: the saved data folder. The
// page (flak.js) has already decided, in Module.flakStorage, whether
// IndexedDB can be used.
(function () {
  var DATA_DIR = '/flak';  // shell/web_main.cpp uses the same folder
  var SAVE_DELAY_MS = 500; // a save reaches IndexedDB within a second
  var storing = false;     // IndexedDB is ours to write
  var dirty = false, syncing = false, again = false, timer = 0, warned = false;

  function notice(text) {
    if (Module['flakNotice']) Module['flakNotice'](text);
  }

  // One FS.syncfs at a time: a second call while one runs would race it.
  function flush() {
    if (timer) { clearTimeout(timer); timer = 0; }
    if (!storing || !dirty) return;
    if (syncing) { again = true; return; }
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err && !warned) {
        warned = true;
        console.warn('flak: progress could not be written to IndexedDB (' + err + '); it is kept while the page stays open');
        notice('Progress could not be saved in this browser.');
      }
      if (err) dirty = true;
      if (again) { again = false; flush(); }
    });
  }
  function scheduleFlush() {
    dirty = true;
    if (!timer) timer = setTimeout(flush, SAVE_DELAY_MS);
  }

  // IndexedDB writes are asynchronous, so a save made in the last moment
  // before a reload or a closed tab would be lost with the page. When the
  // page hides, the profile's bytes also go synchronously into localStorage
  // with the file's time; at the next start that copy wins only when it is
  // newer than what IndexedDB gave and whole (its length and checksum agree).
  var PROFILE = DATA_DIR + '/profiledata';  // rules/game_state.h names the file
  var COPY_KEY = 'flak' + PROFILE;
  function checksum(bytes) {  // FNV-1a: finds a damaged copy, no more
    var h = 0x811c9dc5;
    for (var i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
    return h;
  }
  function keepCopy() {
    if (!storing) return;
    try {
      var bytes;
      try { bytes = FS.readFile(PROFILE); } catch (e) { localStorage.removeItem(COPY_KEY); return; }
      var text = '';
      for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
      localStorage.setItem(COPY_KEY, JSON.stringify({time: FS.stat(PROFILE).mtime.getTime(),
        length: bytes.length, sum: checksum(bytes), bytes: btoa(text)}));
    } catch (e) {
      console.warn('flak: no quick copy of the progress could be kept (' + e + ')');
    }
  }
  // The copy's bytes when it is whole and newer than the file, else null.
  function newerCopy() {
    var copy;
    try {
      var item = localStorage.getItem(COPY_KEY);
      if (!item) return null;
      copy = JSON.parse(item);
      var text = atob(copy.bytes), bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      if (typeof copy.time !== 'number' || bytes.length !== copy.length || checksum(bytes) !== copy.sum) throw 'damaged';
      copy.bytes = bytes;
    } catch (e) {
      console.warn('flak: the quick copy of the progress in localStorage is damaged (' + e + '); it is not used');
      return null;
    }
    try {
      if (FS.stat(PROFILE).mtime.getTime() >= copy.time) return null;
    } catch (e) { /* no file: the copy is all there is */ }
    return copy.bytes;
  }
  Module['flakFlushSaves'] = function () {
    keepCopy();
    flush();
  };

  Module['preRun'] = Module['preRun'] || [];
  // Pushed, never assigned: the file packager's own preRun entry is in the
  // array already, and dropping it would lose every resource.
  Module['preRun'].push(function () {
    FS.mkdir(DATA_DIR);
    if (Module['flakStorage'] !== 'indexeddb') {
      console.log('flak: IndexedDB is not available (a private window?); the game plays, but progress is not kept after the page closes');
      notice('This browser keeps no saved data here (private mode?): progress lasts only while the page is open.');
      return;
    }
    FS.mount(IDBFS, {}, DATA_DIR);
    addRunDependency('flak-saved-data');
    FS.syncfs(true, function (err) {
      if (err) {
        // What is stored could not be read. Writing now would replace it
        // with an empty folder, so this session leaves it alone.
        console.error('flak: the saved progress in IndexedDB could not be read (' + err + '); this session does not save, so what is stored stays as it was');
        notice('Saved progress could not be read; this game will not be saved, and the stored progress is left untouched.');
      } else {
        storing = true;
        console.log('flak: saved data read from IndexedDB');
        var copy = newerCopy();
        if (copy) {
          // Written before the game starts; the next sync takes it to IndexedDB.
          FS.writeFile(PROFILE, copy);
          console.log('flak: the last progress before the page closed was taken from localStorage');
        }
      }
      removeRunDependency('flak-saved-data');
    });
    // A write, rename or removal in the data folder is what marks it for
    // writing to IndexedDB (the game saves in place, or beside and renamed).
    function inData(path) {
      return typeof path === 'string' && path.indexOf(DATA_DIR + '/') === 0;
    }
    ['write', 'rename', 'unlink'].forEach(function (name) {
      var original = FS[name];
      FS[name] = function (first, second) {
        var result = original.apply(this, arguments);
        if (name === 'write' ? first && inData(first.path) : inData(second) || inData(first)) scheduleFlush();
        return result;
      };
    });
  });
})();
