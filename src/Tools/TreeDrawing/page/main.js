// The page of kivhost draw: the dendrogram embedded beside this script, on a canvas that pans,
// zooms, searches, folds and reshapes. The tree's texts are data: they reach the canvas with
// fillText, the tip and the panel with textContent and the saved SVG as text nodes, never as
// markup.

import { compose } from './frame.js';
import { frameOf, place, summaryText } from './layout.js';
import { fitView, settleView, zoomView } from './view.js';
import { significant } from './number.js';
import { fontOf, frameToSvg, paintCanvas } from './paint.js';
import { Lines, findLeaves } from './search.js';
import { Transform } from './transform.js';
import { Tree, ladderize, midpointRoot, reroot, rotate } from './tree.js';
import { connectInput } from './input.js';
import { Panel, annotationsOf, describe } from './panel.js';
import { readChoices } from './choices.js';

const rules = JSON.parse(document.getElementById('kiv-rules').textContent);

function bytesOf(id) {
  const text = document.getElementById(id).textContent;
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const decoder = new TextDecoder();
// Little-endian, as the page's writer stores them and every browser's typed arrays read them.
const fileParents = new Int32Array(bytesOf('kiv-parents').buffer);
const count = fileParents.length;
const texts = new Lines(decoder.decode(bytesOf('kiv-texts')), count);
// Decoded when first drawn or shown; a tree without inner labels has only line breaks there.
let labelLines = null;
const labels = () => {
  if (!labelLines) {
    const text = decoder.decode(bytesOf('kiv-labels'));
    labelLines = text.length === count ? { get: () => '' } : new Lines(text, count);
  }
  return labelLines;
};
let lengths = null;
const writtenLength = (id) => {
  if (!lengths) lengths = new Lines(decoder.decode(bytesOf('kiv-lengths')), count);
  return lengths.get(id);
};
// Decoded when first shown; a tree without annotations has no block.
let annotationLines = null;
const annotations = (id) => {
  if (!document.getElementById('kiv-annotations')) return [];
  if (!annotationLines) annotationLines = new Lines(decoder.decode(bytesOf('kiv-annotations')), count);
  return annotationsOf(annotationLines.get(id));
};
// The choices of an annotated tree; none without annotations.
const choicesBlock = document.getElementById('kiv-choices');
const choices = choicesBlock ? readChoices(JSON.parse(choicesBlock.textContent), count) : null;
const heading = decoder.decode(bytesOf('kiv-heading'));
const fileTree = new Tree(fileParents, Float64Array.from(new Float32Array(bytesOf('kiv-units').buffer)));

const canvas = document.getElementById('tree');
const context = canvas.getContext('2d');
const tip = document.getElementById('tip');
const searchBox = document.getElementById('search');
const countText = document.getElementById('count');

// ---- What the page shows: the tree's shape, its folds and the view --------------------------

const page = {
  tree: fileTree,
  localOf: null, // the local node of each node of the file
  folded: new Uint8Array(count),
  rows: null,
  t: new Transform(1, 1, 0, 0),
  fit: { kx: 1, ky: 1 },
  fitted: true,
  width: 0,
  height: 0,
  frame: null, // what the last frame drew
  frames: 0,
  firstPicture: 0,
  matches: new Int32Array(0),
  current: -1,
  searched: '',
  selected: -1,
  labelKey: null, // the chosen keys, or null
  colourKey: null,
  barKey: null,
};

const name = (v) => texts.get(page.tree.id[v]);
// An inner node's label, which follows its branch through a reroot.
const labelOf = (v) => (page.tree.isLeaf(v) ? '' : texts.get(page.tree.labelId[v]));
const shownLabel = (v) => (page.tree.isLeaf(v) ? '' : labels().get(page.tree.labelId[v]) || labelOf(v));

const widths = new Map();
function measure(text, size, bold) {
  const key = size + (bold ? 'b' : '') + '\u0000' + text;
  let width = widths.get(key);
  if (width === undefined) {
    if (widths.size > 50000) widths.clear();
    context.font = fontOf(rules, size, bold);
    width = context.measureText(text).width;
    widths.set(key, width);
  }
  return width;
}

const screenFrame = () => frameOf(rules, page.width, page.height, false);

// What the chosen keys draw, by local node; the values follow the node's label through a reroot,
// as its annotations do.
function chosen() {
  if (!choices) return null;
  const id = (v) => page.tree.labelId[v];
  const { labelKey: l, colourKey: c, barKey: b } = page;
  return {
    label: l && ((v) => l.label(id(v))),
    colour: c && ((v) => c.colour(id(v))),
    legend: c && { title: c.key, entries: c.legend },
    bar: b && { style: choices.bar, of: (v) => b.bar(id(v)) },
  };
}

function view(t = page.t) {
  return { tree: page.tree, rows: page.rows, folded: page.folded, t, width: page.width, height: page.height, rules,
    frame: screenFrame(), measure, name, label: labelOf, shown: shownLabel, matches: page.matches,
    current: page.current >= 0 ? page.matches[page.current] : -1, choice: chosen() };
}

// The view's rules, on the page as it is now.
const scene = () => ({ tree: page.tree, rows: page.rows, folded: page.folded, rules, frame: screenFrame(), measure, name });
const settle = (t) => settleView(scene(), t);

function fit() {
  const fitted = fitView(scene());
  page.fit = fitted.fit;
  page.t = fitted.t;
  page.fitted = true;
  redraw();
}

const maxKy = () => Math.max(screenFrame().bottom - screenFrame().top, page.fit.ky);
const zoomed = (ky, row, y, x) => zoomView(scene(), page.t, page.fit, ky, row, y, x);

function zoomAt(x, y, factor) {
  page.t = zoomed(page.t.ky * factor, page.t.invertY(y), y, x);
  page.fitted = false;
  redraw();
}

function panBy(dx, dy) {
  page.t = settle(page.t.translate(dx, dy));
  page.fitted = false;
  redraw();
}

let pending = false;
function redraw() {
  if (pending) return;
  pending = true;
  requestAnimationFrame(paint);
}

function paint() {
  pending = false;
  page.frame = compose(view());
  paintCanvas(context, page.frame, rules);
  ++page.frames;
  if (page.frames === 1) page.firstPicture = performance.now();
}

function resize() {
  const ratio = window.devicePixelRatio || 1;
  page.width = canvas.clientWidth; page.height = canvas.clientHeight;
  canvas.width = Math.max(1, Math.round(page.width * ratio));
  canvas.height = Math.max(1, Math.round(page.height * ratio));
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
}

// ---- Folding, reshaping, searching --------------------------------------------------------------

// Lays the lines out again after a change of folds or shape: fitted again when it was, else with
// `keep` (a local node) where it was on the screen.
function relayout(keep = -1, keepY = 0) {
  page.rows = place(page.tree, page.folded);
  if (page.fitted) return fit();
  if (keep >= 0) page.t = new Transform(page.t.kx, page.t.ky, page.t.x, keepY - page.rows.row[keep] * page.t.ky);
  page.t = settle(page.t);
  redraw();
}

function toggleFold(v) {
  if (page.tree.isLeaf(v)) return;
  const y = page.t.applyY(page.rows.row[v]);
  page.folded[v] ^= 1;
  page.selected = v;
  relayout(v, y);
  panel.show(v);
}

// The tree in a new shape: folds, the selection and the search follow their nodes.
function reshape(tree) {
  if (tree === page.tree) return;
  const before = page.tree;
  const foldedIds = [];
  for (let v = 0; v < before.n; ++v) if (page.folded[v]) foldedIds.push(before.id[v]);
  const selectedId = page.selected >= 0 ? before.id[page.selected] : -1;
  page.tree = tree;
  page.localOf = tree.localOf(count);
  page.folded = new Uint8Array(tree.n);
  for (const id of foldedIds) if (page.localOf[id] >= 0) page.folded[page.localOf[id]] = 1;
  page.selected = selectedId >= 0 ? page.localOf[selectedId] : -1;
  page.fitted = true;
  page.rows = place(tree, page.folded);
  runSearch(page.searched, false);
  fit();
  panel.show(page.selected);
}

const leafOfLine = (id) => {
  const v = page.localOf ? page.localOf[id] : id;
  return v >= 0 ? page.tree.leafOf[v] : -1;
};

function showMatch() {
  if (page.current < 0) return;
  const { tree } = page;
  const v = tree.leafNode[page.matches[page.current]];
  let changed = false;
  for (let a = tree.parents[v]; a >= 0; a = tree.parents[a]) if (page.folded[a]) { page.folded[a] = 0; changed = true; }
  if (changed) { page.rows = place(tree, page.folded); if (page.fitted) fit(); }
  countText.textContent = (page.current + 1) + ' of ' + page.matches.length + (page.matches.length === 1 ? ' match' : ' matches');
  const frame = screenFrame();
  const y = page.t.applyY(page.rows.row[v]);
  const readable = page.t.ky >= rules.minNameRow;
  // A match already on the screen, with its name, keeps the view as it is.
  const drawn = page.frame && page.frame.texts.some((text) => text.kind === 'leaf' && text.node === v);
  if (!(readable && y >= frame.top && y <= frame.bottom && (drawn || changed))) {
    const ky = Math.max(page.t.ky, Math.min(2 * rules.minNameRow + 4, maxKy()));
    page.t = zoomed(ky, page.rows.row[v], (frame.top + frame.bottom) / 2, page.t.applyX(tree.units[v]));
    const x = page.t.applyX(tree.units[v]);
    if (x < frame.left || x > frame.left + (frame.right - frame.left) * 0.7)
      page.t = settle(page.t.translate(frame.left + (frame.right - frame.left) * 0.4 - x, 0));
    page.fitted = false;
  }
  redraw();
}

function runSearch(text, move = true) {
  page.searched = text;
  page.current = -1;
  page.matches = findLeaves(texts, leafOfLine, text);
  if (page.matches.length > 0) {
    page.current = 0;
    if (move) return showMatch();
    countText.textContent = '1 of ' + page.matches.length + (page.matches.length === 1 ? ' match' : ' matches');
  } else {
    countText.textContent = text ? 'no match' : '';
  }
  redraw();
}

function step(by) {
  if (searchBox.value !== page.searched) return runSearch(searchBox.value);
  const n = page.matches.length;
  if (n === 0) return;
  page.current = (page.current + by + n) % n;
  showMatch();
}

// ---- The pointer ------------------------------------------------------------------------------

// What the last frame drew at (x, y): a wedge, an opened node or its branch, a leaf, or null.
function hit(x, y) {
  const frame = page.frame;
  if (!frame) return null;
  // A joint first: a run of wedges has its tip there too.
  for (const p of frame.nodes) if (Math.abs(x - p.x) <= 5 && Math.abs(y - p.y) <= 5) return { kind: 'node', node: p.node };
  // Folded wedges before those of the density, which they may lie over.
  for (const w of [...frame.wedges.filter((w) => w.folded), ...frame.wedges.filter((w) => !w.folded)])
    if (x >= w.tipX - 5 && x <= w.baseX + 4 && y >= Math.min(w.baseTop, w.tipY - 3) - 1 && y <= Math.max(w.baseBottom, w.tipY + 3) + 1)
      return { kind: 'wedge', wedge: w, node: w.node, run: w.run };
  for (const p of frame.nodes) if (Math.abs(y - p.y) <= 3 && x >= p.parentX && x <= p.x) return { kind: 'node', node: p.node };
  const reach = Math.max(page.t.ky / 2, 4);
  const ends = new Map();
  for (const text of frame.texts) if (text.kind === 'leaf') ends.set(text.node, text.box.x + text.box.width);
  for (const p of frame.leaves)
    if (Math.abs(y - p.y) <= reach && x >= p.parentX - 2 && x <= (ends.get(p.node) ?? p.x) + 4) return { kind: 'leaf', node: p.node };
  return null;
}

function click(x, y) {
  const target = hit(x, y);
  // A click on nothing lets the panel follow the pointer again.
  if (!target) { page.selected = -1; panel.show(-1); return; }
  if (target.kind === 'leaf') { page.selected = target.node; panel.show(target.node); return; }
  if (target.kind === 'node' || (target.kind === 'wedge' && target.wedge.folded)) return toggleFold(target.node);
  // A wedge of the density: zoom in until it opens.
  const w = target.wedge;
  zoomAt(x, (w.baseTop + w.baseBottom) / 2, Math.min((page.height * 0.6) / Math.max(w.baseBottom - w.baseTop, 1), 64));
}

function hover(x, y) {
  const target = hit(x, y);
  if (!target) { tip.hidden = true; return; }
  if (target.kind === 'wedge' && target.run) {
    const w = target.wedge;
    tip.textContent = summaryText(rules, w.lastLeaf - w.firstLeaf + 1, name(page.tree.leafNode[w.firstLeaf]), name(page.tree.leafNode[w.lastLeaf]));
  } else {
    tip.textContent = describe(details(), target.node);
    panel.show(target.node, true);
  }
  tip.hidden = false;
  const left = Math.min(x + 14, Math.max(page.width - tip.offsetWidth - 4, 0));
  const below = y + 16 + tip.offsetHeight > page.height ? y - 8 - tip.offsetHeight : y + 16;
  tip.style.left = left + 'px';
  tip.style.top = Math.max(below, 0) + 'px';
}

// What the panel and the tip say of a node, from the tree as it is shaped now.
function details() {
  const { tree } = page;
  return { tree, rules, name, label: labelOf, folded: page.folded,
    annotations: (v) => (tree.labelId[v] >= 0 ? annotations(tree.labelId[v]) : []),
    length(v) {
      const id = tree.id[v], p = tree.parents[v];
      if (p < 0) return '';
      // As written where the branch is the file's; a reroot's new branches as computed.
      if (id >= 0 && tree.id[p] === fileTree.parents[id]) return writtenLength(id);
      return significant(tree.units[v] - tree.units[p], 6);
    },
    distance: (v) => significant(tree.units[v], 6) };
}

const panel = new Panel(document.getElementById('panel'), {
  details, fold: (v) => toggleFold(v), rotate: (v) => reshape(rotate(page.tree, v)),
  reroot: (v) => reshape(reroot(page.tree, v, 0.5, !rules.byLength)),
  selected: () => page.selected,
});

// ---- Saving the picture -------------------------------------------------------------------

function download(blob, extension) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = (heading.split(' — ')[0] || 'tree').replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_') + '.' + extension;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

const pictureSvg = () => frameToSvg(page.frame || compose(view()), rules, heading);

document.getElementById('save-svg').addEventListener('click', () => download(new Blob([pictureSvg()], { type: 'image/svg+xml' }), 'svg'));
document.getElementById('save-png').addEventListener('click', () => canvas.toBlob((blob) => blob && download(blob, 'png'), 'image/png'));
document.getElementById('fit').addEventListener('click', fit);
document.getElementById('midpoint').addEventListener('click', () => reshape(midpointRoot(page.tree, !rules.byLength)));
document.getElementById('ladder-down').addEventListener('click', () => reshape(ladderize(page.tree, true)));
document.getElementById('ladder-up').addEventListener('click', () => reshape(ladderize(page.tree, false)));
document.getElementById('reset').addEventListener('click', () => {
  page.folded.fill(0);
  page.selected = -1;
  reshape(fileTree);
  page.folded = new Uint8Array(fileTree.n);
  page.rows = place(fileTree, page.folded);
  fit();
  panel.show(-1);
});

// The choices' menus: "none" and the keys, by their names as text.
function connectChoice(id, keys, set, chosen) {
  const select = document.getElementById(id);
  const option = (text, value) => {
    const o = document.createElement('option');
    o.textContent = text;
    o.value = value;
    select.appendChild(o);
  };
  option('none', '');
  keys.forEach((k) => option(k.key, String(choices.keys.indexOf(k))));
  if (chosen >= 0 && keys.includes(choices.keys[chosen])) {
    select.value = String(chosen);
    set(choices.keys[chosen]);
  }
  select.addEventListener('change', () => { set(select.value === '' ? null : choices.keys[Number(select.value)]); redraw(); });
}
if (choices) {
  const { chosen } = choices;
  connectChoice('node-labels', choices.keys, (k) => { page.labelKey = k; }, chosen.labels);
  connectChoice('colour-by', choices.keys, (k) => { page.colourKey = k; }, chosen.colour);
  connectChoice('node-bars', choices.keys.filter((k) => k.hasBars), (k) => { page.barKey = k; }, chosen.bars);
}

connectInput({ canvas, tip, searchBox, hover, click, panBy, zoomAt, step, runSearch, redraw: () => redraw(),
  resize: () => { resize(); if (page.fitted) fit(); else { page.t = settle(page.t); redraw(); } } });

// A read-only view of what the last frame drew, for tests and benchmarks.
const box = (b) => ({ x: b.x, y: b.y, width: b.width, height: b.height });
Object.defineProperty(window, 'kivPage', {
  value: Object.freeze({
    state() {
      const f = page.frame || { texts: [], wedges: [], nodes: [], leaves: [], scale: null };
      const { tree, t } = page;
      const drawnTexts = f.texts.map((x) => ({ kind: x.kind, text: x.text, whole: x.text === x.full, node: x.node, ...box(x.box) }));
      if (f.scale) drawnTexts.push({ kind: 'scale', text: f.scale.text, whole: true, node: -1, ...box(f.scale.box) });
      const named = new Set(f.texts.filter((x) => x.kind === 'leaf').map((x) => x.node));
      return Object.freeze({
        title: document.title, leaves: tree.leafCount, nodes: tree.n, frames: page.frames, firstPicture: page.firstPicture,
        width: page.width, height: page.height,
        transform: { kx: t.kx, ky: t.ky, x: t.x, y: t.y }, fitted: page.fitted,
        zoom: t.ky / page.fit.ky, sx: t.kx, sy: t.ky, tx: t.x, ty: t.y,
        rows: page.rows.count, folded: page.folded.reduce((a, b) => a + b, 0),
        matches: page.matches.length, current: page.current,
        currentName: page.current >= 0 ? name(tree.leafNode[page.matches[page.current]]) : null,
        drawnLeaves: f.leaves.length, drawnWedges: f.wedges.length, drawnNodes: f.nodes.length, labels: f.texts.length,
        texts: drawnTexts.slice(0, 2000),
        wedges: f.wedges.slice(0, 2000).map((w) => ({ x: w.tipX, y: Math.min(w.baseTop, w.tipY), width: w.baseX - w.tipX,
          height: Math.max(w.baseBottom, w.tipY) - Math.min(w.baseTop, w.tipY), folded: w.folded, leaves: w.leaves, node: w.node,
          fill: w.fill })),
        openNodes: f.nodes.slice(0, 2000).map((p) => ({ node: p.node, x: p.x, y: p.y, leaves: tree.leavesIn(p.node) })),
        leafPoints: f.leaves.slice(0, 2000).map((p) => ({ node: p.node, name: name(p.node), x: p.x, y: p.y, labelled: named.has(p.node) })),
        leafOrder: tree.leafCount <= 5000 ? Array.from(tree.leafNode, (v) => name(v)) : null,
        choices: choices && { labels: page.labelKey?.key ?? null, colour: page.colourKey?.key ?? null, bars: page.barKey?.key ?? null },
        drawnBars: (f.bars || []).slice(0, 2000).map(box),
        colouredBranches: f.colours ? f.colours.filter((c) => c).length : 0,
        panel: panel.text(), copied: panel.copied ?? null, tip: tip.hidden ? null : tip.textContent,
      });
    },
    // The saved picture's text, as the Save button writes it.
    svg: () => pictureSvg(),
  }),
});

document.title = heading;
document.getElementById('title').textContent = heading;
page.rows = place(page.tree, page.folded);
resize();
fit();
