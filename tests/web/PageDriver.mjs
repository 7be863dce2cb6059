// Drives the game's page in the machine's own headless Chromium over the DevTools protocol (Node's
// WebSocket; nothing is downloaded): opens an address, waits for the driver's last line, reads the
// driver's output and files out of the page's DOM, takes screenshots and sends touches as a finger would.
import {spawn} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync, existsSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {setTimeout as sleep} from "node:timers/promises";

// The browser: a setting, else chromium on PATH.
export function chromiumPath() {
  if (process.env.SKYLARKEN_CHROMIUM) return process.env.SKYLARKEN_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      if (existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error("no chromium on PATH (set SKYLARKEN_CHROMIUM)");
}

export class Browser {
  static async launch({width = 540, height = 960} = {}) {
    const profile = mkdtempSync(join(tmpdir(), "skylarken-chromium-"));
    const args = ["--headless", "--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
      "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--remote-debugging-port=0", `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      "about:blank"];
    // Chromium's sandbox cannot start as root; the project's users are not root.
    if (process.getuid?.() === 0) args.unshift("--no-sandbox");
    const child = spawn(chromiumPath(), args, {stdio: ["ignore", "ignore", "pipe"]});
    child.stderr.resume();
    const portFile = join(profile, "DevToolsActivePort");
    for (let i = 0; i < 200 && !existsSync(portFile); ++i) await sleep(50);
    if (!existsSync(portFile)) {
      child.kill();
      throw new Error("chromium did not open its DevTools port");
    }
    const [port, path] = readFileSync(portFile, "utf8").trim().split("\n");
    const browser = new Browser(child, profile, `ws://127.0.0.1:${port}${path}`);
    await browser.connect();
    return browser;
  }

  constructor(child, profile, address) {
    this.child = child;
    this.profile = profile;
    this.address = address;
    this.nextId = 1;
    this.pending = new Map();
    this.pages = new Set();
    this.listeners = [];
  }

  connect() {
    return new Promise((resolve, reject) => {
      this.socket = new WebSocket(this.address);
      this.socket.onopen = () => resolve();
      this.socket.onerror = (event) => reject(new Error("DevTools connection failed: " + event.message));
      this.socket.onmessage = (event) => {
        const message = JSON.parse(event.data);
        if (message.id && this.pending.has(message.id)) {
          const {resolve: done, reject: fail} = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) fail(new Error(message.error.message));
          else done(message.result);
        } else if (message.method) {
          for (const listener of this.listeners) listener(message);
        }
      };
    });
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    this.socket.send(JSON.stringify(message));
    return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject}));
  }

  // A new tab showing url; its console lines are kept.
  async open(url) {
    const {targetId} = await this.send("Target.createTarget", {url: "about:blank"});
    const {sessionId} = await this.send("Target.attachToTarget", {targetId, flatten: true});
    const page = new Page(this, sessionId, targetId);
    this.pages.add(page);
    await page.send("Runtime.enable");
    await page.send("Page.enable");
    await page.navigate(url);
    return page;
  }

  // Every tab still open: a failed test's tab must not go on playing (and writing the origin's storage)
  // beside the next test's.
  async closePages() {
    for (const page of [...this.pages]) await page.close().catch(() => {});
  }

  async close() {
    try {
      await this.send("Browser.close");
    } catch (error) {
      // already gone
    }
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) return resolve();
      this.child.once("exit", resolve);
      setTimeout(() => {
        this.child.kill("SIGKILL");
        resolve();
      }, 3000);
    });
    rmSync(this.profile, {recursive: true, force: true});
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === "Runtime.consoleAPICalled") {
        this.console.push(message.params.args.map((arg) => arg.value ?? arg.description).join(" "));
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async navigate(url) {
    const loaded = new Promise((resolve) => {
      const listener = (message) => {
        if (message.sessionId === this.sessionId && message.method === "Page.loadEventFired") {
          this.browser.listeners.splice(this.browser.listeners.indexOf(listener), 1);
          resolve();
        }
      };
      this.browser.listeners.push(listener);
    });
    await this.send("Page.navigate", {url});
    await loaded;
  }

  async evaluate(expression) {
    const {result, exceptionDetails} = await this.send("Runtime.evaluate", {expression, returnByValue: true,
      awaitPromise: true});
    if (exceptionDetails) throw new Error(exceptionDetails.text + " " + (exceptionDetails.exception?.description || ""));
    return result.value;
  }

  // The driver's output so far, one entry a line.
  async output() {
    const text = await this.evaluate("document.getElementById('driver-output').textContent");
    return text.split("\n").filter((line) => line.length > 0);
  }

  // Waits until a line of the output passes test (the driver's "DRIVER END" by default), within a bound.
  async waitForLine(test = (line) => line === "DRIVER END", timeoutMs = 120000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const lines = await this.output();
      if (lines.some(test)) return lines;
      if (Date.now() > deadline) throw new Error("timed out; the page said:\n" + lines.slice(-40).join("\n"));
      await sleep(100);
    }
  }

  // The PNG of a driver screenshot, by the file name the script gave.
  async driverFile(name) {
    const href = await this.evaluate(`(() => { const a = [...document.querySelectorAll('#driver-files a')]
      .find((link) => link.download === ${JSON.stringify(name)}); return a ? a.href : null; })()`);
    if (!href) throw new Error("the page offered no file " + name);
    return Buffer.from(href.slice(href.indexOf(",") + 1), "base64");
  }

  // The page as the browser shows it.
  async screenshot() {
    const {data} = await this.send("Page.captureScreenshot", {format: "png"});
    return Buffer.from(data, "base64");
  }

  // A finger's tap at CSS pixel (x, y) of the page.
  async tap(x, y) {
    const point = [{x, y, id: 0}];
    await this.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: point});
    await sleep(50);
    await this.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
  }

  // Waits until the program in the page has started and answers the driver's questions.
  async waitForProgram(timeoutMs = 30000) {
    const deadline = Date.now() + timeoutMs;
    while (!(await this.evaluate("!!(window.Module && Module._skylarken_driver_command)"))) {
      if (Date.now() > deadline) throw new Error("the program did not start; the page said:\n" + (await this.output()).slice(-20).join("\n"));
      await sleep(100);
    }
  }

  // The output lines of a driver question that runs no frame ("state", "settings", "dump").
  async ask(command) {
    const before = (await this.output()).length;
    await this.evaluate(`Module._skylarken_driver_command(Module.allocateUTF8(${JSON.stringify(command)}))`);
    return (await this.output()).slice(before);
  }

  // The design point (x, y) (origin lower left) in the page's CSS pixels: the game shows its portrait
  // design whole in the canvas, letterboxed.
  async place(x, y) {
    return this.evaluate(`(() => { const c = document.getElementById('canvas');
      const s = Math.min(c.clientWidth / 1080, c.clientHeight / 1920);
      return [(c.clientWidth - 1080 * s) / 2 + ${x} * s, (c.clientHeight - 1920 * s) / 2 + (1920 - ${y}) * s]; })()`);
  }

  // A finger's tap at the design point (x, y).
  async tapDesign(x, y) {
    const [px, py] = await this.place(x, y);
    await this.tap(px, py);
  }

  // A key pressed and let go on the element that has the focus, as a keyboard does it.
  async press(key, keyCode) {
    const event = {key, code: key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode};
    await this.send("Input.dispatchKeyEvent", {type: "rawKeyDown", ...event});
    await this.send("Input.dispatchKeyEvent", {type: "keyUp", ...event});
  }

  // The page's window minimized (hidden) or shown again.
  async setHidden(hidden) {
    const {windowId} = await this.browser.send("Browser.getWindowForTarget", {targetId: this.targetId});
    await this.browser.send("Browser.setWindowBounds", {windowId, bounds: {windowState: hidden ? "minimized" : "normal"}});
  }

  async close() {
    this.browser.pages.delete(this);
    await this.browser.send("Target.closeTarget", {targetId: this.targetId});
  }
}

// The page's address with the program's flags and a driver script.
export function pageUrl(base, {script, ...flags} = {}) {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(flags)) query.set(key, String(value));
  if (script !== undefined) query.set("script", script);
  return `${base}?${query}`;
}
