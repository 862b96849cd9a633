// Names under localhost are the loopback address, as browsers and curl take them: the viewer's
// address is http://NAME.localhost:PORT/…, which the system's resolver may not know.
"use strict";
const dns = require("node:dns");

const systemLookup = dns.lookup;
dns.lookup = function lookup(host, options, callback) {
  if (typeof options === "function") [options, callback] = [{}, options];
  if (typeof options === "number") options = { family: options };
  if (!/(^|\.)localhost\.?$/i.test(host)) return systemLookup.call(this, host, options, callback);
  const address = "127.0.0.1";
  process.nextTick(() => (options && options.all ? callback(null, [{ address, family: 4 }])
    : callback(null, address, 4)));
  return undefined;
};
