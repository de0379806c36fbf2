// Photos for the page's texture maker, and what to hold its texture against:
// a picture of four coloured quarters in the kinds people bring, the pixels
// the browser decodes from a file, and what the native vormistale-texture
// makes of those same pixels. `page` is a puppeteer page or an engine tab
// (engines.js): anything with evaluate(fn, ...args).
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { writeRgbaPng } = require('./palette_png.js');

// Four coloured quarters, grainy as a photo is, 96 x 64 as shown: red top
// left, green top right, blue bottom left, yellow bottom right. Each kind
// stores it its own way; the JPEG stores it turned a quarter left, with an
// EXIF orientation (6: turn it a quarter right to show it) as a camera held
// upright writes it.
const kinds = [
  ['a JPEG with an EXIF orientation', 'photo.jpg', ['-rotate', '-90', '-quality', '92']],
  ['a 16-bit RGBA PNG', 'deep.png', ['-alpha', 'on', '-depth', '16', 'PNG64:']],
  ['a GIF', 'flat.gif', ['-colors', '200']],
  ['a WebP', 'photo.webp', ['-quality', '90']],
  ['an AVIF', 'photo.avif', ['-quality', '80']],
];

// An EXIF block of one tag, Orientation, put right after the JPEG's start.
function addExifOrientation(file, orientation) {
  const jpeg = fs.readFileSync(file);
  const tiff = Buffer.from([0x4D, 0x4D, 0, 0x2A, 0, 0, 0, 8,             // big-endian, first directory at 8
                            0, 1,                                         // one entry:
                            0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0,  // Orientation, a SHORT
                            0, 0, 0, 0]);                                 // no next directory
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const head = Buffer.from([0xFF, 0xE1, (body.length + 2) >> 8, (body.length + 2) & 0xFF]);
  fs.writeFileSync(file, Buffer.concat([jpeg.subarray(0, 2), head, body, jpeg.subarray(2)]));
}

// Writes the quarters in each kind (those named, or all) into the folder.
function writePhotos(folder, names = kinds.map(([, name]) => name)) {
  const quarters = path.join(folder, 'quarters.png');
  execFileSync('convert', ['-size', '48x32', 'xc:red', 'xc:lime', '+append', '(', '-size', '48x32', 'xc:blue',
                           'xc:yellow', '+append', ')', '-append', '-seed', '7', '-attenuate', '0.3',
                           '+noise', 'Gaussian', quarters]);
  for (const [, name, kindOptions] of kinds.filter(([, name]) => names.includes(name))) {
    const options = [...kindOptions];
    const out = options[options.length - 1].endsWith(':') ? options.pop() + path.join(folder, name) : path.join(folder, name);
    execFileSync('convert', [quarters, ...options, out]);
  }
  if (names.includes('photo.jpg')) addExifOrientation(path.join(folder, 'photo.jpg'), 6);
}

const madeLine = (name) => new RegExp(`^${name.replace('.', '\\.')}: made a \\d+-colour texture ` +
                                      '\\(shade error \\d+\\.\\d, plain \\d+\\.\\d\\)\\n');

// The texture the page offers for download, as a file.
async function downloaded(page, file) {
  const bytes = await page.evaluate(async () => {
    const response = await fetch(document.getElementById('download').href);
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  });
  fs.writeFileSync(file, Buffer.from(bytes));
  return fs.readFileSync(file);
}

// The pixels this browser decodes from the file, as the page's maker is given them.
async function decodedPixels(page, file) {
  const picture = await page.evaluate(async (content) => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(content)]),
                                           { imageOrientation: 'from-image', premultiplyAlpha: 'none' });
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    return { width: bitmap.width, height: bitmap.height, rgba: Array.from(data) };
  }, Array.from(fs.readFileSync(file)));
  return { width: picture.width, height: picture.height, rgba: Uint8Array.from(picture.rgba) };
}

// What the native tool of nativeBuild makes of the same pixels, with the same choices.
function nativeTexture(nativeBuild, work, picture, options) {
  const folder = fs.mkdtempSync(path.join(work, 'native-'));
  writeRgbaPng(path.join(folder, 'decoded.png'), picture.width, picture.height, picture.rgba);
  execFileSync(path.join(nativeBuild, 'vormistale-texture'), [...options, 'decoded.png', 'texture.png'], { cwd: folder });
  return fs.readFileSync(path.join(folder, 'texture.png'));
}

const hue = ([r, g, b]) => {
  if (r > g + 40 && r > b + 40) return 'red';
  if (g > r + 40 && g > b + 40) return 'green';
  if (b > r + 40 && b > g + 40) return 'blue';
  if (r > b + 40 && g > b + 40) return 'yellow';
  return 'other';
};

module.exports = { kinds, writePhotos, madeLine, downloaded, decodedPixels, nativeTexture, hue };
