// A file's fsync in the page: the data directory goes to the browser's storage once the frame is over.
// Emscripten's own fsync writes the whole directory in the middle of the write (the program waits for it),
// before the file's rename; storage tells changed files by their time alone, so a file renamed over one
// written in the same millisecond (the host's token, after its chmod) never reached it.
mergeInto(LibraryManager.library, {
  fd_sync__sig: "ii",
  fd_sync: function(fd) {
    setTimeout(() => Module.skylarkenSave(() => {}), 0);
    return 0;
  },
});
