// Runs inside the game's generated script, before main(). Keeps the store's folder (/data)
// in IndexedDB: copied in before the game reads a key, copied back after every completed
// write of the store, one copy at a time.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  'use strict';
  var syncing = false;   // a copy to IndexedDB is under way
  var queued = false;    // a write completed since that copy began
  var listeners = [];
  Module.tdSync = { started: 0, done: 0, failed: 0, lastError: '' };

  function settle() {
    if (syncing || queued) return;
    var l = listeners;
    listeners = [];
    l.forEach(function (f) { f(); });
  }

  function startSync() {
    syncing = true;
    queued = false;
    Module.tdSync.started++;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        Module.tdSync.failed++;
        Module.tdSync.lastError = String(err && (err.message || err.errno || err));
        console.warn('tessadot: saving progress to IndexedDB failed', err);
      } else {
        Module.tdSync.done++;
      }
      // Writes that landed while this copy ran go out in one more copy.
      if (queued) startSync(); else settle();
    });
  }

  // The store finished a write: copy it to IndexedDB, now or after the copy under way.
  Module.tdStoreWritten = function () {
    if (syncing) { queued = true; return; }
    startSync();
  };

  // Resolves once nothing is waiting to reach IndexedDB.
  Module.tdWhenSaved = function () {
    return new Promise(function (resolve) {
      listeners.push(resolve);
      settle();
    });
  };

  // The page is going away or out of sight: a copy that was waiting for the one under way
  // is started at once instead.
  Module.tdFlush = function () {
    if (queued && !syncing) startSync();
  };

  Module.preRun = Module.preRun || [];
  if (!Array.isArray(Module.preRun)) Module.preRun = [Module.preRun];
  Module.preRun.push(function () {
    // Only the player's own files go to IndexedDB: the local analytics log is rewritten at
    // every event and would make each copy slower as it grows; in the browser it lasts
    // for the session.
    var localSet = IDBFS.getLocalSet;
    IDBFS.getLocalSet = function (mount, callback) {
      localSet(mount, function (err, set) {
        if (!err && set && set.entries) {
          Object.keys(set.entries).forEach(function (p) {
            if (/\/analytics\.jsonl(\.\d+)?$/.test(p)) delete set.entries[p];
          });
        }
        callback(err, set);
      });
    };
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('tessadot-idbfs');
    FS.syncfs(true, function (err) {
      if (err) console.warn('tessadot: reading saved progress from IndexedDB failed', err);
      removeRunDependency('tessadot-idbfs');
    });
  });
})();
