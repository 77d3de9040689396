// Library helpers the page's C++ side names, so emscripten links in what
// SDL's audio calls (its own SDL port would add them).
mergeInto(LibraryManager.library, {
  qv_page_keep_audio__deps: ["$autoResumeAudioContext", "$dynCall"],
  qv_page_keep_audio: function () {},
});
