// Debian's Chromium under playwright-core, with the chrome.webview stand-in injected
// before the page's own script.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const standInScript = path.join(__dirname, 'webview_stand_in.js');

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('Chromium not found on PATH (scripts/setup installs it)');
}

// Without our own list, playwright's would hide candidates behind mDNS names,
// whose lookups are multicast.
const disabledFeatures = [
  'WebRtcHideLocalIpsWithMdns', 'MediaRouter', 'OptimizationHints', 'NetworkTimeServiceQuerying',
  'PreconnectToSearch', 'AimEnabled', 'HttpsUpgrades', 'PaintHolding',
];

async function launchBrowser(extraArgs = []) {
  const executable = findOnPath(['chromium', 'chromium-browser']);
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    // As root we may make a network namespace; Chromium refuses its sandbox as root.
    executablePath: root ? path.join(__dirname, 'isolated-chromium') : executable,
    env: { ...process.env, VIRETA_CHROMIUM: executable },
    headless: true,
    chromiumSandbox: !root,
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
      '--disable-features=' + disabledFeatures.join(','),
      ...extraArgs,
    ],
  });
}

// Keeps the page's peer connections where the test can look at them.
function recordPeerConnections() {
  const Native = window.RTCPeerConnection;
  const made = [];
  window.RTCPeerConnection = class extends Native {
    constructor(...args) {
      super(...args);
      made.push(this);
    }
  };
  window.peerConnections = made;
  window.peerConnectionCount = () => made.length;
}

const pageUrl = 'https://receiver.vireta.test/';

// Opens the page as the program's NavigateToString would: one document, nothing fetched.
// `before` is an init script run after the stand-in and before the page.
async function openPage(browser, html, before) {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  const page = await context.newPage();
  await page.addInitScript({ path: standInScript });
  await page.addInitScript(recordPeerConnections);
  if (before) {
    await page.addInitScript(before);
  }
  await context.route('**/*', (route) => {
    if (route.request().url() === pageUrl) {
      return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
    }
    return route.abort();
  });
  await page.goto(pageUrl);
  return page;
}

module.exports = { launchBrowser, openPage, standInScript, pageUrl };
