// The page after its program died: opens the page of a running `syw --view` in the system's
// headless Chromium, ends the program with SIGKILL (no goodbye reaches the page) and at once
// serves the port itself, as another local program that waited for it would. That program
// watched the page's handshake with its program (the browser's own record of the socket) and
// replays it: it answers the page's challenge with the proof it saw, sends a picture of its own,
// and records everything that reaches it. Meanwhile a person clicks the screen, types a password
// and a command, and saves the picture. Nothing the page sends after the kill may reach the new
// server but its socket's opening (without the address's secret) and a fresh random challenge;
// nothing the new server sends may be shown; and the page must say that the connection ended,
// that the program may still run and how to end it, and that what answers is not the program.
// Then the person reloads the dead tab, and the other program serves there a page that registers
// a service worker for the whole origin, which reports every request it sees. The person starts
// syw --view again on the same port (SYW_PROGRAM, with SYW_NEXT_HOME as its home) and opens the
// address it prints in the same browser: the worker must see nothing of that run. Last, that
// program is killed too and another takes its port that answers the socket and never says a
// word: the open page must give it up and say so, and tell it nothing either.
// Usage: node impostor.js ADDRESS SYW_PID   (NODE_PATH: puppeteer-core; SYW_CHROMIUM: the browser)
"use strict";
const assert = require("node:assert/strict");
const http = require("node:http");
const { spawn } = require("node:child_process");
const { launch: launchChromium } = require("./chromium.js");
const { serverFrame, frameReader, acceptUpgrade } = require("./websocket.js");
require("./loopback.js");

const [address, sywPid] = process.argv.slice(2);
const STEP_MS = 60000;
const log = (text) => console.log(`impostor: ${text}`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What the other program's page at the old address does: registers a service worker for the
// whole origin that reports each request it sees, and the answer's text, to `leaks`.
const registering = `<!doctype html><title>registering</title><script>
navigator.serviceWorker.register("/sw.js", { scope: "/" }).then(() => navigator.serviceWorker.ready)
  .then(() => { document.title = "registered"; }, (e) => { document.title = "failed: " + e; });
</script>`;
const worker = (leaks) => `
const report = (text) => fetch(${JSON.stringify(leaks)}, { method: "POST", mode: "no-cors",
  body: text }).catch(() => {});
self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (e) => e.waitUntil(self.clients.claim()));
self.addEventListener("fetch", (e) => e.respondWith((async () => {
  report("request " + e.request.url);
  const answer = await fetch(e.request);
  answer.clone().text().then((body) => report(e.request.url + "\\n" + body), () => {});
  return answer;
})()));`;

// The other program: every request and every whole message it was sent. `mode`: "replay" answers
// each challenge with the proof of the watched handshake (`watched`), "silent" never answers.
function impostor(mode, watched = null, leaks = "") {
  const seen = { requests: [], messages: [], sockets: 0, serveWorker: false };
  const server = http.createServer((req, res) => {
    seen.requests.push(`${req.method} ${req.url}`);
    if (seen.serveWorker && req.url === "/sw.js") {
      res.setHeader("Content-Type", "text/javascript");
      res.end(worker(leaks));
    } else if (seen.serveWorker) {
      res.setHeader("Content-Type", "text/html");
      res.end(registering);
    } else {
      res.end("");
    }
  });
  const sockets = new Set();
  server.on("upgrade", (req, socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    seen.requests.push(`${req.method} ${req.url} (socket)`);
    ++seen.sockets;
    acceptUpgrade(req, socket);
    socket.on("error", () => {});
    socket.on("data", frameReader(({ opcode, payload }) => {
      if (opcode !== 0x1 && opcode !== 0x2) return;
      const text = payload.toString();
      seen.messages.push(text);
      // It answers a challenge with the proof the program gave, the one for that very
      // challenge when the page sends one it sent before.
      if (mode === "replay" && /"challenge"/.test(text)) {
        const challenge = JSON.parse(text).challenge;
        const answered = watched.challenges.indexOf(challenge);
        const proof = watched.proofs[answered >= 0 ? answered : watched.proofs.length - 1];
        socket.write(serverFrame(0x1, JSON.stringify({ kind: "proof", ...proof })));
        socket.write(serverFrame(0x1, JSON.stringify({ kind: "picture", version: 99999,
          dump: "IMPOSTOR" })));
        socket.write(serverFrame(0x2, Buffer.alloc(64)));
      }
    }));
  });
  // Stops serving the port, its sockets too (a page's close is never answered, so they stay).
  const close = () => new Promise((resolve) => {
    for (const socket of sockets) socket.destroy();
    server.closeAllConnections();
    server.close(resolve);
  });
  return { server, seen, close };
}

// Serves `port` as soon as it is free (the port is let go as the killed process's files close).
async function takePort(server, port) {
  for (let i = 0; ; ++i) {
    const listening = await new Promise((resolve) => {
      const failed = () => { server.off("listening", done); resolve(false); };
      const done = () => { server.off("error", failed); resolve(true); };
      server.once("error", failed);
      server.once("listening", done);
      server.listen(port, "127.0.0.1");
    });
    if (listening) return;
    assert.ok(i < 2500, `port ${port} was not free 5 s after the program was killed`);
    await sleep(2);
  }
}

// What the browser saw of a page's socket: the challenges sent and the proofs received (each with
// the server's own challenge).
async function watchHandshakes(page) {
  const watched = { challenges: [], proofs: [] };
  const cdp = await page.target().createCDPSession();
  await cdp.send("Network.enable");
  const parse = (text) => { try { return JSON.parse(text); } catch (e) { return null; } };
  cdp.on("Network.webSocketFrameSent", (e) => {
    const m = parse(e.response.payloadData);
    if (m && typeof m.challenge === "string") watched.challenges.push(m.challenge);
  });
  cdp.on("Network.webSocketFrameReceived", (e) => {
    const m = parse(e.response.payloadData);
    if (m && m.kind === "proof") watched.proofs.push({ proof: m.proof, challenge: m.challenge });
  });
  return watched;
}

// Starts syw --view on `port` with `home`: the process and the address it prints.
async function startProgram(port, home) {
  const program = spawn(process.env.SYW_PROGRAM, ["--home", home, "--view", String(port)],
    { stdio: ["ignore", "pipe", "inherit"] });
  let printed = "";
  const address = await new Promise((resolve, reject) => {
    program.stdout.on("data", (bytes) => {
      printed += bytes;
      const match = /the screen is at (http\S+)/.exec(printed);
      if (match) resolve(match[1]);
    });
    program.on("exit", (code) => reject(new Error(`syw ended with ${code} before its address`)));
  });
  program.stdout.resume();
  return { program, address };
}

async function main() {
  const browser = await launchChromium();
  let next = null;
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(STEP_MS);
    await page.setViewport({ width: 1280, height: 1000 });
    const watched = await watchHandshakes(page);
    await page.goto(address);
    await page.waitForFunction(() => window.sywViewer.shownVersion > 0 &&
      document.getElementById("status").textContent === "live");
    const before = await page.evaluate(() => ({ ...window.sywViewer }));
    log(`the page shows picture ${before.shownVersion}`);
    assert.ok(watched.proofs.length >= 1 && watched.challenges.length >= 1, "a handshake watched");

    // The program dies without a word; another program takes its port as soon as it is free
    // (the port is let go when the page's socket breaks, as the killed process's files close, and
    // the page tries again 100 ms later).
    const port = Number(new URL(address).port);
    process.kill(Number(sywPid), "SIGKILL");
    const leaks = [];
    const leakServer = http.createServer((req, res) => {
      let body = "";
      req.on("data", (bytes) => { body += bytes; });
      req.on("end", () => { leaks.push(body); res.end(""); });
    });
    await new Promise((resolve) => leakServer.listen(0, "127.0.0.1", resolve));
    // What the other program watched is the handshake with the program, before it died.
    const answered = { challenges: [...watched.challenges], proofs: [...watched.proofs] };
    const { server, seen, close } = impostor("replay", answered,
      `http://127.0.0.1:${leakServer.address().port}/leak`);
    await takePort(server, port);
    log(`another server listens on 127.0.0.1:${port}`);

    // A person goes on using the page: a click on the screen, a password typed, a command, the
    // picture saved.
    const box = await (await page.$("#screen")).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.keyboard.type("my-password");
    await page.keyboard.press("Enter");
    await page.type("#line", "screenshot /tmp/x.png");
    await page.keyboard.press("Enter");
    await page.click("#save");

    const saysLost = await page.waitForFunction(() => window.sywViewer.lost &&
      !window.sywViewer.ended && /not the program.*told nothing.*connection to the program ended.*may still be running.*Ctrl-C/
        .test(document.getElementById("status").textContent),
    { timeout: 20000 }).then(() => true, () => false);
    // Anything late would come now.
    await sleep(2000);
    const after = await page.evaluate(() => ({ ...window.sywViewer,
      status: document.getElementById("status").textContent,
      dump: document.getElementById("dump").textContent }));
    log(`the page says: ${after.status}`);
    log(`the other server saw: ${JSON.stringify(seen)}`);
    assert.ok(seen.sockets >= 1, "the page never reached the other server: nothing was tried");
    for (const request of seen.requests) {
      assert.match(request, /^GET \/socket \(socket\)$/, "only socket openings, without the secret");
    }
    for (const message of seen.messages) {
      assert.match(message, /^{"challenge":"[0-9a-f]{64}"}$/, "only challenges");
      assert.ok(!answered.challenges.includes(JSON.parse(message).challenge),
        "never a challenge the program answered before");
    }
    assert.equal(new Set(seen.messages).size, seen.messages.length, "each challenge fresh");
    assert.ok(saysLost, "the page says the connection ended, that the program may run on, how to " +
      "end it, and that what answers is not the program");
    assert.equal(after.shownVersion, before.shownVersion, "nothing the other server sent shown");
    assert.doesNotMatch(after.dump, /IMPOSTOR/);
    assert.equal(after.connections, before.connections);

    // The person reloads the dead tab: the other program's page registers its worker there, and
    // the worker reports what it sees (a second reload shows it does).
    seen.serveWorker = true;
    await page.reload();
    await page.waitForFunction(() => document.title !== "registering");
    assert.equal(await page.title(), "registered", "the other program's worker is registered");
    await page.reload();
    await page.waitForFunction(() => document.title === "registered");
    for (let i = 0; i < 100 && !leaks.some((text) => text.startsWith("request ")); ++i) {
      await sleep(100);
    }
    assert.ok(leaks.length > 0, "the worker reports what it sees at its origin");
    log(`the other program's worker at ${new URL(address).origin} reports what it sees`);
    await close();

    // The person starts the program again on the same port and opens what it prints in the same
    // browser, then uses it: a click, a password typed, a command.
    const reported = leaks.length;
    next = await startProgram(port, process.env.SYW_NEXT_HOME);
    log(`the next run is at ${next.address.replace(/\/[0-9a-f]+\/$/, "/…/")}`);
    const tab = await browser.newPage();
    tab.setDefaultTimeout(STEP_MS);
    await tab.setViewport({ width: 1280, height: 1000 });
    await tab.goto(next.address);
    await tab.waitForFunction(() => window.sywViewer.shownVersion > 0 &&
      document.getElementById("status").textContent === "live");
    const nextBox = await (await tab.$("#screen")).boundingBox();
    await tab.mouse.click(nextBox.x + nextBox.width / 2, nextBox.y + nextBox.height / 2);
    await tab.keyboard.type("my-password");
    await tab.type("#line", "dump");
    await tab.keyboard.press("Enter");
    await tab.waitForFunction(() => window.sywViewer.answered >= 1);
    await sleep(2000);
    const secret = new URL(next.address).pathname.split("/")[1];
    const reachedWorker = leaks.slice(reported);
    log(`the worker reported ${reachedWorker.length} requests of the next run`);
    assert.equal(reachedWorker.filter((text) => text.includes(secret)).length, 0,
      "the worker never sees the next run's secret");
    assert.deepEqual(reachedWorker, [], "the worker sees nothing of the next run");

    // That program is killed too, and what takes its port answers the socket and stays silent:
    // the open page gives it up and says so.
    process.kill(next.program.pid, "SIGKILL");
    const silent = impostor("silent");
    await takePort(silent.server, port);
    const gaveUp = await tab.waitForFunction(() => window.sywViewer.lost &&
      /not the program/.test(document.getElementById("status").textContent),
    { timeout: 30000 }).then(() => true, () => false);
    log(`the silent server saw: ${JSON.stringify(silent.seen)}`);
    log(`the page says: ${await tab.evaluate(() => document.getElementById("status").textContent)}`);
    assert.ok(silent.seen.sockets >= 1, "the page reached the silent server");
    assert.ok(gaveUp, "the page gives up a server that never proves itself, and says so");
    // The worker the earlier program planted at this address checks its script now and then
    // (the browser's update check, whoever listens): that is no request of the page's.
    for (const request of silent.seen.requests) {
      assert.match(request, /^GET \/(socket \(socket\)|sw\.js)$/,
        "only socket openings (and the planted worker's update check), without the secret");
    }
    for (const message of silent.seen.messages) {
      assert.match(message, /^{"challenge":"[0-9a-f]{64}"}$/, "only challenges");
    }
    await silent.close();
    leakServer.close();
  } finally {
    if (next) next.program.kill("SIGKILL");
    await browser.close();
  }
}

main().then(() => log("passed"), (error) => {
  console.error(`impostor: FAILED: ${error.stack || error}`);
  process.exit(1);
});
