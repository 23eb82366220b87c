// The page's layout against TreeLayouter: each case of the table that PageCases writes at build
// time (KIV_PAGE_CASES) is laid out again by the script from the same tree and rules, and must
// give the same lines, wedges, texts and scale bar.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { fitScale, fontSizeFor, frameOf, lineWidthFor, place, scaleLength, summaryText, wedgeHalfHeight } from '../../../../src/Tools/TreeDrawing/page/layout.js';
import { Tree } from '../../../../src/Tools/TreeDrawing/page/tree.js';

const path = process.env.KIV_PAGE_CASES;
const table = path ? JSON.parse(readFileSync(path, 'utf8')) : null;
const bytes = (text) => Buffer.byteLength(text, 'utf8');
const measure = (text, size) => 0.6 * size * bytes(text);
const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 1e-6, `${what}: ${actual} where the pictures have ${expected}`);

// The picture of one case as the page's modules lay it out.
function layOut(rules, c) {
  const { parents, units, names, depth } = c.tree;
  const tree = new Tree(Int32Array.from(parents), Float64Array.from(units));
  const folded = new Uint8Array(tree.n);
  for (let v = 0; v < tree.n; ++v) folded[v] = depth[v] === c.foldDepth && !tree.isLeaf(v) ? 1 : 0;
  const rows = place(tree, folded);
  const frame = frameOf(rules, c.width, c.height, true);
  const rowHeight = (frame.bottom - frame.top) / rows.count;
  const size = fontSizeFor(rules, rowHeight);
  const lines = [];
  for (let v = 0; v < tree.n; ++v) {
    if (!(tree.isLeaf(v) || folded[v]) || (v > 0 && ancestorFolded(tree, folded, v))) continue;
    const text = tree.isLeaf(v) ? names[v]
      : summaryText(rules, tree.leavesIn(v), names[tree.leafNode[tree.firstLeaf[v]]], names[tree.leafNode[tree.lastLeaf(v)]], names[v]);
    lines.push({ v, endUnits: tree.isLeaf(v) ? units[v] : tree.far[v], width: measure(text, size), wedge: !tree.isLeaf(v), text });
  }
  const kx = fitScale(rules, frame.right - frame.left, lines);
  const X = (u) => frame.left + u * kx, Y = (r) => frame.top + r * rowHeight;
  return { tree, rows, frame, rowHeight, size, lines, kx, X, Y };
}

function ancestorFolded(tree, folded, v) {
  for (let a = tree.parents[v]; a >= 0; a = tree.parents[a]) if (folded[a]) return true;
  return false;
}

test('the table of cases is there', { skip: !table && 'KIV_PAGE_CASES names no table of cases' }, () => {
  assert.ok(table.cases.length >= 6);
  assert.ok(table.cases.some((c) => c.foldDepth >= 0), 'no case of wedges below a depth');
});

for (const c of table ? table.cases : []) {
  test(`lays out "${c.name}" as the pictures do`, () => {
    const rules = { ...table.rules, byLength: c.byLength };
    const { tree, rows, frame, rowHeight, size, lines, kx, X, Y } = layOut(rules, c);
    const labels = c.expect.labels;
    assert.equal(lineWidthFor(rules, rowHeight), c.expect.lineWidth);
    const rowLabels = labels.filter((l) => l.kind === 'leaf' || l.kind === 'summary');
    assert.deepEqual(rowLabels.map((l) => l.text), lines.map((l) => l.text), 'the lines and their texts');
    rowLabels.forEach((label, k) => {
      const line = lines[k], v = line.v;
      near(label.size, size, `the font of ${label.text}`);
      near(label.baseline - c.baselineBelowMiddle * label.size, Y(rows.row[v]), `the line of ${label.text}`);
      const textX = line.wedge ? Math.max(X(tree.far[v]), X(tree.units[v]) + rules.minWedgeWidth) : X(tree.units[v]);
      near(label.x, textX + rules.gap, `where ${label.text} begins`);
    });
    const wedges = lines.filter((l) => l.wedge);
    assert.equal(c.expect.wedges.length, wedges.length);
    c.expect.wedges.forEach((w, k) => {
      const v = wedges[k].v;
      near(w.tipX, X(tree.units[v]), 'a wedge tip');
      near(w.tipY, Y(rows.row[v]), 'a wedge tip');
      near(w.baseTop, Y(rows.row[v]) - wedgeHalfHeight(rules, rowHeight), 'a wedge base');
    });
    for (const label of labels.filter((l) => l.kind === 'inner')) {
      const v = c.tree.names.findIndex((name, u) => name === label.text && !tree.isLeaf(u) && !ancestorFolded(tree, new Uint8Array(tree.n), u));
      assert.ok(v >= 0, label.text);
      const x = X(tree.units[v]);
      near(label.x, v === 0 ? x + rules.gap : x - rules.innerLabelBack, `where ${label.text} is`);
      near(label.baseline, Y(rows.row[v]) - c.expect.lineWidth - rules.innerLabelRise, `the baseline of ${label.text}`);
      near(label.size, size * rules.innerFontScale, `the size of ${label.text}`);
    }
    const scale = labels.find((l) => l.kind === 'scale');
    assert.equal(!!scale, c.byLength);
    if (scale) {
      const bar = scaleLength((frame.right - frame.left) / kx);
      assert.equal(scale.text, bar.text);
      assert.equal(scale.size, rules.scaleFont);
      const [x1, y1, x2] = c.expect.segments.find((s) => s[0] === frame.left && s[1] === s[3] && s[1] > frame.bottom);
      near(x2 - x1, bar.value * kx, 'the scale bar');
      near(y1, c.height - rules.margin - rules.scaleBand / 2, 'the scale bar');
    }
  });
}
