// The receiver's own frame code (build/host/tests/page/frame_message_check) over what the
// page posted: its descriptor parser, its plane bound check and its conversion.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const checker = process.env.VIRETA_FRAME_CHECK ||
  path.join(__dirname, '..', '..', 'build', 'host', 'tests', 'page', 'frame_message_check');
const conversionOk = '0x00000000';

// The receiver takes "frame:", a slot digit 0 or 1 and ':', then the descriptor.
function descriptorOf(message) {
  return message.length >= 9 && /^frame:[01]:/.test(message) ? message.slice(8) : null;
}

// One result per message: null when the receiver rejects it, else its fields and `conversion`,
// the HRESULT of converting it (E_INVALIDARG when a plane leaves the slot).
function parseFrameMessages(messages) {
  const descriptors = messages.map(descriptorOf);
  const lines = execFileSync(checker, ['parse'], {
    input: descriptors.map((d) => d ?? '').join('\n') + '\n',
    encoding: 'utf8',
  }).trimEnd().split('\n');
  return lines.map((line, i) => {
    const words = line.split(' ');
    if (descriptors[i] === null || words[0] !== 'ok') {
      return null;
    }
    const n = words.slice(2, 9).map(Number);
    return {
      format: words[1],
      codedWidth: n[0],
      codedHeight: n[1],
      flipA: n[2] === 1,
      rotation: n[3],
      flipB: n[4] === 1,
      displayWidth: n[5],
      displayHeight: n[6],
      planes: words.slice(9, -1).map((item) => item.split(',').map(Number)),
      conversion: words[words.length - 1],
    };
  });
}

// The receiver's 1280 x 720 NV12 picture of one slot's bytes.
function convertFrame(bytes, message) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vireta-frame-'));
  try {
    const slot = path.join(dir, 'slot.bin');
    const picture = path.join(dir, 'picture.nv12');
    fs.writeFileSync(slot, bytes);
    const hr = execFileSync(checker, ['convert', slot, descriptorOf(message), picture], { encoding: 'utf8' }).trim();
    return { hr, nv12: fs.readFileSync(picture) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = { parseFrameMessages, convertFrame, conversionOk };
