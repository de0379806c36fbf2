// Reads an 8-bit palette PNG (as vormistale-shot writes them): width, height,
// the palette indices row by row, and the palette as [r, g, b] entries.
const fs = require('node:fs');
const zlib = require('node:zlib');

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

function readPalettePng(file) {
  const bytes = fs.readFileSync(file);
  let width = 0, height = 0, palette = [];
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error(`${file}: not an 8-bit palette PNG`);
    } else if (type === 'PLTE') {
      for (let i = 0; i < length; i += 3) palette.push([body[i], body[i + 1], body[i + 2]]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const indices = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; ++x) {
      const a = x ? indices[y * width + x - 1] : 0, b = y ? indices[(y - 1) * width + x] : 0;
      const c = x && y ? indices[(y - 1) * width + x - 1] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      indices[y * width + x] = (raw[y * (width + 1) + 1 + x] + predictor) & 0xFF;
    }
  }
  return { width, height, indices, palette };
}

module.exports = { readPalettePng };
