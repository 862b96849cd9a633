// The page through an ssh forward: opens ADDRESS in the system's headless Chromium (which tries a
// `localhost` name on [::1] first), waits until the page is live (its program proved itself on
// the page's socket) and shows the screen, and runs a command from the page's command line; then
// reloads it, and the page goes live again and runs a command.
// Usage: node forwarded.js ADDRESS   (NODE_PATH: puppeteer-core; SYW_CHROMIUM: the browser)
"use strict";
const { launch } = require("./chromium.js");

const [address] = process.argv.slice(2);
const STEP_MS = 60000;
const log = (text) => console.log(`forwarded: ${text}`);

async function main() {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(STEP_MS);
    await page.goto(address);
    for (const what of ["opened", "reloaded"]) {
      if (what === "reloaded") await page.reload();
      await page.waitForFunction(() => window.sywViewer.shownVersion > 0 &&
        document.getElementById("status").textContent === "live");
      log(`the page ${what} is live and shows picture ${await page.evaluate(() => window.sywViewer.shownVersion)}`);
      await page.type("#line", "dump");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.getElementById("answer").textContent === "done");
      log("a command from the page was done");
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(`forwarded: ${error.stack || error}`);
  process.exit(1);
});
