// The game's page in the machine's headless Chromium, served by the game server the test starts: it plays
// as the desktop program does (the same seed and taps give the same state), by the browser's own touches
// too, keeps progress in the browser's storage, plays a duel against the server and says what went wrong
// when a download fails or the pack in storage is damaged. Screenshots of the menu and of a round are kept
// in build-web/web/test-artifacts/.
//   node --experimental-websocket --test tests/web/
// SKYLARKEN_BUILD (default build) holds the desktop program and the server, SKYLARKEN_WEB_BUILD (default
// build-web) the page.
import {after, afterEach, before, describe, it} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join, resolve} from "node:path";
import {setTimeout as sleep} from "node:timers/promises";
import {Browser, pageUrl} from "./PageDriver.mjs";
import {startServer} from "./GameServer.mjs";

const root = resolve(import.meta.dirname, "../..");
const build = resolve(root, process.env.SKYLARKEN_BUILD || "build");
const webBuild = resolve(root, process.env.SKYLARKEN_WEB_BUILD || "build-web");
const pageDir = join(webBuild, "web/page");
const artifacts = join(webBuild, "web/test-artifacts");
const desktopProgram = join(build, "desktop/skylarken");
const serverProgram = join(build, "server/skylarken-server");
mkdirSync(artifacts, {recursive: true});

// What the desktop program prints for the same script, flags and a fresh data directory.
function desktopRun(script, flags = []) {
  const data = mkdtempSync(join(tmpdir(), "skylarken-desktop-"));
  try {
    const out = execFileSync(desktopProgram, ["--headless", "--data-dir", data, "--script", "-", ...flags],
      {input: script, encoding: "utf8", maxBuffer: 64 << 20, timeout: 120000});
    return out.split("\n");
  } finally {
    rmSync(data, {recursive: true, force: true});
  }
}

const records = (lines, kind) => lines.filter((line) => line.startsWith(kind + " "));
const state = (lines) => JSON.parse(records(lines, "STATE").at(-1).slice(6));
const settings = (lines) => JSON.parse(records(lines, "SETTINGS").at(-1).slice(9));
// A DUMP line's scene tree without the boxes of its labels: the browser's fonts measure texts a pixel or
// two off the desktop's.
const sceneTree = (line) => JSON.parse(line.slice(5), (key, value) => {
  if (value !== null && typeof value === "object" && value.class === "LabelTTF") delete value.box;
  return value;
});

// A PNG's size from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString(), "PNG");
  return {width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20)};
}

describe("the game's page", () => {
  let server;
  let browser;
  before(async () => {
    server = await startServer({program: serverProgram, webRoot: pageDir});
    browser = await Browser.launch({width: 540, height: 960});
  });
  afterEach(() => browser.closePages());
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  it("plays a first start by taps exactly as the desktop program does", async () => {
    const script = readFileSync(join(root, "tests/scenarios/round_by_taps/run1.txt"), "utf8") +
      "screenshot round.png\nquit\n";
    const page = await browser.open(pageUrl(`${server.base}/play/`, {seed: 1, "device-id": "web-taps", data: "fresh", script}));
    const lines = await page.waitForLine();
    const desktop = desktopRun(script.replace("screenshot round.png\n", ""), ["--seed", "1", "--device-id", "web-taps"]);
    assert.deepEqual(records(lines, "STATE"), records(desktop, "STATE"));
    assert.deepEqual(records(lines, "SETTINGS"), records(desktop, "SETTINGS"));
    assert.match(records(lines, "DUMP").at(-1), /"class":"ResultLayer"/);
    assert.deepEqual(records(lines, "DUMP").map(sceneTree), records(desktop, "DUMP").map(sceneTree));
    assert.equal(settings(lines).user_key_score, "5");
    const picture = await page.driverFile("round.png");
    assert.equal(pngSize(picture).width, 540);
    writeFileSync(join(artifacts, "result.png"), picture);
    await page.close();
  });

  it("hands the result screen's picture to the browser's share, or as a download", async () => {
    const script = readFileSync(join(root, "tests/scenarios/round_by_taps/run1.txt"), "utf8") +
      "# the host asks for the picture, then the result screen's Share\nhost SavePic\nwait 10\ntap 540 884\nwait 60\nquit\n";
    const page = await browser.open(pageUrl(`${server.base}/play/`, {seed: 1, data: "fresh", script}));
    const lines = await page.waitForLine();
    assert.ok(lines.includes("HOST showShare"), lines.slice(-30).join("\n"));
    assert.ok(lines.some((line) => /^LOG page: (shared|saved) .*tmpshare\.png/.test(line)), lines.slice(-30).join("\n"));
    await page.close();
  });

  it("lets the automatic player score what it scores on the desktop with the same seed", async () => {
    const script = "wait 40000\nquit\n";
    const page = await browser.open(pageUrl(`${server.base}/play/`, {seed: 7, autoplay: 1, data: "fresh", script}));
    const lines = await page.waitForLine(undefined, 180000);
    const shots = mkdtempSync(join(tmpdir(), "skylarken-shots-"));
    const desktop = desktopRun(script, ["--seed", "7", "--autoplay", "--shots", shots]);
    rmSync(shots, {recursive: true, force: true});
    const score = records(lines, "SCORE");
    assert.equal(score.length, 1, lines.slice(-20).join("\n"));
    assert.deepEqual(score, records(desktop, "SCORE"));
    assert.deepEqual(records(lines, "AUTOPLAY"), records(desktop, "AUTOPLAY"));
    await page.close();
  });

  it("is played by the browser's own touches: the menu's play opens the tutorial and a touch crosses", async () => {
    const page = await browser.open(pageUrl(`${server.base}/play/`, {seed: 3, data: "fresh"}));
    const ask = (command) => page.ask(command);
    const place = (x, y) => page.place(x, y);
    await page.waitForProgram();
    await sleep(2500); // the menu's opening
    writeFileSync(join(artifacts, "menu.png"), await page.screenshot());
    const [px, py] = await place(736, 1059);
    await page.tap(px, py);
    await sleep(2000);
    assert.equal(state(await ask("state")).bInHelp, true, "the play button's touch opened the tutorial");
    const [sx, sy] = await place(540, 140);
    // Bounded by time, not by taps: on a loaded machine the software-drawn page runs a few frames a
    // second, and the tutorial takes touches only once its hand has come in.
    let crossed = false;
    for (const deadline = Date.now() + 60000; Date.now() < deadline && !crossed;) {
      await page.tap(sx, sy);
      await sleep(250);
      crossed = state(await ask("state")).bCrossing;
    }
    assert.ok(crossed, "a touch made the hero cross");
    writeFileSync(join(artifacts, "tutorial.png"), await page.screenshot());
    await page.close();
  });

  it("keeps the coins in the browser's storage across a reload", async () => {
    const url = (flags) => pageUrl(`${server.base}/play/`, flags);
    let page = await browser.open(url({seed: 1, data: "fresh", script: "wait 10\nstore userdata_biaonum 4321\nquit\n"}));
    await page.waitForLine();
    await page.close();
    page = await browser.open(url({seed: 1, script: "wait 10\nsettings\nquit\n"}));
    const lines = await page.waitForLine();
    assert.equal(settings(lines).userdata_biaonum, "4321");
    await page.close();
  });

  it("plays a duel against the server", async () => {
    const script = readFileSync(join(root, "tests/scenarios/duel_server/run1.txt"), "utf8") + "\nquit\n";
    const page = await browser.open(pageUrl(`${server.base}/play/`, {seed: 2, "device-id": "web-duel", data: "fresh", script}));
    const lines = await page.waitForLine(undefined, 180000);
    const dumps = records(lines, "DUMP").join("\n");
    assert.match(dumps, /"class":"BeforePVPLayer"/, "the versus intro showed");
    assert.match(dumps, /"class":"ResultLayer"/, "the duel's result screen showed");
    assert.ok(server.log.join("").includes("/quillnest/"), "the page asked the server");
    await page.close();
  });

  it("says in the player's language that a download failed, and its button tries again", async () => {
    const broken = mkdtempSync(join(tmpdir(), "skylarken-page-"));
    cpSync(pageDir, broken, {recursive: true});
    rmSync(join(broken, "RES_DATA"));
    rmSync(join(broken, "RES_DATA.gz"), {force: true});
    const own = await startServer({program: serverProgram, webRoot: broken});
    const fresh = await Browser.launch();
    try {
      const page = await fresh.open(pageUrl(`${own.base}/play/`, {lang: "ja", script: "wait 5\nquit\n"}));
      let text = "";
      for (let i = 0; i < 100 && !text.includes("ダウンロード"); ++i) {
        await sleep(100);
        text = await page.evaluate("document.getElementById('loader-text').textContent");
      }
      assert.match(text, /ダウンロードに失敗しました/);
      assert.equal(await page.evaluate("document.getElementById('loader-retry').hidden"), false);
      cpSync(join(pageDir, "RES_DATA"), join(broken, "RES_DATA"));
      await page.evaluate("document.getElementById('loader-retry').click()");
      await page.waitForLine();
      await page.close();
    } finally {
      await fresh.close();
      await own.stop();
      rmSync(broken, {recursive: true, force: true});
    }
  });

  it("fetches a pack damaged in the browser's storage again and plays", async () => {
    const url = pageUrl(`${server.base}/play/`, {seed: 1, script: "wait 60\nstate\nquit\n"});
    let page = await browser.open(url);
    await page.waitForLine();
    // Flip bytes of the stored pack, and wait until the change is committed.
    await page.evaluate(`new Promise((done) => { const open = indexedDB.open("skylarken-files", 1);
      open.onsuccess = () => { const transaction = open.result.transaction("files", "readwrite");
        const store = transaction.objectStore("files");
        transaction.oncomplete = () => done();
        store.getAllKeys().onsuccess = (event) => { const key = event.target.result.find((k) => k.startsWith("RES_DATA@"));
          store.get(key).onsuccess = (got) => { const bytes = got.target.result; bytes[1000] ^= 0xff; bytes[5000000] ^= 0xff;
            store.put(bytes, key); }; }; }; })`);
    await page.close();
    page = await browser.open(url);
    let lines = await page.waitForLine();
    assert.ok(lines.includes("LOG page: RES_DATA in storage is damaged; fetching it again"), lines.slice(0, 5).join("\n"));
    assert.equal(state(lines).bInMain, true);
    await page.close();
    // What was fetched again is kept.
    page = await browser.open(url);
    lines = await page.waitForLine();
    assert.ok(!lines.some((line) => line.includes("is damaged")));
    await page.close();
  });
});
