// Other programs on the machine that hold the viewer's port without its secret: COUNT idle
// connections, each opened again as soon as the server cuts it, until this process is ended.
// Usage: node crowd.js PORT COUNT
"use strict";
const net = require("node:net");

const [port, count] = process.argv.slice(2).map(Number);
let reconnects = 0;
function hold() {
  const socket = net.connect({ host: "127.0.0.1", port });
  socket.on("error", () => {});
  socket.on("close", () => { ++reconnects; setImmediate(hold); });
}
for (let i = 0; i < count; ++i) hold();
process.on("SIGTERM", () => {
  console.log(`crowd: ${reconnects} reconnections`);
  process.exit(0);
});
