// Runs before the program on the page (emscripten's --pre-js). The game's data directory
// is a folder in memory; this fills it from the page's lasting storage (IndexedDB) before
// main starts, and copies it back whenever the program says a data file changed.
//
// Every tab of the page shares that storage. A tab that copied its files there says so to
// the others (a BroadcastChannel); each of them reads the storage in again and tells the
// program, which merges what it finds into what it holds, so no tab goes on from, and then
// writes back, progress older than another's.
//
// What is stored is never written over with less: when the first read fails, the storage
// is read again (and merged, as from another tab) before anything is copied there; while it
// still cannot be read, nothing is, and the player is told once. A copy that fails (the
// storage full, taken away, refusing) ends that attempt, is told once, and is tried again
// until one lands.
(function () {
  var folder = '/persistent';
  var channel = null;
  try {
    channel = new BroadcastChannel('tapfall-progress:' + location.pathname);
  } catch (e) {}
  // Whether the storage was read since the page opened: until then nothing is written.
  var read = false;
  var told = {};
  // How long a copy that failed waits before it is tried again.
  var kRetryMs = 10000;
  var retry = 0;

  function tell(what, text) {
    if (told[what] || !window.tapfallNotice) return;
    told[what] = true;
    window.tapfallNotice(text);
  }

  // A transaction the storage cuts short (a full disk, a quota) ends with its abort event
  // alone, which the file system's own copy does not listen to: its callback would never
  // come. Each transaction of the page's database reports its end to the copy that made it.
  var watcher = null;
  function watch(db) {
    if (db.tapfallWatched) return db;
    db.tapfallWatched = true;
    var transaction = db.transaction;
    db.transaction = function () {
      var made = transaction.apply(this, arguments), owner = watcher;
      var ended = function () {
        if (owner) owner(made.error || new DOMException('the browser storage cut the copy short', 'AbortError'));
      };
      made.addEventListener('abort', ended);
      made.addEventListener('error', ended);
      return made;
    };
    return db;
  }

  // One copy of the folder, in either direction; the callback comes once, with the error.
  function sync(populate, callback) {
    var finished = false;
    var finish = function (error) {
      if (finished) return;
      finished = true;
      if (watcher === finish) watcher = null;
      callback(error || null);
    };
    watcher = finish;
    try {
      IDBFS.syncfs(FS.lookupPath(folder).node.mount, populate, finish);
    } catch (e) {
      finish(e);
    }
  }

  // Storage taken away while the page is open (the site's data cleared) leaves the open
  // database unusable ("the database connection is closing"); a new one is opened, and
  // created again if need be, by dropping the one kept.
  function reopen() {
    if (IDBFS.dbs[folder]) {
      try { IDBFS.dbs[folder].close(); } catch (e) {}
      delete IDBFS.dbs[folder];
    }
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // The runtime's objects exist from here on, not yet when this script is read.
    var getDB = IDBFS.getDB;
    IDBFS.getDB = function (name, callback) {
      getDB(name, function (error, db) { callback(error, db && watch(db)); });
    };
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    addRunDependency('tapfall-persistent');
    sync(true, function (error) {
      if (error) console.warn('saved progress could not be read from the browser storage (read again before the first save): ' + error);
      else read = true;
      removeRunDependency('tapfall-persistent');
    });
  });

  // One copy at a time, in either direction: a push (memory to storage) asked for while
  // another runs is done after it; a pull (storage to memory) waits until no push is due,
  // so it never replaces a file this tab has not kept yet. A push before the storage was
  // read is a pull first.
  var running = false, pushWanted = false, pullWanted = false;
  Module.persistPending = function () { return running || pushWanted; };

  function push(retried) {
    running = true;
    sync(false, function (error) {
      if (error && !retried) {
        reopen();
        push(true);
        return;
      }
      running = false;
      if (error) {
        console.error('progress could not be kept in the browser storage: ' + error);
        tell('unsaved', 'Your progress cannot be saved in this browser right now: its storage is full ' +
                        'or unavailable. It is saved as soon as there is room again.');
        clearTimeout(retry);
        retry = setTimeout(function () { Module.persistData(); }, kRetryMs);
      } else if (channel) {
        channel.postMessage({ saved: Date.now() });
      }
      next();
    });
  }

  function pull(retried) {
    running = true;
    sync(true, function (error) {
      if (error && !retried) {
        reopen();
        pull(true);
        return;
      }
      running = false;
      if (error) {
        console.warn('saved progress could not be read from the browser storage: ' + error);
        if (!read) {
          // What is stored stays as it is: the save that asked is dropped, the next one
          // reads again.
          pushWanted = false;
          tell('unread', 'Your saved progress could not be loaded from this browser\u2019s storage. It is ' +
                         'left as it is: nothing is saved over it. Reload the page to try again.');
        }
      } else {
        read = true;
        if (runtimeInitialized && Module._tapfall_data_changed_elsewhere) Module._tapfall_data_changed_elsewhere();
      }
      next();
    });
  }

  function next() {
    if (running) return;
    if (pushWanted && !read) {
      pull(false);
    } else if (pushWanted) {
      pushWanted = false;
      push(false);
    } else if (pullWanted) {
      pullWanted = false;
      pull(false);
    }
  }

  Module.persistData = function () {
    clearTimeout(retry);
    pushWanted = true;
    next();
  };
  if (channel) {
    channel.onmessage = function () {
      // Before the program runs there is nothing to merge into: it reads the storage then.
      if (!runtimeInitialized) return;
      pullWanted = true;
      next();
    };
  }

  // The program could not read a saved file (damaged, cut short, empty): it goes on
  // without it, and says whether a copy of it was kept beside it.
  Module.onDataUnreadable = function (name, copyKept) {
    tell('damaged:' + name, copyKept
      ? 'Your saved progress could not be read, so the game starts over. A copy of it was kept.'
      : 'Your saved progress could not be read, so the game starts over. It is left as it is: ' +
        'nothing is saved over it.');
  };
})();

// The margins a phone draws over the page (a notch, rounded corners, the gesture bar), as
// the browser gives them to CSS (env(safe-area-inset-*), with viewport-fit=cover), told to
// the program in drawable pixels on the canvas: a canvas that keeps clear of a margin (the
// upright column on a wide screen) has none there. A hidden probe that fills the viewport
// and is padded by the insets resizes whenever they or the viewport change.
Module.watchSafeArea = function () {
  var probe = document.createElement('div');
  probe.id = 'tapfall-safe-area';
  probe.style.cssText = 'position:fixed;top:0;left:0;right:0;bottom:0;visibility:hidden;' +
    'pointer-events:none;box-sizing:border-box;padding:env(safe-area-inset-top,0px) ' +
    'env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
  document.body.appendChild(probe);
  var told = '';
  function tell() {
    var style = getComputedStyle(probe);
    var view = probe.getBoundingClientRect(), box = Module.canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var margin = function (inset, gap) { return Math.max(0, (parseFloat(inset) || 0) - gap) * ratio; };
    var insets = [margin(style.paddingLeft, box.left - view.left),
                  margin(style.paddingBottom, view.bottom - box.bottom),
                  margin(style.paddingRight, view.right - box.right),
                  margin(style.paddingTop, box.top - view.top)];
    if (insets.join(' ') === told) return;
    told = insets.join(' ');
    Module._tapfall_set_safe_area_insets(insets[0], insets[1], insets[2], insets[3]);
  }
  tell();
  if (window.ResizeObserver) new ResizeObserver(tell).observe(probe);
  window.addEventListener('resize', tell);
  window.addEventListener('orientationchange', tell);
};
