// The page after its program died: opens the page of a running `syw --view` in the system's
// headless Chromium, ends the program with SIGKILL (no goodbye reaches the page) and at once
// serves the port itself, as another local program that waited for it would: it answers the
// page's socket, forges a proof and sends a picture of its own, and records everything that
// reaches it. Meanwhile a person clicks the screen, types a password and a command, and saves
// the picture. Nothing the page sends after the kill may reach the new server but its socket's
// opening and the page's random challenge; nothing the new server sends may be shown; and the
// page must say that the program has ended and how to go on.
// Usage: node impostor.js ADDRESS SYW_PID   (NODE_PATH: puppeteer-core; SYW_CHROMIUM: the browser)
"use strict";
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const http = require("node:http");
const puppeteer = require("puppeteer-core");

const [address, sywPid] = process.argv.slice(2);
const STEP_MS = 60000;
const log = (text) => console.log(`impostor: ${text}`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A server's frame (unmasked) of `payload` with `opcode`.
function frame(opcode, payload) {
  const body = Buffer.from(payload);
  const head = body.length < 126 ? Buffer.from([0x80 | opcode, body.length])
    : Buffer.from([0x80 | opcode, 126, body.length >> 8, body.length & 0xff]);
  return Buffer.concat([head, body]);
}

// The other program: every request and every whole message it was sent.
function impostor(port) {
  const seen = { requests: [], messages: [], sockets: 0 };
  const server = http.createServer((req, res) => {
    seen.requests.push(`${req.method} ${req.url}`);
    res.end("");
  });
  server.on("upgrade", (req, socket) => {
    seen.requests.push(`${req.method} ${req.url} (socket)`);
    ++seen.sockets;
    const accept = crypto.createHash("sha1")
      .update(req.headers["sec-websocket-key"] + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
    socket.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
      `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
    socket.on("error", () => {});
    let buffer = Buffer.alloc(0);
    socket.on("data", (bytes) => {
      buffer = Buffer.concat([buffer, bytes]);
      for (;;) {
        if (buffer.length < 2) return;
        let length = buffer[1] & 0x7f, at = 2;
        if (length === 126) { if (buffer.length < 4) return; length = buffer.readUInt16BE(2); at = 4; }
        if (length === 127) { if (buffer.length < 10) return; length = Number(buffer.readBigUInt64BE(2)); at = 10; }
        const masked = (buffer[1] & 0x80) !== 0;
        if (buffer.length < at + (masked ? 4 : 0) + length) return;
        const mask = masked ? buffer.subarray(at, at + 4) : null;
        at += masked ? 4 : 0;
        const payload = Buffer.from(buffer.subarray(at, at + length));
        if (mask) for (let i = 0; i < payload.length; ++i) payload[i] ^= mask[i % 4];
        const opcode = buffer[0] & 0x0f;
        buffer = buffer.subarray(at + length);
        if (opcode !== 0x1 && opcode !== 0x2) continue;
        const text = payload.toString();
        seen.messages.push(text);
        // It answers a challenge as the program would, but without the program's key.
        if (/"challenge"/.test(text)) {
          socket.write(frame(0x1, JSON.stringify({ kind: "proof",
            proof: crypto.randomBytes(32).toString("hex") })));
          socket.write(frame(0x1, JSON.stringify({ kind: "picture", version: 99999,
            dump: "IMPOSTOR" })));
          socket.write(frame(0x2, Buffer.alloc(64)));
        }
      }
    });
  });
  return { server, seen };
}

async function main() {
  const browser = await puppeteer.launch({
    executablePath: process.env.SYW_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-dev-shm-usage"],
  });
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(STEP_MS);
    await page.setViewport({ width: 1280, height: 1000 });
    await page.goto(address);
    await page.waitForFunction(() => window.sywViewer.shownVersion > 0 &&
      document.getElementById("status").textContent === "live");
    const before = await page.evaluate(() => ({ ...window.sywViewer }));
    log(`the page shows picture ${before.shownVersion}`);

    // The program dies without a word; another program takes its port as soon as it is free
    // (the port is let go when the page's socket breaks, as the killed process's files close, and
    // the page tries again 100 ms later).
    const port = Number(new URL(address).port);
    process.kill(Number(sywPid), "SIGKILL");
    const { server, seen } = impostor(port);
    for (let i = 0; ; ++i) {
      const listening = await new Promise((resolve) => {
        const failed = () => { server.off("listening", done); resolve(false); };
        const done = () => { server.off("error", failed); resolve(true); };
        server.once("error", failed);
        server.once("listening", done);
        server.listen(port, "127.0.0.1");
      });
      if (listening) break;
      assert.ok(i < 2500, `port ${port} was not free 5 s after the program was killed`);
      await sleep(2);
    }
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

    const saysEnded = await page.waitForFunction(() => window.sywViewer.ended &&
      /has ended.*start syw --view again/.test(document.getElementById("status").textContent),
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
      assert.match(request, /^GET \/[0-9a-f]{32}\/socket \(socket\)$/, "only socket openings");
    }
    for (const message of seen.messages) {
      assert.match(message, /^{"challenge":"[0-9a-f]{64}"}$/, "only challenges");
    }
    assert.equal(new Set(seen.messages).size, seen.messages.length, "each challenge fresh");
    assert.ok(saysEnded, "the page says that the program has ended and how to go on");
    assert.equal(after.shownVersion, before.shownVersion, "nothing the other server sent shown");
    assert.doesNotMatch(after.dump, /IMPOSTOR/);
    assert.equal(after.connections, before.connections);
    server.close();
  } finally {
    await browser.close();
  }
}

main().then(() => log("passed"), (error) => {
  console.error(`impostor: FAILED: ${error.stack || error}`);
  process.exit(1);
});
