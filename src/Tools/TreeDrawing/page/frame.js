// One frame of the page as plain data: the lines, wedges, texts and marks to draw, in screen
// pixels, from what `choose` picked. The canvas and the saved SVG both draw this; the pointer
// hits it and the page's state reports it, so that all three agree on what is on the screen.

import { choose } from './choose.js';
import { legendLayout } from './choices.js';
import { fontSizeFor, lineWidthFor, scaleLength, summaryText, wedgeHalfHeight } from './layout.js';
import { countWithin } from './search.js';
import { fitText } from './text.js';

// Two boxes { x, y, width, height } that share more than a hair.
const overlaps = (a, b) =>
  a.x < b.x + b.width - 0.01 && b.x < a.x + a.width - 0.01 && a.y < b.y + b.height - 0.01 && b.y < a.y + a.height - 0.01;

// Whether segment k of `segments` (flat x1, y1, x2, y2) crosses `box`.
function crosses(segments, k, box) {
  const x1 = Math.min(segments[k], segments[k + 2]), x2 = Math.max(segments[k], segments[k + 2]);
  const y1 = Math.min(segments[k + 1], segments[k + 3]), y2 = Math.max(segments[k + 1], segments[k + 3]);
  return x1 <= box.x + box.width && x2 >= box.x && y1 <= box.y + box.height && y2 >= box.y;
}

// The wedge of an item: tip, base x, top and bottom of the base, and the leaves it holds.
export function wedgeOf(view, item) {
  const { tree, rows, t, rules } = view;
  const { children, units, far } = tree;
  const readable = rules.minNameRow;
  let first, last, reach = 0;
  if (item.run) {
    first = children[item.a]; last = children[item.b];
    for (let i = item.a; i <= item.b; ++i) reach = Math.max(reach, far[children[i]]);
  } else {
    first = last = item.node; reach = far[item.node];
  }
  const folded = !item.run && !!view.folded[item.node];
  const lines = rows.top[last] + rows.span[last] - rows.top[first];
  let middle = t.applyY(rows.top[first] + lines / 2);
  let half = lines <= 1 ? wedgeHalfHeight(rules, t.ky) : (lines * t.ky) / 2 - 0.1 * t.ky;
  // A folded subtree keeps a readable row however small the lines are, within the tree's part
  // of the screen where it ends at an edge.
  if (folded && half < readable / 2) {
    half = readable / 2;
    const { top, bottom } = view.frame;
    if (middle + half > bottom && middle - half < bottom) middle = bottom - half;
    if (middle - half < top && middle + half > top) middle = top + half;
  }
  const tipX = t.applyX(units[item.node]);
  const tipY = item.run ? middle : t.applyY(rows.row[item.node]);
  return {
    tipX, tipY, baseX: Math.max(t.applyX(reach), tipX + rules.minWedgeWidth), baseTop: middle - half, baseBottom: middle + half,
    firstLeaf: tree.firstLeaf[first], lastLeaf: tree.lastLeaf(last), node: item.node, run: item.run, folded,
  };
}

export function compose(view) {
  const { tree, rows, t, width, height, rules, frame, measure } = view;
  const { units, parents, children, childStart } = tree;
  const readable = rules.minNameRow;
  const { shown, opened } = choose({ tree, rows, folded: view.folded, t, height: frame.bottom, rules });
  const lineWidth = lineWidthFor(rules, t.ky);
  const choice = view.choice || {};
  const segments = [];
  // The colour of each segment where the branches are coloured by a key; null for the lines'.
  const colours = choice.colour ? [] : null;
  let colour = null;
  const line = (x1, y1, x2, y2) => { segments.push(x1, y1, x2, y2); if (colours) colours.push(colour); };
  const nodes = [], leaves = [], wedges = [], marks = [], bars = [], candidates = [];
  const branch = (v, y) => {
    if (colours) colour = choice.colour(v);
    if (v > 0) line(t.applyX(units[parents[v]]), y, t.applyX(units[v]), y);
  };
  const bar = choice.bar ? choice.bar.style : null;
  for (const v of opened) {
    const x = t.applyX(units[v]), y = t.applyY(rows.row[v]);
    branch(v, y);
    const first = children[childStart[v]], last = children[childStart[v + 1] - 1];
    line(x, Math.max(t.applyY(rows.row[first]), -2), x, Math.min(t.applyY(rows.row[last]), frame.bottom + 2));
    nodes.push({ node: v, x, y, parentX: v > 0 ? t.applyX(units[parents[v]]) : x });
    const range = bar ? choice.bar.of(v) : null;
    if (range) {
      const half = Math.min(Math.max(t.ky * bar.halfPerRow, bar.minHalf), bar.maxHalf);
      const from = Math.max(t.applyX(units[v] + range[0]), 0), to = Math.min(t.applyX(units[v] + range[1]), width);
      if (to > from) bars.push({ node: v, x: from, y: y - half, width: to - from, height: 2 * half });
    }
    const chosen = !!choice.label;
    const label = chosen ? choice.label(v) : rules.innerLabels ? view.shown(v) : '';
    if (label && t.ky >= readable) {
      const size = fontSizeFor(rules, t.ky) * rules.innerFontScale;
      candidates.push({ kind: chosen ? 'node-label' : 'inner', style: 'inner', inner: true, full: chosen ? label : view.label(v),
        text: label, size, node: v, priority: 2,
        x: v === 0 ? x + rules.gap : x - rules.innerLabelBack, anchorEnd: v !== 0, baseline: y - lineWidth - rules.innerLabelRise });
    }
  }
  if (choice.legend) {
    const size = rules.scaleFont;
    const legend = legendLayout({ ...choice.legend, right: width - rules.margin, top: frame.top, size, measure,
      bold: rules.styles.leaf.bold, gap: rules.gap, background: rules.background });
    marks.push(...legend.marks);
    candidates.push(...legend.candidates);
  }
  const current = view.current;
  for (const item of shown) {
    if (!item.run && tree.isLeaf(item.node)) {
      const v = item.node, y = t.applyY(rows.row[v]), x = t.applyX(units[v]);
      branch(v, y);
      const leaf = tree.leafOf[v];
      const match = view.matches.length > 0 && countWithin(view.matches, leaf, leaf) > 0;
      const highlight = leaf === current ? rules.currentFill : match ? rules.matchFill : null;
      leaves.push({ node: v, x, y, parentX: v > 0 ? t.applyX(units[parents[v]]) : x });
      candidates.push({ kind: 'leaf', full: view.name(v), size: fontSizeFor(rules, Math.max(t.ky, readable)), node: v,
        x: x + rules.gap, y, highlight, priority: leaf === current ? 0 : 1 });
      if (match && t.ky < readable) marks.push({ x, y: y - 1.5, width: 8, height: 3, fill: highlight });
      continue;
    }
    if (!item.run) branch(item.node, t.applyY(rows.row[item.node]));
    const w = wedgeOf(view, item);
    w.leaves = w.lastLeaf - w.firstLeaf + 1;
    w.matches = view.matches.length ? countWithin(view.matches, w.firstLeaf, w.lastLeaf) : 0;
    w.fill = w.folded ? rules.foldedFill : rules.wedgeFill;
    wedges.push(w);
    if (w.matches) marks.push({ x: w.baseX - 3, y: w.baseTop, width: 3, height: Math.max(w.baseBottom - w.baseTop, 2), fill: rules.matchFill });
    const tall = w.baseBottom - w.baseTop + 2;
    if (tall < readable && !w.folded) continue;
    const label = item.run || !rules.innerLabels ? '' : view.shown(item.node);
    let text = summaryText(rules, w.leaves, view.name(tree.leafNode[w.firstLeaf]), view.name(tree.leafNode[w.lastLeaf]), label);
    if (w.matches) text += '  (' + w.matches + (w.matches === 1 ? ' match)' : ' matches)');
    const size = fontSizeFor(rules, Math.max(w.folded ? tall - 2 : tall, readable));
    candidates.push({ kind: 'summary', full: text, size, node: item.node,
      x: w.baseX + rules.gap, y: (w.baseTop + w.baseBottom) / 2, priority: w.folded ? 0 : 1, wedge: w });
  }
  const texts = placeTexts(view, candidates, segments);
  const scale = scaleBar(view);
  return { segments, colours, lineWidth, nodes, leaves, wedges, marks, bars, barStyle: bar, texts, scale, transform: t, width, height };
}

// The texts that fit: each cut to the room before the canvas's right margin, none over another,
// none outside the tree's part of the canvas, an inner label over no line either. Folded
// subtrees and the current match first, then names and summaries top to bottom, inner labels
// last.
function placeTexts(view, candidates, segments) {
  const { rules, frame, measure } = view;
  const right = view.width - rules.margin;
  const placed = [];
  candidates.sort((a, b) => a.priority - b.priority || (a.y ?? a.baseline) - (b.y ?? b.baseline));
  for (const c of candidates) {
    const style = rules.styles[c.style || c.kind];
    const measureAt = (text) => measure(text, c.size, style.bold);
    let text, x, y, box;
    if (c.inner) {
      text = c.text;
      const w = measureAt(text);
      x = c.anchorEnd ? c.x - w : c.x;
      if (x < 0 || x + w > right) continue;
      box = { x, y: c.baseline - c.size * 0.8, width: w, height: c.size };
      y = c.baseline;
      let clear = true;
      // Its own branch runs below the baseline: only the rest of the lines count.
      const own = { x: box.x, y: box.y, width: box.width, height: c.size * 0.8 - 0.5 };
      for (let k = 0; k < segments.length && clear; k += 4) if (crosses(segments, k, own)) clear = false;
      if (!clear) continue;
    } else {
      text = fitText(c.full, right - c.x, measureAt);
      if (!text) continue;
      x = c.x;
      y = c.y;
      box = { x, y: y - c.size / 2, width: measureAt(text), height: c.size };
    }
    const e = 1e-6; // what arithmetic leaves over at the edges
    if (box.y < -e || box.y + box.height > frame.bottom + e || box.x < -e || box.x + box.width > view.width + e) continue;
    if (placed.some((p) => overlaps(p.box, box))) continue;
    placed.push({ kind: c.kind, text, full: c.full, x, y, size: c.size, bold: style.bold, colour: style.colour,
      baseline: c.inner ? 'alphabetic' : 'middle', box, node: c.node, highlight: c.highlight || null });
  }
  return placed;
}

// The bar below the tree: a length of the tree about a fifth of the width, and its text.
function scaleBar(view) {
  const { rules, t, frame, height } = view;
  if (!rules.byLength || !(t.kx > 0)) return null;
  const { value, text } = scaleLength((frame.right - frame.left) / t.kx);
  const y = height - rules.margin - rules.scaleBand / 2;
  const size = rules.scaleFont;
  const x = frame.left + value * t.kx;
  const width = view.measure(text, size, rules.styles.scale.bold);
  return { x1: frame.left, x2: x, y, tick: rules.scaleTick, text, size, colour: rules.styles.scale.colour,
    box: { x: x + rules.gap, y: y - size / 2, width, height: size } };
}
