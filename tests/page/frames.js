// Reading what the page put into a slot: the frame message's planes and the picture.
'use strict';

// The plane items of a frame message: everything after the eighth ':' behind the slot.
function planesOf(message) {
  const fields = message.split(':');
  return fields.slice(10).join(':').split(';').filter((item) => item !== '')
    .map((item) => item.split(',').map(Number));
}

function formatOf(message) {
  return message.split(':')[2];
}

// Colour at (x, y) of a picture held in planes that the page's copyTo laid out.
function pixelAt(bytes, format, planes, x, y) {
  const [[y0, ys], [c1, s1] = [], [c2, s2] = []] = planes;
  switch (format) {
    case 'I420':
    case 'I420A':
      return {
        y: bytes[y0 + y * ys + x],
        u: bytes[c1 + (y >> 1) * s1 + (x >> 1)],
        v: bytes[c2 + (y >> 1) * s2 + (x >> 1)],
      };
    case 'NV12': {
      const uv = c1 + (y >> 1) * s1 + (x >> 1) * 2;
      return { y: bytes[y0 + y * ys + x], u: bytes[uv], v: bytes[uv + 1] };
    }
    case 'RGBA':
    case 'RGBX':
    case 'BGRA':
    case 'BGRX': {
      const at = y0 + y * ys + x * 4;
      const red = format.startsWith('RGB') ? bytes[at] : bytes[at + 2];
      const blue = format.startsWith('RGB') ? bytes[at + 2] : bytes[at];
      return toYuv(red, bytes[at + 1], blue);
    }
    default:
      throw new Error('no reader for ' + format);
  }
}

// BT.601 studio range, as the decoder's YUV is.
function toYuv(r, g, b) {
  return {
    y: 16 + 0.257 * r + 0.504 * g + 0.098 * b,
    u: 128 - 0.148 * r - 0.291 * g + 0.439 * b,
    v: 128 + 0.439 * r - 0.368 * g - 0.071 * b,
  };
}

function near(pixel, rgb, tolerance) {
  const want = toYuv(...rgb);
  return ['y', 'u', 'v'].every((k) => Math.abs(pixel[k] - want[k]) <= tolerance);
}

const barYellow = [0xf7, 0xcc, 0x55];

// Left edge of the yellow bar on one row below the captions, or null when it is off the picture.
function barPosition(bytes, format, planes, width, row) {
  let first = -1;
  let last = -1;
  for (let x = 0; x < width; x += 1) {
    if (near(pixelAt(bytes, format, planes, x, row), barYellow, 30)) {
      if (first < 0) {
        first = x;
      }
      last = x;
    }
  }
  if (first < 0) {
    return null;
  }
  return first > 0 ? first : last + 1 - 220;
}

module.exports = { planesOf, formatOf, pixelAt, near, barPosition };

function toRgb({ y, u, v }) {
  const clamp = (n) => Math.max(0, Math.min(255, Math.round(n)));
  const l = 1.164 * (y - 16);
  return [clamp(l + 1.596 * (v - 128)), clamp(l - 0.813 * (v - 128) - 0.391 * (u - 128)), clamp(l + 2.018 * (u - 128))];
}

module.exports.toRgb = toRgb;
