// The page of kivhost draw: the dendrogram embedded beside this script, on a canvas that pans,
// zooms, searches and folds. The tree's texts are data: they reach the canvas with fillText and
// the tip with textContent, never as markup. A module: strict, and its names are its own.
const rules = JSON.parse(document.getElementById('kiv-rules').textContent);

// ---- The tree, decoded from the page's data blocks -------------------------------------------

function bytesOf(id) {
  const text = document.getElementById(id).textContent;
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Texts one a line, kept as one string with the start of each line.
class Lines {
  constructor(text, count) {
    this.text = text;
    this.start = new Uint32Array(count + 1);
    let at = 0;
    for (let i = 0; i < count; ++i) {
      this.start[i] = at;
      const end = text.indexOf('\n', at);
      at = end < 0 ? text.length + 1 : end + 1;
    }
    this.start[count] = at;
  }
  get(i) { return this.text.slice(this.start[i], this.start[i + 1] - 1); }
  // The line that holds position `at` of the text.
  lineAt(at) {
    let low = 0, high = this.start.length - 2;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.start[middle] <= at) low = middle; else high = middle - 1;
    }
    return low;
  }
}

const decoder = new TextDecoder();
// Little-endian, as the page's writer stores them and every browser's typed arrays read them.
const parents = new Int32Array(bytesOf('kiv-parents').buffer);
const units = new Float32Array(bytesOf('kiv-units').buffer);
const n = parents.length;
const texts = new Lines(decoder.decode(bytesOf('kiv-texts')), n);
let lengths = null; // decoded on the first hover
const lengthOf = (v) => {
  if (!lengths) lengths = new Lines(decoder.decode(bytesOf('kiv-lengths')), n);
  return lengths.get(v);
};
const fileTitle = decoder.decode(bytesOf('kiv-title'));

// Children as one table (nodes come in the order of the text, parents first); each subtree's
// last node, first leaf and leaf count; the farthest reach of each subtree.
const childCount = new Int32Array(n);
for (let v = 1; v < n; ++v) ++childCount[parents[v]];
const childStart = new Int32Array(n + 1);
for (let v = 0; v < n; ++v) childStart[v + 1] = childStart[v] + childCount[v];
const children = new Int32Array(Math.max(n - 1, 0));
{
  const next = childStart.slice(0, n);
  for (let v = 1; v < n; ++v) children[next[parents[v]]++] = v;
}
const leafOf = new Int32Array(n).fill(-1);
let leafCount = 0;
for (let v = 0; v < n; ++v) if (childCount[v] === 0) leafOf[v] = leafCount++;
const leafNode = new Int32Array(leafCount);
for (let v = 0; v < n; ++v) if (leafOf[v] >= 0) leafNode[leafOf[v]] = v;
const lastNode = new Int32Array(n);
const far = Float32Array.from(units);
for (let v = n - 1; v >= 0; --v) {
  lastNode[v] = childCount[v] === 0 ? v : lastNode[children[childStart[v + 1] - 1]];
  if (v > 0 && far[v] > far[parents[v]]) far[parents[v]] = far[v];
}
const firstLeaf = new Int32Array(n);
for (let v = n - 1; v >= 0; --v)
  firstLeaf[v] = childCount[v] === 0 ? leafOf[v] : firstLeaf[children[childStart[v]]];
const leavesIn = (v) => leafOf[lastNode[v]] - firstLeaf[v] + 1;
const farthest = n > 0 ? far[0] : 0;

// ---- The layout: one line a shown leaf or folded subtree --------------------------------------
// The rule of every drawing of kivhost draw: leaves and wedges one line each in the order of the
// text, an inner node halfway between its first and last child. Laid out again at every fold.

const folded = new Uint8Array(n);
const top = new Float64Array(n);   // the first line of the node's subtree
const span = new Float64Array(n);  // its number of lines
const row = new Float64Array(n);   // where the node itself lies, in lines
let rowCount = 0;
let foldedCount = 0;

function place() {
  const open = [];
  let line = 0;
  for (let v = 0; v < n;) {
    if (childCount[v] === 0 || folded[v]) {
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
  rowCount = line;
}

// ---- The view -----------------------------------------------------------------------------------

const canvas = document.getElementById('tree');
const context = canvas.getContext('2d');
const tip = document.getElementById('tip');
const searchBox = document.getElementById('search');
const countText = document.getElementById('count');
const margin = { left: 12, top: 12, right: 12, bottom: 34 };
const font = (size, bold) => (bold ? 'bold ' : '') + size.toFixed(2) + 'px "' + rules.font + '", sans-serif';
const fontSizeFor = (h) => Math.min(Math.max(h * rules.fontPerRow, rules.minFont), rules.maxFont);
const styleOf = (kind) => rules.styles[kind];
// A line this tall still holds the smallest text; a subtree opens once it is two such lines.
const readable = rules.minRowHeight * 0.75;

let width = 0, height = 0;
// Screen x = tx + units * sx, screen y = ty + line * sy, in CSS pixels.
// `fitted` while the whole tree is in the window, as it is kept when the window changes.
const view = { tx: 0, ty: 0, sx: 1, sy: 1, fitSx: 1, fitSy: 1, fitted: false };
const X = (u) => view.tx + u * view.sx;
const Y = (r) => view.ty + r * view.sy;

function resize() {
  const ratio = window.devicePixelRatio || 1;
  width = canvas.clientWidth; height = canvas.clientHeight;
  canvas.width = Math.max(1, Math.round(width * ratio));
  canvas.height = Math.max(1, Math.round(height * ratio));
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
}

// Room for the names right of the farthest leaf: the widest of (a sample of) the names.
function labelRoom(sy) {
  const size = fontSizeFor(sy);
  context.font = font(size, false);
  let widest = 0;
  const step = Math.max(1, Math.floor(leafCount / 2000));
  for (let k = 0; k < leafCount; k += step)
    widest = Math.max(widest, context.measureText(texts.get(leafNode[k])).width);
  const summarised = sy < readable;
  return Math.min(summarised ? width * 0.45 : widest + rules.gap + 2, width * 0.45);
}

function fit() {
  const usable = Math.max(height - margin.top - margin.bottom, 10);
  view.sy = view.fitSy = usable / Math.max(rowCount, 1);
  const across = Math.max(width - margin.left - margin.right - labelRoom(view.sy), 20);
  view.sx = view.fitSx = farthest > 0 ? across / farthest : 1;
  view.tx = margin.left;
  view.ty = margin.top;
  view.fitted = true;
  redraw();
}

// Zooms by `factor` about the point (x, y): lines grow with it, the tree's length up to a
// limit, past which only the lines do, so that the names stay on the screen.
function zoomAt(x, y, factor) {
  const sy = Math.min(Math.max(view.sy * factor, view.fitSy * 0.5), Math.max(view.fitSy, 40));
  const sx = Math.min(Math.max(view.sx * factor, view.fitSx * 0.5), view.fitSx * 40);
  view.ty = y - (y - view.ty) * (sy / view.sy);
  view.tx = x - (x - view.tx) * (sx / view.sx);
  view.sy = sy; view.sx = sx;
  view.fitted = false;
  redraw();
}

// ---- What is drawn: the subtrees that the screen has room for -----------------------------------
// A subtree opens, largest on the screen first, while it is taller than two readable lines and
// the drawing stays within a budget of items that the screen can show; every other one is one
// wedge. Children shorter than a line of text are drawn together, in runs of a wedge each, as
// the pictures draw the root's runs, and nothing outside the screen is visited.

class Heap {
  constructor() { this.items = []; }
  get size() { return this.items.length; }
  push(item) {
    const a = this.items; a.push(item);
    for (let i = a.length - 1; i > 0;) {
      const p = (i - 1) >> 1;
      if (a[p].px >= a[i].px) break;
      [a[p], a[i]] = [a[i], a[p]]; i = p;
    }
  }
  pop() {
    const a = this.items, topItem = a[0], last = a.pop();
    if (a.length > 0) {
      a[0] = last;
      for (let i = 0; ;) {
        const l = 2 * i + 1, r = l + 1;
        let m = i;
        if (l < a.length && a[l].px > a[m].px) m = l;
        if (r < a.length && a[r].px > a[m].px) m = r;
        if (m === i) break;
        [a[m], a[i]] = [a[i], a[m]]; i = m;
      }
    }
    return topItem;
  }
}

// An item: one node (`a` = `b` = its index, run false) or a run of the children a..b (positions
// in `children`) of `parent`.
function nodeItem(v) { return { node: v, run: false, a: 0, b: 0, px: span[v] * view.sy }; }

// The children of `v` that reach the screen, runs of short ones together.
function visibleChildren(v, firstRow, lastRow) {
  const begin = childStart[v], end = childStart[v + 1];
  let low = begin, high = end - 1;
  while (low < high) { // the first child that ends below the top of the screen
    const m = (low + high) >> 1;
    const c = children[m];
    if (top[c] + span[c] > firstRow) high = m; else low = m + 1;
  }
  const short = readable / view.sy;
  const items = [];
  for (let i = low; i < end && top[children[i]] < lastRow;) {
    const c = children[i];
    if (span[c] >= short) { items.push(nodeItem(c)); ++i; continue; }
    // The run: the children that begin within a line of text from this one and are short.
    let j = i, hi = end - 1;
    const limit = top[c] + short;
    while (j < hi) {
      const m = (j + hi + 1) >> 1;
      if (top[children[m]] < limit) j = m; else hi = m - 1;
    }
    if (j > i && span[children[j]] >= short) --j;
    if (j === i) items.push(nodeItem(c));
    else items.push({ node: v, run: true, a: i, b: j, px: (top[children[j]] + span[children[j]] - top[c]) * view.sy });
    i = j + 1;
  }
  return items;
}

// The deepest node whose subtree holds every line on the screen, found from the root down; the
// nodes above it whose lines reach the screen go into `opened`. Zoomed into a caterpillar, the
// thousands of nodes above the screen are passed over, not opened one by one.
function startOf(firstRow, lastRow, opened) {
  for (let v = 0; ;) {
    if (childCount[v] === 0 || folded[v] || span[v] * view.sy < 2 * readable) return v;
    let low = childStart[v], high = childStart[v + 1] - 1;
    while (low < high) { // the first child that ends below the top of the screen
      const m = (low + high) >> 1;
      const c = children[m];
      if (top[c] + span[c] > firstRow) high = m; else low = m + 1;
    }
    const c = children[low];
    if (top[c] > firstRow || top[c] + span[c] < lastRow) return v;
    const first = children[childStart[v]], last = children[childStart[v + 1] - 1];
    const onScreen = (y) => y >= 0 && y <= height;
    if (onScreen(Y(row[v])) || (Y(row[first]) < height && Y(row[last]) > 0)) opened.push(v);
    v = c;
  }
}

function choose() {
  const budget = Math.max(60, Math.ceil(height / rules.minRowHeight) * 2);
  const firstRow = (0 - view.ty) / view.sy, lastRow = (height - view.ty) / view.sy;
  const shown = [], opened = [];
  if (n === 0 || top[0] + span[0] <= firstRow || top[0] >= lastRow) return { shown, opened };
  const heap = new Heap();
  heap.push(nodeItem(startOf(firstRow, lastRow, opened)));
  let count = 1;
  while (heap.size > 0) {
    const item = heap.pop();
    const v = item.node;
    if (item.run || childCount[v] === 0 || folded[v] || item.px < 2 * readable) {
      shown.push(item);
      continue;
    }
    const kids = visibleChildren(v, firstRow, lastRow);
    if (count + kids.length - 1 > budget) { shown.push(item); continue; }
    count += kids.length - 1;
    opened.push(v);
    for (const kid of kids) heap.push(kid);
  }
  return { shown, opened };
}

// ---- Painting ------------------------------------------------------------------------------------

let drawn = null; // what the last frame drew, for the pointer and the test hook
let frames = 0;
let firstPicture = 0;
let pending = false;
const search = { text: '', matches: new Int32Array(0), current: -1, isMatch: new Uint8Array(leafCount) };

function redraw() {
  if (pending) return;
  pending = true;
  requestAnimationFrame(paint);
}

function summaryOf(leaves, first, last, label) {
  let text = leaves + (leaves === 1 ? ' leaf: ' : ' leaves: ') + first;
  if (leaves > 1) text += ' … ' + last;
  if (label) text += ' [' + label + ']';
  return text;
}

// The wedge of an item: its tip, the x of its base and the top and bottom of the base.
function wedgeOf(item) {
  let firstNode, lastChild, reach = 0;
  if (item.run) {
    firstNode = children[item.a]; lastChild = children[item.b];
    for (let i = item.a; i <= item.b; ++i) reach = Math.max(reach, far[children[i]]);
  } else {
    firstNode = lastChild = item.node; reach = far[item.node];
  }
  const tipX = X(units[item.node]);
  const tipY = item.run ? Y((top[firstNode] + top[lastChild] + span[lastChild]) / 2) : Y(row[item.node]);
  const lines = top[lastChild] + span[lastChild] - top[firstNode];
  const half = lines <= 1 ? Math.min(view.sy * rules.wedgeHalfPerRow, rules.maxWedgeHalf)
    : (lines * view.sy) / 2 - 0.1 * view.sy;
  const middle = Y(top[firstNode] + lines / 2);
  const baseX = Math.max(X(reach), tipX + rules.minWedgeWidth);
  const firstLeafIndex = firstLeaf[firstNode];
  const lastLeafIndex = leafOf[lastNode[lastChild]];
  return { tipX, tipY, baseX, baseTop: middle - half, baseBottom: middle + half, firstLeafIndex, lastLeafIndex };
}

function matchesWithin(first, last) {
  const m = search.matches;
  let low = 0, high = m.length;
  while (low < high) { const k = (low + high) >> 1; if (m[k] < first) low = k + 1; else high = k; }
  let end = low;
  high = m.length;
  while (end < high) { const k = (end + high) >> 1; if (m[k] <= last) end = k + 1; else high = k; }
  return end - low;
}

function paintLines(opened, shown) {
  context.strokeStyle = '#000';
  context.lineWidth = view.sy < 14 ? 0.75 : 1;
  context.lineCap = 'square';
  context.beginPath();
  const branch = (v) => {
    if (v === 0) return;
    const y = Y(row[v]);
    context.moveTo(X(units[parents[v]]), y);
    context.lineTo(X(units[v]), y);
  };
  for (const v of opened) {
    branch(v);
    const x = X(units[v]);
    const first = children[childStart[v]], last = children[childStart[v + 1] - 1];
    context.moveTo(x, Math.max(Y(row[first]), -2));
    context.lineTo(x, Math.min(Y(row[last]), height + 2));
  }
  for (const item of shown) if (!item.run) branch(item.node);
  context.stroke();
}

function paintWedges(shown, labels) {
  const wedges = [];
  for (const item of shown) {
    if (!item.run && childCount[item.node] === 0) continue;
    const w = wedgeOf(item);
    w.item = item;
    wedges.push(w);
    context.beginPath();
    context.moveTo(w.tipX, w.tipY);
    context.lineTo(w.baseX, w.baseTop);
    context.lineTo(w.baseX, w.baseBottom);
    context.closePath();
    context.fillStyle = !item.run && folded[item.node] ? rules.foldedFill : rules.wedgeFill;
    context.fill();
    context.stroke();
    const found = search.matches.length ? matchesWithin(w.firstLeafIndex, w.lastLeafIndex) : 0;
    if (found) {
      context.fillStyle = rules.matchFill;
      context.fillRect(w.baseX - 3, w.baseTop, 3, Math.max(w.baseBottom - w.baseTop, 2));
    }
    const leaves = w.lastLeafIndex - w.firstLeafIndex + 1;
    const label = item.run || !rules.innerLabels ? '' : texts.get(item.node);
    let text = summaryOf(leaves, texts.get(leafNode[w.firstLeafIndex]), texts.get(leafNode[w.lastLeafIndex]), label);
    if (found) text += '  (' + found + (found === 1 ? ' match)' : ' matches)');
    labels.push({ x: w.baseX + rules.gap, y: (w.baseTop + w.baseBottom) / 2, size: fontSizeFor(w.baseBottom - w.baseTop + 2),
                  kind: 'summary', text, room: w.baseBottom - w.baseTop + 2 });
  }
  return wedges;
}

function paintLabels(labels) {
  labels.sort((a, b) => a.y - b.y);
  context.textBaseline = 'middle';
  context.direction = 'ltr';
  let lastBottom = -Infinity, count = 0;
  for (const label of labels) {
    if (label.room < readable || label.y - label.size / 2 < lastBottom) continue;
    if (label.y < -label.size || label.y > height + label.size) continue;
    const style = styleOf(label.kind);
    context.font = font(label.size, style.bold);
    if (label.highlight) {
      const w = context.measureText(label.text).width;
      context.fillStyle = label.highlight;
      context.fillRect(label.x - 2, label.y - label.size * 0.65, w + 4, label.size * 1.3);
    }
    context.fillStyle = style.colour;
    context.fillText(label.text, label.x, label.y);
    label.drawn = true;
    lastBottom = label.y + label.size / 2;
    ++count;
  }
  return count;
}

function paintInnerLabels(opened) {
  if (!rules.innerLabels || view.sy < readable) return 0;
  const size = fontSizeFor(view.sy) * rules.innerFontScale;
  context.font = font(size, styleOf('inner').bold);
  context.fillStyle = styleOf('inner').colour;
  context.textBaseline = 'alphabetic';
  let count = 0;
  for (const v of opened) {
    const label = texts.get(v);
    if (!label) continue;
    const x = X(units[v]), y = Y(row[v]) - context.lineWidth - 1;
    context.textAlign = v === 0 ? 'left' : 'right';
    context.fillText(label, v === 0 ? x + rules.gap : x - 2, y);
    ++count;
  }
  context.textAlign = 'left';
  return count;
}

// About a fifth of `span`, rounded down to 1, 2 or 5 times a power of ten, as the pictures.
function scaleLength(span) {
  const raw = span / 5;
  const exponent = Math.floor(Math.log10(raw));
  const mantissa = raw / Math.pow(10, exponent);
  return Number((mantissa >= 5 ? '5' : mantissa >= 2 ? '2' : '1') + 'e' + exponent);
}

function paintScale() {
  if (!rules.byLength || !(view.sx > 0)) return;
  const length = scaleLength((width - margin.left - margin.right) / view.sx);
  const px = length * view.sx, y = height - margin.bottom / 2;
  context.fillStyle = '#fff';
  context.fillRect(0, height - margin.bottom, width, margin.bottom);
  context.beginPath();
  context.moveTo(margin.left, y); context.lineTo(margin.left + px, y);
  context.moveTo(margin.left, y - 4); context.lineTo(margin.left, y + 4);
  context.moveTo(margin.left + px, y - 4); context.lineTo(margin.left + px, y + 4);
  context.lineWidth = 1;
  context.stroke();
  context.font = font(11, styleOf('scale').bold);
  context.fillStyle = styleOf('scale').colour;
  context.textBaseline = 'middle';
  context.fillText(String(length), margin.left + px + rules.gap, y);
}

function paint() {
  pending = false;
  context.fillStyle = '#fff';
  context.fillRect(0, 0, width, height);
  const { shown, opened } = choose();
  paintLines(opened, shown);
  const labels = [];
  const wedges = paintWedges(shown, labels);
  const leaves = [];
  const leafSize = fontSizeFor(view.sy);
  for (const item of shown) {
    const v = item.node;
    if (item.run || childCount[v] !== 0) continue;
    const match = search.isMatch[leafOf[v]];
    const current = match && search.matches[search.current] === leafOf[v];
    const label = { x: X(units[v]) + rules.gap, y: Y(row[v]), size: leafSize, kind: 'leaf', text: texts.get(v),
                    room: view.sy, node: v, highlight: current ? rules.currentFill : match ? rules.matchFill : null };
    labels.push(label);
    leaves.push(label);
    if (match && view.sy < readable) {
      context.fillStyle = current ? rules.currentFill : rules.matchFill;
      context.fillRect(label.x - rules.gap, label.y - 1.5, 8, 3);
    }
  }
  const labelCount = paintLabels(labels) + paintInnerLabels(opened);
  paintScale();
  drawn = { shown, opened, wedges, leaves, labelCount };
  ++frames;
  if (frames === 1) firstPicture = performance.now();
}

// ---- Folding, searching ------------------------------------------------------------------------------

// Folds or unfolds `v`, keeping it where it is on the screen.
function toggleFold(v) {
  const before = Y(row[v]);
  folded[v] ^= 1;
  foldedCount += folded[v] ? 1 : -1;
  place();
  view.ty = before - row[v] * view.sy;
  view.fitted = false;
  redraw();
}

function showMatch() {
  if (search.current < 0) return;
  const v = leafNode[search.matches[search.current]];
  let changed = false;
  for (let a = parents[v]; a >= 0; a = parents[a])
    if (folded[a]) { folded[a] = 0; --foldedCount; changed = true; }
  if (changed) place();
  view.fitted = false;
  const readable = Math.max(16, view.sy);
  view.sy = Math.min(readable, Math.max(view.fitSy, 40));
  view.ty = height / 2 - row[v] * view.sy;
  const x = X(units[v]);
  if (x < margin.left || x > width * 0.7) view.tx = width * 0.4 - units[v] * view.sx;
  countText.textContent = (search.current + 1) + ' of ' + search.matches.length +
    (search.matches.length === 1 ? ' match' : ' matches');
  redraw();
}

function runSearch(text) {
  search.text = text;
  search.isMatch.fill(0);
  search.current = -1;
  const needle = text.toLowerCase();
  const found = [];
  if (needle) {
    const all = texts.text.toLowerCase();
    if (all.length === texts.text.length) {
      for (let at = all.indexOf(needle); at >= 0;) {
        const v = texts.lineAt(at);
        const end = texts.start[v + 1] - 1;
        if (leafOf[v] >= 0 && at + needle.length <= end) found.push(leafOf[v]);
        at = all.indexOf(needle, leafOf[v] >= 0 && at + needle.length <= end ? end + 1 : at + 1);
      }
    } else { // lower case changed the length somewhere: name by name
      for (let k = 0; k < leafCount; ++k)
        if (texts.get(leafNode[k]).toLowerCase().includes(needle)) found.push(k);
    }
  }
  search.matches = Int32Array.from(found);
  for (const k of found) search.isMatch[k] = 1;
  if (found.length > 0) {
    search.current = 0;
    showMatch();
  } else {
    countText.textContent = needle ? 'no match' : '';
    redraw();
  }
}

function step(by) {
  if (searchBox.value !== search.text) return runSearch(searchBox.value);
  const count = search.matches.length;
  if (count === 0) return;
  search.current = (search.current + by + count) % count;
  showMatch();
}

// ---- The pointer ------------------------------------------------------------------------------------

// What lies under (x, y) in the last frame: an opened node, a wedge, a leaf, or null.
function hit(x, y) {
  if (!drawn) return null;
  for (const v of drawn.opened) {
    const vx = X(units[v]), vy = Y(row[v]);
    const onJoint = Math.abs(x - vx) <= 5 && Math.abs(y - vy) <= 5;
    const onBranch = v > 0 && Math.abs(y - vy) <= 3 && x >= X(units[parents[v]]) && x <= vx;
    if (onJoint || onBranch) return { kind: 'node', node: v };
  }
  for (const w of drawn.wedges)
    if (x >= w.tipX && x <= w.baseX + 4 && y >= Math.min(w.baseTop, w.tipY - 3) && y <= Math.max(w.baseBottom, w.tipY + 3))
      return { kind: 'wedge', wedge: w, node: w.item.node, run: w.item.run };
  const reach = Math.max(view.sy / 2, 4);
  for (const label of drawn.leaves) {
    const v = label.node;
    if (Math.abs(y - label.y) > reach) continue;
    context.font = font(label.size, false);
    const end = label.x + (label.drawn ? context.measureText(label.text).width : 0) + 4;
    if (x >= X(units[parents[v] >= 0 ? parents[v] : v]) - 2 && x <= end) return { kind: 'leaf', node: v };
  }
  return null;
}

const number = (value) => Number.isFinite(value) ? String(Number(value.toPrecision(6))) : '';

function describe(target) {
  const v = target.node;
  if (target.kind === 'wedge' && target.run) {
    const w = target.wedge;
    return summaryOf(w.lastLeafIndex - w.firstLeafIndex + 1, texts.get(leafNode[w.firstLeafIndex]),
      texts.get(leafNode[w.lastLeafIndex]), '');
  }
  const lines = [];
  if (leafOf[v] >= 0) lines.push(texts.get(v));
  else lines.push((folded[v] ? 'folded: ' : '') + summaryOf(leavesIn(v), texts.get(leafNode[firstLeaf[v]]),
    texts.get(leafNode[leafOf[lastNode[v]]]), ''));
  const length = lengthOf(v);
  lines.push('branch length: ' + (length || 'none'));
  lines.push((rules.byLength ? 'from the root: ' : 'depth: ') + number(units[v]));
  if (leafOf[v] < 0 && texts.get(v)) lines.push('label: ' + texts.get(v));
  return lines.join('\n');
}

function hover(x, y) {
  const target = hit(x, y);
  if (!target) { tip.hidden = true; return; }
  tip.textContent = describe(target);
  tip.hidden = false;
  const left = Math.min(x + 14, Math.max(width - tip.offsetWidth - 4, 0));
  const topY = y + 16 + tip.offsetHeight > height ? y - 8 - tip.offsetHeight : y + 16;
  tip.style.left = left + 'px';
  tip.style.top = Math.max(topY, 0) + 'px';
}

function click(x, y) {
  const target = hit(x, y);
  if (!target) return;
  if (target.kind === 'node' || (target.kind === 'wedge' && !target.run && folded[target.node]))
    return toggleFold(target.node);
  if (target.kind === 'wedge') { // a wedge of the density: zoom in until it opens
    const w = target.wedge;
    const lines = (w.baseBottom - w.baseTop) / view.sy;
    const factor = Math.min((height * 0.6) / Math.max(lines * view.sy, 1), 64);
    zoomAt(x, (w.baseTop + w.baseBottom) / 2, factor);
  }
}

const pointers = new Map();
let press = null;
const local = (e) => { const r = canvas.getBoundingClientRect(); return { x: e.clientX - r.left, y: e.clientY - r.top }; };

canvas.addEventListener('pointerdown', (e) => {
  canvas.setPointerCapture(e.pointerId);
  pointers.set(e.pointerId, local(e));
  press = pointers.size === 1 ? { ...local(e), moved: 0 } : null;
  canvas.classList.add('dragging');
});
canvas.addEventListener('pointermove', (e) => {
  const p = local(e);
  const before = pointers.get(e.pointerId);
  if (!before) return hover(p.x, p.y);
  tip.hidden = true;
  if (pointers.size === 1) {
    view.tx += p.x - before.x; view.ty += p.y - before.y;
    view.fitted = false;
    if (press) press.moved += Math.abs(p.x - before.x) + Math.abs(p.y - before.y);
    pointers.set(e.pointerId, p);
    redraw();
  } else if (pointers.size === 2) {
    // A pinch: zoom by the change of the fingers' distance about their middle, and follow the
    // middle where it moves, so that what lies under the fingers stays under them.
    const other = [...pointers.entries()].find(([id]) => id !== e.pointerId)[1];
    const d0 = Math.hypot(before.x - other.x, before.y - other.y);
    const d1 = Math.hypot(p.x - other.x, p.y - other.y);
    pointers.set(e.pointerId, p);
    const x0 = (before.x + other.x) / 2, y0 = (before.y + other.y) / 2;
    if (d0 > 0) zoomAt(x0, y0, d1 / d0);
    view.tx += (p.x + other.x) / 2 - x0;
    view.ty += (p.y + other.y) / 2 - y0;
  }
});
const release = (e) => {
  if (!pointers.has(e.pointerId)) return;
  pointers.delete(e.pointerId);
  if (pointers.size === 0) canvas.classList.remove('dragging');
  if (press && press.moved < 4 && e.type === 'pointerup') { const p = local(e); click(p.x, p.y); }
  press = null;
};
canvas.addEventListener('pointerup', release);
canvas.addEventListener('pointercancel', release);
canvas.addEventListener('pointerleave', () => { if (pointers.size === 0) tip.hidden = true; });
canvas.addEventListener('wheel', (e) => {
  e.preventDefault();
  const p = local(e);
  const pixels = e.deltaMode === 1 ? e.deltaY * 16 : e.deltaMode === 2 ? e.deltaY * height : e.deltaY;
  zoomAt(p.x, p.y, Math.exp(-pixels * 0.002));
}, { passive: false });

// ---- Controls and keys -------------------------------------------------------------------------------

searchBox.addEventListener('input', () => runSearch(searchBox.value));
searchBox.addEventListener('keydown', (e) => {
  if (e.key === 'Enter') { e.preventDefault(); step(e.shiftKey ? -1 : 1); }
});
document.getElementById('next').addEventListener('click', () => step(1));
document.getElementById('previous').addEventListener('click', () => step(-1));
document.getElementById('fit').addEventListener('click', fit);
document.addEventListener('keydown', (e) => {
  if (e.key === '/' && document.activeElement !== searchBox) {
    e.preventDefault();
    searchBox.focus();
    searchBox.select();
  } else if (e.key === 'Escape') {
    searchBox.value = '';
    runSearch('');
    searchBox.blur();
  }
});
window.addEventListener('resize', () => { resize(); if (view.fitted) fit(); else redraw(); });

// A read-only view of the page's state, for tests and benchmarks.
Object.defineProperty(window, 'kivPage', {
  value: Object.freeze({
    state() {
      const d = drawn || { shown: [], opened: [], wedges: [], leaves: [], labelCount: 0 };
      return Object.freeze({
        title: document.title, leaves: leafCount, nodes: n, frames, firstPicture,
        drawnLeaves: d.leaves.length, drawnWedges: d.wedges.length, drawnNodes: d.opened.length,
        labels: d.labelCount, folded: foldedCount, rows: rowCount,
        matches: search.matches.length, current: search.current,
        currentName: search.current >= 0 ? texts.get(leafNode[search.matches[search.current]]) : null,
        zoom: view.sy / view.fitSy, sx: view.sx, sy: view.sy, tx: view.tx, ty: view.ty,
        openNodes: d.opened.slice(0, 200).map((v) => ({ node: v, x: X(units[v]), y: Y(row[v]), leaves: leavesIn(v) })),
        leafPoints: d.leaves.slice(0, 200).map((l) => ({ name: l.text, x: l.x, y: l.y, labelled: !!l.drawn })),
        wedgePoints: d.wedges.slice(0, 200).map((w) => ({ x: (w.tipX + w.baseX) / 2, y: (w.baseTop + w.baseBottom) / 2,
          folded: !w.item.run && !!folded[w.item.node], leaves: w.lastLeafIndex - w.firstLeafIndex + 1 })),
        tip: tip.hidden ? null : tip.textContent,
      });
    },
  }),
});

const heading = fileTitle + (fileTitle ? ' — ' : '') + leafCount + (leafCount === 1 ? ' leaf' : ' leaves');
document.title = heading;
document.getElementById('title').textContent = heading;
place();
resize();
fit();
