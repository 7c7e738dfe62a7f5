// A time of day drawn at random, in the HH:MM:SS.hh form of the settings.
export function randomClock() {
    const two = (n) => String(Math.floor(Math.random() * n)).padStart(2, '0');
    return `${two(24)}:${two(60)}:${two(60)}.${two(100)}`;
}
