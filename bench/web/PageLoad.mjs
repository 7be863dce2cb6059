// The browser page's figures, measured in the machine's headless Chromium against the real game server on
// loopback: the first menu frame after opening the page with a new profile (cold) and on reload (the pack
// from IndexedDB), the compressed size of the program, how often the pack is fetched, the frames of a bot
// round drawn at 1080 x 1920 and the page's memory at its end; then what the two build choices rest on:
// WebGL's frame against a full frame put on a 2D canvas as a software renderer would, and the cost of
// decoding pictures on the frame thread. Each figure is printed with its ratio to its goal.
//
// Build the native program and server (./run build) and the page (./run web once), then, from the
// repository's root:
//   node --experimental-websocket bench/web/PageLoad.mjs [--runs 7] [--frames 3600] [--seed 1]
//        [--server build/server/skylarken-server] [--web-root build-web/web/page] [--only load,frames]
import {spawn} from "node:child_process";
import {mkdtempSync, rmSync, statSync} from "node:fs";
import http from "node:http";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {setTimeout as sleep} from "node:timers/promises";
import {Browser, pageUrl} from "../../tests/web/PageDriver.mjs";

const options = {runs: 7, frames: 3600, seed: 1, server: "build/server/skylarken-server",
  "web-root": "build-web/web/page", only: "load,size,frames,canvas"};
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "");
  if (!(key in options) || process.argv[i + 1] === undefined) {
    console.error("usage: PageLoad.mjs [--runs N] [--frames N] [--seed N] [--server FILE] [--web-root DIR] [--only LIST]");
    process.exit(2);
  }
  options[key] = typeof options[key] === "number" ? Number(process.argv[i + 1]) : process.argv[i + 1];
}
const wanted = new Set(options.only.split(","));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const quantile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
};
function figure(name, value, unit, goal) {
  const ratio = goal ? `  ${(value / goal).toFixed(2)} of the goal ${goal} ${unit}` : "";
  console.log(`${name.padEnd(48)} ${value.toFixed(unit === "ms" ? 1 : 2).padStart(9)} ${unit}${ratio}`);
}

// The server with the page's folder, its request log kept line by line.
async function startServer() {
  const data = mkdtempSync(join(tmpdir(), "skylarken-bench-server-"));
  const child = spawn(options.server, ["--listen", "127.0.0.1:0", "--data-dir", data, "--web-root", options["web-root"]],
    {stdio: ["ignore", "pipe", "pipe"]});
  const log = [];
  let rest = "";
  child.stderr.on("data", (chunk) => {
    const lines = (rest + chunk).split("\n");
    rest = lines.pop();
    log.push(...lines);
  });
  const address = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const found = /^LISTENING (\S+)/m.exec(out);
      if (found) resolve(found[1]);
    });
    child.once("exit", (code) => reject(new Error("the server ended with " + code + ":\n" + log.join("\n"))));
  });
  return {base: `http://${address}/play/`, address, log,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once("exit", resolve)));
      rmSync(data, {recursive: true, force: true});
    }};
}

// The server's log is written by a thread of its own: lets it catch up before counting.
async function requestsSince(server, from) {
  await sleep(300);
  return server.log.slice(from).filter((line) => /^(GET|HEAD) /.test(line));
}

// Milliseconds from the navigation's start to the first frame of the n-th scene the page drew (the
// logo's white frame is the first, the menu the second), with the menu frame's own cost.
async function sceneFrame(page, n, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const marks = await page.evaluate(`performance.getEntriesByName("skylarken-scene").map((m) => m.startTime)`);
    if (marks.length >= n) {
      const frames = await page.evaluate("window.skylarkenFrames().times.slice(0, 4)");
      // Where the time went: the pack downloaded (cold only), the files ready (from the network or storage,
      // when the loader asks for the program's script), the logo's frame, the menu's.
      const phases = await page.evaluate(`(() => {
        const at = (part, key) => performance.getEntriesByType("resource").filter((e) => e.name.includes(part)).map((e) => e[key]).pop();
        return {pack: at("/RES_DATA", "responseEnd") ?? NaN, files: at("/skylarken.js?v=", "startTime"), logo: ${marks[0]}};
      })()`);
      return {at: marks[n - 1], frames, phases: {...phases, menu: marks[n - 1]}};
    }
    if (Date.now() > deadline) throw new Error("no scene " + n + " drawn; the page said:\n" + (await page.output()).join("\n"));
    await sleep(20);
  }
}

async function loadTimes(server) {
  const cold = [];
  const reload = [];
  const menuCost = {cold: [], reload: []};
  const phases = {cold: [], reload: []};
  let packFetches = {cold: 0, reload: 0};
  let reloadRequests = [];
  const url = pageUrl(server.base, {"device-id": "bench-load"});
  for (let run = 0; run < options.runs; ++run) {
    const browser = await Browser.launch();
    try {
      let from = server.log.length;
      const page = await browser.open(url);
      const first = await sceneFrame(page, 2);
      cold.push(first.at);
      phases.cold.push(first.phases);
      menuCost.cold.push(first.frames[1]);
      packFetches.cold += (await requestsSince(server, from)).filter((line) => line.includes("/play/RES_DATA")).length;
      // The loader keeps the pack once it is fetched; the program starts after that.
      from = server.log.length;
      await page.navigate(url);
      const again = await sceneFrame(page, 2);
      reload.push(again.at);
      phases.reload.push(again.phases);
      menuCost.reload.push(again.frames[1]);
      const requests = await requestsSince(server, from);
      packFetches.reload += requests.filter((line) => line.includes("/play/RES_DATA")).length;
      if (run === 0) reloadRequests = requests.map((line) => line.split(" ").slice(0, 3).join(" "));
    } finally {
      await browser.close();
    }
  }
  console.log(`first menu frame, ${options.runs} runs each (ms from the navigation's start):`);
  console.log("  cold   " + cold.map((t) => t.toFixed(0)).join(" "));
  console.log("  reload " + reload.map((t) => t.toFixed(0)).join(" "));
  figure("first menu frame, cold cache (median)", median(cold), "ms", 1500);
  figure("first menu frame, reload (median)", median(reload), "ms", 700);
  figure("  the menu frame's own cost, cold (median)", median(menuCost.cold), "ms");
  figure("  the menu frame's own cost, reload (median)", median(menuCost.reload), "ms");
  for (const kind of ["cold", "reload"]) {
    const at = (key) => {
      const known = phases[kind].map((p) => p[key]).filter((t) => typeof t === "number");
      return known.length ? median(known).toFixed(0) : "-";
    };
    console.log(`  ${kind} medians (ms from the navigation's start): pack downloaded ${at("pack")}, files ready ${at("files")}, ` +
      `logo frame ${at("logo")}, menu frame ${at("menu")}`);
  }
  console.log(`pack (RES_DATA) fetched: ${packFetches.cold} times on ${options.runs} cold opens, ${packFetches.reload} times on ${options.runs} reloads`);
  console.log("requests of a reload: " + reloadRequests.join(", "));
}

// What the server sends a browser that takes gzip, in bytes.
function sentBytes(address, path) {
  return new Promise((resolve, reject) => {
    http.get({host: address.split(":")[0], port: Number(address.split(":")[1]), path, headers: {"Accept-Encoding": "gzip"}},
      (response) => {
        let bytes = 0;
        response.on("data", (chunk) => (bytes += chunk.length));
        response.on("end", () => resolve({bytes, encoding: response.headers["content-encoding"] || "identity"}));
      }).on("error", reject);
  });
}

async function sizes(server) {
  const wasm = await sentBytes(server.address, "/play/skylarken.wasm");
  const js = await sentBytes(server.address, "/play/skylarken.js");
  const plain = statSync(join(options["web-root"], "skylarken.wasm")).size + statSync(join(options["web-root"], "skylarken.js")).size;
  console.log(`skylarken.wasm sent ${wasm.bytes} bytes (${wasm.encoding}), skylarken.js ${js.bytes} bytes (${js.encoding}); ${plain} bytes uncompressed`);
  figure(".wasm + .js compressed", (wasm.bytes + js.bytes) / 1048576, "MB", 4);
}

// In the page before its own scripts: every WebGL context is kept, and each drawn frame is followed by a
// read-back of one pixel, so that a frame's cost includes the drawing the GPU process (SwiftShader) does for it.
const measureScript = `(() => {
  const contexts = [];
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = getContext.apply(this, args);
    if (context && /webgl/.test(args[0]) && !contexts.includes(context)) contexts.push(context);
    return context;
  };
  window.benchFinish = [];
  const pixel = new Uint8Array(4);
  let module;
  Object.defineProperty(window, "Module", {configurable: true, get: () => module, set: (value) => {
    module = value;
    const drawn = value.skylarkenFrameDrawn;
    if (!drawn) return;
    value.skylarkenFrameDrawn = (ms, newScene) => {
      const start = performance.now();
      // Chromium's finish() need not wait for the GPU process; reading a pixel back does.
      for (const context of contexts) context.readPixels(0, 0, 1, 1, context.RGBA, context.UNSIGNED_BYTE, pixel);
      window.benchFinish.push(performance.now() - start);
      drawn(ms, newScene);
    };
  }});
})()`;

// The page's memory as V8 holds it: its JS heap, what the page's DOM holds (embedder), the array buffers'
// contents (the files the loader and the program's file system keep) and the wasm memory, which V8
// counts apart from them.
async function heap(page) {
  const wasm = await page.evaluate("Module.HEAPU8.buffer.byteLength");
  const {usedSize, embedderHeapUsedSize = 0, backingStorageSize = 0} = await page.send("Runtime.getHeapUsage");
  return {wasm, usedSize, embedder: embedderHeapUsedSize, buffers: backingStorageSize};
}

async function roundFrames(server) {
  const width = 1080;
  const height = 1920;
  const browser = await Browser.launch({width, height});
  try {
    const {targetId} = await browser.send("Target.createTarget", {url: "about:blank"});
    const {sessionId} = await browser.send("Target.attachToTarget", {targetId, flatten: true});
    const send = (method, params) => browser.send(method, params, sessionId);
    await send("Emulation.setDeviceMetricsOverride", {width, height, deviceScaleFactor: 1, mobile: false});
    await send("Page.enable");
    await send("Runtime.enable");
    await send("Page.addScriptToEvaluateOnNewDocument", {source: measureScript});
    const {Page} = await import("../../tests/web/PageDriver.mjs");
    const page = new Page(browser, sessionId, targetId);
    await page.navigate(pageUrl(server.base, {seed: options.seed, autoplay: 1,
      data: "fresh", "device-id": "bench-frames"}));
    // The round starts with the automatic player's second tap (the menu's play, then the tutorial's start).
    let roundStart = -1;
    let firstTap = -1;
    let lastTap = -1;
    let ended = false;
    const deadline = Date.now() + 30 * 60000;
    for (;;) {
      const lines = await page.output();
      const taps = lines.filter((line) => line.startsWith("AUTOPLAY tap "));
      if (taps.length) lastTap = Number(taps[taps.length - 1].split(" ")[2]);
      if (roundStart < 0 && taps.length >= 2) {
        firstTap = Number(taps[0].split(" ")[2]);
        roundStart = Number(taps[1].split(" ")[2]);
      }
      const drawn = await page.evaluate("window.skylarkenFrames ? window.skylarkenFrames().drawn : 0");
      if (roundStart >= 0 && drawn >= roundStart + options.frames) break;
      // The page's frames follow the browser's clock, so a round can end sooner than the desktop's.
      if (lines.includes("DRIVER END") || Date.now() > deadline) {
        console.log(`the round ended before ${options.frames} frames (or the run timed out): ${lines.slice(-3).join(" | ")}`);
        ended = true;
        break;
      }
      await sleep(1000);
    }
    const {times} = await page.evaluate("window.skylarkenFrames()");
    const finish = await page.evaluate("window.benchFinish");
    // A round that ended counts up to the automatic player's last tap: the fall and the result screen follow.
    const end = Math.min(times.length, roundStart + options.frames, ended ? lastTap + 1 : Infinity);
    const cpu = times.slice(roundStart, end);
    const total = cpu.map((ms, i) => ms + finish[roundStart + i]);
    const canvas = await page.evaluate("[canvas.width, canvas.height, devicePixelRatio]");
    console.log(`round frames ${roundStart}..${end - 1} (${cpu.length}), the canvas ${canvas[0]} x ${canvas[1]} at devicePixelRatio ${canvas[2]}:`);
    figure("  frame cost on the page's thread, median", median(cpu), "ms");
    figure("  frame cost on the page's thread, p99", quantile(cpu, 0.99), "ms");
    figure("  drawn frame (page + read-back), median", median(total), "ms");
    figure("drawn round frame (page + read-back), p99", quantile(total, 0.99), "ms", 16.7);
    figure("  drawn frame, worst", Math.max(...total), "ms");
    console.log(`  frames over 16.7 ms: ${total.filter((t) => t > 16.7).length}`);
    if (ended) {
      const after = times.slice(end).map((ms, i) => ms + finish[end + i]);
      figure(`  after the last tap (fall, result screen: ${after.length} frames), p99`, quantile(after, 0.99), "ms");
      console.log(`  of them over 16.7 ms: ${after.filter((t) => t > 16.7).length}`);
    }
    // Pictures decode on the frame thread: the menu's first frame decodes what the menu shows, and the
    // screens from the menu's play through the tutorial to the round's first two seconds decode theirs.
    const drawnAt = (i) => `${(times[i] + finish[i]).toFixed(1)} ms (${times[i].toFixed(1)} ms on the page's thread)`;
    console.log(`first frames (logo, menu, ...): ${times.slice(0, 4).map((ms) => ms.toFixed(1)).join(" ")} ms on the page's thread`);
    console.log(`menu's first frame: ${drawnAt(1)}`);
    let worst = firstTap;
    for (let i = firstTap; i < Math.min(times.length, roundStart + 120); ++i) if (times[i] + finish[i] > times[worst] + finish[worst]) worst = i;
    console.log(`worst frame from the menu's play (frame ${firstTap}) to 2 s into the round (frame ${roundStart}): frame ${worst}, ${drawnAt(worst)}`);
    const memory = await heap(page);
    const mb = (bytes) => (bytes / 1048576).toFixed(1) + " MB";
    console.log(`at the end: JS heap ${mb(memory.usedSize)}, DOM ${mb(memory.embedder)}, array buffers ${mb(memory.buffers)}, ` +
      `wasm memory ${mb(memory.wasm)}`);
    figure("page heap (JS heap + DOM + array buffers + wasm)",
      (memory.usedSize + memory.embedder + memory.buffers + memory.wasm) / 1048576, "MB", 256);
  } finally {
    await browser.close();
  }
}

// What a software renderer would add to every frame at least: its finished 1080 x 1920 picture put on a
// 2D canvas (putImageData) and shown; the blending itself comes on top.
async function canvasPut() {
  const browser = await Browser.launch({width: 1080, height: 1920});
  try {
    const page = await browser.open("about:blank");
    await page.send("Emulation.setDeviceMetricsOverride", {width: 1080, height: 1920, deviceScaleFactor: 1, mobile: false});
    const times = await page.evaluate(`(async () => {
      const canvas = document.createElement("canvas");
      canvas.width = 1080;
      canvas.height = 1920;
      document.body.appendChild(canvas);
      const context = canvas.getContext("2d");
      const picture = context.createImageData(1080, 1920);
      const times = [];
      for (let i = 0; i < 300; ++i) {
        picture.data.fill(i & 0xff);
        const start = performance.now();
        context.putImageData(picture, 0, 0);
        context.getImageData(0, 0, 1, 1);
        times.push(performance.now() - start);
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
      return times;
    })()`);
    figure("2D canvas putImageData of a 1080 x 1920 frame, median", median(times), "ms");
    figure("2D canvas putImageData of a 1080 x 1920 frame, p99", quantile(times, 0.99), "ms");
  } finally {
    await browser.close();
  }
}

const server = await startServer();
try {
  if (wanted.has("size")) await sizes(server);
  if (wanted.has("load")) await loadTimes(server);
  if (wanted.has("canvas")) await canvasPut();
  if (wanted.has("frames")) await roundFrames(server);
} finally {
  await server.stop();
}
