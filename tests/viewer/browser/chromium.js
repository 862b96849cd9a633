// The system's headless Chromium, as the browser tests drive it (SYW_CHROMIUM: the browser).
"use strict";
const puppeteer = require("puppeteer-core");

function launch() {
  return puppeteer.launch({
    executablePath: process.env.SYW_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-dev-shm-usage"],
  });
}

module.exports = { launch };
