// The receiver's frame descriptor grammar: eight ':'-ended tokens, then offset,stride items
// joined by ';' (one trailing ';' allowed). Checks the page's plain decimal numbers only.
'use strict';

const slotBytes = 8294400;

function decimal(token) {
  return /^[0-9]+$/.test(token) ? BigInt(token) : null;
}

function parseDescriptor(text) {
  let rest = text;
  const tokens = [];
  for (let i = 0; i < 8; i += 1) {
    const end = rest.indexOf(':');
    if (end < 0) {
      return null;
    }
    tokens.push(rest.slice(0, end));
    rest = rest.slice(end + 1);
  }
  const [format, cw, ch, flipA, rot, flipB, dw, dh] = tokens;
  const numbers = [cw, ch, rot, dw, dh].map(decimal);
  if (numbers.includes(null)) {
    return null;
  }
  const [codedWidth, codedHeight, rotation, displayWidth, displayHeight] = numbers;
  if (codedWidth === 0n || codedWidth > 4096n || codedWidth % 2n !== 0n ||
      codedHeight === 0n || codedHeight > 2160n || codedHeight % 2n !== 0n ||
      displayWidth === 0n || displayWidth > 4096n || displayHeight === 0n || displayHeight > 4096n ||
      ![0n, 90n, 180n, 270n].includes(rotation)) {
    return null;
  }
  if (!['0', '1'].includes(flipA) || !['0', '1'].includes(flipB)) {
    return null;
  }
  const items = (rest.endsWith(';') ? rest.slice(0, -1) : rest).split(';');
  const planes = [];
  for (const item of items) {
    const comma = item.indexOf(',');
    if (comma < 0) {
      return null;
    }
    const offset = decimal(item.slice(0, comma));
    const stride = decimal(item.slice(comma + 1));
    if (offset === null || stride === null || stride === 0n || offset >= BigInt(slotBytes)) {
      return null;
    }
    planes.push({ offset: Number(offset), stride: Number(stride) });
  }
  return {
    format,
    codedWidth: Number(codedWidth),
    codedHeight: Number(codedHeight),
    flipA: flipA === '1',
    rotation: Number(rotation),
    flipB: flipB === '1',
    displayWidth: Number(displayWidth),
    displayHeight: Number(displayHeight),
    planes,
  };
}

// Descriptors of whole frame messages ("frame:", slot digit, ':', descriptor); null where rejected.
function parseFrameMessages(messages) {
  return messages.map((message) => {
    if (message.length < 9 || !/^frame:[01]:/.test(message)) {
      return null;
    }
    return parseDescriptor(message.slice(8));
  });
}

// Rows and bytes per row of every listed plane, as the receiver's conversion reads them.
function planeExtents({ format, codedWidth: w, codedHeight: h, planes }) {
  const full = { rows: h, bytes: w };
  const table = {
    NV12: [full, { rows: h / 2, bytes: w }],
    I420: [full, { rows: h / 2, bytes: w / 2 }, { rows: h / 2, bytes: w / 2 }],
    I420A: [full, { rows: h / 2, bytes: w / 2 }, { rows: h / 2, bytes: w / 2 }, full],
    RGBA: [{ rows: h, bytes: 4 * w }],
  };
  table.RGBX = table.BGRA = table.BGRX = table.RGBA;
  const extents = table[format];
  if (!extents || planes.length < extents.length - (format === 'I420A' ? 1 : 0)) {
    throw new Error('not a format the receiver converts: ' + format + ' with ' + planes.length + ' planes');
  }
  return planes.slice(0, extents.length).map((plane, i) => ({ ...plane, ...extents[i] }));
}

// Last byte (exclusive) that the receiver reads of each plane.
function planeEnds(descriptor) {
  return planeExtents(descriptor).map(({ offset, stride, rows, bytes }) => offset + (rows - 1) * stride + bytes);
}

module.exports = { parseFrameMessages, planeEnds, slotBytes };
