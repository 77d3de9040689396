// The player's folder (/user: the save record, settings, sign-in) lives in
// the browser's IndexedDB. It is read in before main() runs; every finished
// write (a temporary file renamed over the record) asks for a sync, and
// syncs never overlap: one asked for while another runs follows it. A file
// reaches IndexedDB whole, so a reload finds the old record or the new one.
//
// One game per folder: the first tab holds an exclusive Web Lock for as long
// as it lives; a later tab reads the folder but never writes it (or it would
// store its stale copy over the first tab's progress). self.qvFolderHeld says
// which this page is; the game asks it before any write.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/user");
  FS.mount(IDBFS, {}, "/user");
  addRunDependency("qv-user");
  function readFolder() {
    FS.syncfs(true, function (err) {
      if (err) console.log("FILES the saved folder could not be read: " + err);
      removeRunDependency("qv-user");
    });
  }
  if (!(self.navigator && navigator.locks && navigator.locks.request)) {
    console.log("FILES no Web Locks in this browser: tabs are not kept apart");
    self.qvFolderHeld = true;
    readFolder();
    return;
  }
  // A page that was just left (a reload, a link) lets go of the lock a moment
  // after the next one starts: wait for it a little before calling it taken.
  var gaveUp = new AbortController();
  var wait = setTimeout(function () { gaveUp.abort(); }, 2000);
  navigator.locks.request("qorvane-user", { mode: "exclusive", signal: gaveUp.signal }, function () {
    clearTimeout(wait);
    self.qvFolderHeld = true;
    readFolder();
    return new Promise(function () {});  // held until the page goes away
  }).catch(function () {
    self.qvFolderHeld = false;
    console.log("FILES another tab holds the saved folder: this page writes nothing");
    readFolder();
  });
});

var qvStore = { running: false, again: false, done: 0 };
self.qvStore = qvStore;
function qvSyncUser() {
  if (self.qvFolderHeld === false) return;
  if (qvStore.running) {
    qvStore.again = true;
    return;
  }
  qvStore.running = true;
  FS.syncfs(false, function (err) {
    qvStore.running = false;
    if (err) console.log("FILES the saved folder could not be stored: " + err);
    else qvStore.done++;
    if (qvStore.again) {
      qvStore.again = false;
      qvSyncUser();
    }
  });
}
Module["qvSyncUser"] = qvSyncUser;
