// Drives the storage vendor's own Node client against the sample service's storage endpoint,
// with credentials from the service's settings route: a put, a multipart upload of three parts
// and its completion, a get with a byte range, an aborted upload, and a request signed with a
// wrong secret.
// Usage: node storage-conformance.js http://127.0.0.1:PORT
'use strict';

const assert = require('assert');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const OSS = require('ali-oss');

const service = new URL(process.argv[2]);

function call(method, route, body, headers = {}) {
  return new Promise((resolve, reject) => {
    const data = body ? JSON.stringify(body) : '';
    const request = http.request({
      host: service.hostname, port: service.port, path: route, method,
      headers: Object.assign({ 'Content-Type': 'application/json',
                               'X-YW-Client-Type': 'syw-ios',
                               'Content-Length': Buffer.byteLength(data) }, headers),
    }, (response) => {
      let text = '';
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => {
        if (response.statusCode !== 200) {
          reject(new Error(`${method} ${route}: ${response.statusCode} ${text}`));
        } else {
          resolve(JSON.parse(text));
        }
      });
    });
    request.on('error', reject);
    request.end(data);
  });
}

function clientWith(settings, secret) {
  const given = settings.Credentials;
  return new OSS({
    endpoint: `http://${settings.endpoint}`,
    bucket: settings.bucket,
    accessKeyId: given.AccessKeyId,
    accessKeySecret: secret,
    stsToken: given.SecurityToken,
    // The endpoint is an IP address: the bucket is the first segment of the path.
    sldEnable: true,
    secure: false,
    retryMax: 0,
    timeout: 30000,
  });
}

async function main() {
  const login = await call('POST', '/account/v1/login', { account: 'sample', password: 'syw-sample' });
  const authorization = 'YWAPI ' + Buffer.from(`${login.user_id}:${login.token}`).toString('base64');
  const settings = await call('GET', '/account/v1/aliyunstss/ossv', null, { Authorization: authorization });
  const client = clientWith(settings, settings.Credentials.AccessKeySecret);

  // A put, read back whole.
  const audio = crypto.randomBytes(300 * 1024);
  const put = await client.put('audio/diary/conformance.mp3', audio);
  assert.strictEqual(put.res.status, 200);
  const gotAudio = await client.get('audio/diary/conformance.mp3');
  assert.ok(Buffer.compare(gotAudio.content, audio) === 0, 'the put object comes back whole');

  // A multipart upload of three parts (the last one short) and its completion.
  const video = crypto.randomBytes(2 * 200 * 1024 + 12345);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'syw-conformance-')), 'video.mp4');
  fs.writeFileSync(file, video);
  const key = 'video/diary/conformance.mp4';
  const initiated = await client.initMultipartUpload(key);
  assert.ok(initiated.uploadId, 'an upload id');
  const bounds = [[0, 200 * 1024], [200 * 1024, 400 * 1024], [400 * 1024, video.length]];
  const parts = [];
  for (let i = 0; i < bounds.length; ++i) {
    const part = await client.uploadPart(key, initiated.uploadId, i + 1, file, bounds[i][0], bounds[i][1]);
    assert.strictEqual(part.res.status, 200);
    parts.push({ number: i + 1, etag: part.etag });
  }
  const completed = await client.completeMultipartUpload(key, initiated.uploadId, parts);
  assert.strictEqual(completed.res.status, 200);

  // A get with a byte range.
  const range = await client.get(key, { headers: { Range: 'bytes=1000-204999' } });
  assert.strictEqual(range.res.status, 206);
  assert.ok(Buffer.compare(range.content, video.subarray(1000, 205000)) === 0, 'the range');
  const whole = await client.get(key);
  assert.ok(Buffer.compare(whole.content, video) === 0, 'the joined parts');

  // An aborted upload takes no more parts. (Aborting stops the client's own uploads, so a
  // client of its own aborts.)
  const dropped = 'video/diary/aborted.mp4';
  const abandoned = await client.initMultipartUpload(dropped);
  await client.uploadPart(dropped, abandoned.uploadId, 1, file, 0, 200 * 1024);
  const aborted = await clientWith(settings, settings.Credentials.AccessKeySecret)
    .abortMultipartUpload(dropped, abandoned.uploadId);
  assert.strictEqual(aborted.res.status, 204);
  await assert.rejects(client.uploadPart(dropped, abandoned.uploadId, 2, file, 0, 1024), (error) => {
    assert.strictEqual(error.status, 404);
    assert.strictEqual(error.code, 'NoSuchUpload');
    return true;
  });
  fs.rmSync(path.dirname(file), { recursive: true, force: true });

  // A request signed with a wrong secret is refused, and nothing is kept.
  const wrong = clientWith(settings, 'not-the-secret');
  await assert.rejects(wrong.put('audio/diary/refused.mp3', audio), (error) => {
    assert.strictEqual(error.status, 403);
    assert.strictEqual(error.code, 'SignatureDoesNotMatch');
    return true;
  });
  await assert.rejects(client.get('audio/diary/refused.mp3'), (error) => {
    assert.strictEqual(error.status, 404);
    assert.strictEqual(error.code, 'NoSuchKey');
    return true;
  });
  console.log('storage conformance: the vendor client put, uploaded in parts, read a range, aborted an upload and was refused a wrong signature');
}

main().catch((error) => {
  console.error('storage conformance failed:', error);
  process.exit(1);
});
