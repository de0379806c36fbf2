// The times, in ticks, at which the other builds' frames are compared with the
// native tool's: from the first frame to past 2^40 ticks.
const second = 1193180;
const times = [0, 1, 31455, 31456, 2 * second + 17, 7 * second, 3600 * second, 2 ** 32 + 4321, 2 ** 40 + 98765];

module.exports = { second, times };
