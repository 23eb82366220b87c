// The view of a scene (the tree as shaped and folded, its lines, the rules, the screen's frame
// for the tree, a measure of texts and the names): fitting it, zooming it and keeping it on the
// screen. Each gives a new transform and changes nothing.

import { choose } from './choose.js';
import { clamp, fitScale, fontSizeFor, summaryText } from './layout.js';
import { Transform, constrain } from './transform.js';

// The lines that `t` shows, each with where its text begins (`endUnits`) and how wide it is,
// and the units where the first of their branches begins.
export function extents(scene, t) {
  const { tree, rows, folded, rules, frame, measure, name } = scene;
  const { shown } = choose({ tree, rows, folded, t, height: frame.bottom, rules });
  const size = fontSizeFor(rules, Math.max(t.ky, rules.minNameRow));
  const lines = [];
  let origin = Infinity;
  for (const item of shown) {
    const v = item.node;
    origin = Math.min(origin, item.run ? tree.units[v] : tree.units[Math.max(tree.parents[v], 0)]);
    if (!item.run && tree.isLeaf(v)) {
      lines.push({ endUnits: tree.units[v], width: measure(name(v), size, false), wedge: false });
      continue;
    }
    const first = item.run ? tree.children[item.a] : v, last = item.run ? tree.children[item.b] : v;
    let reach = tree.far[v];
    if (item.run) {
      reach = 0;
      for (let i = item.a; i <= item.b; ++i) reach = Math.max(reach, tree.far[tree.children[i]]);
    }
    const firstLeaf = tree.firstLeaf[first], lastLeaf = tree.lastLeaf(last);
    const text = summaryText(rules, lastLeaf - firstLeaf + 1, name(tree.leafNode[firstLeaf]), name(tree.leafNode[lastLeaf]));
    lines.push({ endUnits: reach, width: measure(text, fontSizeFor(rules, Math.max(item.px + 2, rules.minNameRow)), false), wedge: true });
  }
  return { lines, origin: Number.isFinite(origin) ? origin : 0 };
}

// `t` moved the least to keep the tree on the screen: its lines cover the tree's part of the
// screen or lie within it, and so do the branches and texts of the lines that it shows.
export function settleView(scene, t) {
  const { rows, rules, frame } = scene;
  t = constrain(t, { left: 0, right: 0, top: t.applyY(0), bottom: t.applyY(rows.count) }, { x0: 0, x1: 0, y0: frame.top, y1: frame.bottom });
  const { lines, origin } = extents(scene, t);
  const span = frame.right - frame.left;
  let right = t.applyX(origin);
  for (const l of lines)
    right = Math.max(right, t.applyX(l.endUnits) + rules.gap + Math.min(l.width, span / 2) + (l.wedge ? rules.minWedgeWidth : 0));
  return constrain(t, { left: t.applyX(origin), right, top: 0, bottom: 0 }, { x0: frame.left, x1: frame.right, y0: 0, y1: 0 });
}

// The whole tree on the screen: its lines fill the frame's height, and its length leaves every
// shown line room for its text, as the pictures' layout does. `fit` is its two scales.
export function fitView(scene) {
  const { rows, rules, frame } = scene;
  const ky = (frame.bottom - frame.top) / Math.max(rows.count, 1);
  const { lines } = extents(scene, new Transform(1, ky, frame.left, frame.top));
  const kx = fitScale(rules, frame.right - frame.left, lines) || 1;
  return { t: new Transform(kx, ky, frame.left, frame.top), fit: { kx, ky } };
}

// `t` with lines `ky` tall (no shorter than fitted, no taller than the frame) that keeps line
// `row` at screen height `y`; its length grows with the lines as long as what it shows fits
// across, about the tree point under screen x `x` (or the nearest shown).
export function zoomView(scene, t, fit, ky, row, y, x) {
  const { frame, rules } = scene;
  ky = clamp(ky, fit.ky, Math.max(frame.bottom - frame.top, fit.ky));
  const grown = new Transform(t.kx, ky, t.x, y - row * ky);
  const { lines, origin } = extents(scene, grown);
  const most = Math.max(fit.kx, fitScale(rules, frame.right - frame.left, lines, origin));
  const kx = clamp(t.kx * (ky / t.ky), Math.min(fit.kx, most), most);
  const reach = lines.reduce((m, l) => Math.max(m, l.endUnits), origin);
  const u = clamp(t.invert([x, 0])[0], origin, reach);
  const anchor = t.applyX(u);
  return settleView(scene, new Transform(kx, ky, anchor - u * kx, y - row * ky));
}
