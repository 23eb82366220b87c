// Texts cut on purpose: a text wider than its room ends in an ellipsis between two characters.

export const ELLIPSIS = '…';

// `text` whole when `measure(text)` fits `room`, else its longest start of whole code points
// with an ellipsis that does; '' when not even one character and the ellipsis fit.
export function fitText(text, room, measure) {
  if (measure(text) <= room) return text;
  const points = Array.from(text);
  let low = 0, high = points.length - 1; // the count of code points kept
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (measure(points.slice(0, middle).join('') + ELLIPSIS) <= room) low = middle; else high = middle - 1;
  }
  return low === 0 ? '' : points.slice(0, low).join('') + ELLIPSIS;
}
