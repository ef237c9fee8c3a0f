// Runs before the program on the page (emscripten's --pre-js). The game's data directory
// is a folder in memory; this fills it from the page's lasting storage (IndexedDB) before
// main starts, and copies it back whenever the program says a data file changed.
//
// Every tab of the page shares that storage. A tab that copied its files there says so to
// the others (a BroadcastChannel); each of them reads the storage in again and tells the
// program, which merges what it finds into what it holds, so no tab goes on from, and then
// writes back, progress older than another's.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/persistent';
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('tapfall-persistent');
  FS.syncfs(true, function (error) {
    if (error) console.error('saved progress could not be read from the browser storage: ' + error);
    removeRunDependency('tapfall-persistent');
  });
});

(function () {
  var folder = '/persistent';
  var channel = null;
  try {
    channel = new BroadcastChannel('tapfall-progress:' + location.pathname);
  } catch (e) {}
  var told = false;

  // Storage taken away while the page is open (the site's data cleared) leaves the open
  // database unusable ("the database connection is closing"); a new one is opened, and
  // created again if need be, by dropping the one kept.
  function reopen() {
    if (typeof IDBFS !== 'undefined' && IDBFS.dbs) delete IDBFS.dbs[folder];
  }

  // One copy at a time, in either direction: a push (memory to storage) asked for while
  // another runs is done after it; a pull (storage to memory) waits until no push is due,
  // so it never replaces a file this tab has not kept yet.
  var running = false, pushWanted = false, pullWanted = false;
  Module.persistPending = function () { return running || pushWanted; };

  function push(retried) {
    running = true;
    FS.syncfs(false, function (error) {
      if (error && !retried) {
        reopen();
        push(true);
        return;
      }
      running = false;
      if (error) {
        console.error('progress could not be kept in the browser storage: ' + error);
        if (!told && window.tapfallNotice) {
          told = true;
          window.tapfallNotice('Your progress cannot be saved in this browser right now: its ' +
                               'storage is unavailable. Keep this tab open to keep playing.');
        }
      } else if (channel) {
        channel.postMessage({ saved: Date.now() });
      }
      next();
    });
  }

  function pull(retried) {
    running = true;
    FS.syncfs(true, function (error) {
      if (error && !retried) {
        reopen();
        pull(true);
        return;
      }
      running = false;
      if (error) {
        console.error('progress another tab saved could not be read from the browser storage: ' + error);
      } else if (Module._tapfall_data_changed_elsewhere) {
        Module._tapfall_data_changed_elsewhere();
      }
      next();
    });
  }

  function next() {
    if (running) return;
    if (pushWanted) {
      pushWanted = false;
      push(false);
    } else if (pullWanted) {
      pullWanted = false;
      pull(false);
    }
  }

  Module.persistData = function () {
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
