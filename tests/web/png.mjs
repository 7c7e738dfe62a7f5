// Reading a PNG file (8 bits a channel, not interlaced: what Chromium's
// screenshots and canvas.toBlob write) into RGBA pixels.
import { inflateSync } from 'node:zlib';

export function decodePng(buffer) {
    let at = 8, width = 0, height = 0, type = -1, palette = null;
    const data = [];
    while (at < buffer.length) {
        const length = buffer.readUInt32BE(at);
        const kind = buffer.toString('latin1', at + 4, at + 8);
        const chunk = buffer.subarray(at + 8, at + 8 + length);
        if (kind === 'IHDR') {
            width = chunk.readUInt32BE(0);
            height = chunk.readUInt32BE(4);
            type = chunk[9];
            if (chunk[8] !== 8 || chunk[12] !== 0) throw new Error('not an 8-bit, non-interlaced PNG');
        } else if (kind === 'PLTE') {
            palette = chunk;
        } else if (kind === 'IDAT') {
            data.push(chunk);
        }
        at += 12 + length;
    }
    const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
    if (!channels) throw new Error(`PNG colour type ${type}`);
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const rows = Buffer.alloc(height * stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        for (let x = 0; x < stride; ++x) {
            const value = raw[y * (stride + 1) + 1 + x];
            const a = x >= channels ? rows[y * stride + x - channels] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
            const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
            let predicted = 0;
            if (filter === 1) predicted = a;
            else if (filter === 2) predicted = b;
            else if (filter === 3) predicted = (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            rows[y * stride + x] = (value + predicted) & 0xFF;
        }
    }
    const rgba = new Uint8Array(width * height * 4);
    for (let p = 0; p < width * height; ++p) {
        const s = p * channels;
        let rgb;
        if (type === 3) rgb = [palette[3 * rows[s]], palette[3 * rows[s] + 1], palette[3 * rows[s] + 2]];
        else if (channels <= 2) rgb = [rows[s], rows[s], rows[s]];
        else rgb = [rows[s], rows[s + 1], rows[s + 2]];
        rgba.set([...rgb, channels === 4 ? rows[s + 3] : channels === 2 ? rows[s + 1] : 255], p * 4);
    }
    return { width, height, rgba };
}
