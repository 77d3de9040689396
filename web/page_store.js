// The player's folder (/user: the save record, settings, sign-in) lives in
// the browser's IndexedDB. It is read in before main() runs; every finished
// write (a temporary file renamed over the record) asks for a sync, and
// syncs never overlap: one asked for while another runs follows it. A file
// reaches IndexedDB whole, so a reload finds the old record or the new one.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/user");
  FS.mount(IDBFS, {}, "/user");
  addRunDependency("qv-user");
  FS.syncfs(true, function (err) {
    if (err) console.log("FILES the saved folder could not be read: " + err);
    removeRunDependency("qv-user");
  });
});

var qvStore = { running: false, again: false, done: 0 };
self.qvStore = qvStore;
function qvSyncUser() {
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
