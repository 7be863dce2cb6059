// The web host in the machine's headless Chromium, played by the page's own touches, keys and text field
// against the game server the test starts: the name typed into the page's text field, the browser's back
// and Escape as the phone's back key, the hidden page as the background, the host's pages in the player's
// language, the ranking page in a new tab, the sound switch. Screenshots of the host pages are kept in
// build-web/web/test-artifacts/.
//   node --experimental-websocket --test tests/web/
import {after, afterEach, before, describe, it} from "node:test";
import assert from "node:assert/strict";
import {mkdirSync, writeFileSync} from "node:fs";
import {join, resolve} from "node:path";
import {setTimeout as sleep} from "node:timers/promises";
import {Browser, pageUrl} from "./PageDriver.mjs";
import {startServer} from "./GameServer.mjs";

const root = resolve(import.meta.dirname, "../..");
const build = resolve(root, process.env.SKYLARKEN_BUILD || "build");
const webBuild = resolve(root, process.env.SKYLARKEN_WEB_BUILD || "build-web");
const pageDir = join(webBuild, "web/page");
const artifacts = join(webBuild, "web/test-artifacts");
const serverProgram = join(build, "server/skylarken-server");
mkdirSync(artifacts, {recursive: true});

const record = (lines, kind) => lines.find((line) => line.startsWith(kind + " "))?.slice(kind.length + 1);
const state = async (page) => JSON.parse(record(await page.ask("state"), "STATE"));
const settings = async (page) => JSON.parse(record(await page.ask("settings"), "SETTINGS"));
const dump = async (page) => record(await page.ask("dump"), "DUMP");

// Waits until check() answers true (a check that throws has not yet), within a bound of real time.
async function until(check, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let error;
    try {
      if (await check()) return;
    } catch (thrown) {
      error = thrown;
    }
    if (Date.now() > deadline) throw new Error("timed out waiting for " + what + (error ? ": " + error.message : ""));
    await sleep(100);
  }
}

// The main menu's buttons and the result screen's, in design points.
const at = {
  profile: [116, 474], change: [540, 523], about: [116, 674], more: [964, 1760], race: [960, 706],
  messages: [960, 506], sound: [116, 106], play: [736, 1071], rate: [654, 447], rank: [424, 447],
};

// What the page's music voice does: whether the browser lets the page sound, whether a song plays, and
// whether it is paused.
const music = (page) => page.evaluate(`(() => { const audio = Module.webAudio;
  return {running: audio.context.state === "running", playing: !!(audio.song && audio.song.source),
    paused: !!(audio.song && audio.song.paused)}; })()`);

describe("the web host", () => {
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

  // The page played by hand at its main menu as a new device, on a fresh store, or on one a short script
  // prepared with the keys given.
  let devices = 0;
  async function openMenu({lang = "en", store = []} = {}) {
    const base = `${server.base}/play/`;
    const device = `web-host-${++devices}`;
    if (store.length > 0) {
      // A second of real time lets the device's registration with the server come back and be kept.
      const prepare = ["wait 10", ...store.map((entry) => "store " + entry), "realtime on", "wait 60", "quit", ""].join("\n");
      const setUp = await browser.open(pageUrl(base, {seed: 1, lang, "device-id": device, data: "fresh", script: prepare}));
      await setUp.waitForLine();
      await setUp.close();
    }
    const page = await browser.open(pageUrl(base, {seed: 1, lang, "device-id": device, ...(store.length > 0 ? {} : {data: "fresh"})}));
    await page.waitForProgram();
    await until(async () => (await state(page)).bInMain, "the main menu");
    await sleep(2500); // the menu's opening
    return page;
  }

  // The result screen of a round left to fall (the tutorial seen).
  async function openResult(lang) {
    const page = await openMenu({lang, store: ["tag_need_help 0"]});
    await page.tapDesign(...at.play);
    await until(async () => /"class":"ResultLayer"/.test(await dump(page)), "the result screen", 30000);
    await sleep(1500); // its entrance
    return page;
  }

  // What a keyboard does in the page's text field, and the name that comes of it: a composing keyboard
  // (kana to kanji) shows its letters in the field before it commits them, and its Enter is its own.
  const typings = [
    {keyboard: "a keyboard", lang: "en", keys: [["insert", "Ada 小鸟"]], name: "Ada 小鸟"},
    {keyboard: "a composing keyboard", lang: "ja",
      keys: [["compose", "に"], ["compose", "にほ"], ["enter"], ["compose", "にほん"], ["insert", "日本"]], name: "日本"},
  ];
  for (const {keyboard, lang, keys, name} of typings) {
    it(`takes the name typed by ${keyboard} into the page's text field, and Enter ends the editing`, async () => {
      const page = await openMenu({lang});
      await page.tapDesign(...at.profile);
      await until(async () => (await state(page)).bInInfo, "the profile");
      await sleep(700);
      await page.tapDesign(...at.change);
      const focused = () => page.evaluate("document.activeElement.id === 'text-input'");
      await until(focused, "the focused text field");
      for (const [key, text] of keys) {
        if (key === "insert") await page.send("Input.insertText", {text});
        else if (key === "compose") await page.send("Input.imeSetComposition", {text, selectionStart: text.length, selectionEnd: text.length});
        else await page.press("Enter", 13);
        await sleep(100);
      }
      assert.ok(await focused(), "the keyboard is still open");
      await page.press("Enter", 13);
      await until(async () => !(await focused()), "the keyboard closed");
      assert.ok((await dump(page)).includes(`"text":"${name}"`), "the edit box shows the typed name");
      await page.tapDesign(...at.change); // the confirm button, where the change button was
      await until(async () => (await settings(page)).key_name === name, "the stored name");
      assert.ok(server.log.join("").includes("/service/filtername.php"), "the name went through the server's filter");
    });
  }

  // The phone's back key from the page: the browser's back (history.back()) or Escape.
  const backs = {
    "the browser's back": (page) => page.evaluate("history.back()"),
    Escape: (page) => page.press("Escape", 27),
  };
  const backCases = [
    {from: "the about box", open: at.about, back: "Escape", shown: (s) => s.bInAbout, gone: (s) => !s.bInAbout},
    {from: "the about box", open: at.about, back: "the browser's back", shown: (s) => s.bInAbout, gone: (s) => !s.bInAbout},
    {from: "the host's about page", open: at.more, back: "the browser's back",
      shown: (s, d) => /"class":"InfoPage"/.test(d), gone: (s, d) => !/"class":"InfoPage"/.test(d)},
    {from: "the message page", open: at.messages, back: "Escape",
      shown: (s, d) => /"class":"MessagePage"/.test(d), gone: (s, d) => !/"class":"MessagePage"/.test(d)},
  ];
  for (const {from, open, back, shown, gone} of backCases) {
    it(`closes ${from} by ${back}, staying on the page`, async () => {
      const page = await openMenu();
      const address = await page.evaluate("location.href");
      await page.tapDesign(...open);
      await until(async () => shown(await state(page), await dump(page)), from);
      await sleep(700);
      await backs[back](page);
      await until(async () => gone(await state(page), await dump(page)), from + " closed");
      assert.equal((await state(page)).bInMain, true);
      assert.equal(await page.evaluate("location.href"), address);
    });
  }

  it("quits to a new start at the main menu by the browser's back over the bare menu, staying on the page", async () => {
    const page = await openMenu();
    const address = await page.evaluate("location.href");
    for (let i = 0; i < 2; ++i) {
      await page.evaluate("history.back()");
      await page.waitForLine((line) => line === "HOST toQuitGame");
      await until(async () => (await page.output()).filter((line) => line === "HOST toQuitGame").length === i + 1 &&
        (await state(page)).bInMain, "a new start");
      assert.equal(await page.evaluate("location.href"), address);
      await sleep(2500);
    }
  });

  it("goes to the background while the page is hidden and comes back when it shows", async () => {
    const page = await openMenu();
    await page.tapDesign(540, 1500); // a touch that presses nothing lets the page sound
    await until(async () => (await music(page)).playing, "the menu's music");
    await page.setHidden(true);
    await until(() => page.evaluate("document.visibilityState === 'hidden'"), "the hidden page");
    await until(async () => (await page.output()).includes("LOG ANALYTICS background"), "the background");
    assert.equal((await music(page)).paused, true, "the music paused");
    await page.setHidden(false);
    await until(async () => (await page.output()).includes("LOG ANALYTICS foreground"), "the foreground");
    await until(async () => (await music(page)).playing, "the music again");
  });

  it("switches the music off and on by the menu's sound switch", async () => {
    const page = await openMenu();
    assert.equal((await music(page)).running, false, "no sound before the first touch");
    for (const on of [false, true]) {
      await page.tapDesign(...at.sound);
      await until(async () => (await settings(page)).key_music === (on ? "1" : "0"), "the stored switch");
      await until(async () => (await music(page)).playing === on, on ? "the music on" : "the music off");
      assert.equal((await music(page)).running, true);
    }
  });

  // The host's pages over the game, in the player's language.
  const pageCases = [
    {what: "the world-race page", lang: "ja", press: at.race, host: "HOST doOpenMessageVS", page: "RacePage", texts: ["ワールドレース", "所持コイン：0"]},
    {what: "the world-race page", lang: "zh", press: at.race, host: "HOST doOpenMessageVS", page: "RacePage", texts: ["世界竞速", "你的金币：0"]},
    {what: "the message page", lang: "ja", press: at.messages, host: "HOST doOpenMessage", page: "MessagePage",
      texts: ["メッセージ", "まだ誰もあなたの記録に挑戦していません。"]},
    {what: "the message page", lang: "zh", press: at.messages, host: "HOST doOpenMessage", page: "MessagePage", texts: ["消息", "还没有人挑战过你的记录。"]},
    // The device's token from the server, kept in the browser's storage: without it a known device is refused.
    {what: "the message page after a reload", lang: "zh", store: ["tag_need_help 0"], press: at.messages,
      host: "HOST doOpenMessage", page: "MessagePage", texts: ["消息", "还没有人挑战过你的记录。"]},
    {what: "the extra button's page", lang: "en", press: at.more, host: "HOST doReactive 2300", page: "InfoPage", texts: ["About Sky Larken"]},
    {what: "the rating page", lang: "ja", result: true, press: at.rate, host: "HOST doReactive 1300", page: "InfoPage", texts: ["Sky Larkenを評価"]},
  ];
  for (const {what, lang, store, result, press, host, page: shown, texts} of pageCases) {
    it(`opens ${what} on the page in ${lang}`, async () => {
      const page = result ? await openResult(lang) : await openMenu({lang, store});
      await page.tapDesign(...press);
      await until(async () => (await dump(page)).includes(`"class":"${shown}"`), what);
      assert.ok((await page.output()).some((line) => line.startsWith(host)), host);
      // A page that asks the server shows its answer when it comes.
      await until(async () => {
        const scene = await dump(page);
        return texts.every((text) => scene.includes(`"text":"${text}"`));
      }, texts.join(", "));
      await sleep(700); // its entrance, for the picture
      writeFileSync(join(artifacts, `host-${shown}-${lang}.png`), await page.screenshot());
    });
  }

  it("opens the server's ranking page in the player's language in a new tab", async () => {
    const page = await openResult("ja");
    const opened = [];
    const listener = (message) => {
      if (message.method === "Target.targetCreated" || message.method === "Target.targetInfoChanged")
        opened.push(message.params.targetInfo.url);
    };
    browser.listeners.push(listener);
    await browser.send("Target.setDiscoverTargets", {discover: true});
    try {
      await page.tapDesign(...at.rank);
      await until(() => opened.some((url) => url.startsWith(`${server.base}/rank?lang=ja`)), "the ranking tab");
      assert.equal(await page.evaluate("location.pathname"), "/play/");
    } finally {
      await browser.send("Target.setDiscoverTargets", {discover: false});
      browser.listeners.splice(browser.listeners.indexOf(listener), 1);
    }
  });
});
