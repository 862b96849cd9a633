// WebSocket frames and a page's socket for the browser tests' own programs (not a browser): the
// frames each end writes, a reader of whole frames, and a page's socket opened the way the page
// opens it, with the proofs of resources/viewer/index.html.
"use strict";
const crypto = require("node:crypto");
const http = require("node:http");

// A server's frame (unmasked) of `payload` with `opcode`.
function serverFrame(opcode, payload) {
  const body = Buffer.from(payload);
  const head = body.length < 126 ? Buffer.from([0x80 | opcode, body.length])
    : Buffer.from([0x80 | opcode, 126, body.length >> 8, body.length & 0xff]);
  return Buffer.concat([head, body]);
}

// A client's text frame (masked, as a page must send it; the mask is zero, so the text shows).
function clientFrame(text) {
  const body = Buffer.from(text);
  const head = body.length < 126 ? Buffer.from([0x81, 0x80 | body.length])
    : Buffer.from([0x81, 0x80 | 126, body.length >> 8, body.length & 0xff]);
  return Buffer.concat([head, Buffer.alloc(4), body]);
}

// Answers a socket's opening `req` on `socket` as a WebSocket server does (101).
function acceptUpgrade(req, socket) {
  const accept = crypto.createHash("sha1")
    .update(req.headers["sec-websocket-key"] + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
  socket.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
    `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
}

// Whole frames from bytes as they come: each as { opcode, payload } to `onFrame`.
function frameReader(onFrame) {
  let buffer = Buffer.alloc(0);
  return (bytes) => {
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
      onFrame({ opcode, payload });
    }
  };
}

// The proofs of a page's challenge `mine` and the server's `theirs` with the run's page key.
const proof = (who, key, mine, theirs) =>
  crypto.createHmac("sha256", key).update(`syw viewer ${who} ${mine} ${theirs}`).digest("hex");

// Opens a page's socket at `url` (its Host is the URL's) with `headers`, sends `first` (the
// page's challenge, unless given), and resolves with { raw, status, frames }: the socket once it
// opened (null when refused), the answer's status, and the frames read so far (more are
// appended as they come).
function openSocket(url, headers = {}, first = null) {
  return new Promise((resolve, reject) => {
    const request = http.request(url, { headers: { Upgrade: "websocket", Connection: "Upgrade",
      "Sec-WebSocket-Key": crypto.randomBytes(16).toString("base64"), "Sec-WebSocket-Version": "13",
      ...headers } });
    request.on("upgrade", (res, raw) => {
      const frames = [];
      raw.on("data", frameReader((frame) => frames.push(frame)));
      raw.on("error", () => {});
      const challenge = crypto.randomBytes(32).toString("hex");
      raw.write(clientFrame(first === null ? JSON.stringify({ challenge }) : first));
      resolve({ raw, status: res.statusCode, frames, challenge });
    });
    request.on("response", (res) => {
      res.resume();
      resolve({ raw: null, status: res.statusCode, frames: [] });
    });
    request.on("error", reject);
    request.end();
  });
}

// A page's socket at the run of `address`, proven with `key` as the page proves it: resolves with
// the raw socket once the page's proof went (the server's checked first).
async function provenSocket(address, key) {
  const socket = await openSocket(new URL("/socket", address));
  if (!socket.raw) throw new Error(`the socket was refused with ${socket.status}`);
  for (let i = 0; i < 500 && socket.frames.length === 0; ++i) {
    await new Promise((r) => setTimeout(r, 20));
  }
  const first = socket.frames.length ? JSON.parse(socket.frames[0].payload.toString()) : {};
  if (first.kind !== "proof" || first.proof !== proof("server", key, socket.challenge, first.challenge)) {
    throw new Error(`the server did not prove itself: ${JSON.stringify(first)}`);
  }
  socket.raw.write(clientFrame(JSON.stringify(
    { proof: proof("page", key, socket.challenge, first.challenge) })));
  return socket.raw;
}

module.exports = { serverFrame, clientFrame, acceptUpgrade, frameReader, proof, openSocket,
  provenSocket };
