// The rules of every drawing of kivhost draw, as the pictures follow them: `rules` is the data
// that the page's writer generates from the C++ constants, so nothing here restates a number.
// One line a shown leaf or folded subtree in the order of the text; an inner node halfway
// between its first and last child's line; x from the node's units at a scale that leaves
// every line room for its text.

import { shortest } from './number.js';

export const clamp = (value, low, high) => Math.min(Math.max(value, low), high);

// The texts of leaves and wedges on a line of `row` pixels: never taller than the line.
export const fontSizeFor = (rules, row) => Math.min(clamp(row * rules.fontPerRow, rules.minFont, rules.maxFont), row);

export const wedgeHalfHeight = (rules, row) => Math.min(row * rules.wedgeHalfPerRow, rules.maxWedgeHalf);

export const lineWidthFor = (rules, row) => (row < rules.thinLineBelow ? rules.thinLine : rules.line);

// About a fifth of `span`, rounded down to 1, 2 or 5 times a power of ten, and its text.
export function scaleLength(span) {
  const raw = span / 5;
  const exponent = Math.floor(Math.log10(raw));
  const mantissa = raw / Math.pow(10, exponent);
  const value = Number((mantissa >= 5 ? '5' : mantissa >= 2 ? '2' : '1') + 'e' + exponent);
  return { value, text: shortest(value) };
}

export const leafCountText = (rules, count) =>
  count + ' ' + (count === 1 ? rules.summary.leaf : rules.summary.leaves);

// "N leaves: FIRST … LAST [LABEL]", "1 leaf: FIRST".
export function summaryText(rules, leaves, first, last, label = '') {
  const s = rules.summary;
  let text = leafCountText(rules, leaves) + s.afterCount + first;
  if (leaves > 1) text += s.between + last;
  if (label) text += s.labelOpen + label + s.labelClose;
  return text;
}

// The lines of the tree with `folded` subtrees one line each: for each node the first line of
// its subtree (`top`), its number of lines (`span`) and its own place (`row`, in lines from the
// top, a line's middle at +0.5).
export function place(tree, folded) {
  const { n, children, childStart, lastNode } = tree;
  const top = new Float64Array(n), span = new Float64Array(n), row = new Float64Array(n);
  const open = [];
  let line = 0;
  for (let v = 0; v < n;) {
    if (childStart[v + 1] === childStart[v] || folded[v]) {
      top[v] = line; span[v] = 1; row[v] = line + 0.5; ++line;
      v = lastNode[v] + 1;
    } else {
      open.push(v);
      ++v;
    }
  }
  for (let k = open.length - 1; k >= 0; --k) {
    const v = open[k];
    const first = children[childStart[v]], last = children[childStart[v + 1] - 1];
    top[v] = top[first];
    span[v] = top[last] + span[last] - top[first];
    row[v] = (row[first] + row[last]) / 2;
  }
  return { top, span, row, count: line };
}

// Pixels a unit such that every line fits in `span` pixels: its branch from `origin` units, then
// the gap and its text, at most half the span (a longer text is cut); a wedge is at least
// minWedgeWidth. `lines` are { endUnits, width, wedge }. 0 when nothing reaches past the origin.
export function fitScale(rules, span, lines, origin = 0) {
  let farthest = 0;
  for (const line of lines) farthest = Math.max(farthest, line.endUnits - origin);
  if (!(farthest > 0)) return 0;
  let scale = span / farthest;
  for (const line of lines) {
    const text = Math.min(line.width, span / 2) + rules.gap + (line.wedge ? rules.minWedgeWidth : 0);
    if (line.endUnits - origin > 0) scale = Math.min(scale, (span - text) / (line.endUnits - origin));
  }
  return scale;
}

// Where a picture of `width` x `height` draws the tree's lines: margins all round, a band for the
// title above when it has one, and one for the scale bar below when the tree has lengths.
export function frameOf(rules, width, height, titled) {
  return {
    left: rules.margin,
    right: width - rules.margin,
    top: rules.margin + (titled ? rules.titleBand : 0),
    bottom: height - rules.margin - (rules.byLength ? rules.scaleBand : 0),
  };
}
