// The page of the game: fetches the program and the resource pack (with a progress bar), keeps the pack in
// the browser's storage so that a reload needs no download, keeps the game's data directory in IndexedDB,
// and starts the program with the flags of the page's address:
//   ?seed=N&lang=CODE&device-id=ID&autoplay=1&autoplay-mode=MODE&data=fresh&script=LINES
// The program's output lines go to the console and into <pre id="driver-output">.
"use strict";
(() => {
  const query = new URLSearchParams(location.search);
  const output = document.getElementById("driver-output");
  const canvas = document.getElementById("canvas");
  const loader = document.getElementById("loader");
  const fill = document.getElementById("loader-fill");
  const status = document.getElementById("loader-text");
  const retry = document.getElementById("loader-retry");
  const banner = document.getElementById("banner");
  const textInput = document.getElementById("text-input");

  // The language the game plays in: the address's, else the browser's.
  const language = (query.get("lang") || navigator.language || "en").split(/[-_]/)[0].toLowerCase();
  const texts = {
    en: {loading: "Loading", failed: "The download failed. Check the connection and try again.",
         retry: "Try again", storage: "Your progress cannot be saved: the browser refuses to store it."},
    zh: {loading: "加载中", failed: "下载失败。请检查网络后重试。", retry: "重试",
         storage: "无法保存进度：浏览器拒绝存储。"},
    ja: {loading: "読み込み中", failed: "ダウンロードに失敗しました。接続を確認して、もう一度お試しください。",
         retry: "再試行", storage: "進行状況を保存できません：ブラウザーが保存を拒否しています。"},
  };
  const say = (key) => (texts[language] || texts.en)[key];
  document.documentElement.lang = texts[language] ? language : "en";

  function print(line) {
    console.log(line);
    output.append(line + "\n");
  }

  function programArguments() {
    const args = ["--lang", language];
    if (query.has("seed")) args.push("--seed", query.get("seed"));
    if (query.has("device-id")) args.push("--device-id", query.get("device-id"));
    if (query.get("autoplay") === "1") args.push("--autoplay");
    if (query.has("autoplay-mode")) args.push("--autoplay-mode", query.get("autoplay-mode"));
    if (query.has("script")) args.push("--script", "/tmp/script.txt");
    return args;
  }

  // The pack's files, kept by the content hash the manifest gives them.
  function openCache() {
    return new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open("skylarken-files", 1);
      } catch (error) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore("files");
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
    });
  }
  function cacheGet(db, key) {
    return new Promise((resolve) => {
      if (!db) return resolve(undefined);
      const request = db.transaction("files").objectStore("files").get(key);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(undefined);
    });
  }
  // Keeps the files of keys, writing those in fresh (what was just downloaded): a reload rewrites nothing.
  function cacheKeep(db, keys, fresh) {
    return new Promise((resolve) => {
      if (!db) return resolve();
      const transaction = db.transaction("files", "readwrite");
      const store = transaction.objectStore("files");
      const wanted = new Set(keys);
      store.getAllKeys().onsuccess = (event) => {
        for (const key of event.target.result) if (!wanted.has(key)) store.delete(key);
      };
      for (const [key, bytes] of fresh) store.put(bytes, key);
      transaction.oncomplete = () => resolve();
      transaction.onerror = transaction.onabort = () => resolve();
    });
  }

  async function sha256(bytes) {
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
  }

  async function download(file, onBytes, signal) {
    const response = await fetch(file.name + "?v=" + file.sha256, {signal});
    if (!response.ok) throw new Error(file.name + ": HTTP " + response.status);
    const reader = response.body.getReader();
    const bytes = new Uint8Array(file.size);
    let at = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      if (at + value.length > bytes.length) throw new Error(file.name + ": longer than its manifest says");
      bytes.set(value, at);
      at += value.length;
      onBytes(value.length);
    }
    if (at !== file.size) throw new Error(file.name + ": cut short");
    return bytes;
  }

  async function fetchAll() {
    const manifestResponse = await fetch("manifest.json", {cache: "no-cache"});
    if (!manifestResponse.ok) throw new Error("manifest.json: HTTP " + manifestResponse.status);
    const manifest = await manifestResponse.json();
    const db = await openCache();
    const files = {};
    const missing = [];
    for (const file of manifest.files) {
      const cached = file.keep ? await cacheGet(db, file.name + "@" + file.sha256) : undefined;
      // What storage hands back is checked: damaged bytes are fetched again.
      if (cached && cached.length === file.size && (await sha256(cached)) === file.sha256) {
        files[file.name] = cached;
      } else {
        if (cached) print("LOG page: " + file.name + " in storage is damaged; fetching it again");
        missing.push(file);
      }
    }
    const total = missing.reduce((sum, file) => sum + file.size, 0);
    let loaded = 0;
    // One failed download stops the others, so that nothing reports progress over the failure.
    const downloads = new AbortController();
    const progress = (bytes) => {
      if (downloads.signal.aborted) return;
      loaded += bytes;
      fill.style.width = (total ? (100 * loaded) / total : 100).toFixed(1) + "%";
      status.textContent = say("loading") + " " + (loaded / 1048576).toFixed(1) + " / " + (total / 1048576).toFixed(1) + " MB";
    };
    progress(0);
    try {
      await Promise.all(missing.map(async (file) => {
        files[file.name] = await download(file, progress, downloads.signal);
      }));
    } catch (error) {
      downloads.abort();
      throw error;
    }
    const key = (file) => file.name + "@" + file.sha256;
    await cacheKeep(db, manifest.files.filter((file) => file.keep).map(key),
      missing.filter((file) => file.keep).map((file) => [key(file), files[file.name]]));
    return {manifest, files};
  }

  // The canvas fills the viewport in output pixels; the game letterboxes its portrait design inside.
  function canvasSize() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    return [width, height];
  }

  // One write to IndexedDB at a time; asks that come meanwhile share the next one.
  let saving = false;
  let waiting = [];
  function save(done) {
    waiting.push(done);
    if (saving) return;
    saving = true;
    const round = waiting;
    waiting = [];
    FS.syncfs(false, (error) => {
      saving = false;
      if (error) showBanner(say("storage"));
      for (const callback of round) callback(!error);
      if (waiting.length) save(waiting.pop());
    });
  }

  // For whoever measures the page: the cost in ms of the latest drawn frames, oldest first
  // (skylarkenFrames()), and a performance mark "skylarken-scene" when a frame first draws a scene.
  const frameTimes = new Float64Array(8192);
  let framesDrawn = 0;
  function frameDrawn(ms, newScene) {
    if (newScene) performance.mark("skylarken-scene");
    frameTimes[framesDrawn++ % frameTimes.length] = ms;
  }
  window.skylarkenFrames = () => {
    const kept = Math.min(framesDrawn, frameTimes.length);
    const first = framesDrawn - kept;
    return {drawn: framesDrawn, times: Array.from({length: kept}, (_, i) => frameTimes[(first + i) % frameTimes.length])};
  };

  function showBanner(text) {
    banner.textContent = text;
    banner.hidden = false;
    clearTimeout(showBanner.timer);
    showBanner.timer = setTimeout(() => (banner.hidden = true), 6000);
  }

  // A file the program wrote (a driver screenshot), handed to whoever drives the page.
  function offerFile(path) {
    const bytes = FS.readFile(path);
    let binary = "";
    for (let i = 0; i < bytes.length; i += 32768) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    const link = document.createElement("a");
    link.className = "driver-file";
    link.download = path.split("/").pop();
    link.dataset.path = path;
    link.href = "data:image/png;base64," + btoa(binary);
    document.getElementById("driver-files").appendChild(link);
  }

  // The result screen's picture, to the phone's other apps where the browser can share files, else saved
  // as a download.
  function share(path) {
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (error) {
      return false;
    }
    const file = new File([bytes], "skylarken.png", {type: "image/png"});
    if (navigator.canShare && navigator.canShare({files: [file]})) {
      navigator.share({files: [file], title: "Sky Larken"}).catch((error) => print("LOG page: share: " + error.message));
      print("LOG page: shared " + path);
      return true;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(file);
    link.download = file.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    print("LOG page: saved " + path + " as a download");
    return true;
  }

  function prepareFiles(files) {
    FS.mkdir("/assets");
    // The file system takes the fetched bytes over rather than a copy of the 18 MB.
    FS.writeFile("/assets/RES_INFO", files.RES_INFO, {canOwn: true});
    FS.writeFile("/assets/RES_DATA", files.RES_DATA, {canOwn: true});
    FS.mkdirTree("/tmp");
    if (query.has("script")) FS.writeFile("/tmp/script.txt", query.get("script"));
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    Module.addRunDependency("storage");
    FS.syncfs(true, (error) => {
      if (error) showBanner(say("storage"));
      if (query.get("data") === "fresh") {
        for (const name of FS.readdir("/data")) if (name !== "." && name !== "..") removeTree("/data/" + name);
      }
      pointAtThisServer();
      Module.removeRunDependency("storage");
    });
  }

  function removeTree(path) {
    if (FS.isDir(FS.stat(path).mode)) {
      for (const name of FS.readdir(path)) if (name !== "." && name !== "..") removeTree(path + "/" + name);
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  // The page's own server answers every online endpoint: the configuration names it, keeping its other keys.
  function pointAtThisServer() {
    let config = {};
    try {
      config = JSON.parse(FS.readFile("/data/config.json", {encoding: "utf8"}));
    } catch (error) {
      config = {};
    }
    if (typeof config !== "object" || config === null || Array.isArray(config)) return;
    config.game_server = config.filter_server = location.origin;
    FS.writeFile("/data/config.json", JSON.stringify(config, null, 2) + "\n");
  }

  // The edit box types through a real text field, so that a phone shows its keyboard.
  function keyboard(open) {
    if (open) {
      textInput.value = "";
      textInput.focus();
    } else {
      textInput.blur();
    }
  }
  // A keyboard that composes (kana, pinyin) commits its text at the composition's end: what it shows before
  // is not typed yet, and emptying the field meanwhile would break the composition.
  function typeCommitted() {
    if (textInput.value) Module.ccallText(textInput.value);
    textInput.value = "";
  }
  textInput.addEventListener("input", (event) => {
    if (!event.isComposing) typeCommitted();
  });
  textInput.addEventListener("compositionend", typeCommitted);
  textInput.addEventListener("keydown", (event) => {
    if (event.isComposing) return;
    if (event.key === "Enter") Module._skylarken_key_return();
    else if (event.key === "Backspace") Module._skylarken_key_backspace();
    else return;
    event.preventDefault();
  });

  // The browser's back is the phone's back key: an entry of our own is always on top of the history.
  function trapBack() {
    history.pushState({skylarken: true}, "");
    window.addEventListener("popstate", () => {
      history.pushState({skylarken: true}, "");
      if (Module._skylarken_back_key) Module._skylarken_back_key();
    });
  }

  function start({manifest, files}) {
    loader.hidden = true;
    window.Module = {
      skylarkenArguments: programArguments(),
      wasmBinary: files[manifest.wasm],
      canvas,
      print,
      printErr: (line) => {
        console.error(line);
        output.append(line + "\n");
      },
      preRun: [() => prepareFiles(files)],
      skylarkenCanvasSize: canvasSize,
      skylarkenSave: save,
      skylarkenBanner: showBanner,
      skylarkenOfferFile: offerFile,
      skylarkenKeyboard: keyboard,
      skylarkenShare: share,
      skylarkenFrameDrawn: frameDrawn,
      ccallText: (text) => {
        const bytes = new TextEncoder().encode(text + "\0");
        const pointer = Module._malloc(bytes.length);
        Module.HEAPU8.set(bytes, pointer);
        Module._skylarken_type_text(pointer);
        Module._free(pointer);
      },
    };
    trapBack();
    const script = document.createElement("script");
    script.src = manifest.js + "?v=" + manifest.files.find((file) => file.name === manifest.js).sha256;
    document.body.appendChild(script);
  }

  function load() {
    retry.hidden = true;
    status.textContent = say("loading");
    fetchAll().then(start, (error) => {
      console.error(error);
      print("LOG page: " + error.message);
      status.textContent = say("failed");
      retry.textContent = say("retry");
      retry.hidden = false;
    });
  }
  retry.addEventListener("click", load);
  load();
})();
