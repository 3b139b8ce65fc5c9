// Drives Debian's Chromium, headless, with the Quillory extension loaded, for the browser connection's
// end-to-end scenarios. Serves two small pages of its own, opens one through the DevTools protocol and
// then takes one command a line on standard input, printing one JSON line for each:
//   add            runs addToQuillory() in the extension's service worker (what the button and the
//                  shortcut call) and prints the host's answer
//   raw JSON       posts JSON on the extension's port as an "add" and prints the answer that comes for it
//   status         prints whether the host says a vault is connected
//   open WHERE     opens page.html or other.html (a query may follow), or an address, in the active tab
//   quit
// Usage: node chromium_drive.mjs EXTENSION_DIR USER_DATA_DIR
import http from "node:http";
import readline from "node:readline";
import puppeteer from "puppeteer-core";

const [extension, userData] = process.argv.slice(2);
const pages = {
  page: "<!doctype html><title>Quillory test page</title><p>A page to add.",
  other: "<!doctype html><title>The other page</title><p>Another page.",
};
const server = http.createServer((req, res) => {
  const name = req.url.split("?")[0].replace(/^\/|\.html$/g, "");
  res.writeHead(pages[name] ? 200 : 404, { "content-type": "text/html; charset=utf-8" });
  res.end(pages[name] ?? "not here");
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const base = `http://127.0.0.1:${server.address().port}/`;

const args = [
  `--load-extension=${extension}`,
  `--disable-extensions-except=${extension}`,
  "--disable-features=DisableLoadExtensionCommandLineSwitch",
  "--no-first-run",
  "--no-default-browser-check",
];
if (process.geteuid?.() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  userDataDir: userData,
  args,
  pipe: true,
});
const say = (o) => process.stdout.write(JSON.stringify(o) + "\n");

const workerTarget = await browser.waitForTarget(
  (t) => t.type() === "service_worker" && t.url().endsWith("/background.js"),
  { timeout: 30000 },
);
const worker = await workerTarget.worker();
const [tab] = await browser.pages();
const page = tab ?? (await browser.newPage());
await page.goto(base + "page.html");
await page.bringToFront();
say({ ready: true, base, extensionUrl: workerTarget.url() });

const rl = readline.createInterface({ input: process.stdin });
for await (const line of rl) {
  const [command, ...rest] = line.trim().split(" ");
  try {
    if (command === "add") {
      const started = Date.now();
      const result = await worker.evaluate(() => addToQuillory());
      say({ ...result, ms: Date.now() - started });
    } else if (command === "raw") {
      const message = JSON.parse(rest.join(" "));
      say(
        await worker.evaluate(
          (m) =>
            new Promise((resolve) => {
              // Refusals of messages that could not be read come with no id.
              waiting.set(m.id ?? "", resolve);
              if (m.id) waiting.set("", resolve);
              connect().postMessage(m);
            }),
          message,
        ),
      );
    } else if (command === "status") {
      say({ vault: await worker.evaluate(() => vaultConnected) });
    } else if (command === "open") {
      const url = rest[0].includes(":") ? rest[0] : base + rest[0];
      await page.goto(url);
      await page.bringToFront();
      say({ opened: url });
    } else if (command === "quit") {
      break;
    } else {
      say({ error: "unknown command " + command });
    }
  } catch (e) {
    say({ error: String(e) });
  }
}
await browser.close();
server.close();
