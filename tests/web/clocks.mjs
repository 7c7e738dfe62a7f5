// A time of day drawn at random, in the HH:MM:SS.hh form of the settings.
export function randomClock() {
    const two = (n) => String(Math.floor(Math.random() * n)).padStart(2, '0');
    return `${two(24)}:${two(60)}:${two(60)}.${two(100)}`;
}

// A seed for seededClocks, at random.
export function randomSeed() {
    return Math.floor(Math.random() * 2 ** 32);
}

// Draws from a 32-bit seed, the same on every run (mulberry32): each call
// gives a time of day in the HH:MM:SS.hh form and next(n), which draws
// further whole numbers below n.
export function seededClocks(seed) {
    let state = seed >>> 0;
    const next = (n) => {
        state = (state + 0x6D2B79F5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return Math.floor((((t ^ (t >>> 14)) >>> 0) / 2 ** 32) * n);
    };
    const two = (n) => String(next(n)).padStart(2, '0');
    return () => ({ clock: `${two(24)}:${two(60)}:${two(60)}.${two(100)}`, next });
}
