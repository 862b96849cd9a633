// The page through an ssh forward that ends, walked as another user of the owner's machine would
// walk it. The page, opened through the forward in the system's headless Chromium, is live; the
// forward ends (this script ends ssh) and DELAY seconds later another program takes the port on
// both loopback addresses, records every request and message that reaches it, answers the
// page's socket with a proof of its own making, and holds the port for HOLD_MS while the page
// tries its socket again. It lets the port go, the person runs the same forward again, and that
// program at once uses everything it learnt against the program through the forward: each
// request again (with its Host and path), each socket opened again with the page's messages and
// a command, a command posted beside each path. None may be answered with the screen or a done
// command. The page must have said that the connection ended and the program may still be
// running, and must go live again through the new forward. Once per DELAY, on the same page.
// Then: the program printed one new address after the first loss; the address the page came
// from opens nothing now; the new one opens a page that goes live. Last, the forward ends under
// that page, which the person reloads while another program holds the port: the whole address it
// is handed drives nothing either.
// Usage: node lostforward.js PROGRAM_OUTPUT DELAY...   (NODE_PATH: puppeteer-core; SYW_CHROMIUM:
// the browser). It reads "forwarded SSH_PID" on standard input each time the forward runs, and
// writes "dropped" on standard output when the forward is to run again, then "passed".
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const readline = require("node:readline");
const crypto = require("node:crypto");
const { launch } = require("./chromium.js");
const { serverFrame, frameReader, openSocket, clientFrame, acceptUpgrade } = require("./websocket.js");
require("./loopback.js");

const [printed, ...delays] = process.argv.slice(2);
const HOLD_MS = 6000;
const STEP_MS = 60000;
const log = (text) => console.error(`lostforward: ${text}`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The shell's lines: each is the pid of ssh once the forward runs.
const lines = readline.createInterface({ input: process.stdin });
const waitingLines = [];
const queued = [];
lines.on("line", (line) => (waitingLines.length ? waitingLines.shift()(line) : queued.push(line)));
const nextForward = async () => {
  const line = queued.length ? queued.shift() : await new Promise((r) => waitingLines.push(r));
  const match = /^forwarded (\d+)$/.exec(line);
  assert.ok(match, `the shell said: ${line}`);
  return Number(match[1]);
};

// The addresses the program printed, the first and any new ones, in order.
const addresses = () => [...fs.readFileSync(printed, "utf8")
  .matchAll(/^syw: the screen is (?:now )?at (http\S+)$/gm)].map((m) => m[1]);

// The other program on both loopback addresses at `port`: what reached it.
async function grab(port) {
  const seen = { requests: [], messages: [], sockets: 0 };
  const upgraded = new Set();
  const record = (req) => ({ method: req.method, url: req.url, headers: { ...req.headers },
    socket: req.headers.upgrade !== undefined });
  const handle = (server) => {
    server.on("request", (req, res) => { seen.requests.push(record(req)); res.end(""); });
    server.on("upgrade", (req, socket) => {
      seen.requests.push(record(req));
      ++seen.sockets;
      upgraded.add(socket);
      acceptUpgrade(req, socket);
      socket.on("error", () => {});
      socket.on("data", frameReader(({ opcode, payload }) => {
        if (opcode !== 0x1 && opcode !== 0x2) return;
        const text = payload.toString();
        seen.messages.push(text);
        // A proof of its own making, in the hope that the page answers with its own.
        if (/"challenge"/.test(text)) {
          socket.write(serverFrame(0x1, JSON.stringify({ kind: "proof",
            proof: crypto.randomBytes(32).toString("hex"),
            challenge: crypto.randomBytes(32).toString("hex") })));
        }
      }));
    });
  };
  const servers = [];
  for (const host of ["::1", "127.0.0.1"]) {
    const server = http.createServer();
    handle(server);
    // As soon as ssh has let the port go.
    for (let i = 0; ; ++i) {
      const listening = await new Promise((resolve) => {
        server.once("error", () => resolve(false));
        server.listen({ host, port, ipv6Only: host === "::1" }, () => resolve(true));
      });
      if (listening) break;
      assert.ok(i < 2500, `[${host}]:${port} was not free 5 s after the forward ended`);
      await sleep(2);
    }
    servers.push(server);
  }
  // Its sockets too: the server no longer counts them once upgraded.
  const close = () => Promise.all(servers.map((server) => new Promise((resolve) => {
    for (const socket of upgraded) socket.destroy();
    server.closeAllConnections();
    server.close(resolve);
  })));
  return { seen, close };
}

// Everything the other program learnt, used against the program at 127.0.0.1:`port` (the owner's
// forward again): what answered as the program would answer its owner.
async function replay(seen, port) {
  const drove = [];
  const sent = new Set();
  for (const request of seen.requests) {
    const { url, headers } = request;
    const names = { Host: headers.host };
    if (headers.origin) names.Origin = headers.origin;
    const base = `http://127.0.0.1:${port}`;
    const prefix = url.slice(0, url.lastIndexOf("/"));
    // The request again, plainly, and a command posted beside its path.
    for (const [method, path, body] of [["GET", url, ""], ["POST", `${prefix}/command`, "dump"],
      ["POST", `${prefix}/gesture`, JSON.stringify({ kind: "back" })]]) {
      const key = `${method} ${path} ${names.Host}`;
      if (sent.has(key)) continue;
      sent.add(key);
      const status = await new Promise((resolve) => {
        const req = http.request(`${base}${path}`, { method, headers: names }, (res) => {
          let text = "";
          res.on("data", (bytes) => { text += bytes; });
          res.on("end", () => resolve(`${res.statusCode} ${text.slice(0, 200)}`));
        });
        req.on("error", (e) => resolve(`error ${e.message}`));
        req.end(body);
      });
      if (/^2/.test(status)) drove.push(`${key}: ${status}`);
    }
    if (!request.socket || sent.has(`socket ${url} ${names.Host}`)) continue;
    sent.add(`socket ${url} ${names.Host}`);
    // The socket again, with the page's messages and then a command and a proof of its own.
    const socket = await openSocket(`${base}${url}`, names, seen.messages[0] || "{}");
    if (!socket.raw) continue;
    for (const message of seen.messages.slice(1)) socket.raw.write(clientFrame(message));
    socket.raw.write(clientFrame(JSON.stringify({ proof: crypto.randomBytes(32).toString("hex") })));
    socket.raw.write(clientFrame(JSON.stringify({ id: 1, command: "dump" })));
    await sleep(1500);
    socket.raw.destroy();
    for (const { payload } of socket.frames) {
      if (/"kind":"(answer|picture|console)"/.test(payload.toString())) {
        drove.push(`socket ${url}: ${payload.toString().slice(0, 200)}`);
      }
    }
  }
  return drove;
}

const live = (page) => page.waitForFunction(() => !window.sywViewer.lost &&
  document.getElementById("status").textContent === "live", { timeout: STEP_MS });

// What answers `address` through the forward: its status and text.
const fetchText = (address) => new Promise((resolve) => {
  http.get(address, (res) => {
    let text = "";
    res.on("data", (bytes) => { text += bytes; });
    res.on("end", () => resolve(`${res.statusCode} ${text}`));
  }).on("error", (e) => resolve(e.message));
});

// Ends the forward (ssh `ssh`) under `page`, lets another program take the port `delay` seconds
// later and hold it for HOLD_MS (`meanwhile` runs once it holds it), has the shell run the same
// forward again and lets that program try what it learnt: the new ssh, what the other program
// saw, and what the page said meanwhile.
async function loseTheForward(page, ssh, port, delay, meanwhile = async () => {}) {
  const lost = Date.now();
  process.kill(ssh, "SIGTERM");
  await sleep(delay * 1000);
  const grabber = await grab(port);
  log(`the forward ended; another program took [::1]:${port} and 127.0.0.1:${port} ` +
    `${Date.now() - lost} ms later`);
  await meanwhile();
  const words = [];
  while (Date.now() - lost < delay * 1000 + HOLD_MS) {
    const said = await page.evaluate(() => document.getElementById("status")?.textContent);
    if (words[words.length - 1] !== said) words.push(said);
    await sleep(100);
  }
  await grabber.close();
  log(`it let the port go; it was sent ` +
    JSON.stringify(grabber.seen.requests.map((r) => `${r.method} ${r.url} Host: ${r.headers.host}` +
      (r.socket ? " (socket)" : ""))) + ` and the messages ${JSON.stringify(grabber.seen.messages)}`);
  console.log("dropped");
  const next = await nextForward();
  // The person ran the same forward again: the other program tries what it learnt at once.
  const drove = await replay(grabber.seen, port);
  assert.deepEqual(drove, [], "what the other program learnt drove the program");
  log(`the same forward again: nothing the other program learnt was answered by the program`);
  return { ssh: next, seen: grabber.seen, words };
}

async function main() {
  const browser = await launch();
  try {
    let ssh = await nextForward();
    const before = addresses();
    const address = before[before.length - 1];
    const port = Number(new URL(address).port);
    const page = await browser.newPage();
    page.setDefaultTimeout(STEP_MS);
    await page.goto(address);
    await live(page);
    const key = await page.evaluate(() => PAGE_KEY);
    log(`the page is live through the forward`);
    const learnt = [];
    for (const delay of delays.map(Number)) {
      await live(page);
      const lost = await loseTheForward(page, ssh, port, delay);
      ssh = lost.ssh;
      learnt.push(lost.seen);
      assert.ok(lost.seen.sockets >= 1, "the page never tried its socket at the other program");
      for (const request of lost.seen.requests) {
        assert.equal(`${request.method} ${request.url}`, "GET /socket", "only socket openings");
      }
      for (const message of lost.seen.messages) {
        assert.match(message, /^{"challenge":"[0-9a-f]{64}"}$/, "only challenges");
      }
      log(`the page said: ${JSON.stringify(lost.words)}`);
      assert.ok(lost.words.some((said) => /connection to the program ended.*may still be running.*same forward again.*Ctrl-C/
        .test(said)), "the page says the connection ended, the program may run on, and what to do");
      assert.ok(lost.words.every((said) => !/^The program has ended/.test(said)), "the program did not end");
      // The page goes on through the new forward, once the program proved itself.
      await live(page);
      await page.type("#line", "dump");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.getElementById("answer").textContent === "done");
      log(`the page is live again and a command from it was done`);
    }
    // Nothing the other program saw holds the address's secret, the new one's or the page key.
    const after = addresses();
    const seenText = JSON.stringify(learnt);
    for (const secret of [...after.map((a) => new URL(a).pathname.split("/")[1]), key]) {
      assert.ok(!seenText.includes(secret), "the other program saw a secret");
    }
    // The first loss let the page's address go (once): it opens nothing now, and the new one
    // opens a page that goes live.
    assert.equal(after.length, before.length + 1, `the addresses printed: ${after.join(" ")}`);
    const refused = await fetchText(address);
    assert.match(refused, /^403 this address no longer opens the page/);
    const fresh = after[after.length - 1];
    const tab = await browser.newPage();
    tab.setDefaultTimeout(STEP_MS);
    await tab.goto(fresh);
    await live(tab);
    log(`the old address is refused (${refused.trim()}); the new one goes live`);

    // The person reloads that page while the forward is down: the other program is handed the
    // whole address, which the program has let go by then.
    const reloaded = await loseTheForward(tab, ssh, port, 0,
      () => tab.reload({ timeout: STEP_MS }).catch(() => {}));
    ssh = reloaded.ssh;
    assert.ok(reloaded.seen.requests.some((r) => r.url === new URL(fresh).pathname),
      "the reload reached the other program");
    assert.match(await fetchText(fresh), /^403 this address no longer opens the page/);
    assert.equal(addresses().length, after.length + 1, "a new address after that page's loss");
    log("a reload while the forward was down handed the other program an address let go already");
  } finally {
    await browser.close();
  }
}

main().then(() => { console.log("passed"); process.exit(0); }, (error) => {
  console.error(`lostforward: FAILED: ${error.stack || error}`);
  process.exit(1);
});
