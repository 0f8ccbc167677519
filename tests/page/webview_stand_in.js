// The page-side object of WebView2 (chrome.webview), injected before the page's own script.
// The test drives it through window.webviewStandIn, which WebView2 does not have.
(() => {
  'use strict';
  const events = new EventTarget();
  const posted = [];
  const buffers = [];
  const released = [];
  const frameCopies = [];
  let frameCopyFrom = 0;
  let frameCopyCount = 0;
  let frameIndex = 0;

  // The slot's bytes that a frame message describes (its planes over the coded height),
  // or null when the message names no buffer or no readable planes.
  function slotBytes(message) {
    const fields = message.split(':');
    const buffer = buffers[Number(fields[1])];
    const codedHeight = Number(fields[4]);
    const planes = (fields[10] || '').split(';').map((item) => item.split(',').map(Number));
    if (!buffer || planes.some((p) => p.length !== 2 || p.some((n) => !Number.isSafeInteger(n)))) {
      return null;
    }
    let end = 0;
    for (const [offset, stride] of planes) {
      end = Math.max(end, offset + stride * codedHeight);
    }
    return new Uint8Array(buffer.slice(0, Math.max(0, Math.min(end, buffer.byteLength))));
  }

  // Keeps the slot's bytes as they are when the page announces a frame: the page
  // overwrites the slot two frames later.
  function copyFrame(message) {
    const index = frameIndex++;
    if (index < frameCopyFrom || index >= frameCopyFrom + frameCopyCount) {
      return;
    }
    frameCopies.push({ index, message, bytes: slotBytes(message) });
  }

  // Browser mode of the WebView2 stand-in: every message goes to the program, a frame
  // message with its slot's bytes (the program's slot memory is no view of this buffer).
  let forward = null;

  const webview = {
    addEventListener: events.addEventListener.bind(events),
    removeEventListener: events.removeEventListener.bind(events),
    postMessage(message) {
      if (forward) {
        const isFrame = typeof message === 'string' && message.startsWith('frame:');
        forward(message, isFrame ? Number(message.split(':')[1]) : null, isFrame ? slotBytes(message) : null);
        return;
      }
      posted.push(message);
      if (typeof message === 'string' && message.startsWith('frame:')) {
        copyFrame(message);
      }
    },
    releaseBuffer(buffer) {
      released.push(buffer);
    },
  };
  window.chrome = window.chrome || {};
  window.chrome.webview = webview;

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  window.webviewStandIn = {
    posted,
    released,
    // As the program's PostSharedBufferToScript: additional data {"slot":N}.
    postSharedBuffer(slot, size) {
      this.receiveSharedBuffer(size, '{"slot":' + slot + '}');
    },
    // Any additional data (JSON text, or empty for none); the buffer is kept under its slot.
    receiveSharedBuffer(size, additionalDataJson) {
      const buffer = new ArrayBuffer(size);
      const additionalData = additionalDataJson ? JSON.parse(additionalDataJson) : null;
      const slot = additionalData && additionalData.slot;
      if (slot === 0 || slot === 1) {
        buffers[slot] = buffer;
      }
      const event = new Event('sharedbufferreceived');
      Object.assign(event, {
        additionalData,
        getBuffer: () => buffer,
        getAdditionalObjects: () => [],
      });
      events.dispatchEvent(event);
    },
    // post(message, slot, bytes) takes every message the page posts from now on.
    forwardTo(post) {
      forward = post;
    },
    // As the program's PostWebMessageAsJson.
    postJson(json) {
      const event = new MessageEvent('message', { data: JSON.parse(json) });
      Object.assign(event, { additionalObjects: [] });
      events.dispatchEvent(event);
    },
    // Copies of the slot at frame messages from, from + 1, ... (counted from 0).
    keepFrameCopies(from, count) {
      frameCopyFrom = frameIndex + from;
      frameCopyCount = count;
    },
    frameCopies() {
      return frameCopies.map(({ index, message, bytes }) => ({ index, message, bytes: bytes && toBase64(bytes) }));
    },
    slotHasData(slot) {
      return new Uint8Array(buffers[slot]).some((byte) => byte !== 0);
    },
  };
})();
