// Runs inside the game's generated script, before main(). Keeps the store's folder (/data)
// in IndexedDB: copied in before the game reads a key, and written back after every
// completed write of the store in one transaction issued before the write returns, so a
// page that goes at any moment after a result is shown keeps it. One page at a time holds
// the folder: a second tab of the same profile waits for the first to close.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  'use strict';
  var LOCK = 'tessadot-data';
  var db = null;         // the open IndexedDB connection, once the saved files are read
  var known = {};        // paths IndexedDB holds as far as this page knows
  var inFlight = 0;      // transactions issued and not yet complete
  var retry = false;     // the last transaction failed: write again at the next chance
  var closed = false;    // the browser closed the connection: open it again to write
  var listeners = [];
  // started/done/failed count transactions; ms holds the latest issue-to-complete times.
  Module.tdSync = { started: 0, done: 0, failed: 0, lastError: '', ms: [], storage: 'pending' };

  function notice(kind) {
    if (Module.tdNotice) Module.tdNotice(kind);
  }

  function settle() {
    if (inFlight) return;
    var l = listeners;
    listeners = [];
    l.forEach(function (f) { f(); });
  }

  // The player's own files under /data: the local analytics log is rewritten at every event
  // and stays in memory for the session.
  function localEntries() {
    var out = {};
    var check = FS.readdir('/data').filter(function (n) { return n !== '.' && n !== '..'; })
      .map(function (n) { return '/data/' + n; });
    while (check.length) {
      var p = check.pop();
      if (/\/analytics\.jsonl(\.\d+)?$/.test(p)) continue;
      var st = FS.stat(p);
      if (FS.isDir(st.mode)) {
        FS.readdir(p).forEach(function (n) { if (n !== '.' && n !== '..') check.push(p + '/' + n); });
        out[p] = { timestamp: st.mtime, mode: st.mode };
      } else if (FS.isFile(st.mode)) {
        var node = FS.lookupPath(p).node;
        // A copy: the store may write the file again while the transaction runs.
        out[p] = { timestamp: st.mtime, mode: st.mode, contents: MEMFS.getFileDataAsTypedArray(node).slice() };
      }
    }
    return out;
  }

  function failed(err, removed) {
    Module.tdSync.failed++;
    Module.tdSync.lastError = String((err && (err.name || err.message)) || err);
    removed.forEach(function (p) { known[p] = true; });
    retry = true;
    console.warn('tessadot: saving progress to IndexedDB failed', err);
    notice(err && err.name === 'QuotaExceededError' ? 'storage-full' : 'storage-failed');
  }

  // Writes every file of /data in one transaction and deletes what is gone, all issued in
  // the calling task: nothing waits for a callback that a closing page would never run.
  function writeAll() {
    if (closed) {
      closed = false;
      openDb(function (err, opened) {
        if (err) return failed(err, []);
        db = IDBFS.dbs['/data'] = opened;
        writeAll();
      });
      return;
    }
    if (!db) return;
    retry = false;
    var local, tx;
    var removed = [];
    try {
      local = localEntries();
      removed = Object.keys(known).filter(function (p) { return !local[p]; });
      tx = db.transaction(['FILE_DATA'], 'readwrite');
      var store = tx.objectStore('FILE_DATA');
      Object.keys(local).sort().forEach(function (p) { store.put(local[p], p); });
      removed.forEach(function (p) { store.delete(p); });
    } catch (e) {
      if (tx) try { tx.abort(); } catch (e2) { /* already gone */ }
      failed(e, removed);
      return;
    }
    known = {};
    Object.keys(local).forEach(function (p) { known[p] = true; });
    var t0 = performance.now();
    var over = false;
    inFlight++;
    Module.tdSync.started++;
    tx.oncomplete = function () {
      inFlight--;
      Module.tdSync.done++;
      var ms = Module.tdSync.ms;
      ms.push(performance.now() - t0);
      if (ms.length > 100) ms.shift();
      settle();
    };
    tx.onerror = function (e) { e.preventDefault(); };
    tx.onabort = function () {
      if (over) return;
      over = true;
      inFlight--;
      failed(tx.error, removed);
      settle();
    };
    // Hands the transaction to the browser now rather than at the end of the task.
    if (tx.commit) tx.commit();
  }

  // The game's frames have started (the web platform calls this once). Input of any kind
  // wakes a resting game; the first touch lets sound start; the audio context sleeps once
  // nothing has sounded for a moment and wakes with the next sound. The listeners sit on
  // the document's capture phase, ahead of SDL's own on the canvas.
  Module.tdAudio = { suspends: 0, resumes: 0, wasRunning: false };
  Module.tdFramesRunning = function () {
    var wake = function () { Module._td_wake(); };
    var opts = { capture: true, passive: true };
    ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'touchstart', 'touchmove',
      'touchend', 'touchcancel', 'mousedown', 'mousemove', 'mouseup', 'wheel', 'keydown', 'keyup',
      'click', 'focusin']
      .forEach(function (t) { document.addEventListener(t, wake, opts); });
    ['resize', 'focus', 'blur', 'orientationchange'].forEach(function (t) {
      window.addEventListener(t, wake, { passive: true });
    });
    document.addEventListener('visibilitychange', wake);
    var firsts = ['pointerdown', 'touchstart', 'mousedown', 'keydown'];
    var touched = function () {
      firsts.forEach(function (t) { document.removeEventListener(t, touched, true); });
      Module._td_touched();
    };
    firsts.forEach(function (t) { document.addEventListener(t, touched, true); });

    var quietPolls = 0;
    setInterval(function () {
      var ac = Module.SDL2 && Module.SDL2.audioContext;
      if (!ac) return;
      if (ac.state === 'running') Module.tdAudio.wasRunning = true;
      if (ac.state !== 'running') return;
      if (Module._td_sounding()) {
        quietPolls = 0;
      } else if (++quietPolls >= 3) {
        quietPolls = 0;
        Module.tdAudio.suspends++;
        ac.suspend().catch(function () {});
      }
    }, 500);
  };
  // 1 vibrated, 0 refused, -1 the browser has no vibration.
  Module.tdVibrate = function (ms) {
    if (typeof navigator === 'undefined' || !navigator.vibrate) return -1;
    return navigator.vibrate(ms) ? 1 : 0;
  };
  // A frame started a sound: the audio context must run.
  Module.tdAudioSounding = function () {
    var ac = Module.SDL2 && Module.SDL2.audioContext;
    if (ac && ac.state === 'suspended') {
      Module.tdAudio.resumes++;
      ac.resume().catch(function () {});
    }
  };

  // The store finished a write (called from inside it, before it returns).
  Module.tdStoreWritten = writeAll;

  // Resolves once every transaction issued so far has completed or failed.
  Module.tdWhenSaved = function () {
    return new Promise(function (resolve) {
      listeners.push(resolve);
      settle();
    });
  };

  // The page is going away or out of sight: a write that failed is tried once more.
  Module.tdFlush = function () {
    if (retry) writeAll();
  };

  // Holds the data folder for as long as the page lives. A second tab is told that the
  // game is open elsewhere and starts once the first one has gone.
  function withLock(then) {
    var locks = typeof navigator !== 'undefined' && navigator.locks;
    if (!locks) return then();
    var forever = function () { return new Promise(function () {}); };
    locks.request(LOCK, { ifAvailable: true }, function (lock) {
      if (lock) {
        then();
        return forever();
      }
      Module.tdWaitingForLock = true;
      notice('busy');
      locks.request(LOCK, function () {
        Module.tdWaitingForLock = false;
        notice('busy-over');
        then();
        return forever();
      });
      return undefined;
    }).catch(function (e) {
      console.warn('tessadot: no lock on the saved progress', e);
      then();
    });
  }

  // Opens the database as IDBFS would, with our own answer to a refusal (IDBFS's loses the
  // error) and to a request the browser never answers: then(error) or then(null, database).
  // The version is IDBFS's, which the stored databases carry.
  var DB_VERSION = 21;
  function openDb(then) {
    var answered = false;
    var answer = function (err, opened) {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      then(err, opened);
    };
    var timer = setTimeout(function () { answer(new Error('IndexedDB did not answer')); }, 10000);
    var req;
    try {
      req = indexedDB.open('/data', DB_VERSION);
    } catch (e) {
      return answer(e);
    }
    req.onupgradeneeded = function () {
      var d = req.result;
      var files = d.objectStoreNames.contains('FILE_DATA') ? req.transaction.objectStore('FILE_DATA')
        : d.createObjectStore('FILE_DATA');
      if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = function () {
      var opened = req.result;
      // The browser may close the connection (storage cleared, an upgrade elsewhere): the
      // next write opens it again.
      opened.onclose = function () {
        if (db === opened) db = null;
        if (typeof IDBFS !== 'undefined' && IDBFS.dbs['/data'] === opened) delete IDBFS.dbs['/data'];
        closed = true;
      };
      answer(null, opened);
    };
    req.onerror = function (e) {
      e.preventDefault();
      answer(req.error || new Error('IndexedDB refused'));
    };
  }

  // The lock and the database are asked for as soon as this script runs, side by side and
  // while the game compiles, rather than one after the other after it: each is a round
  // trip to the browser on the way to the first frame. Nothing is read before the lock.
  var opening = { waiting: [], result: null };
  (function () {
    var locked = false, dbAnswer = null;
    var both = function () {
      if (!locked || !dbAnswer) return;
      opening.result = dbAnswer;
      opening.waiting.forEach(function (f) { f(dbAnswer[0], dbAnswer[1]); });
      opening.waiting = null;
    };
    openDb(function (err, opened) { dbAnswer = [err, opened]; both(); });
    withLock(function () { locked = true; both(); });
  })();
  function whenOpen(then) {
    if (opening.waiting) opening.waiting.push(then);
    else then(opening.result[0], opening.result[1]);
  }

  Module.preRun = Module.preRun || [];
  if (!Array.isArray(Module.preRun)) Module.preRun = [Module.preRun];
  Module.preRun.push(function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('tessadot-idbfs');
    var done = false;
    var finish = function (err) {
      if (done) return;
      done = true;
      if (err) {
        // Refused (a private window, blocked site data): the game plays and keeps its
        // progress in memory for the session, and the player is told.
        Module.tdSync.storage = 'refused';
        Module.tdSync.lastError = String((err && (err.name || err.message)) || err);
        console.warn('tessadot: reading saved progress from IndexedDB failed', err);
        notice('storage-refused');
      } else {
        Module.tdSync.storage = 'ok';
        db = IDBFS.dbs['/data'] || null;
        Object.keys(localEntries()).forEach(function (p) { known[p] = true; });
      }
      removeRunDependency('tessadot-idbfs');
    };
    whenOpen(function (err, opened) {
      if (err) return finish(err);
      try {
        IDBFS.dbs['/data'] = opened;
        FS.syncfs(true, finish);
      } catch (e) {
        finish(e);
      }
    });
  });
})();
