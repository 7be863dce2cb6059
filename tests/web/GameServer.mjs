// The game server a page test starts for itself on a free loopback port, serving the built page at /play/.
import {spawn} from "node:child_process";
import {mkdtempSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

export async function startServer({program, webRoot, dataDir} = {}) {
  const data = dataDir || mkdtempSync(join(tmpdir(), "skylarken-web-server-"));
  const child = spawn(program, ["--listen", "127.0.0.1:0", "--data-dir", data, "--web-root", webRoot],
    {stdio: ["ignore", "pipe", "pipe"]});
  const log = [];
  child.stderr.on("data", (chunk) => log.push(chunk.toString()));
  const address = await new Promise((resolve, reject) => {
    let seen = "";
    const timer = setTimeout(() => reject(new Error("the game server did not start: " + log.join(""))), 10000);
    child.stdout.on("data", (chunk) => {
      seen += chunk.toString();
      const match = seen.match(/^LISTENING (\S+)$/m);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.once("exit", (code) => reject(new Error(`the game server exited (${code}): ${log.join("")}`)));
  });
  return {
    base: `http://${address}`,
    log,
    async stop() {
      if (child.exitCode === null) {
        child.kill("SIGTERM");
        await new Promise((resolve) => child.once("exit", resolve));
      }
      if (!dataDir) rmSync(data, {recursive: true, force: true});
    },
  };
}
