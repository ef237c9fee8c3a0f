// Runs before the program on the page (emscripten's --pre-js). The game's data directory
// is a folder in memory; this fills it from the page's lasting storage (IndexedDB) before
// main starts, and copies it back whenever the program says a data file changed.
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

// One copy at a time: writes that come during a copy are taken by one more copy after it.
(function () {
  var running = false, again = false;
  Module.persistPending = function () { return running || again; };
  Module.persistData = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.error('progress could not be kept in the browser storage: ' + error);
      if (again) { again = false; Module.persistData(); }
    });
  };
})();
