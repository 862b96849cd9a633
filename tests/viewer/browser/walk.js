// The browser viewer in a real browser: opens the page of a running `syw --view` in the system's
// headless Chromium and goes through the launch guide by drags, the sign-in by clicks and typing,
// the course map's guide by clicks (the first pressed while a picture is still loading), the
// course map by a slow drag (pictures come while the finger moves) and the bookshelf by a
// click, checking after each step that the picture shown changed and that the screen's dump is
// the expected one, while another process holds 200 idle connections to the port that come back
// as soon as they are cut and eight clients keep a page's socket they never read; then opens ten
// tabs, each showing the live screen and taking clicks; then ends the program, the crowd still
// there, and checks that it ends (the time it took is logged) and that the pages say so. Requests
// without the address's secret are refused. At the bookshelf the page is compared with the
// README's picture of it (SYW_PAGE_REFERENCE).
// Usage: node walk.js ADDRESS SYW_PID   (NODE_PATH: puppeteer-core; SYW_CHROMIUM: the browser)
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { spawn } = require("node:child_process");
const { launch: launchChromium } = require("./chromium.js");
const { provenSocket } = require("./websocket.js");
require("./loopback.js");

const [address, sywPid] = process.argv.slice(2);
const STEP_MS = 60000;

function log(text) { console.log(`walk: ${text}`); }

// Where a view lies on the screen, from its line of the dump: its frame "(x,y,w,h)", placed at
// "at=(x,y)" (its origin in the window) when that differs from the frame's.
function rectOf(line) {
  const frame = line.match(/ \(([-\d.]+),([-\d.]+),([-\d.]+),([-\d.]+)\)/);
  const at = line.match(/ at=\(([-\d.]+),([-\d.]+)\)/);
  return { x: +(at || frame)[1], y: +(at || frame)[2], w: +frame[3], h: +frame[4] };
}

// A channel may differ this much (antialiasing), and this many pixels may differ more: fewer than
// the smallest icon or word of the page, so a changed icon, word or control fails. What moves by
// itself (a playing video, by the frames of the dump's player views) and the page's console (the
// walk's own commands) are not compared.
const CHANNEL_TOLERANCE = 8;
const PIXELS_ALLOWED = 24;

// The page at rest (everything sent answered, the dump and the shown picture unchanged over a
// second) against the reference picture, or written as the reference with SYW_UPDATE_SCREENS=1.
// A page that differs is written beside the reference's check (SYW_PAGE_DRAWN) and fails.
async function comparePage(browser, page, dump, settle) {
  const reference = process.env.SYW_PAGE_REFERENCE;
  let text = null;
  let version = -1;
  for (let i = 0; i < 60; ++i) {
    await settle();
    await page.waitForFunction(() => window.sywViewer.answered === window.sywViewer.sent);
    const nowText = await dump();
    const nowVersion = await page.evaluate(() => window.sywViewer.shownVersion);
    if (nowText === text && nowVersion === version) break;
    text = nowText;
    version = nowVersion;
    await new Promise((r) => setTimeout(r, 1000));
  }
  const shot = Buffer.from(await page.screenshot({ type: "png" }));
  if (process.env.SYW_UPDATE_SCREENS) {
    fs.writeFileSync(reference, shot);
    log(`the page's picture written to ${reference}`);
    return;
  }
  const box = await (await page.$("#screen")).boundingBox();
  const masks = [];
  for (const line of text.split("\n")) {
    if (!/^\s*(PlayerView|DUDurodiPlayerLayerView)\b/.test(line)) continue;
    const r = rectOf(line);
    masks.push({ x: Math.floor(box.x + r.x), y: Math.floor(box.y + r.y), w: Math.ceil(r.w) + 1,
      h: Math.ceil(r.h) + 1 });
  }
  // The console lists the walk's own commands, as many as the screen took to settle: from its
  // top down it is not compared.
  const consoleBox = await (await page.$("#console")).boundingBox();
  masks.push({ x: Math.floor(consoleBox.x) - 1, y: Math.floor(consoleBox.y) - 1,
    w: Math.ceil(consoleBox.width) + 2, h: 100000 });
  const scratch = await browser.newPage();
  try {
    const differing = await scratch.evaluate(async (drawn, wanted, masks, tolerance) => {
      const pixels = async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const picture = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const canvas = new OffscreenCanvas(picture.width, picture.height);
        const context = canvas.getContext("2d");
        context.drawImage(picture, 0, 0);
        return context.getImageData(0, 0, picture.width, picture.height);
      };
      const a = await pixels(drawn), b = await pixels(wanted);
      if (a.width !== b.width || a.height !== b.height) return -1;
      let count = 0;
      for (let y = 0; y < a.height; ++y) {
        for (let x = 0; x < a.width; ++x) {
          if (masks.some((m) => x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h)) continue;
          const at = (y * a.width + x) * 4;
          for (let c = 0; c < 4; ++c) {
            if (Math.abs(a.data[at + c] - b.data[at + c]) > tolerance) { ++count; break; }
          }
        }
      }
      return count;
    }, shot.toString("base64"), fs.readFileSync(reference).toString("base64"),
    masks, CHANNEL_TOLERANCE);
    if (differing < 0 || differing > PIXELS_ALLOWED) {
      const drawn = process.env.SYW_PAGE_DRAWN;
      if (drawn) fs.writeFileSync(drawn, shot);
      assert.fail(`the page differs from ${reference} in ` +
        `${differing < 0 ? "its size" : differing + " pixels"}; the page as drawn is in ${drawn} ` +
        "(scripts/screenshots writes the reference anew)");
    }
    log(`the page is its reference picture (${differing} pixels differ)`);
  } finally {
    await scratch.close();
  }
}

async function main() {
  const browser = await launchChromium();
  let crowd = null;
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(STEP_MS);
    await page.setViewport({ width: 1280, height: 1000 });
    await page.goto(address);
    await page.waitForFunction(() => window.sywViewer.shownVersion > 0);

    // Without the secret nothing is served, to the page's own origin neither.
    for (const path of ["/", "/dump", "/picture.png", "/console"]) {
      const status = await page.evaluate(async (p) => (await fetch(p)).status, path);
      assert.equal(status, 403, `${path} without the secret`);
    }
    const refused = await page.evaluate(async () =>
      (await fetch("/gesture", { method: "POST", body: JSON.stringify({ kind: "back" }) })).status);
    assert.equal(refused, 403, "a gesture without the secret");
    log("requests without the secret are refused");

    // Another program holds 200 idle connections to the port all through the walk, each back as
    // soon as it is cut; eight clients keep a page's socket and never read it, and four send a
    // request that never ends (cut after two seconds).
    crowd = spawn(process.execPath,
      [path.join(__dirname, "crowd.js"), new URL(address).port, "200"], { stdio: "inherit" });
    const held = [];
    const key = await page.evaluate(() => PAGE_KEY);
    for (let i = 0; i < 8; ++i) {
      // Each proves itself as a page does, so that the server sends it the screen.
      const raw = await provenSocket(address, key);
      raw.pause();
      held.push(raw);
    }
    for (let i = 0; i < 4; ++i) {
      const trickle = http.request(address + "gesture",
        { method: "POST", headers: { "Content-Length": 1000 } });
      trickle.on("error", () => {});
      trickle.write("{");
      held.push(trickle);
    }

    const state = (tab = page) => tab.evaluate(() => ({ ...window.sywViewer }));
    const dump = (tab = page) => tab.evaluate(async () => (await fetch("dump")).text());
    // The frontmost view whose line matches `pattern` (the dump lists a window's views back to
    // front, the topmost window first).
    async function find(pattern, tab = page) {
      const lines = (await dump(tab)).split("\n");
      let found = null;
      for (const line of lines) {
        if (line.startsWith("Window") && found) break;
        if (pattern.test(line)) found = line;
      }
      return found;
    }
    // Waits until everything sent was answered and the dump matches `expected`, and the picture
    // shown is newer than `before`.
    async function settled(before, expected, what) {
      await page.waitForFunction(() => window.sywViewer.answered === window.sywViewer.sent);
      const deadline = Date.now() + STEP_MS;
      for (;;) {
        const now = await state();
        const text = await dump();
        if (now.shownVersion > before.shownVersion && expected.test(text)) {
          log(`${what}: picture ${before.shownVersion} -> ${now.shownVersion}`);
          return text;
        }
        if (Date.now() > deadline) {
          assert.fail(`${what}: the picture did not change (${now.shownVersion}; the last gesture ` +
            `${now.lastAnswer}) or the dump ` +
            `does not show ${expected}:\n${text}`);
        }
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    // A click on the middle of the frontmost view matching `pattern`, in page coordinates.
    const screenBox = async (tab = page) => (await tab.$("#screen")).boundingBox();
    // The view must stand still first: the application settled (a typed command is answered once
    // it has; "wait 0" does nothing else), then the line read twice alike, 400 ms apart, so that
    // the picture of the settled screen (and its dump) has come, however slowly it is drawn (a
    // page still sliding into place would take the click elsewhere).
    const settle = (tab = page) => tab.evaluate(() => send("command", "wait 0"));
    async function clickOn(pattern, what, tab = page, whileAPictureLoads = false) {
      await settle(tab);
      let line = null;
      for (let i = 0; i < 50; ++i) {
        const first = await find(pattern, tab);
        await new Promise((r) => setTimeout(r, 400));
        line = await find(pattern, tab);
        if (line && line === first) break;
        line = null;
      }
      assert.ok(line, `${what}: nothing on screen matches ${pattern}:\n${await dump(tab)}`);
      const r = rectOf(line);
      const box = await screenBox(tab);
      const before = await state(tab);
      const x = box.x + r.x + r.w / 2, y = box.y + r.y + r.h / 2;
      if (!whileAPictureLoads) {
        await tab.mouse.click(x, y);
        return before;
      }
      // Pressed while a picture loads, lifted once it has loaded.
      const loading = await holdAPictureLoading(tab);
      assert.equal(await tab.evaluate(() => document.getElementById("screen").naturalWidth), 0,
        "the picture held loading");
      await tab.mouse.move(x, y);
      await tab.mouse.down();
      await loading.release();
      await tab.mouse.up();
      return before;
    }

    // Puts the picture element in the state it has while the next picture loads (its natural
    // width reads 0) until `release`, which answers that load with the screen's picture. Pictures
    // that come meanwhile are not shown, so that none replaces the one held.
    async function holdAPictureLoading(tab) {
      let held = null;
      let arrived;
      const heldArrived = new Promise((resolve) => { arrived = resolve; });
      const pass = (request) => {
        if (!held && request.url().endsWith("/held-picture.png")) {
          held = request;
          arrived();
        } else {
          request.continue();
        }
      };
      tab.on("request", pass);
      await tab.setRequestInterception(true);
      await tab.evaluate(() => {
        window.showPictureHeld = showPicture;
        showPicture = () => {};
        document.getElementById("screen").src = "held-picture.png";
      });
      await heldArrived;
      return {
        release: async () => {
          const picture = Buffer.from(await (await fetch(address + "picture.png")).arrayBuffer());
          await held.respond({ status: 200, contentType: "image/png", body: picture });
          await tab.waitForFunction(() => {
            const screen = document.getElementById("screen");
            return screen.complete && screen.naturalWidth > 0;
          });
          await tab.evaluate(() => { showPicture = window.showPictureHeld; });
          await tab.setRequestInterception(false);
          tab.off("request", pass);
        },
      };
    }

    // The launch guide: three drags to the left, each a new page.
    assert.match(await dump(), /YQLanuchGuideViewController/);
    for (let i = 1; i <= 3; ++i) {
      // The last page has come to rest before the next drag.
      await settle();
      const box = await screenBox();
      const before = await state();
      const y = box.y + box.height / 2;
      await page.mouse.move(box.x + box.width - 40, y);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2, y, { steps: 5 });
      await page.mouse.move(box.x + 40, y, { steps: 5 });
      await page.mouse.up();
      await settled(before, /YQLanuchGuideViewController/, `guide page ${i + 1}`);
    }
    let before = await clickOn(/image=other-launch-guide-button/, "the guide's last button");
    await settled(before, /"登录"/, "past the guide");

    // The sign-in: by clicks and typing.
    before = await clickOn(/Button.*"登录"/, "the sign-in button");
    await settled(before, /"星果用户名\/手机号\/邮箱"/, "the sign-in form");
    before = await clickOn(/TextField.*"星果用户名\/手机号\/邮箱"/, "the user name field");
    await page.keyboard.type("sample");
    await settled(before, /TextField[^\n]*"sample"/, "the user name typed");
    before = await clickOn(/TextField.*"密码"/, "the password field");
    await page.keyboard.type("syw-sample");
    // Backspace deletes one character; typed again, the password is whole.
    await page.keyboard.press("Backspace");
    await page.keyboard.type("e");
    await settled(before, /TextField[^\n]*"密码"/, "the password typed");
    before = await clickOn(/Button.*"登录"/, "signing in");
    await settled(before, /classroom-course-map-guide1/, "the course map and its guide");
    for (let i = 1; i <= 7; ++i) {
      // The first click comes while the next picture is still loading (held here): the click
      // lands where the picture shown was clicked, not at the screen's corner.
      before = await clickOn(new RegExp(`classroom-course-map-guide${i}\\b`), `guide ${i}`,
        page, i === 1);
      const next = i < 7 ? new RegExp(`classroom-course-map-guide${i + 1}\\b`) : /书架/;
      await settled(before, next, `the course map's guide ${i}`);
    }
    const text = await dump();
    assert.doesNotMatch(text, /classroom-course-map-guide/);

    // A slow drag down the course map (it opens at its bottom, the first course): the screen
    // follows the finger, pictures come before the finger is lifted.
    {
      const box = await screenBox();
      const x = box.x + box.width / 2, y = box.y + box.height * 0.3;
      const before = await state();
      await page.mouse.move(x, y);
      await page.mouse.down();
      // Down 240 points and back, as often as it takes a slow machine to draw three pictures.
      for (let i = 1; i <= 300; ++i) {
        const step = i % 60;
        await page.mouse.move(x, y + 8 * (step <= 30 ? step : 60 - step));
        await new Promise((r) => setTimeout(r, 50));
        if (i >= 30 && (await state()).shownVersion >= before.shownVersion + 3) break;
      }
      const during = await state();
      assert.ok(during.shownVersion >= before.shownVersion + 3,
        `a slow drag: pictures ${before.shownVersion} -> ${during.shownVersion} while held`);
      await page.mouse.up();
      log(`a slow drag: pictures ${before.shownVersion} -> ${during.shownVersion} while held`);
    }

    // The bookshelf tab.
    before = await clickOn(/TabBar[^\n]*"书架"|"书架"/, "the bookshelf tab");
    await settled(before, /\[YQBookshelf/, "the bookshelf");

    // The README's picture of the page (SYW_PAGE_REFERENCE), compared with the page as it is now
    // or, with SYW_UPDATE_SCREENS=1, written anew.
    if (process.env.SYW_PAGE_REFERENCE) await comparePage(browser, page, dump, settle);

    // A command typed beside the screen runs as typed ones do.
    await page.type("#line", "help");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("answer").textContent.includes("tap-at X Y"));
    log("help answered");
    // The answer box shows the last answer, whether it failed or not.
    await page.type("#line", "tap no-such-thing");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("answer").textContent.startsWith("syw: nothing shows"));
    before = await clickOn(/TabBar[^\n]*"书架"|"书架"/, "the bookshelf tab again");
    await page.waitForFunction(() => document.getElementById("answer").textContent === "done");
    log("the answer box shows the last answer");
    // Typed text is never shown on the page's console (a password among it).
    assert.doesNotMatch(await page.$eval("#console", (e) => e.textContent), /syw-sample|type s/);

    // The socket breaks with the finger down: once it is back, the page lifts the finger where it
    // was, so the touch never stays down (a tap would become a long press). The finger is on the
    // navigation bar's title, where neither a tap nor a long press does anything (the bookshelf's
    // list lies under the status bar, and a long press there, which a slow reconnection makes of
    // the touch, turned the bookshelf to its editing, without the tab bar the next steps use).
    {
      const box = await screenBox();
      await settle();
      const title = rectOf(await find(/Label #navigation\.title/));
      await page.mouse.move(box.x + title.x + title.w / 2, box.y + title.y + title.h / 2);
      await page.mouse.down();
      await page.waitForFunction(() => window.sywViewer.answered === window.sywViewer.sent);
      // Held past half a second, however fast the socket comes back: a long press, at any load.
      await new Promise((r) => setTimeout(r, 700));
      const opened = (await state()).connections;
      await page.evaluate(() => socket.close());
      // Its end is answered, done or not.
      await page.waitForFunction((n) => window.sywViewer.connections > n &&
        /^{"kind":"up"/.test(window.sywViewer.lastAnswer || "") && touchOpen === null, {}, opened);
      await page.mouse.up();
      assert.match(await dump(), /"课堂"/, "the tab bar after the lifted touch");
      log(`a touch cut off by a broken socket was lifted: ${(await state()).lastAnswer}`);
    }

    // An ordinary reload: the page says goodbye as it goes, so its address stays the program's,
    // and the page goes live again at once.
    await page.reload();
    await page.waitForFunction(() => window.sywViewer.shownVersion > 0 &&
      document.getElementById("status").textContent === "live");
    assert.match(await dump(), /\[YQBookshelf/, "the reloaded page shows the screen");
    log("the page reloaded is live at the same address");

    // Ten tabs at once, more than the six connections a browser gives a host: each shows the
    // live screen and takes clicks, and every tab shows the picture each click made.
    const tabs = [page];
    for (let i = 1; i < 10; ++i) {
      const tab = await browser.newPage();
      tab.setDefaultTimeout(STEP_MS);
      await tab.setViewport({ width: 1280, height: 1000 });
      await tab.goto(address);
      tabs.push(tab);
    }
    // A tab in the background draws no frames: its waits look every 100 ms instead.
    const often = { polling: 100 };
    for (const tab of tabs) {
      await tab.waitForFunction(() => window.sywViewer.shownVersion > 0, often);
    }
    for (let i = 0; i < tabs.length; ++i) {
      const tab = tabs[i];
      await tab.bringToFront();
      const [pattern, expected] = i % 2 === 0
        ? [/TabBar[^\n]*"课堂"|"课堂"/, /\[YQClassroomCourseMapViewController/] : [/TabBar[^\n]*"书架"|"书架"/, /\[YQBookshelf/];
      const before = await clickOn(pattern, `tab ${i + 1}'s click`, tab);
      await tab.waitForFunction(() => window.sywViewer.answered === window.sywViewer.sent, often);
      const answer = await tab.evaluate(() => window.sywViewer.lastAnswer);
      assert.match(answer, /: done$/, `tab ${i + 1}'s click was answered`);
      const deadline = Date.now() + STEP_MS;
      let now;
      for (;;) {
        now = await state(tab);
        if (now.shownVersion > before.shownVersion && expected.test(await dump(tab))) break;
        assert.ok(Date.now() < deadline, `tab ${i + 1}: no new picture after its click`);
        await new Promise((r) => setTimeout(r, 100));
      }
      for (const [j, other] of tabs.entries()) {
        await other.waitForFunction((v) => window.sywViewer.shownVersion >= v, often,
          now.shownVersion)
          .catch(async (e) => {
            const said = await other.evaluate(() => JSON.stringify(window.sywViewer) + " " +
              document.getElementById("status").textContent);
            throw new Error(`tab ${j + 1} never showed picture ${now.shownVersion} (${said}): ${e}`);
          });
      }
    }
    log(`ten tabs: each took a click and all showed every new picture`);

    // The program ends, the other program's crowd and the sockets never read still there: it
    // ends, and every page says so. The bound is wide: the sanitizer build on a busy machine takes
    // its own time to exit, so it catches an end the crowd holds for good, not a slow exit.
    const stopped = Date.now();
    process.kill(Number(sywPid), "SIGTERM");
    for (;;) {
      let state = "";
      try { state = fs.readFileSync(`/proc/${sywPid}/stat`, "utf8").split(") ")[1][0]; } catch (e) { break; }
      if (state === "Z") break;
      assert.ok(Date.now() - stopped < 10000, "the program still runs 10 s after its stop");
      await new Promise((r) => setTimeout(r, 20));
    }
    log(`the program ended ${Date.now() - stopped} ms after its stop, among the crowd`);
    for (const request of held) request.destroy();
    crowd.kill("SIGTERM");
    crowd = null;
    for (const [i, tab] of tabs.entries()) {
      await tab.waitForFunction(() => window.sywViewer.ended && !window.sywViewer.lost &&
        /^The program has ended \(it said so before it went\)/
          .test(document.getElementById("status").textContent), often).catch(async (e) => {
        const said = await tab.evaluate(() => document.getElementById("status").textContent);
        throw new Error(`tab ${i + 1} says "${said}": ${e}`);
      });
    }
    log("the pages say the program has ended, as it said");
  } finally {
    if (crowd) crowd.kill("SIGTERM");
    await browser.close();
  }
}

main().then(() => log("passed"), (error) => {
  console.error(`walk: FAILED: ${error.stack || error}`);
  process.exit(1);
});
