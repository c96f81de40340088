// Runs inside the game's module, before main: the saved data folder. The
// page (flak.js) has already decided, in Module.flakStorage, whether
// IndexedDB can be used, and starts the game only in the one tab that holds
// the profile (Module.flakHoldsProfile says whether it still does). The
// game tells us of each save it has written (Module.flakSaved, called by
// shell/web_main.cpp), which is what starts the quick copy and the write
// to IndexedDB.
//
// The folder lives in memory and is kept in two places:
// - IndexedDB, in the layout the game's saves have always had there (one
//   record per path: {timestamp, mode, contents}), written within a second
//   of a save, in one transaction, so a reload finds what was saved; a
//   failed write is tried again, later and later, while the game saves on.
// - a quick copy of the profile in localStorage, written at the end of the
//   frame of every save: localStorage is synchronous, so a tab killed right
//   after a kill still has that kill.
// Both carry a save counter that every save increases (kept beside the
// profile, never in it); at start the copy with the higher count wins. The
// clock decides nothing: a clock that ran fast once cannot make an older
// copy win.
(function () {
  var DATA_DIR = '/flak';  // shell/web_main.cpp uses the same folder
  var PROFILE = DATA_DIR + '/profiledata';  // rules/game_state.h names the file
  var DB_NAME = DATA_DIR, DB_VERSION = 21, STORE = 'FILE_DATA';
  // Records that cannot be loaded are moved here, never deleted: a damaged
  // profile may still be worth something to its player.
  var ASIDE_DB = 'flak-set-aside', ASIDE_STORE = 'records';
  var COPY_KEY = 'flak' + PROFILE;
  var SAVE_DELAY_MS = 500;                      // a save reaches IndexedDB within a second
  var RETRY_FIRST_MS = 1000, RETRY_MOST_MS = 30000;
  var SAVE_FAILED = 'Progress could not be saved in this browser';

  var db = null;         // open while this page writes IndexedDB
  var saves = 0;         // the save counter of the profile in memory
  var synced = {};       // path -> the bytes (or 'dir') IndexedDB holds
  var timer = 0, syncing = false, again = false, retryMs = 0;
  var copyDue = false, copyWarned = false;
  var watching = false;  // false until the stored folder is loaded

  function notice(text) {
    if (Module['flakNotice']) Module['flakNotice'](text);
  }
  // A line that stays on the page while saves fail; null takes it away.
  function trouble(text) {
    if (Module['flakTrouble']) Module['flakTrouble'](text);
  }
  function holdsProfile() {
    return !Module['flakHoldsProfile'] || Module['flakHoldsProfile']();
  }

  // --- the quick copy -------------------------------------------------------
  function checksum(bytes) {  // FNV-1a: finds a damaged copy, no more
    var h = 0x811c9dc5;
    for (var i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
    return h;
  }
  function writeCopy() {
    copyDue = false;
    if (!holdsProfile()) return;
    try {
      var bytes;
      try { bytes = FS.readFile(PROFILE); } catch (e) { return; }  // nothing saved yet
      var text = '';
      for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
      localStorage.setItem(COPY_KEY, JSON.stringify({saves: saves, length: bytes.length,
        sum: checksum(bytes), bytes: btoa(text)}));
    } catch (e) {
      if (!copyWarned) console.warn('flak: no quick copy of the progress could be kept (' + e + ')');
      copyWarned = true;
    }
  }
  function copies() {  // whether localStorage takes a copy at all
    try {
      localStorage.setItem(COPY_KEY + '.probe', '1');
      localStorage.removeItem(COPY_KEY + '.probe');
      return true;
    } catch (e) {
      return false;
    }
  }
  // The copy when it is whole ({saves, bytes} or, written by an older page,
  // {time, bytes}), else null.
  function readCopy() {
    var item;
    try { item = localStorage.getItem(COPY_KEY); } catch (e) { return null; }
    if (!item) return null;
    try {
      var copy = JSON.parse(item);
      var text = atob(copy.bytes), bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      var ordered = typeof copy.saves === 'number' ? copy.saves >= 0 : typeof copy.time === 'number';
      if (!ordered || bytes.length !== copy.length || checksum(bytes) !== copy.sum) throw 'damaged';
      copy.bytes = bytes;
      return copy;
    } catch (e) {
      console.warn('flak: the quick copy of the progress in localStorage is damaged (' + e + '); it is not used');
      return null;
    }
  }

  // --- IndexedDB --------------------------------------------------------------
  function openDb(name, version, upgrade, done) {
    var request;
    try {
      request = indexedDB.open(name, version);
    } catch (e) {
      return done(e);
    }
    request.onupgradeneeded = function () { upgrade(request.result, request.transaction); };
    request.onsuccess = function () {
      var opened = request.result;
      // Another page upgrading the database (a newer build) gets it.
      opened.onversionchange = function () { opened.close(); if (db === opened) db = null; };
      done(null, opened);
    };
    request.onerror = function () { done(request.error || new Error('IndexedDB refused')); };
    request.onblocked = function () { console.warn('flak: IndexedDB waits for another tab to close it'); };
  }
  function openSaves(done) {
    openDb(DB_NAME, DB_VERSION, function (opened, upgrade) {
      var store = opened.objectStoreNames.contains(STORE) ? upgrade.objectStore(STORE) : opened.createObjectStore(STORE);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
    }, done);
  }
  // Runs fill(store) in one transaction; done(err) once, when it has
  // committed or failed (an abort, a quota refused, a closed database).
  function transact(database, storeName, mode, fill, done) {
    var finished = false;
    function end(err) {
      if (finished) return;
      finished = true;
      done(err);
    }
    try {
      var tx = database.transaction(storeName, mode);
      tx.oncomplete = function () { end(null); };
      tx.onabort = function () { end(tx.error || new Error('the write was aborted')); };
      tx.onerror = function () { end(tx.error || new Error('the write failed')); };
      fill(tx.objectStore(storeName));
    } catch (e) {
      end(e);
    }
  }

  // Why a stored record cannot be loaded, or '' when it can.
  function damage(key, record) {
    if (typeof key !== 'string' || key.indexOf(DATA_DIR + '/') !== 0) return 'not in the data folder';
    if (!record || typeof record !== 'object') return 'not a record';
    if (!(record.timestamp instanceof Date) || isNaN(record.timestamp.getTime())) return 'its time is not a date';
    if (typeof record.mode !== 'number') return 'it has no mode';
    if (FS.isDir(record.mode)) return key === PROFILE ? 'a folder where the profile belongs' : '';
    if (!FS.isFile(record.mode)) return 'mode ' + record.mode.toString(8) + ' is neither a file nor a folder';
    if (!ArrayBuffer.isView(record.contents) && !(record.contents instanceof ArrayBuffer)) return 'it has no contents';
    return '';
  }
  function readAll(done) {
    var all = [];
    transact(db, STORE, 'readonly', function (store) {
      store.openCursor().onsuccess = function (e) {
        var cursor = e.target.result;
        if (!cursor) return;
        all.push({key: cursor.key, record: cursor.value});
        cursor.continue();
      };
    }, function (err) { done(err, all); });
  }
  // Copies the damaged records into their own database, then (only once
  // that has committed) takes them out of the saves.
  function setAside(damaged, done) {
    openDb(ASIDE_DB, 1, function (opened) {
      opened.createObjectStore(ASIDE_STORE, {autoIncrement: true});
    }, function (err, aside) {
      if (err) return done(err);
      var found = new Date();
      transact(aside, ASIDE_STORE, 'readwrite', function (store) {
        damaged.forEach(function (d) { store.add({key: d.key, record: d.record, why: d.why, found: found}); });
      }, function (err) {
        aside.close();
        if (err) return done(err);
        transact(db, STORE, 'readwrite', function (store) {
          damaged.forEach(function (d) { store.delete(d.key); });
        }, done);
      });
    });
  }
  function load(record, path) {
    if (FS.isDir(record.mode)) {
      FS.mkdirTree(path);
      synced[path] = 'dir';
      return;
    }
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    var bytes = record.contents instanceof ArrayBuffer ? new Uint8Array(record.contents) : new Uint8Array(record.contents.buffer,
      record.contents.byteOffset, record.contents.byteLength);
    FS.writeFile(path, bytes);
    FS.chmod(path, record.mode);
    synced[path] = bytes.slice();
  }

  // Every path of the data folder with its bytes (or 'dir').
  function walk(dir, into) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name, mode = FS.stat(path).mode;
      if (FS.isDir(mode)) {
        into[path] = 'dir';
        walk(path, into);
      } else if (FS.isFile(mode)) {
        into[path] = FS.readFile(path);
      }
    });
    return into;
  }
  function same(a, b) {
    if (a === b) return true;
    if (typeof a === 'string' || typeof b === 'string' || !a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // One write at a time: what changes while one runs goes in the next.
  function sync() {
    if (timer) { clearTimeout(timer); timer = 0; }
    if (!db || !holdsProfile()) return;
    if (syncing) { again = true; return; }
    var now = walk(DATA_DIR, {}), puts = [], dels = [];
    Object.keys(now).forEach(function (path) { if (!same(now[path], synced[path])) puts.push(path); });
    Object.keys(synced).forEach(function (path) { if (!(path in now)) dels.push(path); });
    if (!puts.length && !dels.length) return;
    var count = saves, time = new Date();
    syncing = true;
    transact(db, STORE, 'readwrite', function (store) {
      puts.forEach(function (path) {
        var mode = FS.stat(path).mode;
        var record = now[path] === 'dir' ? {timestamp: time, mode: mode} : {timestamp: time, mode: mode, contents: now[path]};
        if (path === PROFILE) record.saves = count;
        store.put(record, path);
      });
      dels.forEach(function (path) { store.delete(path); });
    }, function (err) {
      syncing = false;
      if (err) return failed(err);
      puts.forEach(function (path) { synced[path] = now[path]; });
      dels.forEach(function (path) { delete synced[path]; });
      if (retryMs) {
        retryMs = 0;
        console.log('flak: progress is saved in IndexedDB again');
        trouble(null);
      }
      if (again) { again = false; sync(); }
    });
  }
  function failed(err) {
    var name = (err && err.name) || String(err);
    if (!retryMs) console.warn('flak: progress could not be written to IndexedDB (' + name + (err && err.message ? ': ' + err.message : '') + '); trying again');
    retryMs = retryMs ? Math.min(RETRY_MOST_MS, retryMs * 2) : RETRY_FIRST_MS;
    again = false;
    trouble(SAVE_FAILED + (name === 'QuotaExceededError' ? ' (the browser\'s storage is full)' : '') + '; trying again.');
    if (!db || name === 'InvalidStateError') {  // the browser closed it: open it afresh
      db = null;
      openSaves(function (e, opened) { if (!e) db = opened; });
    }
    timer = setTimeout(sync, retryMs);
  }
  // A save of the file `name` in the data folder, just written.
  function saved(name) {
    if (!watching) return;
    var path = DATA_DIR + '/' + name;
    if (path === PROFILE) {
      saves++;
      if (!copyDue) {
        copyDue = true;
        // After the frame's task, whatever else the frame saved: before
        // any later task, so before anything a browser could kill us for.
        Promise.resolve().then(writeCopy);
      }
    }
    if (db && !timer && !syncing) timer = setTimeout(sync, retryMs || SAVE_DELAY_MS);
    else if (syncing) again = true;
  }

  Module['flakSaved'] = saved;
  Module['flakFlushSaves'] = function () {
    if (copyDue) writeCopy();
    sync();
  };

  // --- start: read what is stored, then watch the folder ----------------------
  function begin(err, all) {
    var record = null;
    if (!err) {
      all.forEach(function (r) { if (r.key === PROFILE) record = r.record; });
      saves = record && typeof record.saves === 'number' && record.saves >= 0 ? record.saves : 0;
    }
    var copy = readCopy();
    if (copy) {
      var newer = typeof copy.saves === 'number' ? copy.saves > saves
        : !record || copy.time > record.timestamp.getTime();  // an older page's copy, by its time
      if (newer) {
        FS.writeFile(PROFILE, copy.bytes);
        console.log('flak: the last progress before the page closed was taken from localStorage');
      }
      if (typeof copy.saves === 'number') saves = Math.max(saves, copy.saves);
    }
    watching = true;
    if (db) sync();
    removeRunDependency('flak-saved-data');
  }
  function readSaves() {
    openSaves(function (err, opened) {
      if (err) return unreadable(err);
      db = opened;
      readAll(function (err, all) {
        if (err) return unreadable(err);
        var damaged = [];
        all = all.filter(function (r) {
          var why = damage(r.key, r.record);
          if (why) damaged.push({key: r.key, record: r.record, why: why});
          return !why;
        });
        all.sort(function (a, b) { return a.key < b.key ? -1 : 1; });  // folders before what is in them
        all.forEach(function (r) { load(r.record, r.key); });
        console.log('flak: saved data read from IndexedDB');
        if (!damaged.length) return begin(null, all);
        var names = damaged.map(function (d) { return String(d.key).replace(DATA_DIR + '/', '') + ': ' + d.why; }).join('; ');
        setAside(damaged, function (err) {
          if (err) {
            console.error('flak: damaged saved data (' + names + ') could not be set aside (' + err + '); this session does not save, so what is stored stays as it was');
            notice('Some saved data is damaged (' + names + '); this game will not be saved, and what is stored is left untouched.');
            db = null;
          } else {
            console.warn('flak: damaged saved data set aside in IndexedDB "' + ASIDE_DB + '" (' + names + '); the game saves afresh');
            notice('Some saved data was damaged (' + names + '); it is kept aside and the game saves afresh.');
          }
          begin(null, all);
        });
      });
    });
  }
  function unreadable(err) {
    // Writing now could replace what is stored, so this session leaves it.
    console.error('flak: the saved progress in IndexedDB could not be read (' + err + '); this session does not save, so what is stored stays as it was');
    notice('Saved progress could not be read; this game will not be saved, and the stored progress is left untouched.');
    if (db) db.close();
    db = null;
    begin(err, []);
  }

  Module['preRun'] = Module['preRun'] || [];
  // Pushed, never assigned: the file packager's own preRun entry is in the
  // array already, and dropping it would lose every resource.
  Module['preRun'].push(function () {
    FS.mkdir(DATA_DIR);
    addRunDependency('flak-saved-data');
    if (Module['flakStorage'] !== 'indexeddb') {
      if (copies()) {
        console.log('flak: IndexedDB is not available; progress is kept in localStorage only');
      } else {
        console.log('flak: IndexedDB is not available (a private window?); the game plays, but progress is not kept after the page closes');
        notice('This browser keeps no saved data here (private mode?): progress lasts only while the page is open.');
      }
      begin(new Error('no IndexedDB'), []);
      return;
    }
    readSaves();
  });
})();
