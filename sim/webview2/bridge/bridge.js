// Browser mode of the WebView2 stand-in: runs the program's page in headless Chromium
// (playwright-core and the chrome.webview stand-in of tests/page) and talks to
// WebView2Loader.dll over a loopback socket. Each connection is one browser object's page.
//
//   node sim/webview2/bridge/bridge.js      prints "listening 127.0.0.1:PORT", serves until ended
//
// Each message both ways: three little-endian 32-bit lengths (header, text, data), then the
// header (JSON), the text (UTF-8) and the data.
'use strict';
const net = require('node:net');
const path = require('node:path');
const { launchBrowser, standInScript, pageUrl } = require(path.join(__dirname, '..', '..', '..', 'tests', 'page', 'browser'));

const autoplayKind = 9; // COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY
const allow = 1; // COREWEBVIEW2_PERMISSION_STATE_ALLOW

function encode(header, text = '', data = Buffer.alloc(0)) {
  const head = Buffer.from(JSON.stringify(header), 'utf8');
  const body = Buffer.from(text, 'utf8');
  const prefix = Buffer.alloc(12);
  prefix.writeUInt32LE(head.length, 0);
  prefix.writeUInt32LE(body.length, 4);
  prefix.writeUInt32LE(data.length, 8);
  return Buffer.concat([prefix, head, body, data]);
}

// Splits the socket's stream into messages.
function reader(onMessage) {
  let pending = Buffer.alloc(0);
  return (chunk) => {
    pending = pending.length ? Buffer.concat([pending, chunk]) : chunk;
    while (pending.length >= 12) {
      const [h, t, d] = [0, 4, 8].map((at) => pending.readUInt32LE(at));
      if (pending.length < 12 + h + t + d) {
        break;
      }
      const header = JSON.parse(pending.subarray(12, 12 + h).toString('utf8'));
      const text = pending.subarray(12 + h, 12 + h + t).toString('utf8');
      pending = pending.subarray(12 + h + t + d);
      onMessage(header, text);
    }
  };
}

// Chromium's network errors as COREWEBVIEW2_WEB_ERROR_STATUS.
function webErrorStatus(error) {
  const table = [
    [/ERR_CERT_COMMON_NAME_INVALID/, 1], [/ERR_CERT_DATE_INVALID/, 2], [/ERR_CERT_REVOKED/, 4],
    [/ERR_CERT_/, 5], [/ERR_TIMED_OUT/, 7], [/ERR_CONNECTION_ABORTED/, 9], [/ERR_CONNECTION_RESET/, 10],
    [/ERR_INTERNET_DISCONNECTED|ERR_NETWORK_CHANGED/, 11], [/ERR_CONNECTION_REFUSED|ERR_ADDRESS_UNREACHABLE/, 12],
    [/ERR_NAME_NOT_RESOLVED/, 13], [/ERR_ABORTED/, 14], [/ERR_TOO_MANY_REDIRECTS/, 15],
  ];
  const found = table.find(([pattern]) => pattern.test(String(error && error.message)));
  return found ? found[1] : 0;
}

// Runs in the page after the chrome.webview stand-in: hands its messages to the bridge, and
// asks the program about autoplay the way WebView2 raises PermissionRequested.
function pageSide({ autoplayKind, allow }) {
  let inFlight = 0;
  let dropped = 0;
  webviewStandIn.forwardTo((message, slot, bytes) => {
    if (slot === null) {
      window.viretaBridgePost(message, null, null, 0);
      return;
    }
    // A program that falls behind loses frames rather than memory.
    if (inFlight >= 3) {
      dropped += 1;
      return;
    }
    let text = '';
    if (bytes) {
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
    }
    inFlight += 1;
    window.viretaBridgePost(message, btoa(text), slot, dropped).finally(() => { inFlight -= 1; });
    dropped = 0;
  });

  // Media with sound plays only when the program allows autoplay; muted media needs no leave.
  const play = HTMLMediaElement.prototype.play;
  let decision = null;
  HTMLMediaElement.prototype.play = function playWithPermission() {
    if (this.muted) {
      return play.call(this);
    }
    decision = decision || window.viretaBridgePermission(autoplayKind);
    return decision.then((state) => (state === allow ? play.call(this)
      : Promise.reject(new DOMException('play() is not allowed without the autoplay permission', 'NotAllowedError'))));
  };
}

async function serve(browser, socket) {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  const page = await context.newPage();
  let html = '';
  let navigationId = 0;
  let nextRequest = 1;
  const permissionReplies = new Map();
  let open = true;

  const send = (header, text, data) => {
    if (!open) {
      return Promise.resolve();
    }
    const room = socket.write(encode(header, text, data));
    return room ? Promise.resolve() : new Promise((resolve) => socket.once('drain', resolve));
  };
  const report = (error) => send({ type: 'bridge-error' }, String(error && error.stack || error));

  // WebView2 reports the source of a NavigateToString document as about:blank.
  const sourceOf = (frame) => {
    const url = frame.url();
    return encodeURIComponent(url.startsWith(pageUrl) ? 'about:blank' + url.slice(pageUrl.length) : url);
  };
  await page.exposeBinding('viretaBridgePost', ({ frame }, message, base64, slot, dropped) => {
    const source = sourceOf(frame);
    if (typeof message === 'string') {
      const header = { type: 'message', json: false, source };
      if (slot !== null) {
        Object.assign(header, { slot, dropped });
      }
      return send(header, message, base64 ? Buffer.from(base64, 'base64') : undefined);
    }
    return send({ type: 'message', json: true, source }, JSON.stringify(message === undefined ? null : message));
  });
  await page.exposeBinding('viretaBridgePermission', (_source, kind) => {
    const request = nextRequest++;
    return new Promise((resolve) => {
      permissionReplies.set(request, resolve);
      send({ type: 'permission', kind, request });
    });
  });
  await page.addInitScript({ path: standInScript });
  await page.addInitScript(pageSide, { autoplayKind, allow });
  // The HTML of NavigateToString comes as one document, nothing else fetched for it.
  await context.route(pageUrl, (route) => route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }));

  async function navigate(id, kind, text) {
    navigationId = id;
    const complete = (success, status) => {
      if (navigationId === id) {
        send({ type: 'navigation-completed', navigationId: id, success, status });
      }
    };
    try {
      if (kind === 'reload') {
        await page.reload({ waitUntil: 'commit' });
      } else {
        if (kind === 'html') {
          html = text;
        }
        await page.goto(kind === 'html' ? pageUrl : text, { waitUntil: 'commit' });
      }
    } catch (error) {
      complete(false, webErrorStatus(error));
      return;
    }
    page.waitForLoadState('load').then(() => complete(true, 0), (error) => complete(false, webErrorStatus(error)));
  }

  async function handle(header, text) {
    switch (header.type) {
      case 'navigate':
        return navigate(header.navigationId, header.kind, text);
      case 'json':
        return page.evaluate((json) => webviewStandIn.postJson(json), text);
      case 'shared-buffer':
        return page.evaluate(([size, data]) => webviewStandIn.receiveSharedBuffer(size, data), [header.size, text]);
      case 'permission-state': {
        const resolve = permissionReplies.get(header.request);
        permissionReplies.delete(header.request);
        return resolve && resolve(header.state);
      }
      case 'bounds':
        return header.width > 0 && header.height > 0
          ? page.setViewportSize({ width: header.width, height: header.height }) : undefined;
      case 'closed':
        return context.close();
      default:
        return report('unknown message ' + JSON.stringify(header));
    }
  }

  // The page's look for the program's window, about once a second.
  const paint = async () => {
    while (open) {
      try {
        await send({ type: 'paint' }, '', await page.screenshot({ type: 'jpeg', quality: 85 }));
      } catch {
        // between documents, or closing: the next one
      }
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
  };
  paint();

  let chain = Promise.resolve();
  socket.on('data', reader((header, text) => {
    chain = chain.then(() => handle(header, text)).catch((error) => {
      if (open) {
        report(error);
      }
    });
  }));
  const end = () => {
    open = false;
    for (const resolve of permissionReplies.values()) {
      resolve(0);
    }
    context.close().catch(() => {});
  };
  socket.on('close', end);
  socket.on('error', end);
}

async function main() {
  let browser;
  try {
    browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
  } catch (error) {
    process.stderr.write('bridge: Chromium cannot start: ' + String(error.message).split('\n')[0] + '\n');
    process.exit(3);
  }
  const server = net.createServer((socket) => {
    socket.setNoDelay(true);
    serve(browser, socket).catch((error) => {
      process.stderr.write('bridge: ' + (error.stack || error) + '\n');
      socket.destroy();
    });
  });
  server.listen(0, '127.0.0.1', () => {
    process.stdout.write('listening 127.0.0.1:' + server.address().port + '\n');
  });
  const stop = async () => {
    server.close();
    await browser.close().catch(() => {});
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main();
