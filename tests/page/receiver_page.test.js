// The built-in receiver page in headless Chromium, talking to a chrome.webview stand-in.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchBrowser, openPage } = require('./browser');
const { parseFrameMessages, convertFrame, conversionOk } = require('./descriptor_check');
const { planesOf, formatOf, pixelAt, near, barPosition, toRgb } = require('./frames');
const { encodePng } = require('./png');

const pageFile = path.join(__dirname, '..', '..', 'receiver', 'page', 'receiver_page.html');
const artifacts = process.env.VIRETA_PAGE_ARTIFACTS || path.join(os.tmpdir(), 'vireta-page-tests');
const wait = { timeout: 20000 };
const amber = 'rgb(240, 180, 41)';
const green = 'rgb(64, 209, 125)';

// What the program hands to NavigateToString: the built constant when the build tree gives
// its dump program, else the source file.
function pageText() {
  const dump = process.env.VIRETA_PAGE_DUMP;
  return dump ? execFileSync(dump, { encoding: 'utf8' }) : fs.readFileSync(pageFile, 'utf8');
}

let browser;
let html;

before(async () => {
  fs.mkdirSync(artifacts, { recursive: true });
  html = pageText();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

function card(page) {
  return page.evaluate(() => {
    const dot = getComputedStyle(document.querySelector('.dot'));
    return {
      title: document.getElementById('status-title').textContent,
      detail: document.getElementById('status-detail').textContent,
      code: [...document.querySelectorAll('#status-detail code')].map((c) => [c.textContent, getComputedStyle(c).color]),
      dot: dot.backgroundColor,
      glow: dot.boxShadow,
    };
  });
}

// The canvas gradient from #112b4e at the top left to #4fbb91 at the bottom right.
function gradientAt(x, y) {
  const t = (x * 1280 + y * 720) / (1280 * 1280 + 720 * 720);
  return [[0x11, 0x4f], [0x2b, 0xbb], [0x4e, 0x91]].map(([from, to]) => from + t * (to - from));
}

const posted = (page) => page.evaluate(() => webviewStandIn.posted.slice());
const postBuffer = (page, slot) => page.evaluate((s) => webviewStandIn.postSharedBuffer(s, 8294400), slot);
const frameCount = (page) => page.evaluate(() => webviewStandIn.posted.filter((m) => m.startsWith('frame:')).length);
const settle = (page) => page.waitForTimeout(500);

test('the program carries the page file unchanged', { skip: !process.env.VIRETA_PAGE_DUMP }, () => {
  assert.equal(html, fs.readFileSync(pageFile, 'utf8'));
});

test('the page streams its animation into the two slots', { timeout: 90000 }, async (t) => {
  const page = await openPage(browser, html);

  await t.test('"ready" comes first, and alone while no buffer is there', async () => {
    await page.waitForFunction(() => webviewStandIn.posted.length > 0, null, wait);
    await settle(page);
    assert.deepEqual(await posted(page), ['ready']);
    const look = await card(page);
    assert.equal(look.title, 'Starting receiver\u2026');
    assert.equal(look.detail, 'Preparing the browser video pipeline.');
    assert.equal(look.dot, amber);
    await page.screenshot({ path: path.join(artifacts, 'receiver_page_starting.png') });
  });

  await t.test('one buffer starts nothing', async () => {
    await postBuffer(page, 0);
    await settle(page);
    assert.deepEqual(await posted(page), ['ready']);
    assert.equal(await page.evaluate(() => peerConnectionCount()), 0);
    assert.equal((await card(page)).title, 'Starting receiver\u2026');
  });

  await t.test('with both buffers the card turns green', async () => {
    // Past the first frames, sent while the encoder's bit rate is still low.
    await page.evaluate(() => webviewStandIn.keepFrameCopies(6, 8));
    await postBuffer(page, 1);
    await page.waitForFunction(() => webviewStandIn.posted.filter((m) => m.startsWith('frame:')).length >= 14, null, wait);
    const look = await card(page);
    assert.equal(look.title, 'WebRTC video connected');
    assert.equal(look.detail, 'Decoded WebRTC frames are entering Vireta Virtual Camera.');
    assert.deepEqual(look.code, [['Vireta Virtual Camera', 'rgb(120, 169, 255)']]);
    assert.equal(look.dot, green);
    assert.match(look.glow, /^rgba\(64, 209, 125, 0\.53\d*\) 0px 0px 14px/);
    assert.equal(await page.evaluate(() => peerConnectionCount()), 2);
  });

  await t.test('the loopback call sends the canvas at full size and 8 Mbit/s', async () => {
    const call = await page.evaluate(() => {
      const [sender, receiver] = peerConnections;
      const [rtpSender] = sender.getSenders();
      return {
        iceServers: [sender, receiver].map((pc) => pc.getConfiguration().iceServers.length),
        encodings: rtpSender.getParameters().encodings.map((e) => [e.maxBitrate, e.scaleResolutionDownBy]),
        hint: rtpSender.track.contentHint,
        settings: rtpSender.track.getSettings(),
        state: [sender.connectionState, receiver.connectionState],
      };
    });
    assert.deepEqual(call.iceServers, [0, 0]);
    assert.deepEqual(call.encodings, [[8000000, 1]]);
    assert.equal(call.hint, 'detail');
    assert.deepEqual([call.settings.width, call.settings.height, call.settings.frameRate], [1280, 720, 30]);
    assert.deepEqual(call.state, ['connected', 'connected']);
  });

  await t.test('frame messages alternate between the slots from 0 and the receiver takes them', async () => {
    const messages = (await posted(page)).slice(1);
    assert.ok(messages.every((m) => m.startsWith('frame:')), messages.find((m) => !m.startsWith('frame:')));
    messages.forEach((m, i) => assert.equal(m[6], String(i % 2), `message ${i}: ${m}`));
    parseFrameMessages(messages).forEach((d, i) => {
      assert.ok(d, `rejected: ${messages[i]}`);
      assert.deepEqual([d.flipA, d.rotation, d.flipB], [false, 0, false]);
      assert.deepEqual([d.codedWidth, d.codedHeight, d.displayWidth, d.displayHeight], [1280, 720, 1280, 720]);
      // Known format, enough planes, every plane inside the 8,294,400 bytes of its slot.
      assert.equal(d.conversion, conversionOk, messages[i]);
    });
  });

  await t.test('the slots hold the animation with the bar moving right', async () => {
    const kept = await page.evaluate(() => webviewStandIn.frameCopies());
    assert.deepEqual(kept.map((c) => c.index), [6, 7, 8, 9, 10, 11, 12, 13]);
    const messages = kept.map((c) => c.message);
    const copies = kept.map((c) => Buffer.from(c.bytes, 'base64'));
    const positions = copies.map((bytes, i) => barPosition(bytes, formatOf(messages[i]), planesOf(messages[i]), 1280, 600));
    const seen = positions.filter((p) => p !== null);
    assert.ok(seen.length >= 2, `bar positions ${positions}`);
    for (let i = 1; i < seen.length; i += 1) {
      const step = seen[i] - seen[i - 1];
      // A step far to the left is the bar starting again at the left edge.
      assert.ok(step >= -2 || step < -700, `bar positions ${positions}`);
    }
    assert.ok(seen.some((p, i) => i > 0 && p - seen[i - 1] >= 7), `bar positions ${positions}`);

    const last = copies.length - 1;
    const at = (x, y) => pixelAt(copies[last], formatOf(messages[last]), planesOf(messages[last]), x, y);
    const bar = positions[last];
    const free = (x) => bar === null || x < bar - 8 || x > bar + 228;
    for (const [x, y] of [[4, 4], [4, 715], [1275, 715]]) {
      if (free(x)) {
        assert.ok(near(at(x, y), gradientAt(x, y), 24), `gradient at ${x}, ${y}: ${JSON.stringify(at(x, y))}`);
      }
    }
    let white = 0;
    for (let x = 60; x < 700; x += 1) {
      white += at(x, 100).y > 200 ? 1 : 0;
    }
    assert.ok(white > 40, 'the caption is drawn');

    fs.writeFileSync(path.join(artifacts, 'receiver_page_slot_frame.png'),
      encodePng(1280, 720, (x, y) => toRgb(at(x, y))));
  });

  await t.test('the receiver\'s conversion keeps the picture', async () => {
    const kept = await page.evaluate(() => webviewStandIn.frameCopies().slice(-2));
    for (const { message, bytes } of kept) {
      const slot = Buffer.from(bytes, 'base64');
      const { hr, nv12 } = convertFrame(slot, message);
      assert.equal(hr, conversionOk, message);
      const nv12Planes = [[0, 1280], [1280 * 720, 1280]];
      assert.equal(barPosition(nv12, 'NV12', nv12Planes, 1280, 600),
        barPosition(slot, formatOf(message), planesOf(message), 1280, 600));
    }
  });

  await t.test('the program\'s JSON messages change nothing', async () => {
    const before = await page.evaluate(() => document.body.innerHTML);
    const frames = await frameCount(page);
    await page.evaluate(() => {
      for (const json of [
        '{"type":"diagnostics","diagnostics":{"windowsVersion":"10.0.22631","buildNumber":22631,"architecture":"x64","osSupported":true,"webView2Ready":true,"virtualCameraRegistered":false,"appVersion":"0.1.3"}}',
        '{"type":"media-result","action":"snapshot","success":false,"path":"","error":3222091478}',
        '{"type":"virtual-camera-usage","active":true}',
        '{"type":"virtual-camera-usage","active":false}',
      ]) {
        webviewStandIn.postJson(json);
      }
    });
    await page.waitForFunction((n) => webviewStandIn.posted.filter((m) => m.startsWith('frame:')).length > n + 4, frames, wait);
    assert.equal(await page.evaluate(() => document.body.innerHTML), before);
    assert.deepEqual((await posted(page)).filter((m) => !m.startsWith('frame:')), ['ready']);
  });

  await t.test('a new buffer for a slot takes that slot\'s later frames', async () => {
    const fresh = await page.evaluate(() => {
      webviewStandIn.postSharedBuffer(1, 8294400);
      return !webviewStandIn.slotHasData(1);
    });
    assert.ok(fresh);
    const frames = await frameCount(page);
    await page.waitForFunction((n) => webviewStandIn.posted.filter((m) => m.startsWith('frame:')).length > n + 3, frames, wait);
    assert.equal(await page.evaluate(() => webviewStandIn.slotHasData(1)), true);
    assert.equal(await page.evaluate(() => peerConnectionCount()), 2);
  });

  await page.screenshot({ path: path.join(artifacts, 'receiver_page_streaming.png') });
  await page.context().close();
});

const failures = [
  {
    name: 'without MediaStreamTrackProcessor',
    before: () => { delete window.MediaStreamTrackProcessor; },
    message: 'MediaStreamTrackProcessor is unavailable',
  },
  {
    name: 'a decoded frame of another pixel format',
    before: () => { Object.defineProperty(VideoFrame.prototype, 'format', { get: () => 'I444' }); },
    message: 'Unsupported decoded format: I444',
  },
  {
    name: 'a decoded frame without a format',
    before: () => { Object.defineProperty(VideoFrame.prototype, 'format', { get: () => null }); },
    message: 'Unsupported decoded format: null',
  },
];

for (const failure of failures) {
  test(`the page reports an error ${failure.name}`, { timeout: 60000 }, async () => {
    const page = await openPage(browser, html, failure.before);
    await page.waitForFunction(() => webviewStandIn.posted.length > 0, null, wait);
    await postBuffer(page, 0);
    await postBuffer(page, 1);
    await page.waitForFunction(() => webviewStandIn.posted.length > 1, null, wait);
    await settle(page);
    assert.deepEqual(await posted(page), ['ready', 'error:' + failure.message]);
    const look = await card(page);
    assert.equal(look.title, 'Receiver error');
    assert.equal(look.detail, failure.message);
    assert.deepEqual(look.code, []);
    // The track had arrived before the error.
    assert.equal(look.dot, green);
    if (failure === failures[0]) {
      await page.screenshot({ path: path.join(artifacts, 'receiver_page_error.png') });
    }
    await page.context().close();
  });
}

// A decoder that pads: I420 frames coded 1920 x 1088 with 1080 visible rows. The padding rows
// hold chroma-like bytes, so a receiver that reads past the visible rows shows them.
function paddedDecoder() {
  const width = 1920;
  const codedHeight = 1088;
  const visibleHeight = 1080;
  const luma = width * codedHeight;
  const data = new Uint8Array(luma * 3 / 2);
  data.fill(200, 0, width * visibleHeight);
  data.fill(60, width * visibleHeight, luma);
  data.fill(60, luma, luma + luma / 4);
  data.fill(190, luma + luma / 4);
  window.MediaStreamTrackProcessor = class {
    constructor() {
      let sent = 0;
      this.readable = new ReadableStream({
        pull(controller) {
          if (sent === 2) {
            controller.close();
            return;
          }
          // Cropped from a whole coded frame: a visible rect given with the bytes would make
          // Chromium cut the coded size down to it.
          const coded = new VideoFrame(data, { format: 'I420', codedWidth: width, codedHeight, timestamp: sent * 33333 });
          controller.enqueue(new VideoFrame(coded, { visibleRect: { x: 0, y: 0, width, height: visibleHeight } }));
          coded.close();
          sent += 1;
        },
      });
    }
  };
}

test('a padded frame is described as the copy that the slot holds', { timeout: 60000 }, async () => {
  const page = await openPage(browser, html, paddedDecoder);
  await page.waitForFunction(() => webviewStandIn.posted.length > 0, null, wait);
  await page.evaluate(() => webviewStandIn.keepFrameCopies(0, 2));
  await postBuffer(page, 0);
  await postBuffer(page, 1);
  await page.waitForFunction(() => webviewStandIn.posted.length === 3, null, wait);
  const messages = (await posted(page)).slice(1);
  assert.deepEqual(messages.map((m) => m.slice(0, 8)), ['frame:0:', 'frame:1:']);
  for (const d of parseFrameMessages(messages)) {
    assert.ok(d);
    assert.deepEqual([d.format, d.codedWidth, d.codedHeight, d.displayWidth, d.displayHeight],
      ['I420', 1920, 1080, 1920, 1080]);
    // The layout of the visible copy: the chroma planes follow the 1080 luma rows at once.
    assert.deepEqual(d.planes, [[0, 1920], [1920 * 1080, 960], [1920 * 1080 * 5 / 4, 960]]);
    assert.equal(d.conversion, conversionOk);
  }
  const [{ message, bytes }] = await page.evaluate(() => webviewStandIn.frameCopies());
  const { hr, nv12 } = convertFrame(Buffer.from(bytes, 'base64'), message);
  assert.equal(hr, conversionOk);
  const nv12Planes = [[0, 1280], [1280 * 720, 1280]];
  for (const [x, y] of [[0, 0], [640, 360], [1279, 719]]) {
    const { y: l, u, v } = pixelAt(nv12, 'NV12', nv12Planes, x, y);
    assert.deepEqual([l, u, v], [200, 60, 190], `picture at ${x}, ${y}`);
  }
  await page.context().close();
});

test('the page\'s look', async () => {
  const page = await openPage(browser, html);
  const style = (selector, properties) => page.evaluate(([sel, props]) => {
    const computed = getComputedStyle(document.querySelector(sel));
    return Object.fromEntries(props.map((p) => [p, computed[p]]));
  }, [selector, Object.keys(properties)]);
  const looks = [
    ['body', { backgroundColor: 'rgb(17, 19, 26)', color: 'rgb(246, 247, 251)' }],
    ['h1', { fontSize: '30px', marginTop: '0px', marginBottom: '8px', marginLeft: '0px' }],
    ['main > p', { color: 'rgb(174, 181, 197)', lineHeight: '24px' }],
    ['.status', {
      marginTop: '28px', paddingTop: '22px', paddingLeft: '22px', borderTopWidth: '1px', borderTopStyle: 'solid',
      borderTopColor: 'rgb(48, 55, 71)', borderTopLeftRadius: '18px', backgroundColor: 'rgb(26, 30, 40)',
    }],
    ['.dot', { width: '10px', height: '10px', marginRight: '9px', borderTopLeftRadius: '50%' }],
    ['#status-title', { fontWeight: '700' }],
  ];
  for (const [selector, properties] of looks) {
    assert.deepEqual(await style(selector, properties), properties, selector);
  }
  assert.match((await style('body', { fontFamily: '' })).fontFamily, /^system-ui/);
  assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.title, document.querySelectorAll('title').length,
    document.characterSet, document.querySelector('meta[name=viewport]').content]),
  ['en', '', 0, 'UTF-8', 'width=device-width, initial-scale=1']);

  // The column: 620 px wide, or the viewport less 48 px; centred both ways.
  for (const [width, column] of [[960, 620], [500, 452]]) {
    await page.setViewportSize({ width, height: 540 });
    const box = await page.evaluate(() => document.querySelector('main').getBoundingClientRect().toJSON());
    assert.equal(box.width, column);
    assert.ok(Math.abs(box.left + box.width / 2 - width / 2) < 1, `centred across at ${width}`);
    assert.ok(Math.abs(box.top + box.height / 2 - 270) < 1, `centred down at ${width}`);
  }
  await page.context().close();
});
